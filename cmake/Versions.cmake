# The version of every program and plug-in, in this one place. CMake writes them into DizodaVersions.h (from
# cmake/DizodaVersions.h.in), which the programs include; the plug-ins take theirs through juce_add_plugin.
# The editor: both plug-ins ("Dizoda Editor", "Dizoda Editor-VI"): the version hosts see, the setup page's
# "Editor" label and the "version" a sequence file records.
set(DIZODA_EDITOR_VERSION 1.1.0)
# "Dizoda Editor Standalone": the application's version, its setup page and its sequence files.
set(DIZODA_STANDALONE_VERSION 1.1.1)
# "Dizoda MidiPortHandler".
set(DIZODA_PORTHANDLER_VERSION 1.0.0)
# "Dizoda Firmware Updater": the application, its about box and its log's opening line.
set(DIZODA_UPDATER_VERSION 1.0.2)
# The transfer tool "Zq".
set(DIZODA_TRANSFER_TOOL_VERSION 1.0.0)
