/*
 * Checks how the updater turns an XML definition into a machine of states, and with which exact
 * message it refuses one. Small documents are put together from strings and passed to load, which
 * returns either an engine or the text of the exception. The accepted ones are then examined
 * through the machine's states, their instructions by position and their tables from polling
 * result to next state. The last tests load the document built into the program and follow its
 * references for every model.
 */
#include "UpdaterBinaryData.h"
#include "UpdaterTestSupport.h"

#include <gtest/gtest.h>

using namespace updater_test;
using Machine = FirmwareUpdater::StatesMachine;
using State = Machine::State;

namespace
{
// Closes every refusal message. Messages about attributes already end in a line feed of their own,
// so their cases use it without its first character or write the text out.
const juce::String quit ("\n\nThe app will quit.");

juce::String builtInDocument()
{
    return juce::String::fromUTF8 (UpdaterBinaryData::StateMachines_xml, UpdaterBinaryData::StateMachines_xmlSize);
}

// A Dizoda element with the given attributes (the defaults unless overridden) and body.
juce::String element (const juce::String& body, std::map<juce::String, juce::String> overrides = {}, const juce::String& device = "Dizoda")
{
    std::map<juce::String, juce::String> attributes { { "communicationMode", "MIDI" },
                                                      { "MIDIDeviceID", "000C" },
                                                      { "fileNamePattern", "dizoda-fw-" },
                                                      { "initialState", "A" },
                                                      { "timeout", "45" },
                                                      { "timeoutState", "A" } };
    for (auto& [key, value] : overrides)
        attributes[key] = value;

    juce::String text ("<FirmwareUpdater deviceName=\"" + device + "\"");
    for (auto& [key, value] : attributes)
        if (value != "<absent>")
            text << " " << key << "=\"" << value << "\"";
    return text + ">" + body + "</FirmwareUpdater>";
}

juce::String document (const juce::String& elements) { return "<FirmwareUpdaters>" + elements + "</FirmwareUpdaters>"; }

// Enough for an element to load: both initialState and timeoutState default to A. B is there for
// the cases that need a second name.
const juce::String twoStates ("<State name=\"A\" pollingMode=\"none\"/><State name=\"B\" pollingMode=\"none\"/>");

// Exactly one side is filled: a null engine comes with the message of the refusal, a loaded engine
// with an empty error.
struct Loaded
{
    std::unique_ptr<FirmwareUpdater> engine;
    juce::String error;
};

// Only the updater's own exception is turned into a result; any other escapes and fails the test.
// The program file is set to one that does not exist, and no paths are given, so the engine is
// built from the definition without any archives.
Loaded load (const juce::String& xml, const juce::String& device = "Dizoda", bool console = false)
{
    FirmwareUpdater::setApplicationFileForSearch (juce::File ("/nonexistent/updater-program"));
    juce::StringArray paths;
    Loaded result;
    try
    {
        result.engine = std::make_unique<FirmwareUpdater> (xml, device, console, nullptr, paths, false);
    }
    catch (const FirmwareUpdater::FirmwareUpdaterException& e)
    {
        // Checked here so that it holds for every refusal in this file that goes through load.
        EXPECT_EQ (e.errorCode, 0);
        result.error = e.message;
    }
    return result;
}

// The engine must have loaded, as it is dereferenced unchecked. The state belongs to the engine,
// so the pointer is valid only while loaded lives; an unknown name gives null.
const State* stateOf (const Loaded& loaded, const juce::String& name)
{
    return loaded.engine->getMachine()->getState (name);
}

// The index counts the instructions of a state in document order, without its PollingState
// elements, which go into a table instead. The result is null when the instruction is of another
// type, and also when the index is out of range, since OwnedArray then returns null.
template <typename T>
const T* instruction (const State* state, int index)
{
    return dynamic_cast<const T*> (state->instructions[index]);
}
} // namespace

struct RefusalCase
{
    const char* what;
    juce::String xml;
    juce::String message;
};

// Uses EXPECT and not ASSERT, so one wrong message does not hide the cases after it.
static void expectRefusals (const std::vector<RefusalCase>& cases)
{
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto loaded = load (c.xml);
        EXPECT_EQ (loaded.engine, nullptr);
        EXPECT_EQ (loaded.error, c.message);
    }
}

TEST (StateMachineDefinition, RefusedDocumentsGiveTheirExactMessages)
{
    // Messages are compared character for character, so their spelling and spacing are part of
    // what is fixed here. Attribute errors are gathered into one message in a set order: a missing
    // MIDIDeviceID is reported twice, as empty and as not four characters long. A timeout that is
    // negative or not a number counts as missing. An element without a deviceName refuses the
    // whole document, even beside a complete Dizoda element. Targets of every kind are looked up
    // when the document loads, including those inside a Check or a SendSysEx.
    const std::vector<RefusalCase> cases {
        { "not XML", "this is not xml <", "<FirmwareUpdaters> must be the root element." + quit },
        { "wrong root", "<Updaters/>", "<FirmwareUpdaters> must be the root element." + quit },
        { "empty root", "<FirmwareUpdaters/>", "No <FirmwareUpdater> element for 'Dizoda' with consoleMode = false." + quit },
        { "only another model", document (element (twoStates, {}, "Brellow")), "No <FirmwareUpdater> element for 'Dizoda' with consoleMode = false." + quit },
        { "only console mode", document (element (twoStates, { { "consoleMode", "true" } })), "No <FirmwareUpdater> element for 'Dizoda' with consoleMode = false." + quit },
        { "empty deviceName elsewhere", document (element (twoStates) + "<FirmwareUpdater deviceName=\"\"/>"), "deviceName argument is missing or empty.\n" + quit.substring (1) },
        { "every attribute missing", document ("<FirmwareUpdater deviceName=\"Dizoda\"/>"), "communicationMode argument is missing or empty.\nMIDIDeviceID argument is missing or empty.\nfileNamePattern argument is missing or empty.\n"
                                                                                            "initinalState argument is missing or empty.\nMIDIDeviceID must have a size of 4 hexadecimal numbers.\ntimeout argument is missing or empty.\n"
                                                                                            "timeoutState argument is missing or empty.\n\nThe app will quit." },
        { "lower-case device number", document (element (twoStates, { { "MIDIDeviceID", "000c" } })), "MIDIDeviceID must only contain hexadecimal numbers.\n\nThe app will quit." },
        { "short device number", document (element (twoStates, { { "MIDIDeviceID", "00C" } })), "MIDIDeviceID must have a size of 4 hexadecimal numbers.\n\nThe app will quit." },
        { "timeout -1", document (element (twoStates, { { "timeout", "-1" } })), "timeout argument is missing or empty.\n\nThe app will quit." },
        { "timeout not a number", document (element (twoStates, { { "timeout", "soon" } })), "timeout argument is missing or empty.\n\nThe app will quit." },
        { "two Dizoda elements", document (element (twoStates) + element (twoStates)), "Multiple <FirmwareUpdater> elements for 'Dizoda' with consoleMode = false." + quit },
        { "state without name", document (element (twoStates + "<State pollingMode=\"none\"/>")), "Missing or empty State name." + quit },
        { "state without polling mode", document (element ("<State name=\"A\"/>")), "State 'A' : pollingMode attribute is missing." + quit },
        { "duplicated state", document (element (twoStates + "<State name=\"B\" pollingMode=\"none\"/>")), "State 'B' is duplicated." + quit },
        { "unknown initial state", document (element (twoStates, { { "initialState", "X" } })), "initialState 'X' does not exist." + quit },
        { "unknown timeout state", document (element (twoStates, { { "timeoutState", "Y" } })), "timeoutState 'Y' does not exist." + quit },
        { "polling state to nowhere", document (element ("<State name=\"A\" pollingMode=\"none\"><PollingState value=\"Ready\" gotoState=\"Nowhere\"/></State>")), "State 'A' gotoState 'Nowhere' in PollingState 'Ready' does not exist." + quit },
        { "send table to nowhere", document (element ("<State name=\"A\" pollingMode=\"none\"><SendSysEx messageKind=\"x\"><PollingState value=\"Ready\" gotoState=\"Nowhere\"/></SendSysEx></State>")), "State 'A' gotoState 'Nowhere' in PollingState 'Ready'does not exist." + quit },
        { "button to nowhere", document (element ("<State name=\"A\" pollingMode=\"none\"><Button name=\"InstallCancel\" text=\"Go\" state=\"enabled\" gotoState=\"Nowhere\"/></State>")), "State 'A' : gotoState 'Nowhere' of Button 'InstallCancel' does not exist." + quit },
        { "goto nowhere inside a check", document (element ("<State name=\"A\" pollingMode=\"none\"><Check name=\"versionNumber\" value=\"true\"><GotoState state=\"Nowhere\"/></Check></State>")), "State 'A' : GotoState 'Nowhere' does not exist." + quit },
        { "own timeout state to nowhere", document (element ("<State name=\"A\" pollingMode=\"none\" timeoutState=\"Nowhere\"/>")), "State 'A' : timeoutState 'Nowhere' does not exist." + quit },
        { "unknown end polling", document (element ("<State name=\"A\" pollingMode=\"none\"><SendSysEx messageKind=\"part\" endPollingMode=\"Panel state\"/></State>")), "State 'A' : endPollingMode 'Panel state' of SendSysEx 'part' is unknown." + quit },
    };

    expectRefusals (cases);
}

namespace
{
juce::String distinctNames (int count)
{
    juce::String names;
    // Each element gets a name of its own, n0 to n299 for a count of 300, which passes the limit
    // of 256.
    for (int i = 0; i < count; ++i)
        names << "<n" << i << "/>";
    return names;
}
} // namespace

TEST (StateMachineDefinition, HostileDocumentsAreRefusedBeforeTheParserSeesThem)
{
    // A processing instruction followed by text once sent JUCE's parser into an endless loop, 100,000 nested
    // elements overflowed its stack, and a DOCTYPE makes it open the file it names.
    std::string deep;
    // 100,000 times three characters is 300,000, well below the 1 MiB limit tested further down,
    // so the depth is what gets this document refused. The elements are never closed.
    for (int i = 0; i < 100000; ++i)
        deep += "<s>";
    const std::vector<RefusalCase> cases {
        { "processing instruction and text", "<?xml version=\"1.0\"?><?x?>text" + document (element (twoStates)),
          "State-machine document: holds a processing instruction, which is not accepted." + quit },
        { "100,000 nested elements", juce::String ("<FirmwareUpdaters>") + deep.c_str(),
          "State-machine document: nests elements deeper than 32 levels." + quit },
        { "DOCTYPE naming /dev/zero", "<!DOCTYPE FirmwareUpdaters SYSTEM \"/dev/zero\">" + document (element (twoStates)),
          "State-machine document: declares a DOCTYPE, which is not accepted." + quit },
        // Found by fuzzing: a value without a name before it made JUCE's parser take the processing instruction in it
        // for content and loop for ever. It is not well-formed XML, which gets the message of a missing root.
        { "value without a name hiding a processing instruction", "<FirmwareUpdaters><b=\"<?x?>y\"/></FirmwareUpdaters>",
          "<FirmwareUpdaters> must be the root element." + quit },
        { "300 distinct names", "<FirmwareUpdaters>" + distinctNames (300) + "</FirmwareUpdaters>",
          "State-machine document: uses more than 256 distinct element and attribute names." + quit },
    };
    expectRefusals (cases);
}

TEST (StateMachineDefinition, ADefinitionFileIsCheckedAsBytes)
{
    FirmwareUpdater::setApplicationFileForSearch (juce::File ("/nonexistent/updater-program"));
    juce::TemporaryFile file (".xml");
    const auto good = document (element (twoStates));
    auto badText = good.toStdString();
    // The offset 7 leads past the letter B to the closing quote, so the two bytes land inside the
    // state's name. C0 AF is an overlong form of a slash, which UTF-8 forbids. All text before it
    // is ASCII, so badAt is also the byte position that the message reports, counted from 0.
    const auto badAt = badText.find ("name=\"B\"") + 7;
    badText.insert (badAt, "\xc0\xaf");
    struct Case
    {
        const char* what;
        std::string bytes;
        juce::String message; // empty: loads
    };
    // White space after the root element is legal XML, so in the last case the size is the only
    // reason to refuse. 1 << 20 spaces alone are 1048576 bytes, and the document in front of them
    // takes the total over the limit.
    const Case cases[] = {
        { "valid", good.toStdString(), {} },
        { "overlong UTF-8 in a state name", badText,
          "State-machine document: not valid UTF-8 at byte " + juce::String ((int) badAt) + "." + quit },
        { "larger than 1 MiB", good.toStdString() + std::string ((1 << 20), ' '),
          "State-machine document: larger than 1048576 bytes (" + juce::String (good.length() + (1 << 20)) + " bytes)." + quit },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (file.getFile().replaceWithData (c.bytes.data(), c.bytes.size()));
        juce::StringArray paths;
        juce::String error;
        try
        {
            // Passing a File and not a string selects the constructor that reads the definition
            // from disk. The engine is dropped at once, since only the exception matters; when
            // none comes, error stays empty, as the valid case expects.
            FirmwareUpdater engine (file.getFile(), "Dizoda", false, nullptr, paths, false);
        }
        catch (const FirmwareUpdater::FirmwareUpdaterException& e)
        {
            error = e.message;
        }
        EXPECT_EQ (error, c.message);
    }
}

TEST (StateMachineDefinition, LoadsWhatTheGrammarAllows)
{
    // The order of the elements matters, because the checks below find instructions by position:
    // text fields at 0 and 1, waits at 2 and 3, sends at 4 to 8 and the check at 9.
    const auto body = "<State name=\"A\" pollingMode=\"MIDI Device inquiry\" extra=\"kept\">"
                      "<TextField name=\"InstructionsField\" text=\"Hello \" visible=\"no\">World</TextField>"
                      "<TextField name=\"Installing\" visible=\"false\"/>"
                      "<Wait time=\"-2\"/><Wait time=\"5.0\"/>"
                      "<SendSysEx messageKind=\"p31\" packetSize=\"31\" waitTime=\"0\"/>"
                      "<SendSysEx messageKind=\"p32\" packetSize=\"32\" waitTime=\"-1\"/>"
                      "<SendSysEx messageKind=\"p256\" packetSize=\"256\" waitTime=\"0.02\"/>"
                      "<SendSysEx messageKind=\"p257\" packetSize=\"257\"/>"
                      "<SendSysEx messageKind=\"pnone\" endPollingMode=\"midi ports\"><PollingState value=\"Device detected\" gotoState=\"Later\"/></SendSysEx>"
                      "<Bogus/>"
                      "<PollingState value=\"DEVICE DETECTED\" gotoState=\"Later\"/>"
                      "<PollingState value=\"device detected\" gotoState=\"A\"/>"
                      "<PollingState value=\"Ready\" gotoState=\"A\"/>"
                      "<Check name=\"versionNumber\" value=\"true\"><PollingState value=\"panel erased\" gotoState=\"Later\"/><Print text=\"same\"/></Check>"
                      "</State>"
                      "<State name=\"Later\" pollingMode=\"none\"/>";
    // The Brellow element has no attribute but its name, yet the document loads: the other
    // attributes are examined only in the element of the requested device. A timeout of 0 is
    // accepted, unlike -1.
    auto loaded = load (document ("<FirmwareUpdater deviceName=\"Brellow\"/>" + element (body, { { "MIDIDeviceID", "0019" }, { "timeout", "0" } })));
    ASSERT_NE (loaded.engine, nullptr) << loaded.error;

    // MIDIDeviceID is read as hexadecimal: 0019 is 16 + 9 = 25.
    EXPECT_EQ (loaded.engine->getDeviceNumber(), 25);
    EXPECT_EQ (loaded.engine->getTimeout(), 0);

    auto* a = stateOf (loaded, "A");
    ASSERT_NE (a, nullptr);
    EXPECT_EQ (a->getAttribute ("extra"), "kept");
    EXPECT_EQ (a->getAttribute ("pollingMode"), "MIDI Device inquiry");

    auto* text = instruction<State::TextFieldInstruction> (a, 0);
    ASSERT_NE (text, nullptr);
    // The text attribute comes first and the element's inner text is joined to it, with the space
    // at the end of the attribute kept.
    EXPECT_EQ (text->text, "Hello World");
    // The value "no" does not hide the field; "false" does.
    EXPECT_TRUE (text->visible);
    EXPECT_FALSE (instruction<State::TextFieldInstruction> (a, 1)->visible);

    // A negative wait becomes 0 instead of refusing the document.
    EXPECT_EQ (instruction<State::WaitInstruction> (a, 2)->seconds, 0.0f);
    EXPECT_EQ (instruction<State::WaitInstruction> (a, 3)->seconds, 5.0f);

    // A packet size outside 32 to 256 gives 256 and is not moved to the nearer limit: 31 becomes
    // 256, not 32. A wait time that is 0, negative or absent gives 0.5 seconds, while a small
    // positive one such as 0.02 is kept.
    const std::vector<std::pair<int, float>> clamps { { 256, 0.5f }, { 32, 0.5f }, { 256, 0.02f }, { 256, 0.5f }, { 256, 0.5f } };
    for (int i = 0; i < (int) clamps.size(); ++i)
    {
        auto* send = instruction<State::SendSysExInstruction> (a, 4 + i);
        ASSERT_NE (send, nullptr);
        EXPECT_EQ (send->packetSize, clamps[(size_t) i].first) << send->messageKind;
        EXPECT_FLOAT_EQ (send->waitTime, clamps[(size_t) i].second) << send->messageKind;
    }
    // A send has a transition table of its own, apart from that of the state around it. Its
    // endPollingMode is written in small letters here and still recognised. The at call throws
    // when a result has no entry, so a missing mapping fails the test too.
    EXPECT_EQ (instruction<State::SendSysExInstruction> (a, 8)->transitions.at (2), "Later");

    // Capitals map result 2, the first mapping of a result counts, an unknown name means "no device", and a
    // polling state inside a check fills the enclosing state's table.
    EXPECT_EQ (a->transitions.at (2), "Later");
    EXPECT_EQ (a->transitions.at (1), "A");
    EXPECT_EQ (a->transitions.at (6), "Later");
    EXPECT_EQ (a->instructions.size(), 10); // the unknown element is skipped
}

TEST (StateMachineDefinition, TextFieldKeepsAtMost1024CharactersOfInnerText)
{
    const auto inner = juce::String::repeatedString ("x", 1500);
    auto loaded = load (document (element ("<State name=\"A\" pollingMode=\"none\"><TextField name=\"F\" text=\"ab\">" + inner + "</TextField></State>")));
    ASSERT_NE (loaded.engine, nullptr) << loaded.error;
    // The limit applies to the inner text alone: of 1500 characters 1024 are kept, and the two
    // from the attribute are added in front.
    EXPECT_EQ (instruction<State::TextFieldInstruction> (stateOf (loaded, "A"), 0)->text.length(), 2 + 1024);
}

TEST (BuiltInStateMachines, EveryModelLoadsAndEveryReferenceResolves)
{
    struct Model
    {
        juce::String name;
        int deviceNumber, timeout, states, trailing;
    };
    // The numbers are those of the built-in document, so a state added to it or taken away has to
    // be matched here.
    for (auto& model : std::vector<Model> { { "Vaelun", 0x0B, 45, 13, 2 }, { "Dizoda", 0x0C, 45, 16, 2 }, { "Brellow", 0x08, 45, 13, 0 }, { "Quenby", 0x06, 60, 13, 0 } })
    {
        SCOPED_TRACE (model.name.toStdString());
        auto loaded = load (builtInDocument(), model.name);
        ASSERT_NE (loaded.engine, nullptr) << loaded.error;
        EXPECT_EQ (loaded.engine->getDeviceNumber(), model.deviceNumber);
        EXPECT_EQ (loaded.engine->getTimeout(), model.timeout);
        EXPECT_EQ (loaded.engine->getTimeoutState(), "Idle, no device");
        EXPECT_EQ (loaded.engine->getTrailingByteCount(), model.trailing);

        auto* machine = loaded.engine->getMachine();
        EXPECT_EQ (machine->initialState, "Idle, no device");
        EXPECT_EQ ((int) machine->states.size(), model.states);

        // A std::function is used because the lambda has to call itself for nested checks. It
        // captures machine and itself by reference and is used only within this pass of the loop.
        std::function<void (const juce::OwnedArray<State::Instruction>&)> walk = [&] (auto& list)
        {
            for (auto* i : list)
            {
                // A button without a target is allowed and skipped; the GotoState instructions
                // below have no such exception.
                if (auto* b = dynamic_cast<State::ButtonInstruction*> (i); b != nullptr && b->gotoState.isNotEmpty())
                {
                    EXPECT_NE (machine->getState (b->gotoState), nullptr) << b->gotoState;
                }
                if (auto* g = dynamic_cast<State::GotoStateInstruction*> (i))
                {
                    EXPECT_NE (machine->getState (g->state), nullptr) << g->state;
                }
                if (auto* s = dynamic_cast<State::SendSysExInstruction*> (i))
                {
                    for (auto& [code, target] : s->transitions)
                        EXPECT_NE (machine->getState (target), nullptr) << target;
                }
                // A Check holds a list of instructions of its own, so targets inside it are
                // reached only by going down into it.
                if (auto* c = dynamic_cast<State::CheckInstruction*> (i))
                    walk (c->instructions);
            }
        };
        for (auto& [name, state] : machine->states)
        {
            for (auto& [code, target] : state->transitions)
                EXPECT_NE (machine->getState (target), nullptr) << target;
            // A state may name its own timeout state. An empty attribute means that it names none,
            // so there is nothing to look up.
            const auto own = state->getAttribute ("timeoutState");
            if (own.isNotEmpty())
            {
                EXPECT_NE (machine->getState (own), nullptr) << own;
            }
            walk (state->instructions);
        }
    }
}

TEST (BuiltInStateMachines, DizodaStatesCarryTheirTexts)
{
    auto loaded = load (builtInDocument(), "Dizoda");
    ASSERT_NE (loaded.engine, nullptr) << loaded.error;

    auto* cancelled = stateOf (loaded, "Update cancelled");
    // Dizoda's text ends in a full stop and Vaelun's, checked at the end of this test, does not,
    // so the text has to come from the right model's element.
    EXPECT_EQ (instruction<State::TextFieldInstruction> (cancelled, 0)->text, "Update cancelled.");

    auto* idle = stateOf (loaded, "Idle, no device");
    EXPECT_EQ (idle->getAttribute ("pollingMode"), "MIDI Device inquiry 2");
    const auto connection = instruction<State::TextFieldInstruction> (idle, 1)->text;
    // The document's CR LF line ends reach the text as line feeds.
    EXPECT_TRUE (connection.startsWith ("\nTo update a Dizoda, connect it to this computer using the USB port.\n\n"));
    // The spaces that indent the closing tag are still there: inner text is taken as it stands,
    // without trimming.
    EXPECT_TRUE (connection.endsWith ("may result in a failed update.\n            "));

    auto* panel = stateOf (loaded, "Panel download");
    auto* send = instruction<State::SendSysExInstruction> (panel, 2);
    ASSERT_NE (send, nullptr);
    // The version placeholder is still in the text after loading, so it is not filled in by the
    // parser.
    EXPECT_EQ (send->messageKind, "dizoda-fw4-$(version)");
    EXPECT_FLOAT_EQ (send->waitTime, 0.5f);
    // Result 1 is "no device". Without an entry for it in this table, losing the device has no
    // target state here, while finding it again leads to "Download complete".
    EXPECT_EQ (send->transitions.count (1), 0u);
    EXPECT_EQ (send->transitions.at (2), "Download complete");

    auto* waiting = stateOf (loaded, "Waiting for erase");
    // The state names the same target that the whole machine uses by default, but as an attribute
    // of its own.
    EXPECT_EQ (waiting->getAttribute ("timeoutState"), "Idle, no device");
    EXPECT_EQ (waiting->instructions.size(), 1);

    auto vaelun = load (builtInDocument(), "Vaelun");
    ASSERT_NE (vaelun.engine, nullptr);
    EXPECT_EQ (instruction<State::TextFieldInstruction> (vaelun.engine->getMachine()->getState ("Update cancelled"), 0)->text, "Update cancelled");
    auto* download = vaelun.engine->getMachine()->getState ("Firmware download");
    // The kind begins with vaelu, the same shortened form that getDevicePrefix returns for this
    // model.
    EXPECT_EQ (instruction<State::SendSysExInstruction> (download, 3)->messageKind, "vaelu-fw-$(version)");
}

TEST (BuiltInStateMachines, ConsoleModeHasNoMachine)
{
    // The built-in document has no console element for Dizoda, and the constructor reports that as
    // a refusal instead of falling back to the other mode.
    auto loaded = load (builtInDocument(), "Dizoda", true);
    EXPECT_EQ (loaded.engine, nullptr);
    EXPECT_EQ (loaded.error, "No <FirmwareUpdater> element for 'Dizoda' with consoleMode = true." + quit);
}

TEST (StateMachineDefinition, UnknownInstructionIsLogged)
{
    // Declared first, so that it is destroyed last and is still in place while the log is written
    // and read.
    TemporaryHome home;
    vfu_log_enable ("Dizoda");
    auto loaded = load (document (element ("<State name=\"A\" pollingMode=\"none\"><Blink/></State>")));
    // The log is stopped before its file is read back. The unknown element is only logged: the
    // document still loads, as the next check requires.
    vfu_log_stop();
    ASSERT_NE (loaded.engine, nullptr);
    EXPECT_TRUE (vfu_log_file ("Dizoda").loadFileAsString().contains (" - Unknown instruction : Blink"));
}
