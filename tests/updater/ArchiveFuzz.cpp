// libFuzzer target: the firmware archive reader on arbitrary bytes. An input that takes longer than 10 s is reported
// as a crash (SlowInputWatch), whatever libFuzzer's own time-out sees.
#include "FirmwareUpdater.h"
#include "SlowInputWatch.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static std::unique_ptr<FirmwareUpdater> engine = []
    {
        FirmwareUpdater::setApplicationFileForSearch (juce::File ("/nonexistent/updater-program"));
        juce::StringArray paths;
        return std::make_unique<FirmwareUpdater> (juce::String ("<FirmwareUpdaters><FirmwareUpdater deviceName=\"Dizoda\" communicationMode=\"MIDI\" "
                                                                "MIDIDeviceID=\"000C\" fileNamePattern=\"d\" initialState=\"A\" timeout=\"1\" "
                                                                "timeoutState=\"A\"><State name=\"A\" pollingMode=\"none\"/></FirmwareUpdater></FirmwareUpdaters>"),
                                                  "Dizoda",
                                                  false,
                                                  nullptr,
                                                  paths,
                                                  false);
    }();

    const dizoda::fuzz::SlowInputWatch watch;
    juce::MemoryInputStream stream (data, size, false);
    engine->checkFirmwareFile (stream);
    return 0;
}
