#pragma once

#include <juce_core/juce_core.h>

namespace zq::plist
{
// A small reader and writer of XML property lists: dictionaries (juce::DynamicObject, keys in order), arrays,
// integers (64-bit), reals, strings, booleans and data (juce::MemoryBlock).
// Returns a void var and sets `error` when the text is not a property list.
juce::var parse (const juce::String& xmlText, juce::String* error = nullptr);
juce::String write (const juce::var& root);

// Dictionary helpers.
juce::var makeDictionary();
bool has (const juce::var& dictionary, const juce::String& key);
void set (juce::var& dictionary, const juce::String& key, const juce::var& value);
} // namespace zq::plist
