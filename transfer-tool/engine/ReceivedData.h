#pragma once

#include <cstdint>
#include <vector>

#include <juce_core/juce_core.h>

namespace dizoda::transfer
{
// The file name of a received entry. With a dump and a received sample name: the name's four characters
// ("[", "\" and "]" read as "Å", "Ä" and "Ö") and the extension of the SDS format; with a dump but no name:
// "Received data N" and that extension; otherwise "Received data N.syx". N is the counter, which advances when
// used. The result is safe as a file name in any folder.
juce::String makeReceivedFileName (bool dump, uint32_t sampleName, int sdsFormat, int& counter);

// Makes a received name usable as a file name: no "/", no control characters, no leading ".", never empty.
juce::String sanitiseReceivedFileName (const juce::String& name);

// A WAV or AIFF image made from a sample dump that was cut off: its header announces the whole dump. Shrinks
// the sizes, the frame count and any loop points to the sample data that is really there (whole frames only).
// Data that is not such an image is left alone.
void repairTruncatedAudioImage (std::vector<uint8_t>& image);
} // namespace dizoda::transfer
