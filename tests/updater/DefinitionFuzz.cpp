// libFuzzer target: the state-machine definition parser on arbitrary documents.
#include "FirmwareUpdater.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static const bool once = []
    {
        FirmwareUpdater::setApplicationFileForSearch (juce::File ("/nonexistent/updater-program"));
        return true;
    }();
    (void) once;

    juce::StringArray paths;
    try
    {
        FirmwareUpdater engine (juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) size), "Dizoda", false, nullptr, paths, false);
    }
    catch (const FirmwareUpdater::FirmwareUpdaterException&)
    {
    }
    return 0;
}
