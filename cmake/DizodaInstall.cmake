# `cmake --install build` (optionally with --prefix): the programs into <prefix>/bin, their menu entries into
# <prefix>/share/applications with their icons in the hicolor theme, and the VST3 and LV2 bundles where hosts look
# for them: ~/.vst3 and ~/.lv2 when the prefix lies in the home folder (a per-user install, such as ~/.local),
# else <prefix>/lib/vst3 and <prefix>/lib/lv2 (/usr/local/lib/vst3, /usr/lib/lv2, ...). DIZODA_VST3_INSTALL_DIR and
# DIZODA_LV2_INSTALL_DIR choose other folders. DESTDIR is honoured throughout.
set(DIZODA_VST3_INSTALL_DIR "" CACHE PATH "Where `cmake --install` puts the VST3 bundles (empty: by the prefix)")
set(DIZODA_LV2_INSTALL_DIR "" CACHE PATH "Where `cmake --install` puts the LV2 bundles (empty: by the prefix)")

set(dizoda_programs "")
foreach(program dizoda_standalone_app dizoda_updater Zq)
    if(TARGET ${program})
        list(APPEND dizoda_programs ${program})
    endif()
endforeach()
install(TARGETS ${dizoda_programs} RUNTIME DESTINATION bin)

set(dizoda_vst3_bundles "")
set(dizoda_lv2_bundles "")
foreach(plugin DizodaEditorFX DizodaEditorVI)
    foreach(format VST3 LV2)
        if(TARGET ${plugin}_${format})
            get_target_property(bundle ${plugin}_${format} JUCE_PLUGIN_ARTEFACT_FILE)
            string(TOLOWER ${format} kind)
            list(APPEND dizoda_${kind}_bundles "${bundle}")
        endif()
    endforeach()
endforeach()

install(CODE "
    set(DIZODA_VST3_BUNDLES \"${dizoda_vst3_bundles}\")
    set(DIZODA_LV2_BUNDLES \"${dizoda_lv2_bundles}\")
    set(DIZODA_VST3_INSTALL_DIR \"${DIZODA_VST3_INSTALL_DIR}\")
    set(DIZODA_LV2_INSTALL_DIR \"${DIZODA_LV2_INSTALL_DIR}\")
    include(\"${CMAKE_CURRENT_LIST_DIR}/InstallPlugins.cmake\")")

# Icons: the editor's for the standalone editor, the tools' for the firmware updater and the transfer tool.
set(dizoda_art_images "${CMAKE_BINARY_DIR}/resources/generators/art/images")
foreach(size 16 32 48 256)
    install(FILES "${dizoda_art_images}/editorIcon_${size}.png" DESTINATION "share/icons/hicolor/${size}x${size}/apps"
            RENAME dizoda-editor.png)
    install(FILES "${dizoda_art_images}/toolsIcon_${size}.png" DESTINATION "share/icons/hicolor/${size}x${size}/apps"
            RENAME dizoda-tools.png)
endforeach()

# Menu entries name their program by its installed path, which is known only at install time (--prefix).
install(CODE "
    set(DIZODA_DESKTOP_TEMPLATES \"${CMAKE_CURRENT_LIST_DIR}/desktop\")
    set(DIZODA_DESKTOP_WORK \"${CMAKE_BINARY_DIR}/desktop-entries\")
    include(\"${CMAKE_CURRENT_LIST_DIR}/InstallDesktopEntries.cmake\")")
