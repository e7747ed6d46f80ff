/*
 * Recognises WAV and AIFF images in memory, measures them into an AudioDescription and decodes
 * their samples. audio_parse picks the parser by container; both parsers walk the chunks in file
 * order, refuse bad input with a result code and a text in d.problem, and clamp the loop last.
 * read_loop_samples parses the data again and uses the resulting offset, length and sample width
 * to decode frames, while the describe functions turn a description into text and button states.
 * Offsets in a description refer to the caller's buffer, so it is useful only together with the
 * same bytes.
 */
#include "AudioFile.h"

#include "Bytes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zq
{
namespace
{
    // Reads four bytes at p, so the caller has to check the size first.
    bool matches (const std::uint8_t* p, const char* tag) { return std::memcmp (p, tag, 4) == 0; }

    // Rounds up to whole bytes: 8 bits give 1, 12 and 16 give 2, 24 give 3.
    int bytesPerSampleFor (int bits) { return ((bits - 1) >> 3) + 1; }

    int periodFromRate (int rate)
    {
        // Nanoseconds per sample. Adding half the rate rounds to nearest: 44100 gives 1000022050 /
        // 44100 = 22676, where plain division would give 22675.
        return rate > 0 ? (int) (((std::int64_t) rate / 2 + 1000000000) / rate) : 0;
    }

    // Highest number of bits a sample may claim: readers and converters handle up to 32-bit words.
    constexpr int maxBits = 32;

    // Keeps the loop inside the sample data and says so when it had to move it.
    void clampLoop (AudioDescription& d, const char* kind)
    {
        // Index of the last sample, as loop ends are inclusive. With 1000 samples a loop of
        // 200-1500 becomes 200-999; empty data gives 0-0. Parsing still succeeds, so d.problem can
        // hold a warning on an accepted file.
        const std::uint32_t last = d.length > 0 ? d.length - 1 : 0;
        if (d.loopStart > last || d.loopEnd > last)
        {
            d.problem = format ("%s: Loop %u-%u reaches past the sample data; clamped to %u.",
                                kind,
                                (unsigned) d.loopStart,
                                (unsigned) d.loopEnd,
                                (unsigned) last);
            d.loopStart = std::min (d.loopStart, last);
            d.loopEnd = std::min (d.loopEnd, last);
        }
    }

    int refuse (AudioDescription& d, int result, std::string why)
    {
        // Fields read before the refusal stay in d, so callers must go by the result and not by
        // how much is filled in.
        d.problem = std::move (why);
        return result;
    }
} // namespace

bool is_wav (const std::uint8_t* data, std::size_t size)
{
    // Twelve bytes cover the tag, the size field and the form type; the size test must come before
    // the reads.
    return data != nullptr && size >= 12 && matches (data, "RIFF") && matches (data + 8, "WAVE");
}

bool is_aiff (const std::uint8_t* data, std::size_t size)
{
    return data != nullptr && size >= 12 && matches (data, "FORM") && matches (data + 8, "AIFF");
}

bool is_audio_file (const std::uint8_t* data, std::size_t size) { return is_wav (data, size) || is_aiff (data, size); }

int wav_parse (const std::uint8_t* data, std::size_t size, AudioDescription& d)
{
    d = AudioDescription();
    if (data == nullptr || size < 8 || ! matches (data, "RIFF"))
        return refuse (d, audioNotContainer, "Unknown Wave Format");

    // The size field counts what follows the first 8 bytes. The smaller value wins, so a truncated
    // file is parsed up to its real end and bytes after the declared end are ignored. The size
    // test above keeps size - 8 from wrapping.
    const std::uint64_t usable = std::min<std::uint64_t> (readLE32 (data + 4), size - 8);
    const std::uint64_t end = 8 + usable;
    if (size < 12 || ! matches (data + 8, "WAVE"))
        return refuse (d, audioWrongForm, "Unknown Wave Format");

    d.rate = 44100;
    bool periodSet = false;
    bool formatSeen = false;
    bool dataSeen = false;
    std::uint64_t dataBytes = 0;

    std::uint64_t pos = 12;
    // Positions are 64-bit, so adding a 32-bit chunk size cannot wrap. At least 8 bytes must
    // remain for the tag and size of a chunk.
    while (pos + 8 <= end)
    {
        const std::uint8_t* chunk = data + pos;
        const std::uint64_t chunkSize = readLE32 (chunk + 4);
        const std::uint64_t content = pos + 8;
        // The reads through c below rely on this check together with the minimum size test of
        // their chunk type.
        if (! fits (content, chunkSize, end))
            return refuse (d, audioChunkSizeError, "Wave: Chunk size error");
        const std::uint8_t* c = data + content;

        if (matches (chunk, "fmt "))
        {
            if (chunkSize < 16)
                return refuse (d, audioChunkSizeError, "Wave: Chunk size error");
            d.format = (int) readLE16 (c);
            if (d.format != 1 && d.format != 3)
                return refuse (d, audioNotPcmOrFloat, "Wave: Not PCM or Float");
            d.channels = (int) readLE16 (c + 2);
            const std::uint32_t rate = readLE32 (c + 4);
            d.bits = (int) readLE16 (c + 14);
            if (d.format == 3)
            {
                if (d.bits != 32 && d.bits != 0)
                    return refuse (d, audioCannotMeasure, format ("Wave: %d-bit float samples are not supported.", d.bits));
                // Float samples occupy 4 bytes but are described as 24-bit. sample_value scales
                // them to the 32-bit range, and sample_at_depth then shifts them right by 32 - 24
                // = 8.
                d.bits = 24;
                d.bytesPerSample = 4;
            }
            if (d.channels == 0)
                return refuse (d, audioCannotMeasure, "Wave: The format gives 0 channels.");
            // The limit keeps bytesPerSample between 1 and 4, the widths the sample readers
            // accept.
            if (d.bits == 0 || d.bits > maxBits)
                return refuse (d, audioCannotMeasure, format ("Wave: The format gives %d bits per sample.", d.bits));
            // The upper limit is the largest value the int in d.rate can hold.
            if (rate == 0 || rate > 0x7fffffffu)
                return refuse (d, audioCannotMeasure, format ("Wave: The format gives a sample rate of %u.", (unsigned) rate));
            d.rate = (int) rate;
            if (d.format == 1)
                d.bytesPerSample = bytesPerSampleFor (d.bits);
            formatSeen = true;
        }
        else if (matches (chunk, "data"))
        {
            // The divisions below need the sample width and the channel count, which only the
            // format chunk supplies.
            if (! formatSeen)
                return refuse (d, audioCannotMeasure, "Wave: Sample data before the format chunk.");
            d.dataStart = (std::size_t) content;
            dataBytes = chunkSize;
            // Counts whole frames and drops a remainder: 1003 bytes of 16-bit stereo give 501
            // samples and then 250 frames.
            d.length = (std::uint32_t) (chunkSize / (std::uint64_t) d.bytesPerSample / (std::uint64_t) d.channels);
            dataSeen = true;
            // By default the loop spans the whole sample. When an earlier smpl chunk has supplied
            // a period, this is skipped and the loop from that chunk is kept.
            if (! periodSet)
            {
                d.periodNs = periodFromRate (d.rate);
                periodSet = true;
                d.loopStart = 0;
                d.loopEnd = d.length > 0 ? d.length - 1 : 0;
                d.loopType = loopTypeNone;
            }
        }
        else if (matches (chunk, "smpl"))
        {
            // 36 bytes is the fixed part of the chunk, ahead of the loop records.
            if (chunkSize < 36)
                return refuse (d, audioChunkSizeError, "Wave: Chunk size error");
            if (readLE32 (c + 8) > 0)
            {
                d.periodNs = (int) std::min<std::uint32_t> (readLE32 (c + 8), 0x7fffffff);
                periodSet = true;
            }
            // The loop count. Only the first record is used: it starts at 36, with its type at 40,
            // start at 44 and end at 48, so 52 bytes are needed.
            if (readLE32 (c + 28) != 0)
            {
                if (chunkSize < 52)
                    return refuse (d, audioChunkSizeError, "Wave: Chunk size error");
                d.loopType = c[40] & 0x7f;
                d.loopStart = readLE32 (c + 44);
                d.loopEnd = readLE32 (c + 48);
                d.hasLoop = true;
            }
        }

        // Chunks are padded to even length and the size field leaves the pad byte out: a 5-byte
        // chunk advances 6.
        pos = content + chunkSize + (chunkSize & 1);
    }

    if (! formatSeen)
        return refuse (d, audioCannotMeasure, "Wave: No format chunk.");
    if (! dataSeen)
        return refuse (d, audioCannotMeasure, "Wave: No sample data.");

    d.kind = AudioKind::wav;
    // The reported period follows the rate, even if a smpl chunk gave another one.
    d.periodNs = periodFromRate (d.rate);
    // A format chunk after the data chunk may have changed the frame size: measure the data with the final one.
    d.length = (std::uint32_t) (dataBytes / (std::uint64_t) d.bytesPerSample / (std::uint64_t) d.channels);
    // Clamping waits until here because a loop may be read before the data chunk, when the length
    // is not yet known.
    clampLoop (d, "Wave");
    return audioOk;
}

int aiff_parse (const std::uint8_t* data, std::size_t size, AudioDescription& d)
{
    d = AudioDescription();
    if (data == nullptr || size < 8 || ! matches (data, "FORM"))
        return refuse (d, audioNotContainer, "Unknown AIFF\tFormat");

    const std::uint64_t usable = std::min<std::uint64_t> (readBE32 (data + 4), size - 8);
    const std::uint64_t end = 8 + usable;
    if (size < 12 || ! matches (data + 8, "AIFF"))
        return refuse (d, audioWrongForm, "Unknown AIFF\tFormat");

    d.format = 4097;
    d.rate = 44100;
    bool periodSet = false;
    bool commSeen = false;
    bool soundSeen = false;
    std::uint64_t soundBytes = 0;
    bool instSeen = false;
    bool markersRead = false;
    // -1 means no marker; ids are read as unsigned 16-bit numbers, so none can match it.
    int beginId = -1;
    int endId = -1;
    std::uint32_t markerPosition[16] = {};
    bool markerDefined[16] = {};

    // Leaves the target as it is when the id was not defined or lies outside the table, so the
    // earlier loop point survives.
    const auto positionOf = [&] (int id, std::uint32_t& target)
    {
        if (id >= 0 && id < 16 && markerDefined[id])
            target = markerPosition[id];
    };

    std::uint64_t pos = 12;
    while (pos + 8 <= end)
    {
        const std::uint8_t* chunk = data + pos;
        const std::uint64_t chunkSize = readBE32 (chunk + 4);
        const std::uint64_t content = pos + 8;
        if (! fits (content, chunkSize, end))
            return refuse (d, audioChunkSizeError, "AIFF: Chunk size error");
        const std::uint8_t* c = data + content;

        if (matches (chunk, "COMM"))
        {
            // The 18 bytes are channels (2), frame count (4), bits (2) and the rate as an 80-bit
            // extended float (10). The frame count is not used; the length comes from the sound
            // chunk.
            if (chunkSize < 18)
                return refuse (d, audioChunkSizeError, "AIFF: Chunk size error");
            d.channels = (int) readBE16 (c);
            d.bits = (int) readBE16 (c + 6);
            const std::uint8_t* x = c + 8;
            const int exponent = (int) (readBE16 (x) & 0x7fff);
            // The top 32 bits of the mantissa, halved to 31 bits, so that a rate always fits a
            // positive int.
            const std::uint32_t m = readBE32 (x + 2) >> 1;
            std::int64_t rate = 0;
            // An exponent with all bits set means infinity or not-a-number.
            if (exponent == 0x7fff)
                return refuse (d, audioCannotMeasure, "AIFF: The sample rate is not a number.");
            if (exponent != 0 || m != 0)
            {
                // The exponent bias is 16383 and m has 30 bits below its leading one, hence 16413.
                // For 44100 the exponent is 16398 and m is 0x56220000; the shift is 15 and the
                // result 0xAC44, which is 44100. The double modulo keeps the count within 0-31, as
                // a 32-bit shift requires. Fractions of a hertz are cut off.
                const int shift = ((16413 - exponent) % 32 + 32) % 32;
                rate = (std::int64_t) (m >> shift);
                // The sign is applied only so that the test below refuses a negative rate.
                if ((x[0] & 0x80) != 0)
                    rate = -rate;
            }
            if (d.channels == 0)
                return refuse (d, audioCannotMeasure, "AIFF: The format gives 0 channels.");
            if (d.bits == 0 || d.bits > maxBits)
                return refuse (d, audioCannotMeasure, format ("AIFF: The format gives %d bits per sample.", d.bits));
            if (rate <= 0)
                return refuse (d, audioCannotMeasure, format ("AIFF: The format gives a sample rate of %lld.", (long long) rate));
            d.rate = (int) rate;
            d.bytesPerSample = bytesPerSampleFor (d.bits);
            commSeen = true;
        }
        else if (matches (chunk, "SSND"))
        {
            if (chunkSize < 8)
                return refuse (d, audioChunkSizeError, "AIFF: Chunk size error");
            if (! commSeen)
                return refuse (d, audioCannotMeasure, "AIFF: Sample data before the format chunk.");
            // The chunk starts with two 4-byte fields, offset and block size, which do not count
            // as sample data.
            d.dataStart = (std::size_t) content + 8;
            soundBytes = chunkSize - 8;
            d.length = (std::uint32_t) ((chunkSize - 8) / (std::uint64_t) d.bytesPerSample / (std::uint64_t) d.channels);
            soundSeen = true;
            if (! periodSet)
            {
                d.periodNs = periodFromRate (d.rate);
                periodSet = true;
                // Markers read before the sound data keep their loop (files put SSND last, as the tool's own
                // received AIFF images do).
                if (! d.hasLoop)
                {
                    d.loopStart = 0;
                    d.loopEnd = d.length > 0 ? d.length - 1 : 0;
                }
            }
        }
        else if (matches (chunk, "INST"))
        {
            if (chunkSize < 14)
                return refuse (d, audioChunkSizeError, "AIFF: Chunk size error");
            // The sustain loop: play mode at 8, begin marker at 10, end marker at 12. A mode other
            // than 0 or 1 leaves the loop type unchanged.
            const auto playMode = readBE16 (c + 8);
            if (playMode == 0)
                d.loopType = loopTypeNone;
            else if (playMode == 1)
                d.loopType = loopTypeForward;
            beginId = (int) readBE16 (c + 10);
            endId = (int) readBE16 (c + 12);
            instSeen = true;
            // Applies when a further INST follows the markers: its ids are looked up in the table
            // already read.
            if (markersRead)
            {
                positionOf (beginId, d.loopStart);
                positionOf (endId, d.loopEnd);
            }
        }
        else if (matches (chunk, "MARK") && instSeen)
        {
            // Reached only after an INST chunk, since the comparisons below need its marker ids.
            if (chunkSize < 2)
                return refuse (d, audioChunkSizeError, "AIFF: Chunk size error");
            const std::uint32_t count = readBE16 (c);
            std::uint64_t at = 2;
            for (std::uint32_t i = 0; i < count; ++i)
            {
                // 7 bytes are the id (2), the position (4) and the name's length byte, which is
                // read next.
                if (! fits (at, 7, chunkSize))
                    return refuse (d, audioChunkSizeError, "AIFF: Chunk size error");
                const int id = (int) readBE16 (c + at);
                const std::uint32_t position = readBE32 (c + at + 2);
                const std::uint64_t nameBytes = (std::uint64_t) c[at + 6] + 1;
                // The name with its length byte is padded to even size: 3 letters give 4 bytes and
                // an entry of 10, 4 letters give 5 bytes plus a pad and an entry of 12.
                const std::uint64_t entry = 6 + nameBytes + (nameBytes & 1);
                // Tested without the pad byte, so a last marker that lacks it is still accepted.
                if (! fits (at, 6 + nameBytes, chunkSize))
                    return refuse (d, audioChunkSizeError, "AIFF: Chunk size error");
                // The table holds ids 0-15. A larger id is not stored but still matches beginId or
                // endId directly below.
                if (id < 16)
                {
                    markerPosition[id] = position;
                    markerDefined[id] = true;
                }
                if (id == beginId)
                    d.loopStart = position;
                if (id == endId)
                    d.loopEnd = position;
                d.hasLoop = true;
                at += entry;
            }
            markersRead = true;
        }

        pos = content + chunkSize + (chunkSize & 1);
    }

    if (! commSeen)
        return refuse (d, audioCannotMeasure, "AIFF: No COMM chunk.");
    if (! soundSeen)
        return refuse (d, audioCannotMeasure, "AIFF: No sample data.");

    d.kind = AudioKind::aiff;
    // Measured again because a later COMM chunk may have changed the frame size.
    d.length = (std::uint32_t) (soundBytes / (std::uint64_t) d.bytesPerSample / (std::uint64_t) d.channels);
    clampLoop (d, "AIFF");
    return audioOk;
}

bool audio_parse (const std::uint8_t* data, std::size_t size, AudioDescription& description)
{
    // The description is reset on each of the three paths, so nothing from an earlier file remains
    // in it.
    if (is_wav (data, size))
        return wav_parse (data, size, description) == audioOk;
    if (is_aiff (data, size))
        return aiff_parse (data, size, description) == audioOk;
    description = AudioDescription();
    description.problem = "Not an audio file.";
    return false;
}

std::int32_t sample_value (const std::uint8_t* bytes, int bytesPerSample, int format)
{
    // Floats are scaled to the full 32-bit range, while PCM values keep the range of their own
    // byte width.
    if (format == 3)
    {
        float x;
        std::uint32_t raw = readLE32 (bytes);
        std::memcpy (&x, &raw, sizeof (x));
        // Tested first because comparisons with NaN are false: it would slip past both limits, and
        // converting it to an integer is undefined.
        if (std::isnan (x))
            return 0;
        if (x < -1.0f)
            x = -1.0f;
        // 1.0 would scale to 2147483648, one more than the result can hold. The replacement value
        // gives 2147483392.
        if ((double) x > 0.9999998807)
            x = 0.99999988f;
        return (std::int32_t) ((double) x * 2147483648.0);
    }
    if (format != 1 || bytesPerSample < 1 || bytesPerSample > 4)
        return 0;
    // One-byte WAV samples are unsigned with 128 as silence, so 0 gives -128 and 255 gives 127.
    if (bytesPerSample == 1)
        return (std::int32_t) bytes[0] - 128;

    std::int64_t value = 0;
    // The lowest byte comes first in the file, so the loop starts from the last, most significant
    // one.
    for (int i = bytesPerSample - 1; i >= 0; --i)
        value = (value << 8) | bytes[i];
    // Values in the upper half are negative: bytes FF FF read as 65535, and subtracting 65536
    // gives -1. With 4 bytes the range is 2^32, hence the 64-bit arithmetic.
    const std::int64_t range = (std::int64_t) 1 << (8 * bytesPerSample);
    if (value >= range / 2)
        value -= range;
    return (std::int32_t) value;
}

std::int32_t aiff_sample_value (const std::uint8_t* bytes, int bytesPerSample)
{
    if (bytesPerSample < 1 || bytesPerSample > 4)
        return 0;
    // The highest byte comes first here. One-byte AIFF samples are signed and need no offset: 0x80
    // gives -128.
    std::int64_t value = 0;
    for (int i = 0; i < bytesPerSample; ++i)
        value = (value << 8) | bytes[i];
    const std::int64_t range = (std::int64_t) 1 << (8 * bytesPerSample);
    if (value >= range / 2)
        value -= range;
    return (std::int32_t) value;
}

std::int32_t sample_at_depth (const std::uint8_t* bytes, const AudioDescription& d, int bits)
{
    const std::int32_t raw = d.kind == AudioKind::aiff ? aiff_sample_value (bytes, d.bytesPerSample)
                                                       : sample_value (bytes, d.bytesPerSample, d.format);
    // Samples sit in the high bits of their bytes. A 12-bit sample in 2 bytes is shifted by 4, so
    // 0x7FF0 becomes 2047. When more bits are asked for than the bytes hold, the value is returned
    // without being scaled up.
    const int shift = 8 * d.bytesPerSample - bits;
    return shift > 0 ? (raw >> shift) : raw;
}

std::vector<double> read_loop_samples (const std::uint8_t* data,
                                       std::size_t size,
                                       std::uint32_t start,
                                       std::uint32_t count,
                                       int stereoMode,
                                       std::uint32_t limit)
{
    AudioDescription d;
    if (! audio_parse (data, size, d))
        return {};

    const std::uint32_t n = std::min (count, limit);
    // The result has min(count, limit) entries whatever the file holds; positions past the end of
    // the sample stay 0. Only data that cannot be parsed gives an empty vector.
    std::vector<double> samples (n, 0.0);
    // Maps full scale to -1 up to just below 1: with 16 bits the factor is 1/32768, so -32768
    // gives -1.0.
    const double scale = 2.0 / std::ldexp (1.0, d.bits);
    const std::size_t frameBytes = (std::size_t) d.channels * (std::size_t) d.bytesPerSample;
    for (std::uint32_t i = 0; i < n; ++i)
    {
        // Widened to 64 bits so that start + i cannot wrap back to a valid frame.
        const std::uint64_t frame = (std::uint64_t) start + i;
        if (frame >= d.length)
            break;
        const std::uint8_t* p = data + d.dataStart + frame * frameBytes;
        const double left = sample_at_depth (p, d, d.bits) * scale;
        // Only two-channel files are mixed or split by stereoMode; with another channel count the
        // first channel is used.
        if (d.channels == 2)
        {
            const double right = sample_at_depth (p + d.bytesPerSample, d, d.bits) * scale;
            samples[i] = stereoMode == stereoLeft ? left : stereoMode == stereoRight ? right
                                                                                     : (left + right) * 0.5;
        }
        else
        {
            samples[i] = left;
        }
    }
    return samples;
}

bool loop_fits_waveform (const AudioDescription& d)
{
    // The order test must come first, as the unsigned subtraction would wrap for a reversed loop.
    // The end is inclusive, so the difference is one less than the loop length, hence the limit
    // minus 1.
    return d.loopEnd >= d.loopStart && d.loopEnd - d.loopStart <= (std::uint32_t) loopSampleLimit - 1 && d.channels <= 2;
}

namespace
{
    EntryInfo describeAudio (const AudioDescription& d, bool ok)
    {
        EntryInfo info;
        if (! ok)
        {
            // The text is then the parser's reason, and the button flags keep their defaults.
            info.text = d.problem;
            return info;
        }
        info.stereoButton = d.channels == 2;
        info.loopButton = true;
        info.waveformButton = loop_fits_waveform (d);
        // A file can have loop points while its loop type is none; it then shows "OFF" together
        // with the points.
        if (d.hasLoop)
            info.text = format ("Sample length: %d Channels: %d Sample Rate: %d\nBits: %d Loop %s. Loop start: %d Loop end: %d",
                                (int) d.length,
                                d.channels,
                                d.rate,
                                d.bits,
                                d.loopType == loopTypeNone ? "OFF" : "ON",
                                (int) d.loopStart,
                                (int) d.loopEnd);
        else
            info.text = format ("Sample length: %d Channels: %d Sample Rate: %d\nBits: %d Loop OFF.", (int) d.length, d.channels, d.rate, d.bits);
        // On an accepted file this is the clamping warning.
        if (! d.problem.empty())
            info.text += "\n" + d.problem;
        return info;
    }
} // namespace

EntryInfo wav_describe (const std::uint8_t* data, std::size_t size)
{
    AudioDescription d;
    // Calls the parser directly, so data that is not WAV is described with the parser's own
    // message.
    const bool ok = wav_parse (data, size, d) == audioOk;
    return describeAudio (d, ok);
}

EntryInfo aiff_describe (const std::uint8_t* data, std::size_t size)
{
    AudioDescription d;
    const bool ok = aiff_parse (data, size, d) == audioOk;
    return describeAudio (d, ok);
}
} // namespace zq
