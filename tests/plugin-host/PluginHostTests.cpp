// Loads the built plug-ins through JUCE's own hosting classes, as a host would: instantiate, list the parameters,
// run audio with MIDI, carry the state into a second instance, and open, resize and close the editors.
#include "ScreenGrab.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
struct TempHome
{
    TempHome()
    {
        folder.createDirectory();
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~TempHome() { folder.deleteRecursively(); }

    juce::File folder { juce::File::createTempFile ("dizoda-host") };
};

std::unique_ptr<juce::AudioPluginInstance> load (juce::AudioPluginFormat& format, const juce::String& path, juce::String& error)
{
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, path);

    if (types.isEmpty())
    {
        error = "no plug-in found in " + path;
        return nullptr;
    }

    return format.createInstanceFromDescription (*types.getFirst(), 48000.0, 256, error);
}

void runOneBlock (juce::AudioPluginInstance& instance)
{
    juce::AudioBuffer<float> buffer (2, 256);
    buffer.clear();
    juce::MidiBuffer midi;
    instance.processBlock (buffer, midi);
}

void checkInstance (juce::AudioPluginInstance& instance, bool formatCarriesTexts = true)
{
    // The host sees the 196 parameters of the table with their names and display texts.
    const auto& parameters = instance.getParameters();
    ASSERT_GE (parameters.size(), 196);
    juce::StringArray names;

    for (auto* parameter : parameters)
        names.add (parameter->getName (100));

    for (auto* name : { "Pitch Wheel", "Filter Cutoff", "Arp Sync", "Panel On" })
        EXPECT_TRUE (names.contains (name)) << name;

    // A host's "reset to default" gives the table's default (an LV2 host reads it from the bundle).
    EXPECT_NEAR (parameters[names.indexOf ("Filter Cutoff")]->getDefaultValue(), 1.0f, 1.0e-6f);
    EXPECT_NEAR (parameters[names.indexOf ("Pitch Wheel")]->getDefaultValue(), 8192.0f / 16383.0f, 1.0e-6f);
    EXPECT_NEAR (parameters[names.indexOf ("LFO1 Range")]->getDefaultValue(), 0.0f, 1.0e-6f);

    // LV2 gives a host only the value range, not the display texts.
    if (formatCarriesTexts)
    {
        EXPECT_EQ (parameters[names.indexOf ("Arp Sync")]->getCurrentValueAsText(), "Off");
    }

    // Audio passes untouched, with MIDI in the block.
    instance.setPlayConfigDetails (2, 2, 48000.0, 256);
    instance.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 256; ++i)
            buffer.setSample (ch, i, std::sin (0.01f * (float) (i + 100 * ch)));

    const juce::AudioBuffer<float> before (buffer);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    midi.addEvent (juce::MidiMessage::noteOff (1, 60), 128);
    instance.processBlock (buffer, midi);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ (buffer.getSample (ch, i), before.getSample (ch, i)) << "channel " << ch << " sample " << i;

    instance.releaseResources();
}

void checkStateRoundTrip (juce::AudioPluginFormat& format, const juce::String& path)
{
    juce::String error;
    auto a = load (format, path, error);
    auto b = load (format, path, error);
    ASSERT_NE (a, nullptr) << error;
    ASSERT_NE (b, nullptr) << error;

    for (auto* instance : { a.get(), b.get() })
    {
        instance->setPlayConfigDetails (2, 2, 48000.0, 256);
        instance->prepareToPlay (48000.0, 256);
    }

    // A host change reaches the processor with the next block.
    juce::AudioProcessorParameter* cutoff = nullptr;

    for (auto* parameter : a->getParameters())
        if (parameter->getName (100) == "Filter Cutoff")
            cutoff = parameter;

    ASSERT_NE (cutoff, nullptr);
    cutoff->setValueNotifyingHost (0.25f);
    runOneBlock (*a);
    dizoda::test::pumpMessages (50);
    EXPECT_NEAR (cutoff->getValue(), 0.25f, 1.0e-3f);

    juce::MemoryBlock saved, restored;
    a->getStateInformation (saved);
    ASSERT_GT (saved.getSize(), 809u);

    b->setStateInformation (saved.getData(), (int) saved.getSize());
    runOneBlock (*b);
    dizoda::test::pumpMessages (50);
    b->getStateInformation (restored);
    EXPECT_EQ (restored, saved);
}
} // namespace

TEST (PluginHost, Vst3EffectLoadsRunsAndKeepsItsState)
{
    TempHome home;
    juce::VST3PluginFormat format;
    juce::String error;
    auto instance = load (format, DIZODA_FX_VST3, error);
    ASSERT_NE (instance, nullptr) << error;

    EXPECT_EQ (instance->getName(), "Dizoda Editor");
    checkInstance (*instance);
    instance.reset();
    checkStateRoundTrip (format, DIZODA_FX_VST3);

    // The plug-in laid out its data folder under the host's HOME.
    EXPECT_TRUE (home.folder.getChildFile (".config/Zelk Music Inc./Dizoda/Dizoda Editor.prefs").existsAsFile());
}

TEST (PluginHost, Vst3InstrumentLoads)
{
    TempHome home;
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, DIZODA_VI_VST3);
    ASSERT_FALSE (types.isEmpty());
    EXPECT_TRUE (types.getFirst()->isInstrument);
    EXPECT_EQ (types.getFirst()->name, "Dizoda Editor-VI");

    juce::String error;
    auto instance = format.createInstanceFromDescription (*types.getFirst(), 48000.0, 256, error);
    ASSERT_NE (instance, nullptr) << error;
    EXPECT_EQ (instance->getName(), "Dizoda Editor-VI");
    checkInstance (*instance);
}

TEST (PluginHost, Lv2EffectLoadsAndKeepsItsState)
{
    TempHome home;
    const auto bundle = juce::File (DIZODA_FX_LV2);
    ASSERT_TRUE (bundle.isDirectory());

    // LV2 plug-ins are found by URI once their bundle is on the search path.
    setenv ("LV2_PATH", bundle.getParentDirectory().getFullPathName().toRawUTF8(), 1);
    juce::LV2PluginFormat format;
    const auto found = format.searchPathsForPlugins (juce::FileSearchPath (bundle.getParentDirectory().getFullPathName()), true, false);
    EXPECT_TRUE (found.contains ("https://zelk-music.example/dizoda/editor")) << found.joinIntoString (", ");

    // The bundle names the company's real e-mail and web address, not its own files.
    juce::String turtle;
    for (const auto& f : bundle.findChildFiles (juce::File::findFiles, false, "*.ttl"))
        turtle << f.loadFileAsString();
    EXPECT_TRUE (turtle.contains ("foaf:mbox <mailto:support@zelk-music.example>")) << turtle.substring (0, 2000);
    EXPECT_TRUE (turtle.contains ("foaf:homepage <https://zelk-music.example>"));

    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, "https://zelk-music.example/dizoda/editor");
    ASSERT_FALSE (types.isEmpty());

    juce::String error;
    auto instance = format.createInstanceFromDescription (*types.getFirst(), 48000.0, 256, error);
    ASSERT_NE (instance, nullptr) << error;
    checkInstance (*instance, false);
    instance.reset();
    checkStateRoundTrip (format, "https://zelk-music.example/dizoda/editor");
}

//==============================================================================
// The editors of both plug-ins open as a host opens them, resize and close. They need a display: ctest runs this
// test under Xvfb (plugin_host_editors); without a display it is skipped.
namespace
{
bool haveDisplay()
{
    return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty();
}

// The screen's pixels in an area.
juce::Image grabScreenImage (juce::Rectangle<int> area)
{
    std::vector<std::uint32_t> pixels;
    if (area.isEmpty() || ! grabScreen (area.getX(), area.getY(), area.getWidth(), area.getHeight(), pixels))
        return {};

    juce::Image result (juce::Image::RGB, area.getWidth(), area.getHeight(), false);
    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
            result.setPixelAt (x, y, juce::Colour (0xff000000 | pixels[(size_t) (y * area.getWidth() + x)]));
    return result;
}

void openResizeAndClose (juce::AudioPluginInstance& instance, const juce::String& screenshotName)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor (instance.createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);

    // The editor frame comes at its full design size, one pixel lower than the window (the container's rule).
    EXPECT_EQ (editor->getWidth(), 1440);
    EXPECT_EQ (editor->getHeight(), 851);

    juce::DocumentWindow window ("host", juce::Colours::black, 0);
    window.setUsingNativeTitleBar (true);
    window.setContentNonOwned (editor.get(), true);
    window.setVisible (true);
    dizoda::test::pumpMessages (300);

    editor->setSize (1080, 638);
    dizoda::test::pumpMessages (300);
    EXPECT_GT (editor->getWidth(), 0);

    // The plug-in draws into a window of its own inside the host's: the picture is taken from the screen.
    const auto image = grabScreenImage (window.getScreenBounds());
    ASSERT_TRUE (image.isValid());
    const auto folder = juce::File (DIZODA_HOST_SCREENSHOTS);
    folder.createDirectory();
    const auto file = folder.getChildFile (screenshotName + ".png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk());
    juce::PNGImageFormat().writeImageToStream (image, out);

    window.clearContentComponent();
    window.setVisible (false);
    editor.reset();
    dizoda::test::pumpMessages (100);
}
} // namespace

TEST (PluginHostEditor, Vst3EditorOpensResizesAndCloses)
{
    if (! haveDisplay())
        GTEST_SKIP() << "needs a display (ctest runs it under Xvfb)";

    TempHome home;
    juce::VST3PluginFormat format;
    juce::String error;
    auto instance = load (format, DIZODA_FX_VST3, error);
    ASSERT_NE (instance, nullptr) << error;
    openResizeAndClose (*instance, "host-vst3-editor");
}

TEST (PluginHostEditor, Lv2EditorOpensResizesAndCloses)
{
    if (! haveDisplay())
        GTEST_SKIP() << "needs a display (ctest runs it under Xvfb)";

    TempHome home;
    const auto bundle = juce::File (DIZODA_FX_LV2);
    setenv ("LV2_PATH", bundle.getParentDirectory().getFullPathName().toRawUTF8(), 1);
    juce::LV2PluginFormat format;
    format.searchPathsForPlugins (juce::FileSearchPath (bundle.getParentDirectory().getFullPathName()), true, false);
    juce::String error;
    auto instance = load (format, "https://zelk-music.example/dizoda/editor", error);
    ASSERT_NE (instance, nullptr) << error;
    openResizeAndClose (*instance, "host-lv2-editor");
}

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    tolerateXErrors();
    return RUN_ALL_TESTS();
}
