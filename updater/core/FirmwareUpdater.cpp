/*
 * Builds the state machine of one instrument from an XML document and refuses a document the
 * worker could not run. Both public constructors hand their input to load, which calls parseXml
 * and then gathers the firmware archives. parseXml creates the states of the matching element
 * first and fills in their instructions second, so a jump may name a state that comes later in the
 * document. validateReferences then checks the names that parsing left open. A problem ends in
 * refuse, which throws out of the constructor, so a caller does not get a half-loaded engine.
 */
#include "FirmwareUpdater.h"
#include "OutsideInput.h"
#include "UpdaterLog.h"

using State = FirmwareUpdater::StatesMachine::State;
using Instruction = State::Instruction;

MIDIPortsSelector FirmwareUpdater::_MIDISelector;

namespace
{
// Starts with a line break because the problem lines collected in parseXml already end with one;
// together they leave a blank line before this sentence.
const juce::String quitText ("\nThe app will quit.");

// The noreturn mark lets code after a failed test rely on the condition without an else, for
// example on a non-null root in parseXml.
[[noreturn]] void refuse (const juce::String& message)
{
    throw FirmwareUpdater::FirmwareUpdaterException (0, message);
}

// An empty mode is accepted because sendFirmwarePart then skips end polling. The other names must
// stay in step with poll, which returns -1 for a mode it does not know.
bool isKnownEndPollingMode (const juce::String& mode)
{
    return mode.isEmpty() || mode.equalsIgnoreCase ("midi device inquiry") || mode.equalsIgnoreCase ("midi device inquiry 2")
           || mode.equalsIgnoreCase ("midi ports");
}

// A whole number of seconds, 0 or more.
bool isValidTimeout (const juce::String& text)
{
    auto t = text.trim();
    // Nine digits at most keeps the value inside a 32-bit int: "999999999" passes and "1000000000"
    // is refused. "-5" and "2.5" fail because the sign and the point are not digits, while " 30 "
    // passes because of the trim, which parseXml repeats before converting.
    return t.isNotEmpty() && t.containsOnly ("0123456789") && t.length() <= 9;
}
} // namespace

// Common part of both public constructors. It sets members only; loading stays in the delegating
// constructors.
FirmwareUpdater::FirmwareUpdater (juce::String name, bool console, FirmwareUpdaterCallback* callback)
    : juce::Thread ("FirmwareUpdater")
    , deviceName (name)
    , consoleMode (console)
    , _callback (callback)
{
    // sendFirmwarePart subtracts this count from a part's size to decide whether it went out in
    // full: a part of 1000 bytes is complete at 998 with a count of 2, and at 1000 with a count of
    // 0. The names are compared with case, and an unlisted name gets 2.
    if (deviceName == "Dizoda")
        trailingByteCount = 2;
    else if (deviceName == "Brellow" || deviceName == "Quenby")
        trailingByteCount = 0;
    else
        trailingByteCount = 2;
}

// The delegated constructor has finished before load runs, so if load throws, the destructor still
// runs. That works because the worker has not been started and stopWorker returns at once. The
// last parameter is ignored.
FirmwareUpdater::FirmwareUpdater (juce::String xmlText,
                                  juce::String name,
                                  bool console,
                                  FirmwareUpdaterCallback* callback,
                                  juce::StringArray& searchPaths,
                                  bool)
    : FirmwareUpdater (name, console, callback)
{
    load (dizoda::outside::xml (xmlText, dizoda::outside::Kind::stateMachines), searchPaths);
}

// Differs from the text constructor just in where the XML comes from; the same refusals apply.
FirmwareUpdater::FirmwareUpdater (juce::File xmlFile,
                                  juce::String name,
                                  bool console,
                                  FirmwareUpdaterCallback* callback,
                                  juce::StringArray& searchPaths,
                                  bool)
    : FirmwareUpdater (name, console, callback)
{
    load (dizoda::outside::xmlFile (xmlFile, dizoda::outside::Kind::stateMachines), searchPaths);
}

// Takes the document by value, so the XML tree lives until loading ends. The parsed machine keeps
// copies of the strings and does not need the tree afterwards.
void FirmwareUpdater::load (dizoda::outside::XmlResult document, juce::StringArray& searchPaths)
{
    // A document that is merely not well-formed gets the root-element message; one refused for what it holds
    // (DOCTYPE, processing instructions, nesting, size, encoding) says so.
    if (! document.ok() && ! document.malformed)
        refuse (document.error + "\n" + quitText);

    parseXml (document.xml.get());
    // Runs after the definition was accepted, so a refused document throws before any search path
    // is looked at.
    collectAvailableFirmwares (searchPaths);
}

FirmwareUpdater::~FirmwareUpdater()
{
    // Must come before the lock is taken: the worker needs the same lock to finish its current
    // step, and waiting for it with the lock held would block both threads.
    stopWorker();
    const juce::ScopedLock sl (lock);
    // Points into availableFirmwares, so it is cleared before the map is emptied.
    selectedFirmware = nullptr;
    // The streams go before applicationArchive, so one that reads from that archive cannot outlive
    // it.
    availableFirmwares.clear();
    applicationArchive.reset();
    machine = nullptr;
    machines.clear();
}

// Looks in the loaded machines and so works before the worker starts, unlike the machine member,
// which run sets. The engine keeps ownership, and the result is null when nothing was loaded for
// this device and mode.
const FirmwareUpdater::StatesMachine* FirmwareUpdater::getMachine() const
{
    auto it = machines.find ({ deviceName, consoleMode });
    return it != machines.end() ? it->second.get() : nullptr;
}

//==============================================================================
void FirmwareUpdater::parseXml (const juce::XmlElement* root)
{
    // A null root lands here too, which is how a malformed document gets this message.
    if (root == nullptr || ! root->hasTagName ("FirmwareUpdaters"))
        refuse ("<FirmwareUpdaters> must be the root element.\n\nThe app will quit.");

    for (auto* element : root->getChildIterator())
    {
        if (! element->hasTagName ("FirmwareUpdater"))
            continue;

        // The name is tested before the element is matched, so one element without a deviceName
        // refuses the whole document, even if it was meant for another device. Other faults in
        // elements for other devices go unchecked, because those elements are skipped below.
        const auto name = element->getStringAttribute ("deviceName");
        if (name.isEmpty())
            refuse ("deviceName argument is missing or empty.\n" + quitText);

        // Exactly "true" selects console mode; a missing attribute or "True" counts as false.
        const bool console = element->getStringAttribute ("consoleMode") == "true";
        if (name != deviceName || console != consoleMode)
            continue;

        const auto deviceID = element->getStringAttribute ("MIDIDeviceID");
        const auto initial = element->getStringAttribute ("initialState");
        const auto timeoutText = element->getStringAttribute ("timeout");
        const auto timeoutTarget = element->getStringAttribute ("timeoutState");

        // Faults in the attributes are gathered so that one message lists them together. A missing
        // MIDIDeviceID, for instance, adds two lines: one for being empty and one for not having
        // four digits.
        juce::String problems;
        if (element->getStringAttribute ("communicationMode").isEmpty())
            problems << "communicationMode argument is missing or empty.\n";
        if (deviceID.isEmpty())
            problems << "MIDIDeviceID argument is missing or empty.\n";
        if (element->getStringAttribute ("fileNamePattern").isEmpty())
            problems << "fileNamePattern argument is missing or empty.\n";
        if (initial.isEmpty())
            problems << "initinalState argument is missing or empty.\n";
        if (deviceID.length() != 4)
            problems << "MIDIDeviceID must have a size of 4 hexadecimal numbers.\n";
        // Lower-case digits are refused: "7F01" passes, "7f01" does not.
        if (! deviceID.containsOnly ("0123456789ABCDEF"))
            problems << "MIDIDeviceID must only contain hexadecimal numbers.\n";
        if (! isValidTimeout (timeoutText))
            problems << "timeout argument is missing or empty.\n";
        if (timeoutTarget.isEmpty())
            problems << "timeoutState argument is missing or empty.\n";

        if (problems.isNotEmpty())
            refuse (problems + quitText);

        // Elements for other devices were skipped above, so this catches a second match. It also
        // means that calling parseXml again on the same engine with the same document is refused.
        if (machines.count ({ name, console }) != 0)
            refuse (juce::String::formatted ("Multiple <FirmwareUpdater> elements for '%s' with consoleMode = %s.\n\nThe app will quit.",
                                             name.toRawUTF8(),
                                             console ? "true" : "false"));

        auto newMachine = std::make_unique<StatesMachine>();
        newMachine->initialState = initial;

        for (auto* stateElement : element->getChildWithTagNameIterator ("State"))
        {
            auto state = std::make_unique<State>();
            state->name = stateElement->getStringAttribute ("name");
            // Keeps the remaining attributes by name without judging them; pollingMode and
            // timeoutState are read back later through getAttribute.
            for (int i = 0; i < stateElement->getNumAttributes(); ++i)
                if (stateElement->getAttributeName (i) != "name")
                    state->attributes[stateElement->getAttributeName (i)] = stateElement->getAttributeValue (i);

            if (state->name.isEmpty())
                refuse ("Missing or empty State name.\n\nThe app will quit.");
            // The attribute must be there, but its value is not checked. With a mode that poll
            // does not know, the worker idles in the state until a button or a port selection
            // moves it.
            if (state->getAttribute ("pollingMode").isEmpty())
                refuse (juce::String::formatted ("State '%s' : pollingMode attribute is missing.\n\nThe app will quit.", state->name.toRawUTF8()));
            if (newMachine->states.count (state->name) != 0)
                refuse (juce::String::formatted ("State '%s' is duplicated.\n\nThe app will quit.", state->name.toRawUTF8()));

            auto stateName = state->name;
            newMachine->states[stateName] = std::move (state);
        }

        // These two names can be checked once the first pass has created the states.
        if (newMachine->getState (initial) == nullptr)
            refuse (juce::String::formatted ("initialState '%s' does not exist.\n\nThe app will quit.", initial.toRawUTF8()));
        if (newMachine->getState (timeoutTarget) == nullptr)
            refuse (juce::String::formatted ("timeoutState '%s' does not exist.\n\nThe app will quit.", timeoutTarget.toRawUTF8()));

        // Second pass: PollingState targets are looked up while parsing, so the states must exist
        // by now, including those further down in the document.
        for (auto* stateElement : element->getChildWithTagNameIterator ("State"))
        {
            auto* state = newMachine->getState (stateElement->getStringAttribute ("name"));
            state->instructions = parseXmlInstruction (stateElement, newMachine.get(), state);
        }

        validateReferences (*newMachine);

        // The members are set after the last check, so a refused element leaves them as they were.
        // Four hex digits fit 16 bits: "7F01" becomes 32513.
        deviceNumber = (juce::uint16) deviceID.getHexValue32();
        timeout = timeoutText.trim().getIntValue();
        timeoutState = timeoutTarget;
        machines[{ name, console }] = std::move (newMachine);
    }

    // The document was well formed but held no element for this device and mode.
    if (getMachine() == nullptr)
        refuse (juce::String::formatted ("No <FirmwareUpdater> element for '%s' with consoleMode = %s.\n\nThe app will quit.",
                                         deviceName.toRawUTF8(),
                                         consoleMode ? "true" : "false"));
}

// Turns the children of a State or Check element into instructions in document order, which is the
// order the worker runs them in. PollingState children give no instruction but go into the state's
// own transition table. This also holds inside a Check, whatever the outcome of that check at run
// time.
juce::OwnedArray<Instruction> FirmwareUpdater::parseXmlInstruction (juce::XmlElement* element, StatesMachine* machineBeingBuilt, State* state)
{
    juce::OwnedArray<Instruction> list;

    const auto addMapping = [&] (juce::XmlElement* pollingElement, std::map<int, juce::String>& table, const char* format)
    {
        const auto value = pollingElement->getStringAttribute ("value");
        const auto target = pollingElement->getStringAttribute ("gotoState");
        // An empty target is refused too, because no state can have an empty name.
        if (machineBeingBuilt->getState (target) == nullptr)
            refuse (juce::String::formatted (format, state->name.toRawUTF8(), target.toRawUTF8(), value.toRawUTF8()));
        // emplace keeps the first entry: if two PollingState elements give the same result number,
        // the later one has no effect.
        table.emplace (MIDIPortsSelector::resultFromName (value), target);
    };

    for (auto* child : element->getChildIterator())
    {
        // Text between the tags is skipped quietly; otherwise it would be logged as an unknown
        // instruction.
        if (child->isTextElement())
            continue;

        const auto tag = child->getTagName();

        if (tag == "TextField")
        {
            auto* i = new State::TextFieldInstruction();
            i->name = child->getStringAttribute ("name");
            // The attribute comes first, then the element's body text, cut to its first 1024
            // characters. The cut does not apply to the attribute.
            i->text = child->getStringAttribute ("text") + child->getAllSubText().substring (0, 1024);
            // Visible unless the attribute is exactly "false", so a missing attribute shows the
            // field.
            i->visible = child->getStringAttribute ("visible") != "false";
            list.add (i);
        }
        else if (tag == "Button")
        {
            auto* i = new State::ButtonInstruction();
            i->name = child->getStringAttribute ("name");
            i->text = child->getStringAttribute ("text");
            i->state = child->getStringAttribute ("state");
            i->gotoState = child->getStringAttribute ("gotoState");
            list.add (i);
        }
        else if (tag == "Print")
        {
            auto* i = new State::PrintInstruction();
            i->text = child->getStringAttribute ("text");
            list.add (i);
        }
        else if (tag == "Wait")
        {
            auto* i = new State::WaitInstruction();
            // A negative time becomes 0, so the wait passed to the clock is not negative.
            i->seconds = juce::jmax (0.0f, (float) child->getDoubleAttribute ("time"));
            list.add (i);
        }
        else if (tag == "GotoState")
        {
            auto* i = new State::GotoStateInstruction();
            // The target is not looked up here; validateReferences does that for the whole
            // machine.
            i->state = child->getStringAttribute ("state");
            list.add (i);
        }
        else if (tag == "SendSysEx")
        {
            auto* i = new State::SendSysExInstruction();
            // Handed to the list before the mappings are read: addMapping may throw, and the list
            // then frees the instruction.
            list.add (i);
            i->messageKind = child->getStringAttribute ("messageKind");
            i->endPollingMode = child->getStringAttribute ("endPollingMode");
            const int packet = child->getIntAttribute ("packetSize", 256);
            // A size outside 32 to 256 is replaced, not clamped: 64 stays 64, while 16 and 512
            // both become 256.
            i->packetSize = (packet >= 32 && packet <= 256) ? packet : 256;
            const auto wait = (float) child->getDoubleAttribute ("waitTime", 0.0);
            // A missing, zero or negative time falls back to 0.5.
            i->waitTime = wait > 0.0f ? wait : 0.5f;

            // These mappings belong to the instruction and serve during and right after its
            // transfer, apart from the state's own table.
            for (auto* polling : child->getChildWithTagNameIterator ("PollingState"))
                addMapping (polling, i->transitions, "State '%s' gotoState '%s' in PollingState '%s'does not exist.\n\nThe app will quit.");
        }
        else if (tag == "Check")
        {
            auto* i = new State::CheckInstruction();
            list.add (i);
            i->name = child->getStringAttribute ("name");
            i->value = child->getStringAttribute ("value") == "true";
            // Nested instructions are parsed with the same state, so their error messages and
            // PollingState entries refer to it.
            i->instructions = parseXmlInstruction (child, machineBeingBuilt, state);
        }
        else if (tag == "PollingState")
        {
            addMapping (child, state->transitions, "State '%s' gotoState '%s' in PollingState '%s' does not exist.\n\nThe app will quit.");
        }
        else
        {
            // An unknown tag is logged and skipped, so the document still loads.
            vfu_log ("Unknown instruction : " + tag);
        }
    }

    return list;
}

// References the grammar leaves unchecked (button and GotoState targets, a state's own timeoutState, the end
// polling mode) would let the running machine jump into nothing or poll forever: they are refused here.
void FirmwareUpdater::validateReferences (StatesMachine& m)
{
    // Declared before it is assigned because the lambda calls itself for the list inside a Check.
    std::function<void (const State&, const juce::OwnedArray<Instruction>&)> check;
    check = [&] (const State& state, const juce::OwnedArray<Instruction>& list)
    {
        const auto* stateName = state.name.toRawUTF8();
        for (auto* instruction : list)
        {
            if (auto* button = dynamic_cast<const State::ButtonInstruction*> (instruction))
            {
                // An empty target is allowed: buttonClicked ignores such a button.
                if (button->gotoState.isNotEmpty() && m.getState (button->gotoState) == nullptr)
                    refuse (juce::String::formatted ("State '%s' : gotoState '%s' of Button '%s' does not exist.\n\nThe app will quit.",
                                                     stateName,
                                                     button->gotoState.toRawUTF8(),
                                                     button->name.toRawUTF8()));
            }
            else if (auto* jump = dynamic_cast<const State::GotoStateInstruction*> (instruction))
            {
                // Unlike a button, a jump must have a target, so an empty name is refused here.
                if (m.getState (jump->state) == nullptr)
                    refuse (juce::String::formatted ("State '%s' : GotoState '%s' does not exist.\n\nThe app will quit.",
                                                     stateName,
                                                     jump->state.toRawUTF8()));
            }
            else if (auto* send = dynamic_cast<const State::SendSysExInstruction*> (instruction))
            {
                if (! isKnownEndPollingMode (send->endPollingMode))
                    refuse (juce::String::formatted ("State '%s' : endPollingMode '%s' of SendSysEx '%s' is unknown.\n\nThe app will quit.",
                                                     stateName,
                                                     send->endPollingMode.toRawUTF8(),
                                                     send->messageKind.toRawUTF8()));
            }
            else if (auto* test = dynamic_cast<const State::CheckInstruction*> (instruction))
            {
                check (state, test->instructions);
            }
        }
    };

    for (auto& [name, state] : m.states)
    {
        // Optional: without it, switchToTimeoutState falls back to the document-wide timeoutState,
        // which parseXml has already checked.
        const auto ownTimeout = state->getAttribute ("timeoutState");
        if (ownTimeout.isNotEmpty() && m.getState (ownTimeout) == nullptr)
            refuse (juce::String::formatted ("State '%s' : timeoutState '%s' does not exist.\n\nThe app will quit.",
                                             name.toRawUTF8(),
                                             ownTimeout.toRawUTF8()));
        check (*state, state->instructions);
    }
}
