#pragma once

#include "ModulationDestinations.h"
#include "SysexReader.h"

#include <juce_core/juce_core.h>

// The sequencer page's rules, apart from its controls: the modulation destinations, the step range, the arrow
// steps and randomize.
namespace dizoda::sequencer
{
//==============================================================================
// Modulation destinations: the parameter "p_Seq_Mod_Dest" (0..94) and the items of the destination list, the
// sequencer page's column of the engine's destination table. An item's id is the value + 1; six values (21, 34, 35,
// 45, 46, 92) have no item.
using ModDestination = modulation_destinations::Item;

constexpr int numModDestinations = 89;
inline constexpr const ModDestination (&modDestinations)[numModDestinations] = modulation_destinations::sequencerPageList.item;

// The item id that shows a value, or 0 when the value has no item.
int modDestinationIdForValue (int value) noexcept;

// The value of the item whose text is exactly `text` (blanks count), or -1 when no item has that text.
int modDestinationValueForText (const juce::String& text);

//==============================================================================
// Step range, as the page shows it (1..64). The slider the user moved gives way: the other keeps its value.
constexpr int firstShownStep = 1, lastShownStep = SysexReader::numSteps;

int limitMovedFirstStep (int movedFirst, int last) noexcept;
int limitMovedLastStep (int first, int movedLast) noexcept;

// One arrow press: the value moved by `step`, kept within minimum..maximum.
int arrowStep (int value, int step, int minimum, int maximum) noexcept;

//==============================================================================
// Randomize the steps first..last (0-based, both included): each pitch moves by up to an octave (-12..+11, 0
// twice as likely) and stays a MIDI note, velocity takes any of 0..127, modulation any of 0..255 in the step
// editor's sense (128 is no modulation, so it may go either way), and rest, tie and ratchet are drawn anew. Skip
// flags, the steps outside the range and the range itself stay as they are. The range is limited to 0..63.
void randomizeSteps (SysexReader::CArpeg& sequence, int firstIndex, int lastIndex, juce::Random& random);
} // namespace dizoda::sequencer
