#pragma once

#include "BankFile.h"

#include <functional>

namespace dizoda::bank
{
/** Splits a bank into the mirror: the 256 slot files "NNN.syx", each written through a temporary file beside it,
    so a crash mid-write leaves the slot's old file whole. The folder is created when missing; nothing else in it
    is deleted or changed. Returns the slots whose file could not be written (all of them for a bank that fails
    its check). progress receives i / 256 after each slot; shouldStop ends the writing early (the slots not yet
    written are reported as not written). */
juce::Array<int> writeMirror (const juce::File& folder, const juce::MemoryBlock& bank,
                              const std::function<void (double)>& progress = {},
                              const std::function<bool()>& shouldStop = {});
} // namespace dizoda::bank
