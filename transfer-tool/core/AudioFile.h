#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zq
{
enum class AudioKind
{
    none,
    wav,
    aiff
};

// Results of the readers.
enum AudioResult
{
    audioOk = 1,
    audioNotContainer = 0, // not a RIFF (or FORM) file
    audioWrongForm = -1, // not WAVE (or not AIFF)
    audioChunkSizeError = -2, // a chunk reaches past the file, or is too short for what it must hold
    audioNotPcmOrFloat = -3, // WAV only
    audioCannotMeasure = -4 // no format or no sample data, zero channels, bits or rate, an unusable rate
};

constexpr int loopTypeForward = 0x00;
constexpr int loopTypeAlternating = 0x01;
constexpr int loopTypeNone = 0x7f;

// The facts read from one WAV or AIFF entry. Each reader fills a description of its own, so a send, the info text
// and a waveform build never share one.
struct AudioDescription
{
    AudioKind kind = AudioKind::none;
    int format = 0; // 1 PCM, 3 IEEE float (WAV), 4097 every AIFF
    int channels = 0;
    int bits = 0;
    int bytesPerSample = 0;
    int rate = 0;
    int periodNs = 0;
    std::uint32_t length = 0; // sample frames
    std::size_t dataStart = 0;
    std::uint32_t loopStart = 0;
    std::uint32_t loopEnd = 0;
    int loopType = loopTypeNone;
    bool hasLoop = false;

    // Why the file was refused, or what was clamped in a file that was read (empty when nothing was).
    std::string problem;
};

bool is_wav (const std::uint8_t* data, std::size_t size);
bool is_aiff (const std::uint8_t* data, std::size_t size);
bool is_audio_file (const std::uint8_t* data, std::size_t size);

int wav_parse (const std::uint8_t* data, std::size_t size, AudioDescription& description);
int aiff_parse (const std::uint8_t* data, std::size_t size, AudioDescription& description);

// The WAV reader for a WAV file, else the AIFF reader for an AIFF file; true only when the file was read.
bool audio_parse (const std::uint8_t* data, std::size_t size, AudioDescription& description);

// One WAV sample of `bytesPerSample` bytes as a signed integer (PCM or float; other formats give 0).
std::int32_t sample_value (const std::uint8_t* bytes, int bytesPerSample, int format);

// One AIFF sample: big-endian, the first byte signed.
std::int32_t aiff_sample_value (const std::uint8_t* bytes, int bytesPerSample);

// A sample of the file as a signed value of the file's bit depth (reduced to `bits` when that is smaller).
std::int32_t sample_at_depth (const std::uint8_t* bytes, const AudioDescription& description, int bits);

// Stereo choice of an entry for sample dumps and waveforms.
enum StereoMode
{
    stereoMix = 0, // "L + R"
    stereoLeft = 1,
    stereoRight = 2
};

// Reads `count` frames of the loop beginning at frame `start` (at most `limit`) as numbers from -1 to 1; two
// channels are mixed or chosen by the stereo mode. Frames past the sample data read as 0. Empty when the file
// cannot be read.
constexpr int loopSampleLimit = 16384;
std::vector<double> read_loop_samples (const std::uint8_t* data,
                                       std::size_t size,
                                       std::uint32_t start,
                                       std::uint32_t count,
                                       int stereoMode,
                                       std::uint32_t limit = loopSampleLimit);

// What the main window shows for a selected entry: the info text and the buttons that apply to it.
struct EntryInfo
{
    bool setsText = true; // false: the entry has no text of its own and the previous text stays
    std::string text;
    bool stereoButton = false;
    bool loopButton = false;
    bool waveformButton = false;
};

EntryInfo wav_describe (const std::uint8_t* data, std::size_t size);
EntryInfo aiff_describe (const std::uint8_t* data, std::size_t size);

// The waveform command takes loops of at most this many frames, of files with at most two channels.
bool loop_fits_waveform (const AudioDescription& description);
} // namespace zq
