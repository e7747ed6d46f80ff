#pragma once

// The one road from outside bytes to juce::String and juce::XmlElement.
//
// JUCE's String assumes valid UTF-8 and its XmlDocument trusts the document it is given: overlong or truncated
// UTF-8 corrupts memory inside String, a DOCTYPE makes the parser open what it names, a processing instruction
// followed by text loops for ever and deep nesting overflows the stack. Everything the programs read from outside
// (pipe payloads, archive names and manifests, state-machine documents, sequence, category, preferences and list
// files, the plug-in state, property lists, preset names) goes through this module first.
//
//   Kind            one documented limit set per sort of outside input (size cap, XML nesting limit, what to call
//                   it in messages); see limitsFor().
//   findInvalidUtf8 strict UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF, no truncated sequence).
//   decodeWithReplacement  a String from any bytes, each invalid sequence shown as U+FFFD, for formats that allow
//                   showing damaged text rather than refusing it.
//   text / textFile size cap and strict UTF-8, then a String (a UTF-8 byte order mark is dropped).
//   checkXml        the checks made before JUCE's parser sees a document: no DOCTYPE (a property list may carry the
//                   standard property-list DOCTYPE, which is blanked out before parsing) or other "<!" declaration, no
//                   processing instruction but the leading XML declaration, no NUL, every tag, comment and section
//                   closed, nesting no deeper than the kind's limit.
//   xml / xmlFile   text() + checkXml() + JUCE's parser: the document element, or a refusal.
//   readStream      at most the kind's cap from a stream (a longer stream is refused, not cut).
//   checkZipDirectory  every name in a zip archive's central directory is valid UTF-8 within the name cap and every
//                   declared size within the kind's cap; must pass before juce::ZipFile is built on the archive.
//   readZipEntry    an entry's bytes: its declared size checked before inflating and the cap enforced while
//                   inflating.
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
};

// Limits in force (bytes / nesting):
//   pipeText 64 KiB, archiveEntryName 1 KiB, archiveManifest 256 KiB, firmwareFile 16 MiB,
//   stateMachines 1 MiB / 32, sequenceFile 1 MiB / 16, categoryFile 1 MiB / 16, preferencesFile 1 MiB / 16,
//   pluginState 4 MiB / 16, listFile 16 MiB, propertyList 1 MiB / 32, presetName 256 bytes.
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
// names against archiveEntryName, declared sizes against `contents`. The stream's position is not kept.
juce::String checkZipDirectory (juce::InputStream& archive, Kind contents);

// An entry of an archive that passed checkZipDirectory.
BytesResult readZipEntry (juce::ZipFile& archive, int index, Kind kind);
TextResult readZipEntryText (juce::ZipFile& archive, int index, Kind kind);
} // namespace dizoda::outside
