#pragma once

#include "SysexReader.h"

#include <juce_core/juce_core.h>

#include <array>

namespace dizoda::outside
{
struct XmlResult;
}

namespace dizoda
{
// The sequence-wide settings a sequence file keeps beside the 64 steps, as the sequencer page shows them.
struct SequenceSettings
{
    int ratchetCount = 0; // 0..7, one less than shown
    int firstStep = 1; // 1..64
    int lastStep = SysexReader::numSteps; // 1..64
    juce::String modDestination; // the destination's item text; empty when none is chosen
    int modAmount = 0; // 0..16383
    bool modOnly = false;

    bool operator== (const SequenceSettings& other) const noexcept;
    bool operator!= (const SequenceSettings& other) const noexcept { return ! operator== (other); }
};

// A ".seq" file: XML with the root "DIZODA_SEQUENCE" and one element per step, named by its index ("0" .. "63").
//
// Writing gives exactly the editor's layout: the declaration, an empty line, the root, every line ending in CR LF,
// each step on a line of its own indented by two blanks, and attributes wrapped onto a new line (lined up after
// the element's name) once those already on the line take more than 60 characters.
//
// Reading is tolerant of what other writers leave out but careful with what it is given: it goes through the
// outside-input checks (size cap, strict UTF-8, no document type or processing instruction, bounded nesting) and
// refuses, with the reason, anything that is not a plain file holding an XML document. Otherwise the root's name and version are not examined, steps are taken by position whatever their names, a
// missing step or value reads as 0 (flags off, destination empty), and every value is kept within its field's
// range; the first step never lies after the last.
class SequenceFile
{
public:
    static constexpr const char* rootName = "DIZODA_SEQUENCE";

    struct Content
    {
        SequenceSettings settings;
        std::array<SysexReader::CArpeg::Step, SysexReader::numSteps> steps {};
    };

    // The file's bytes for these steps and settings.
    static juce::MemoryBlock write (const SysexReader::CArpeg& sequence, const SequenceSettings& settings,
                                    const juce::String& version);

    // Writes the file through a temporary file beside it, so a failure leaves an existing file whole. False, with
    // the reason in `error`, when the file could not be written.
    static bool save (const juce::File& file, const SysexReader::CArpeg& sequence, const SequenceSettings& settings,
                      const juce::String& version, juce::String& error);

    // Reads a file; on refusal `content` is left as it was and `error` says why.
    static bool load (const juce::File& file, Content& content, juce::String& error);
    static bool parse (const juce::MemoryBlock& bytes, Content& content, juce::String& error);

    // Puts the loaded steps and step range into a sequence record; its other fields stay as they are.
    static void applyTo (const Content& content, SysexReader::CArpeg& sequence);

private:
    static bool read (const outside::XmlResult& document, Content& content, juce::String& error);
};
} // namespace dizoda
