# The editor's plug-in deliverables. Both variants are the same engine; they differ only in name, plug-in code and
# category. JUCE's wrappers (VST3, LV2) are the only JUCE sources a plug-in compiles itself: the modules come from the
# one dizoda_juce library through dizoda_engine. The editor's standalone program is standalone/, not JUCE's wrapper.
function(dizoda_add_editor_plugin target)
    cmake_parse_arguments(ARG "" "PRODUCT_NAME;PLUGIN_CODE;IS_SYNTH;LV2URI;BUNDLE_ID" "VST3_CATEGORIES" ${ARGN})

    juce_add_plugin(${target}
        PRODUCT_NAME "${ARG_PRODUCT_NAME}"
        COMPANY_NAME "Zelk Music Inc."
        COMPANY_EMAIL "mailto:support@zelk-music.example"
        COMPANY_WEBSITE "https://zelk-music.example"
        BUNDLE_ID "${ARG_BUNDLE_ID}"
        PLUGIN_MANUFACTURER_CODE Zelk
        PLUGIN_CODE ${ARG_PLUGIN_CODE}
        IS_SYNTH ${ARG_IS_SYNTH}
        NEEDS_MIDI_INPUT TRUE
        NEEDS_MIDI_OUTPUT TRUE
        IS_MIDI_EFFECT FALSE
        EDITOR_WANTS_KEYBOARD_FOCUS TRUE
        VST3_CATEGORIES ${ARG_VST3_CATEGORIES}
        LV2URI "${ARG_LV2URI}"
        FORMATS VST3 LV2
        VERSION ${DIZODA_EDITOR_VERSION})

    # Debian's JUCE reads JucePlugin_LV2URI before the generated LV2 defines: give it the real URI. Host controllers
    # reach a VST3 as MIDI only through JUCE's CC emulation, which the NRPN link to the instrument needs.
    target_compile_definitions(${target} PUBLIC
        JucePlugin_LV2URI="${ARG_LV2URI}"
        JUCE_VST3_EMULATE_MIDI_CC_WITH_PARAMETERS=1)

    dizoda_target_defaults(${target})
    target_link_libraries(${target} PRIVATE dizoda_shell)
    # JUCE's plug-in utilities, compiled by the plug-in target itself, are JUCE's code: their warnings never count.
    set_source_files_properties("${JUCE_MODULES_DIR}/juce_audio_plugin_client/juce_audio_plugin_client_utils.cpp"
        PROPERTIES COMPILE_OPTIONS -w)

    foreach(format VST3 LV2)
        if(TARGET ${target}_${format})
            target_link_libraries(${target}_${format} PRIVATE dizoda_sanitize)
            # clang links its sanitizers' run-time into programs only, never into a shared module: a sanitized
            # plug-in takes those functions from the (sanitized) host that loads it, so JUCE's --no-undefined is
            # lifted for them. The build without sanitizers keeps it.
            if(CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND (DIZODA_SANITIZE OR DIZODA_FUZZ))
                target_link_options(${target}_${format} PRIVATE "-Wl,-z,undefs")
            endif()
        endif()
    endforeach()

    # JUCE's LV2 manifest tool loads the plug-in at build time, which builds a processor: it runs with a HOME of its
    # own below the build folder so building never touches the user's data folder, and under the sanitizers when the
    # plug-in carries them.
    get_property(helper_done GLOBAL PROPERTY DIZODA_LV2_HELPER_CONFIGURED)
    if(TARGET juce_lv2_helper AND NOT helper_done)
        set_property(GLOBAL PROPERTY DIZODA_LV2_HELPER_CONFIGURED TRUE)
        # The tool is JUCE's; the one source of ours it carries is compiled on its own, with the project's warnings.
        add_library(dizoda_lv2_helper_home OBJECT "${CMAKE_SOURCE_DIR}/cmake/LV2HelperHome.cpp")
        target_compile_definitions(dizoda_lv2_helper_home PRIVATE
            DIZODA_LV2_HELPER_HOME="${CMAKE_BINARY_DIR}/lv2-helper-home")
        target_link_libraries(dizoda_lv2_helper_home PRIVATE dizoda_sanitize dizoda_warnings)
        target_sources(juce_lv2_helper PRIVATE $<TARGET_OBJECTS:dizoda_lv2_helper_home>)
        target_link_libraries(juce_lv2_helper PRIVATE dizoda_sanitize)
    endif()
endfunction()
