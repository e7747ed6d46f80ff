/*
 * Runs the real main window on a virtual MIDI service and a temporary preferences file, so neither
 * devices nor the user's settings are touched. The test looks controls up by component ID, runs
 * commands and checks what the controls then show, going from the file list through the
 * configuration to quitting. Each stage builds on the state left by the one before.
 */
#include "AudioFixtures.h"

#include <app/MainComponent.h>
#include <gtest/gtest.h>
#include <midi/VirtualMidiService.h>
#include <support/MessagePump.h>

using namespace zqtest;

namespace
{
juce::File screenshotFolder()
{
    // Beside the test program, so a developer finds the pictures after a run.
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("screenshots");
}

// Returns void because ASSERT_TRUE needs it. A failed assertion leaves this function, not the
// calling test.
void writePng (juce::Component& c, const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    const auto image = c.createComponentSnapshot (c.getLocalBounds());
    // FileOutputStream appends to an existing file, so an old picture has to go first.
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk());
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
}
} // namespace

// Both windows are built in code with the controls the tool knows by number, and are painted without a display.
TEST (Windows, ControlsByNumberAndScreenshots)
{
    juce::TemporaryFile prefsFile ("plist");
    auto midi = std::make_unique<dizoda::transfer::VirtualMidiService>();
    midi->addSource ("Synth out", "Synth");
    midi->addDestination (
        "Synth in", [] (const std::uint8_t*, std::size_t) {}, "Synth");
    // Taken before the move, which empties midi. The pointer is usable while the window keeps the
    // service alive.
    auto* virtualMidi = midi.get();
    zq::MainComponent main (std::move (midi), prefsFile.getFile());
    main.setSize (652, 351);
    main.start();

    for (const char* id : { "1", "2", "6", "8", "9", "10", "11", "12", "13", "14", "15", "17", "18", "19" })
        EXPECT_NE (main.findChildWithID (id), nullptr) << id;
    EXPECT_EQ (dynamic_cast<juce::TextEditor*> (main.findChildWithID ("15"))->getText(), "0");

    // Commands run through the window as through the menus.
    juce::TemporaryFile wavFile ("wav");
    // 400 values in two channels are 200 frames, the length expected in the label below.
    const auto bytes = wav (2, 44100, 16, std::vector<int> (400, 100));
    wavFile.getFile().replaceWithData (bytes.data(), bytes.size());
    main.getCommands().fileList().addFile (wavFile.getFile());
    // addFile goes directly to the list, so the window is told about the change by hand.
    main.listChanged();
    EXPECT_TRUE (main.findChildWithID ("14")->isEnabled());
    main.run (zq::command::stereo);
    EXPECT_EQ (dynamic_cast<juce::Button*> (main.findChildWithID ("14"))->getButtonText(), "Left");
    EXPECT_TRUE (dynamic_cast<juce::Label*> (main.findChildWithID ("10"))->getText().startsWith ("Sample length: 200 Channels: 2"));

    writePng (main, screenshotFolder().getChildFile ("zq-main.png"));

    main.run (zq::command::configure);
    auto* config = main.getConfigComponent();
    ASSERT_NE (config, nullptr);
    for (const char* id : { "103", "104", "105", "106", "107", "108", "109", "110", "111" })
        EXPECT_NE (config->findChildWithID (id), nullptr) << id;
    EXPECT_FALSE (main.findChildWithID ("6")->isEnabled());
    writePng (*config, screenshotFolder().getChildFile ("zq-config.png"));

    auto state = config->currentState();
    EXPECT_EQ (state.outputs, juce::StringArray { "Synth - Synth in" });
    // The list has one entry, so choices count from 1.
    state.chosenOutput = 1;
    main.getCommands().configurationAccepted (state);
    EXPECT_TRUE (main.findChildWithID ("6")->isEnabled());
    EXPECT_EQ (main.getCommands().engine().getChosenOutput(), 1);
    // The configuration component goes away once messages are handled, so config must not be used
    // after this.
    dizoda::test::pumpMessages (50);
    EXPECT_EQ (main.getConfigComponent(), nullptr);
    virtualMidi->advance (10);
    main.quitting ({ 5, 6, 700, 400 });
    EXPECT_TRUE (prefsFile.getFile().loadFileAsString().contains ("<key>Window W</key>"));
}
