/*
 * Checks the block of bytes a host saves with its project: what getStateInformation writes and
 * what setStateInformation accepts. The block is a 756-byte preset message followed by a small XML
 * element that says whether the instance was active. Restoring treats the two parts separately, so
 * a broken settings block still leaves the preset restored. A restored preset reaches the
 * parameters only if it has a name, and an inactive flag stops the instance from sending.
 */
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

using namespace dizoda;

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
// Appends a settings block to a copy of the preset: marker, length, text and a closing zero.
// Passing a length makes the header disagree with the text, which is how wrong lengths are tested.
juce::MemoryBlock withXml (const juce::MemoryBlock& preset, const std::string& xml, std::optional<juce::uint32> length = {})
{
    juce::MemoryBlock block (preset);
    juce::MemoryOutputStream out (block, true);
    out.writeInt (0x21324356);
    // The cast keeps the bit pattern, so 0xfffffff0 is written as f0 ff ff ff.
    out.writeInt ((int) length.value_or ((juce::uint32) xml.size()));
    out.write (xml.data(), xml.size());
    out.writeByte (0);
    return block;
}
} // namespace

TEST (ProcessorState, LayoutIsThePresetThenTheSettingsBlock)
{
    test::TempHome home;
    PluginAudioProcessor p;

    const auto state = test::stateOf (p);
    // 756 bytes of preset, 4 of marker, 4 of length, 44 of text and 1 closing zero make 809.
    ASSERT_EQ (state.getSize(), 809u);

    const auto* bytes = static_cast<const juce::uint8*> (state.getData());
    EXPECT_EQ (bytes[0], 0xf0);
    EXPECT_EQ (bytes[755], 0xf7);

    // Both numbers are stored low byte first: the marker 0x21324356, then 0x2c, which is 44, the
    // length of the text.
    const juce::uint8 header[] = { 0x56, 0x43, 0x32, 0x21, 0x2c, 0x00, 0x00, 0x00 };
    EXPECT_EQ (std::memcmp (bytes + 756, header, sizeof (header)), 0);
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) bytes + 764, 44), "<PLUGINSETTINGS pluginInstanceIsActive=\"1\"/>");
    EXPECT_EQ (bytes[808], 0);

    // JUCE's own reader accepts the block.
    auto xml = juce::AudioProcessor::getXmlFromBinary (bytes + 756, 53);
    // The 53 bytes given to JUCE are all that follows the preset: 8 of header, 44 of text and the
    // zero.
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getIntAttribute ("pluginInstanceIsActive"), 1);

    // Only one digit of the text changes, so the length and offsets stay the same.
    p.pluginInstanceIsActive = false;
    const auto inactive = test::stateOf (p);
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) inactive.getData() + 764, 44), "<PLUGINSETTINGS pluginInstanceIsActive=\"0\"/>");
}

// Three results are checked separately because they don't move together. A preset without a name
// replaces the old one and sets parametersChanged, but doesn't count as loaded. A bad frame
// changes nothing.
TEST (ProcessorState, RestoreTable)
{
    struct Case
    {
        const char* what;
        int presetBytes; // how much of the preset message is given
        bool breakFrame; // first byte not F0
        const char* xml; // nullptr: no settings block
        const char* name;
        bool expectPresetReplaced;
        bool expectLoaded;
        bool expectActive;
    };

    const Case cases[] = {
        { "shorter than a preset", 755, false, nullptr, "Short", false, false, true },
        { "exactly a named preset", 756, false, nullptr, "Fat Bass", true, true, true },
        { "named preset, active", 756, false, "<PLUGINSETTINGS pluginInstanceIsActive=\"1\"/>", "Fat Bass", true, true, true },
        { "named preset, inactive", 756, false, "<PLUGINSETTINGS pluginInstanceIsActive=\"0\"/>", "Fat Bass", true, false, false },
        { "preset without a name", 756, false, nullptr, "", true, false, true },
        { "bad frame", 756, true, "<PLUGINSETTINGS pluginInstanceIsActive=\"1\"/>", "Fat Bass", false, false, true },
        { "other settings element", 756, false, "<OTHER pluginInstanceIsActive=\"0\"/>", "Fat Bass", true, true, true },
        { "garbage after the preset", 756, false, "not xml", "Fat Bass", true, true, true },
    };

    for (const auto& c : cases)
    {
        test::TempHome home;
        test::RecordingProcessor p;
        {
            // The preset reader is shared with other threads' work, so it is touched only under
            // presetLock.
            const juce::ScopedLock sl (p.presetLock);
            p.presetReader->setPresetName ("Before");
        }

        auto preset = test::makePresetMessage (c.name);
        // With 755 the closing F7 is cut off; with 756 the message stays whole.
        preset.setSize ((size_t) c.presetBytes);

        if (c.breakFrame)
            preset[0] = 0x00;

        const auto state = c.xml != nullptr ? withXml (preset, c.xml) : preset;

        // Cleared just before the call, so finding it set afterwards means the restore did it.
        p.parametersChanged = false;
        p.setStateInformation (state.getData(), (int) state.getSize());

        EXPECT_EQ (test::presetNameOf (p), c.expectPresetReplaced ? juce::String (c.name) : juce::String ("Before")) << c.what;
        EXPECT_EQ ((bool) p.stateRestoredAndLoaded, c.expectLoaded) << c.what;
        EXPECT_EQ ((bool) p.parametersChanged, c.expectPresetReplaced) << c.what;
        EXPECT_EQ ((bool) p.pluginInstanceIsActive, c.expectActive) << c.what;
    }
}

// Every text here says "0", so an instance that is still active shows that its block was refused.
// The preset must come through in all cases.
TEST (ProcessorState, HostileSettingsBlocksAreReadNoFurtherThanTheirChecks)
{
    std::string deep;
    // The elements are opened and never closed, so each one lies a level deeper than the last.
    for (int i = 0; i < 100000; ++i)
        deep += "<PLUGINSETTINGS pluginInstanceIsActive=\"0\">";
    // Found by fuzzing: nesting a value without a name hid from the checks made before JUCE's parser, and distinct
    // names that made JUCE's name pool take 31 s.
    std::string hiddenNesting = "<PLUGINSETTINGS pluginInstanceIsActive=\"0\"><b=\"";
    for (int i = 0; i < 1000000; ++i)
        hiddenNesting += "<c>";
    hiddenNesting += "\"/></PLUGINSETTINGS>";
    std::string names = "<PLUGINSETTINGS pluginInstanceIsActive=\"0\">";
    for (int i = 0; i < 200000; ++i)
        names += "<n" + std::to_string (i) + "/>";
    names += "</PLUGINSETTINGS>";

    struct Case
    {
        const char* what;
        std::string xml;
        std::optional<juce::uint32> length;
        bool expectActive;
    };
    // The two length rows differ in outcome. A length near 2^32 is cut down to the data that is
    // there, so the whole element is read and the instance goes inactive. A length of one leaves
    // just "<", which is no element.
    const Case cases[] = {
        { "DOCTYPE naming /dev/zero", "<!DOCTYPE P SYSTEM \"/dev/zero\"><PLUGINSETTINGS pluginInstanceIsActive=\"0\"/>", {}, true },
        { "100,000 nested elements", deep, {}, true },
        { "invalid UTF-8 at the start", "\xc0\xaf<PLUGINSETTINGS pluginInstanceIsActive=\"0\"/>", {}, true },
        { "invalid UTF-8 at the end", "<PLUGINSETTINGS pluginInstanceIsActive=\"0\"/>\xe2\x82", {}, true },
        { "processing instruction then text", "<?p?>x<PLUGINSETTINGS pluginInstanceIsActive=\"0\"/>", {}, true },
        { "processing instruction in a value without a name", "<PLUGINSETTINGS pluginInstanceIsActive=\"0\"><b=\"<?x?>y\"/></PLUGINSETTINGS>", {}, true },
        { "a million levels hidden in a value", hiddenNesting, {}, true },
        { "200,000 distinct names", names, {}, true },
        { "length near 2^32: read up to the data's end", "<PLUGINSETTINGS pluginInstanceIsActive=\"0\"/>", 0xfffffff0u, false },
        { "length of one byte", "<PLUGINSETTINGS pluginInstanceIsActive=\"0\"/>", 1u, true },
    };
    for (const auto& c : cases)
    {
        test::TempHome home;
        test::RecordingProcessor p;
        const auto state = withXml (test::makePresetMessage ("Fat Bass"), c.xml, c.length);
        p.setStateInformation (state.getData(), (int) state.getSize());
        EXPECT_EQ (test::presetNameOf (p), "Fat Bass") << c.what;
        EXPECT_EQ ((bool) p.pluginInstanceIsActive, c.expectActive) << c.what;
    }
}

TEST (ProcessorState, RestoredPresetReachesTheParameters)
{
    test::TempHome home;
    PluginAudioProcessor p;
    const int cutoff = p.getParameterIDFromName ("p_Filter_Cutoff");
    // The position of a parameter in the preset message isn't its index. The parameter tree names
    // the field in StructureID.
    const int field = p.parametersManager.getParameterTree().getChild (cutoff)["StructureID"].toString().getIntValue();

    const auto preset = test::makePresetMessage ("Dark", field, 4095);
    p.setStateInformation (preset.getData(), (int) preset.getSize());

    // A field value of 4095 on the scale up to 16383 is about 0.24995 for the host.
    EXPECT_NEAR (p.getParameter (cutoff), 4095.0f / 16383.0f, 1.0e-4f);
    EXPECT_TRUE (p.stateRestoredAndLoaded);
}

TEST (ProcessorState, RoundTripBetweenTwoInstances)
{
    test::TempHome home;
    PluginAudioProcessor a, b;
    const int cutoff = a.getParameterIDFromName ("p_Filter_Cutoff");

    const auto preset = test::makePresetMessage ("Round Trip");
    a.setStateInformation (preset.getData(), (int) preset.getSize());
    // Changed after the restore, so the saved state has to pick up the current parameter and can't
    // just return the preset it was given.
    a.setParameter (cutoff, 0.25f);

    const auto saved = test::stateOf (a);
    b.setStateInformation (saved.getData(), (int) saved.getSize());

    EXPECT_EQ (test::presetNameOf (b), "Round Trip");
    // A quarter of 16383 is 4095.75, which a whole-number field can't hold. The loss is below
    // 1/16383, about 0.00006, well within the tolerance.
    EXPECT_NEAR (b.getParameter (cutoff), 0.25f, 1.0e-3f);
    // Saving right after a restore gives the same bytes, so repeated saving and loading doesn't
    // drift.
    EXPECT_EQ (test::stateOf (b), saved);
}

TEST (ProcessorState, InactiveStateKeepsTheInstanceQuiet)
{
    test::TempHome home;
    test::RecordingProcessor p;
    const auto state = withXml (test::makePresetMessage ("Quiet"), "<PLUGINSETTINGS pluginInstanceIsActive=\"0\"/>");

    p.setStateInformation (state.getData(), (int) state.getSize());

    EXPECT_FALSE (p.pluginInstanceIsActive);
    // No editor is involved: the restored flag alone makes the call return false, and nothing
    // reaches the recorded list.
    EXPECT_FALSE (p.sendMidiMessage (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100)));
    EXPECT_TRUE (p.sent.empty());
}

// A state saved before any preset was loaded has no preset name. Restoring it must not count as
// loading a sound, or it would overwrite the parameters of the receiving instance.
TEST (ProcessorState, AFreshStateCarriesNoNameAndLeavesTheParametersAlone)
{
    test::TempHome home;
    PluginAudioProcessor a, b;
    const int cutoff = a.getParameterIDFromName ("p_Filter_Cutoff");
    const float before = b.getParameter (cutoff);

    const auto saved = test::stateOf (a);
    b.setStateInformation (saved.getData(), (int) saved.getSize());

    EXPECT_EQ (test::presetNameOf (b), "");
    EXPECT_FALSE (b.stateRestoredAndLoaded);
    // Compared without a tolerance, because the parameter shouldn't have been written at all.
    EXPECT_EQ (b.getParameter (cutoff), before);
}
