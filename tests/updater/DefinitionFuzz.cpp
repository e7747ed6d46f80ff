// libFuzzer target: the state-machine definition parser on arbitrary bytes, read from a file as the updater reads
// a replacement definition.
#include "FirmwareUpdater.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static const juce::File file = []
    {
        FirmwareUpdater::setApplicationFileForSearch (juce::File ("/nonexistent/updater-program"));
        return juce::File::createTempFile (".xml");
    }();

    if (! file.replaceWithData (data, size))
        std::abort();

    juce::StringArray paths;
    try
    {
        FirmwareUpdater engine (file, "Dizoda", false, nullptr, paths, false);
    }
    catch (const FirmwareUpdater::FirmwareUpdaterException&)
    {
    }
    return 0;
}
