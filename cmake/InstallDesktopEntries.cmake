# Install-time part of DizodaInstall.cmake: writes the menu entries with the programs' installed paths.
set(DIZODA_BIN_DIR "${CMAKE_INSTALL_PREFIX}/bin")
foreach(entry com.zelkmusic.DizodaEditor com.zelkmusic.DizodaFirmwareUpdater com.zelkmusic.Zq)
    configure_file("${DIZODA_DESKTOP_TEMPLATES}/${entry}.desktop.in" "${DIZODA_DESKTOP_WORK}/${entry}.desktop" @ONLY)
    file(INSTALL "${DIZODA_DESKTOP_WORK}/${entry}.desktop" DESTINATION "${CMAKE_INSTALL_PREFIX}/share/applications")
endforeach()
