// The inputs the editor opens itself as it starts: the rule as a table, and the editor carrying it out on a
// processor under Pro Tools with the simulated instrument.
#include "EditorFixture.h"
#include "StartupInputs.h"

#include <gtest/gtest.h>

namespace st = dizoda::startup;
using dizoda::HostKind;

namespace
{
// "name as 1", "name as 2", "name as 1 (by name)", in opening order.
juce::String describe (const st::StartupInputs& inputs)
{
    juce::StringArray parts;

    for (const auto& opening : inputs.openings)
        parts.add (opening.name + " as " + juce::String (opening.inputNumber) + (opening.foundByName ? " (by name)" : ""));

    return parts.joinIntoString (", ");
}

const juce::StringArray noPorts;
} // namespace

TEST (StartupInputs, InstrumentPortsAreKnownByTheirNameWrittenAsTheInstrumentDoes)
{
    const std::pair<const char*, bool> names[] = {
        { "Dizoda", true },         { "Zelk Dizoda MIDI 1", true }, { "Dizoda 2", true }, { "USB Dizoda", true },
        { "dizoda", false },        { "DIZODA", false },            { "Diz oda", false }, { "MIDI Through", false },
        { "", false },
    };

    for (const auto& [name, matches] : names)
        EXPECT_EQ (st::isInstrumentPortName (name), matches) << '"' << name << '"';
}

// Only under Pro Tools does the editor open inputs, and only with preferences to read: the engine opens them in
// every other host.
TEST (StartupInputs, OnlyProToolsWithPreferencesOpensAnything)
{
    const st::RememberedPorts remembered { "Port A", "Port K", "" };
    const juce::StringArray instrument { "Dizoda" };

    for (auto host : { HostKind::other, HostKind::abletonLive, HostKind::logic })
    {
        const auto inputs = st::startupInputs (host, remembered, instrument, instrument);
        EXPECT_TRUE (inputs.openings.empty()) << (int) host << ": " << describe (inputs);
        EXPECT_FALSE (inputs.searchedByName) << (int) host;
    }

    const auto withoutPreferences = st::startupInputs (HostKind::proTools, std::nullopt, instrument, instrument);
    EXPECT_TRUE (withoutPreferences.openings.empty()) << describe (withoutPreferences);
    EXPECT_FALSE (withoutPreferences.searchedByName);

    EXPECT_EQ (describe (st::startupInputs (HostKind::proTools, remembered, instrument, instrument)),
               "Port A as 1, Port K as 2, Dizoda as 1 (by name)");
}

// The remembered inputs open first, the keyboard controller's only when it is not the main input's port; the ports
// are searched whenever the main input or the output is not remembered, and the instrument found that way opens
// as the main input, after a remembered one.
TEST (StartupInputs, RememberedInputsOpenAndAMissingInputOrOutputSendsTheEditorLookingByName)
{
    const juce::StringArray instrumentInputs { "MIDI Through", "Dizoda" };
    const juce::StringArray instrumentOutputs { "Dizoda" };

    struct Case
    {
        const char* what;
        st::RememberedPorts remembered;
        bool searched;
        const char* opened;
    };
    const Case cases[] = {
        { "nothing remembered", { "", "", "" }, true, "Dizoda as 1 (by name)" },
        { "all remembered", { "Port A", "Port K", "Port O" }, false, "Port A as 1, Port K as 2" },
        { "keyboard on the main input's port", { "Port A", "Port A", "Port O" }, false, "Port A as 1" },
        { "no keyboard controller", { "Port A", "", "Port O" }, false, "Port A as 1" },
        { "no output remembered", { "Port A", "Port K", "" }, true, "Port A as 1, Port K as 2, Dizoda as 1 (by name)" },
        { "no input remembered", { "", "Port K", "Port O" }, true, "Port K as 2, Dizoda as 1 (by name)" },
        { "keyboard controller alone", { "", "Port K", "" }, true, "Port K as 2, Dizoda as 1 (by name)" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto inputs = st::startupInputs (HostKind::proTools, c.remembered, instrumentInputs, instrumentOutputs);
        EXPECT_EQ (inputs.searchedByName, c.searched);
        EXPECT_EQ (describe (inputs), c.opened);
    }
}

// The search opens an input only when an output of the instrument is listed too, and of several matching inputs
// the last listed one.
TEST (StartupInputs, TheSearchNeedsBothPortsAndTakesTheLastMatchingInput)
{
    struct Case
    {
        const char* what;
        juce::StringArray inputs, outputs;
        const char* opened;
    };
    const Case cases[] = {
        { "both found", { "Dizoda" }, { "Dizoda" }, "Dizoda as 1 (by name)" },
        { "input found, no output", { "Dizoda" }, { "MIDI Through" }, "" },
        { "input found, no outputs at all", { "Dizoda" }, noPorts, "" },
        { "output found, no input", { "MIDI Through" }, { "Dizoda" }, "" },
        { "neither", { "MIDI Through" }, { "MIDI Through" }, "" },
        { "several inputs: the last", { "Dizoda", "Synth", "Zelk Dizoda MIDI 2", "Other" }, { "Dizoda" },
          "Zelk Dizoda MIDI 2 as 1 (by name)" },
        { "any matching output", { "Dizoda" }, { "MIDI Through", "USB Dizoda", "Synth" }, "Dizoda as 1 (by name)" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto inputs = st::startupInputs (HostKind::proTools, st::RememberedPorts {}, c.inputs, c.outputs);
        EXPECT_TRUE (inputs.searchedByName);
        EXPECT_EQ (describe (inputs), c.opened);
    }
}

// The editor carries the rule out: under Pro Tools the engine opened only the output, and the editor opens the
// instrument's input, remembered or found by its name; the one found by name shows on the setup page.
TEST (StartupInputs, UnderProToolsTheEditorOpensTheInstrumentsInput)
{
    using namespace dizoda::test;

    struct Case
    {
        const char* what;
        const char* rememberedInput;
        const char* rememberedOutput;
        const char* setupPageShows;
    };
    const Case cases[] = {
        { "nothing remembered", "", "", "Dizoda" },
        { "input and output remembered", "Dizoda", "Dizoda", nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EditorRigOptions options;
        options.host = HostKind::proTools;
        options.prepareDataFolder = [&c] (juce::File dataFolder) {
            dataFolder.createDirectory();
            juce::PropertiesFile prefs (dataFolder.getChildFile ("Dizoda Editor.prefs"), juce::PropertiesFile::Options());
            prefs.setValue ("DefaultMidiInput", c.rememberedInput);
            prefs.setValue ("DefaultMidiOutput", c.rememberedOutput);
            prefs.saveIfNeeded();
        };
        EditorRig rig (options);
        ASSERT_EQ (rig.link.layer->getNumOpenInputs(), 0);
        ASSERT_EQ (rig.link.layer->getNumOpenOutputs(), 1);

        auto& editor = rig.openEditor();

        EXPECT_TRUE (pumpUntil ([&] { return rig.link.layer->getNumOpenInputs() == 1; }, 10000));
        EXPECT_EQ (rig.prefs().getValue ("DefaultMidiInput"), "Dizoda");
        if (c.setupPageShows != nullptr)
            EXPECT_TRUE (pumpUntil ([&] { return editor.panelSetup->midiInputCombo->getText() == c.setupPageShows; }, 10000))
                << editor.panelSetup->midiInputCombo->getText();
    }
}
