/*
 * Checks the two overlays that cover the editor: one reports a missing connection, the other shows
 * progress and offers Cancel. Buttons are driven by calling buttonClicked directly, so the results
 * can be read without pumping messages. Cancel takes one path to the librarian page, as a command,
 * and another to the instrument, as a SysEx message. The simulated engine records that second
 * path.
 */
#include "NoConnectionWindow.h"
#include "ProgressWindow.h"
#include "SimulatedEngine.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

TEST (NoConnectionWindow, CoversTheEditorAndScalesItsText)
{
    juce::Component editor;
    editor.setBounds (0, 0, 720, 426);
    NoConnectionWindow overlay (&editor);
    EXPECT_EQ (overlay.getBounds(), editor.getBounds());
    // The font follows the overlay's size: doubling both sides, from 720 by 426 to 1440 by 852,
    // doubles the height from 12 to 24.
    EXPECT_FLOAT_EQ (overlay.messageLabel->getFont().getHeight(), 12.0f);
    overlay.setSize (1440, 852);
    EXPECT_FLOAT_EQ (overlay.messageLabel->getFont().getHeight(), 24.0f);
    EXPECT_TRUE (overlay.messageLabel->getText().startsWith ("The Editor cannot connect to the hardware. \n"));
    EXPECT_EQ (overlay.continueButton->getButtonText(), "Continue");
}

TEST (NoConnectionWindow, ContinueHidesAndMessagesStayHidden)
{
    juce::Component editor;
    editor.setSize (1440, 852);
    NoConnectionWindow overlay (&editor);
    editor.addAndMakeVisible (overlay);
    overlay.buttonClicked (overlay.continueButton.get());
    EXPECT_FALSE (overlay.isVisible());
    // A new message replaces the text but must not bring back an overlay the user has dismissed.
    overlay.setMessage ("Dizoda Editor is already running");
    EXPECT_FALSE (overlay.isVisible());
    EXPECT_EQ (overlay.messageLabel->getText(), "Dizoda Editor is already running");
}

TEST (ProgressWindow, CancelButtonHeightFollowsTheWidth)
{
    // The height is not proportional to the width: going from 600 up to 1000 adds 8, while going
    // down to 400 takes off only 1.
    EXPECT_EQ (ProgressWindow::cancelButtonHeight (600), 19);
    EXPECT_EQ (ProgressWindow::cancelButtonHeight (1000), 27);
    EXPECT_EQ (ProgressWindow::cancelButtonHeight (400), 18);
}

namespace
{
struct LibrarianPage : public juce::Component
{
    // Records the commands in order, so the test can tell both which one came and that it came
    // once.
    void handleCommandMessage (int command) override { commands.push_back (command); }
    std::vector<int> commands;
};
} // namespace

TEST (ProgressWindow, CancelTellsThePageAndTheInstrument)
{
    dizoda::test::SimulatedEngine engine;
    LibrarianPage page;
    engine.librarianPage = &page;
    ProgressWindow overlay (&engine);
    EXPECT_TRUE (overlay.isVisible());
    EXPECT_EQ (overlay.progress, 1.0);
    overlay.buttonClicked (overlay.cancelButton.get());
    EXPECT_FALSE (overlay.isVisible());
    EXPECT_EQ (page.commands, std::vector<int> { 201 });
    EXPECT_EQ (engine.cancelRequests, 1);
    auto sent = engine.takeSent();
    ASSERT_EQ (sent.size(), 1u);
    const juce::uint8 cancel[] = { 0xf0, 0x04, 0x0c, 0x35, 0xf7 };
    EXPECT_EQ (juce::MemoryBlock (sent[0].getRawData(), (size_t) sent[0].getRawDataSize()),
               juce::MemoryBlock (cancel, sizeof (cancel)));

    // The same engine is used again, so its request count goes on from 1 to 2. With no page to
    // tell, Cancel must skip the command and still send the request.
    engine.librarianPage = nullptr;
    ProgressWindow withoutEditor (&engine);
    withoutEditor.buttonClicked (withoutEditor.cancelButton.get());
    EXPECT_EQ (engine.cancelRequests, 2) << "the request goes out without an editor too";
}

TEST (ProgressWindow, SwallowsArrowKeysOnlyWhileShown)
{
    // Built on a null link, so neither the key handling nor Cancel may depend on having a
    // processor.
    ProgressWindow overlay (static_cast<ProcessorLink*> (nullptr));
    EXPECT_TRUE (overlay.keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_TRUE (overlay.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_FALSE (overlay.keyPressed (juce::KeyPress (juce::KeyPress::leftKey)));
    overlay.buttonClicked (overlay.cancelButton.get());
    // Once hidden, the overlay must return false, or it would go on taking the arrow keys from the
    // components beneath it.
    EXPECT_FALSE (overlay.keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
}
