// Fuzzes the AIFF reader, its info text, loop reading and the sample-dump sender on arbitrary bytes.
#include <core/AudioFile.h>
#include <core/SampleDump.h>

#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size < 4)
        return 0;
    // The first byte chooses the sender's settings; the rest, behind "FORM", is the file.
    const std::uint8_t choice = data[0];
    std::unique_ptr<std::uint8_t[]> file (new std::uint8_t[size]);
    std::memcpy (file.get(), "FORM", 4);
    std::memcpy (file.get() + 4, data + 4, size - 4);

    zq::AudioDescription d;
    zq::aiff_parse (file.get(), size, d);
    zq::aiff_describe (file.get(), size);
    zq::read_loop_samples (file.get(), size, d.loopStart, 64, choice % 3, 64);

    zq::SdsSender sender;
    zq::SdsSendSettings settings;
    settings.loopMode = choice % 3;
    settings.stereoMode = (choice / 3) % 3;
    settings.sampleName = choice & 0x80 ? 0x41424344u : 0;
    if (sender.start (file.get(), size, settings) > 0)
        for (int i = 0; i < 64 && sender.next() > 0; ++i)
        {
        }
    return 0;
}
