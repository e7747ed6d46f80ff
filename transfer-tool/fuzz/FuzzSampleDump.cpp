// Fuzzes the sample-dump receive converters and the sample-dump info text. The input is cut into messages at
// every F7; the first byte chooses the output.
#include <core/SampleDump.h>

#include <cstring>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const auto output = (zq::SdsOutput) (data[0] % 3);
    zq::SdsReceiver receiver;
    std::vector<std::uint8_t> out;
    std::size_t begin = 1;
    for (std::size_t i = 1; i < size; ++i)
    {
        if (data[i] != 0xf7)
            continue;
        const std::size_t length = i + 1 - begin;
        std::unique_ptr<std::uint8_t[]> message (new std::uint8_t[length]);
        std::memcpy (message.get(), data + begin, length);
        receiver.receive (message.get(), length, output, out);
        begin = i + 1;
    }

    std::unique_ptr<std::uint8_t[]> entry (new std::uint8_t[size]);
    std::memcpy (entry.get(), data, size);
    zq::sds_describe (entry.get() + 1, size - 1);
    zq::AudioDescription d;
    zq::audio_parse (out.data(), out.size(), d);
    return 0;
}
