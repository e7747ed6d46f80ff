#pragma once

#include "HandlerPortLayer.h"
#include "PipeConnection.h"

// The loopback backend of the handler's test build. Its ports are not devices but a link (a pipe of its own) to
// the test program, which plays the MIDI world: it sees every message sent to an output, feeds bytes into any
// input (a SysEx may come in pieces, as from a real port) and hears when ports open and close.
//
// World link payloads, first byte a tag:
//   'I' index bytes...  world -> handler: raw MIDI bytes arriving at input <index>
//   'O' index bytes...  handler -> world: one message sent to output <index>
//   'E' text            handler -> world: "openedInput::<i>", "closedInput::<i>", "openedOutput::<i>", "closedOutput::<i>"
// Ports whose name holds "Dead" are listed but never open.
namespace dizoda::porthandler::loopback
{
constexpr std::uint8_t inputTag = 'I', outputTag = 'O', eventTag = 'E';

std::unique_ptr<HandlerPortLayer> createLoopbackHandlerPortLayer (const juce::String& worldPipeName,
                                                                  const juce::StringArray& inputNames,
                                                                  const juce::StringArray& outputNames);
} // namespace dizoda::porthandler::loopback
