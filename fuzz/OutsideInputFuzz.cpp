// The outside-input checks on arbitrary bytes. The first byte chooses the kind of input; with its top bit set, the
// rest is read as a zip archive (directory check, then every entry as text within the manifest's cap). Whatever
// is accepted must be valid UTF-8 again when JUCE gives it back, and a parsed document must write out. An input
// that takes longer than 10 s is reported as a crash (SlowInputWatch).
#include "OutsideInput.h"
#include "SlowInputWatch.h"

#include <cstring>
#include <iterator>

using namespace dizoda::outside;

extern "C" int LLVMFuzzerTestOneInput (const juce::uint8* data, size_t size);
extern "C" int LLVMFuzzerTestOneInput (const juce::uint8* data, size_t size)
{
    if (size == 0)
        return 0;
    const dizoda::fuzz::SlowInputWatch watch;

    static const Kind kinds[] = { Kind::stateMachines, Kind::sequenceFile, Kind::categoryFile, Kind::preferencesFile,
                                  Kind::pluginState,   Kind::propertyList, Kind::pipeText,     Kind::presetName };
    const auto selector = data[0];
    size -= 1;

    // Exactly the input's size, so that an over-read is caught.
    std::unique_ptr<juce::uint8[]> bytes (new juce::uint8[size]);
    std::memcpy (bytes.get(), data + 1, size);

    if ((selector & 0x80) != 0)
    {
        juce::MemoryInputStream stream (bytes.get(), size, false);
        if (checkZipDirectory (stream, Kind::firmwareFile).isEmpty())
        {
            juce::ZipFile zip (stream);
            for (int i = 0; i < zip.getNumEntries(); ++i)
                readZipEntryText (zip, i, Kind::archiveManifest);
        }
        return 0;
    }

    const auto kind = kinds[selector % std::size (kinds)];

    const auto replaced = decodeWithReplacement (bytes.get(), size);
    if (! isValidUtf8 (replaced.toRawUTF8(), replaced.getNumBytesAsUTF8()))
        __builtin_trap();

    const auto decoded = text (bytes.get(), size, kind);
    if (decoded.ok() && ! isValidUtf8 (decoded.text.toRawUTF8(), decoded.text.getNumBytesAsUTF8()))
        __builtin_trap();

    const auto parsed = xml (bytes.get(), size, kind);
    if (parsed.ok())
        parsed.xml->toString();
    else if (parsed.error.isEmpty())
        __builtin_trap();
    return 0;
}
