#pragma once

// The one road from outside bytes to juce::String and juce::XmlElement.
//
// JUCE's String assumes valid UTF-8 and its XmlDocument trusts the document it is given: overlong or truncated
// UTF-8 corrupts memory inside String, a DOCTYPE makes the parser open what it names, a processing instruction
// followed by text loops for ever, deep nesting overflows the stack and many distinct names take quadratic time.
// Everything the programs read from outside (pipe payloads, archive names and manifests, state-machine documents,
// sequence, category, preferences and list files, the plug-in state, property lists, preset names) goes through this
// module first, and no outside XML reaches JUCE's parser: expat (made for hostile input) reads it and this module
// builds the juce::XmlElement from expat's events.
//
//   Kind            one documented limit set per sort of outside input (size cap, XML nesting limit, distinct
//                   names, what to call it in messages); see limitsFor().
//   findInvalidUtf8 strict UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF, no truncated sequence).
//   decodeWithReplacement  a String from any bytes, each invalid sequence shown as U+FFFD, for formats that allow
//                   showing damaged text rather than refusing it.
//   text / textFile size cap and strict UTF-8, then a String (a UTF-8 byte order mark is dropped).
//   checkXml        what xml() checks, without building the element: size cap, strict UTF-8, well-formed XML (names
//                   may begin with a digit, as JUCE writes them), no DOCTYPE (a property list may carry the standard
//                   property-list DOCTYPE, whose DTD is never read), no entity but the predefined ones and character
//                   references, no processing instruction (the XML declaration is none), no NUL, names of ASCII
//                   letters, digits and "_-.:" only, nesting and distinct names within the kind's limits.
//   xml / xmlFile   the document element built from a document checkXml() accepts, or a refusal.
//   readStream      at most the kind's cap from a stream (a longer stream is refused, not cut).
//   checkZipDirectory  every name in a zip archive's central directory is valid UTF-8 within the name cap, every
//                   declared size within the kind's cap and all of them together within 32 MiB, and no two entries
//                   share bytes; must pass before juce::ZipFile is built on the archive.
//   readZipEntry    an entry's bytes: its declared size checked before inflating, and no more than it inflated.
//
// Every refusal carries one sentence saying what was wrong ("Category file: not valid UTF-8 at byte 17."); nothing
// is returned half-read.

#include "Utf8Check.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

namespace dizoda::outside
{
enum class Kind
{
    pipeText,         // kind-0 text payload of a port-handler pipe frame
    archiveEntryName, // a file name inside a firmware archive
    archiveManifest,  // the manifest of a firmware archive
    firmwareFile,     // a firmware file inside an archive (bytes; only the size cap applies)
    stateMachines,    // a state-machine definition document
    sequenceFile,     // a sequence file
    categoryFile,     // the preset category file
    preferencesFile,  // a preferences file
    pluginState,      // the XML block of the plug-in state
    listFile,         // a transfer-tool list file
    propertyList,     // the transfer tool's preferences property list
    presetName,       // a preset name
};

struct Limits
{
    std::size_t maxBytes; // larger input is refused before it is read in full
    int maxDepth;         // deepest element nesting accepted in an XML document (the document element is depth 1)
    const char* what;     // the input's name at the start of every refusal
    int maxNames;         // most distinct element and attribute names accepted in an XML document: JUCE keeps every
                          // name in one process-wide pool whose insertion cost grows with its size
};

// Limits in force (bytes / nesting / distinct names):
//   pipeText 64 KiB, archiveEntryName 1 KiB, archiveManifest 256 KiB, firmwareFile 16 MiB,
//   stateMachines 1 MiB / 32 / 256, sequenceFile 1 MiB / 16 / 256, categoryFile 1 MiB / 16 / 1024,
//   preferencesFile 1 MiB / 16 / 1024, pluginState 4 MiB / 16 / 64, listFile 16 MiB, propertyList 1 MiB / 32 / 64,
//   presetName 256 bytes.
Limits limitsFor (Kind kind) noexcept;

// Any bytes as text: each ill-formed sequence becomes U+FFFD; never refuses.
juce::String decodeWithReplacement (const void* data, std::size_t size);

struct TextResult
{
    juce::String text;
    juce::String error; // empty when the text was accepted
    bool ok() const noexcept { return error.isEmpty(); }
};

struct XmlResult
{
    std::unique_ptr<juce::XmlElement> xml;
    juce::String error;
    bool malformed = false; // refused only because it is not well-formed XML (nothing hostile was seen)
    bool ok() const noexcept { return error.isEmpty(); }
};

struct BytesResult
{
    juce::MemoryBlock bytes;
    juce::String error;
    bool ok() const noexcept { return error.isEmpty(); }
};

TextResult text (const void* data, std::size_t size, Kind kind);
TextResult text (const juce::MemoryBlock& bytes, Kind kind);
TextResult textFile (const juce::File& file, Kind kind);

// Empty when the document may be handed to JUCE's parser; otherwise why not.
juce::String checkXml (const void* utf8, std::size_t size, Kind kind);

XmlResult xml (const void* data, std::size_t size, Kind kind);
XmlResult xml (const juce::MemoryBlock& bytes, Kind kind);
XmlResult xml (const juce::String& document, Kind kind);
XmlResult xmlFile (const juce::File& file, Kind kind);

// Reads the whole stream if it holds no more than the kind's cap.
BytesResult readStream (juce::InputStream& stream, Kind kind);

// Checks a zip archive's central directory (found as juce::ZipFile finds it) before juce::ZipFile reads it:
// names against archiveEntryName, declared sizes against `contents` and together against the archive's budget,
// entries' byte ranges against each other. The stream's position is not kept.
juce::String checkZipDirectory (juce::InputStream& archive, Kind contents);

// An entry of an archive that passed checkZipDirectory.
BytesResult readZipEntry (juce::ZipFile& archive, int index, Kind kind);
TextResult readZipEntryText (juce::ZipFile& archive, int index, Kind kind);
} // namespace dizoda::outside
