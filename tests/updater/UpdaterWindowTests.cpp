/*
 * Checks what the updater's window, its preferences dialog, about box and menu show and do when
 * the computer has no MIDI port. A test first puts archives or a state machines file into
 * temporary folders, then constructs a MainComponent, which reads them while it is being built.
 * Alerts and the request to quit go through the Environment callbacks into the fixture, where they
 * can be counted. Text that the engine's thread sends to the window is awaited with pumpUntil,
 * while callbacks made directly by a test are checked at once.
 */
#include "UpdaterTestSupport.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#if DIZODA_UPDATER_WINDOW_TESTS
    #include "AboutBox.h"
    #include "MainComponent.h"
    #include "PreferencesDialog.h"
    #include "ZelkFirmwareUpdaterApplication.h"

using namespace updater_test;
using dizoda::test::pumpUntil;

namespace
{
class UpdaterWindow : public ::testing::Test
{
protected:
    // Stays the first member: the initialisers of the two folders below read home.folder, and
    // members are initialised in the order of their declaration.
    TemporaryHome home;
    juce::File programFolder = home.folder.getChildFile ("program");
    juce::File desktop = home.folder.getChildFile ("Desktop");
    // One clock for the simulated instrument and the selector, so both count the same time.
    std::shared_ptr<ScaledClock> clock = std::make_shared<ScaledClock> (100.0);
    std::shared_ptr<SimulatedInstrument> sim;
    std::vector<std::pair<juce::String, juce::String>> alerts;
    int quits = 0;

    void SetUp() override
    {
        programFolder.createDirectory();
        desktop.createDirectory();
        FirmwareUpdater::setApplicationFileForSearch (juce::File ("/nonexistent/updater-program"));
        // A computer without any MIDI port.
        sim = std::make_shared<SimulatedInstrument> (0x000C, clock);
        // Gone until told otherwise, unlike unplugFor(), whose ports would come back as the clock
        // moves on.
        sim->setUnplugged (true);
        // The selector is a static of FirmwareUpdater that the tests in one process share, so each
        // test resets it and hands it an instrument of its own.
        FirmwareUpdater::_MIDISelector.reset();
        // DirectCaller would run the calls on whichever thread makes them. The engine has its own
        // thread, and JUCE components belong to the message thread.
        FirmwareUpdater::_MIDISelector.setEnvironment (sim, clock, std::make_shared<AsyncMessageThreadCaller>());
    }

    // Takes this test's instrument and clock out of the static selector. It runs after the test
    // body has returned, when the windows local to that body are already destroyed.
    void TearDown() override { FirmwareUpdater::_MIDISelector.setEnvironment (nullptr, nullptr, nullptr); }

    // The callbacks capture the fixture, so alerts and quits add up over all windows that one test
    // opens.
    MainComponent::Environment environment()
    {
        MainComponent::Environment e;
        e.executableFolder = programFolder;
        e.desktopFolder = desktop;
        // Confirms the alert at once, so what follows its closing has happened by the time the
        // MainComponent constructor returns. No message needs to be pumped before checking quits.
        e.showAlert = [this] (const juce::String& title, const juce::String& text, std::function<void()> closed)
        {
            alerts.emplace_back (title, text);
            closed();
        };
        e.quit = [this]
        { ++quits; };
        return e;
    }

    void addArchive (const juce::File& folder, const juce::String& version)
    {
        writeFile (folder.getChildFile ("dizoda-" + version + ".vfw"), makeFirmwareArchive ("dizoda-" + version + ".sha", dizodaParts (version)));
    }

    // Looks through the direct children by component name. A child of that name but of another
    // type is passed over, and the result is null when none fits.
    template <typename T>
    static T* child (juce::Component& parent, const juce::String& name)
    {
        for (auto* c : parent.getChildren())
            if (c->getName() == name)
                if (auto* t = dynamic_cast<T*> (c))
                    return t;
        return nullptr;
    }

    static juce::String labelText (juce::Component& parent, const juce::String& id)
    {
        auto* label = dynamic_cast<juce::Label*> (parent.findChildWithID (id));
        return label != nullptr ? label->getText() : juce::String ("<none>");
    }
};
} // namespace

TEST_F (UpdaterWindow, OpensListsTheArchivesAndSaysThereIsNoPort)
{
    // Neither the order of adding nor the folder matches the expected list: 1.3.0 from the desktop
    // must land between the program folder's 1.3.2 and 1.2.0, newest first.
    addArchive (programFolder, "1.2.0");
    addArchive (programFolder, "1.3.2");
    addArchive (desktop, "1.3.0");

    MainComponent window ("Dizoda", environment());
    EXPECT_TRUE (alerts.empty());
    EXPECT_EQ (window.getWidth(), 640);
    EXPECT_EQ (window.getHeight(), 320);

    auto* versions = child<juce::ComboBox> (window, "Firmware versions");
    ASSERT_NE (versions, nullptr);
    ASSERT_EQ (versions->getNumItems(), 3);
    EXPECT_EQ (versions->getItemText (0), "1.3.2");
    EXPECT_EQ (versions->getItemText (1), "1.3.0");
    EXPECT_EQ (versions->getItemText (2), "1.2.0");
    EXPECT_EQ (versions->getText(), "1.3.2");
    EXPECT_EQ (labelText (window, "AvailableVersion"), "1.3.2");
    EXPECT_EQ (labelText (window, "Installing"), "Installing 0%");
    EXPECT_EQ (child<juce::Label> (window, "device")->getText(), "DIZODA");
    EXPECT_EQ (window.getEngine()->getSelectedVersion(), "1.3.2");

    // The engine runs its machine; with no port the instrument is not found, and the window says why.
    ASSERT_TRUE (pumpUntil ([&]
                            { return labelText (window, "InstructionsField").contains ("To update a Dizoda"); },
                            3000));
    // Read without a further wait, so this and the checks below rely on the window having been
    // given these values no later than the instructions text.
    EXPECT_EQ (labelText (window, "InstalledVersion"), "No device");
    EXPECT_TRUE (child<juce::Label> (window, "Notice")->getText().startsWith ("No MIDI ports found on this computer"));
    EXPECT_TRUE (window.areSelectorsEnabled());

    // The window painted headless, kept as a screenshot beside the test program.
    auto image = window.createComponentSnapshot (window.getLocalBounds());
    EXPECT_EQ (image.getWidth(), 640);
    juce::File shot = juce::File::getCurrentWorkingDirectory().getChildFile ("updater-window.png");
    // A FileOutputStream appends to an existing file, so an older screenshot left in place would
    // stay in front of the new PNG data.
    shot.deleteFile();
    juce::FileOutputStream out (shot);
    ASSERT_TRUE (out.openedOk());
    juce::PNGImageFormat().writeImageToStream (image, out);
    EXPECT_EQ (image.getPixelAt (5, 5), juce::Colour (0xFFD0D0D0));
}

TEST_F (UpdaterWindow, NoFirmwareTellsTheUserAndQuits)
{
    MainComponent window ("Dizoda", environment());
    ASSERT_EQ (alerts.size(), 1u);
    EXPECT_EQ (alerts[0].first, "Error...");
    EXPECT_EQ (alerts[0].second, "No firmware file was found.\n\nThe application will quit.");
    EXPECT_EQ (quits, 1);
    // The engine object exists here but was not started, whereas a bad definition file leaves no
    // engine at all.
    EXPECT_FALSE (window.getEngine()->isThreadRunning());
}

TEST_F (UpdaterWindow, StateMachinesFileOnlyFromTheProgramFolder)
{
    // With firmware present, the alert about missing firmware cannot mix with the alerts counted
    // below.
    addArchive (programFolder, "1.3.2");
    const juce::String broken ("<FirmwareUpdaters><FirmwareUpdater deviceName=\"Dizoda\"/></FirmwareUpdaters>");

    // On the desktop it is not looked at.
    desktop.getChildFile ("StateMachines.xml").replaceWithText (broken);
    {
        // The inner scope destroys this window before the next one opens, as both would use the
        // same static selector.
        MainComponent window ("Dizoda", environment());
        EXPECT_TRUE (alerts.empty());
        EXPECT_EQ (window.getDefinitionFile(), juce::File());
    }

    // In the program's folder it replaces the built-in machines, and the window says so.
    const auto file = programFolder.getChildFile ("StateMachines.xml");
    file.replaceWithText (broken);
    {
        MainComponent window ("Dizoda", environment());
        ASSERT_EQ (alerts.size(), 1u);
        EXPECT_EQ (alerts[0].first, "Bad XML Document");
        EXPECT_TRUE (alerts[0].second.startsWith ("communicationMode argument is missing or empty.\n"));
        EXPECT_EQ (quits, 1);
        // A broken file in the program's folder is not replaced by the built-in machines: there is
        // no engine and the application quits.
        EXPECT_EQ (window.getEngine(), nullptr);
    }

    // The smallest machine that runs: its single state is both the initial and the timeout state,
    // so the text appears whichever way the state is entered.
    const juce::String replacement ("<FirmwareUpdaters><FirmwareUpdater deviceName=\"Dizoda\" communicationMode=\"MIDI\" MIDIDeviceID=\"000C\" "
                                    "fileNamePattern=\"d\" initialState=\"Only\" timeout=\"45\" timeoutState=\"Only\">"
                                    "<State name=\"Only\" pollingMode=\"none\"><TextField name=\"InstructionsField\" text=\"From the file\"/></State>"
                                    "</FirmwareUpdater></FirmwareUpdaters>");
    file.replaceWithText (replacement);
    MainComponent window ("Dizoda", environment());
    EXPECT_EQ (window.getDefinitionFile(), file);
    EXPECT_TRUE (child<juce::Label> (window, "Notice")->getText().contains ("Update steps from " + file.getFullPathName()));
    EXPECT_TRUE (pumpUntil ([&]
                            { return labelText (window, "InstructionsField") == "From the file"; },
                            2000));
}

TEST_F (UpdaterWindow, EngineCallbacksDriveTheControls)
{
    addArchive (programFolder, "1.3.2");
    MainComponent window ("Dizoda", environment());

    // Rounded, not cut off: 0.456 is 45.6 percent and shows as 46.
    window.downloadingProgress (0.456);
    EXPECT_EQ (labelText (window, "Installing"), "Installing 46%");
    window.downloadingProgress (1.0);
    EXPECT_EQ (labelText (window, "Installing"), "Installing 100%");

    // The last argument is the visibility. The text is stored even while the label is hidden.
    window.updateTextField ("InstructionsField", "Hidden text", false);
    EXPECT_FALSE (window.findChildWithID ("InstructionsField")->isVisible());
    EXPECT_EQ (labelText (window, "InstructionsField"), "Hidden text");
    // This ID belongs to a button, so the text update must leave it alone.
    window.updateTextField ("InstallCancel", "not a label", true);
    auto* button = dynamic_cast<juce::TextButton*> (window.findChildWithID ("InstallCancel"));
    ASSERT_NE (button, nullptr);
    EXPECT_NE (button->getButtonText(), "not a label");
    window.updateButton ("InstallCancel", "Install", true);
    EXPECT_EQ (button->getButtonText(), "Install");
    EXPECT_TRUE (button->isEnabled());
    // No component has this ID. The call passes when it simply returns.
    window.updateButton ("Nothing", "x", false);

    auto* input = child<juce::ComboBox> (window, "MIDI Inputs");
    // The second name is the state being entered: leaving the download for "no device" unlocks the
    // port selectors, and entering the download locks them.
    window.stateChanged ("Firmware download", "Error, no device");
    EXPECT_TRUE (input->isEnabled());
    window.stateChanged ("Error, no device", "Firmware download");
    EXPECT_FALSE (input->isEnabled());
    EXPECT_FALSE (window.areSelectorsEnabled());
}

TEST_F (UpdaterWindow, AdvancedModeGrowsTheWindowAndOnlyOkAppliesIt)
{
    addArchive (programFolder, "1.3.2");
    MainComponent window ("Dizoda", environment());

    window.setAdvancedMode (true);
    EXPECT_EQ (window.getHeight(), 408);
    EXPECT_TRUE (window.getEngine()->isAdvancedMode());
    window.setAdvancedMode (false);
    EXPECT_EQ (window.getHeight(), 320);

    // The dialog edits a copy; "Cancel" leaves it, "OK" applies it.
    bool applied = false, value = false;
    // The argument tells whether the mode may be changed. With false, as further down, the toggle
    // is disabled.
    PreferencesDialog dialog (true);
    dialog.onOk = [&] (bool advanced)
    {
        applied = true;
        value = advanced;
    };
    EXPECT_EQ (dialog.getWidth(), 320);
    EXPECT_EQ (dialog.getToggle().getButtonText(), "Advanced Mode");
    dialog.getToggle().setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (dialog.getAdvancedMode());
    // triggerClick() only posts the click, so messages must be pumped before the result is
    // checked. Without that, the check that nothing was applied would pass even if "Cancel"
    // applied the value.
    dialog.getCancelButton().triggerClick();
    dizoda::test::pumpMessages (20);
    EXPECT_FALSE (applied);
    // The same dialog still holds the edited value, so "OK" hands over true.
    dialog.getOkButton().triggerClick();
    dizoda::test::pumpMessages (20);
    EXPECT_TRUE (applied);
    EXPECT_TRUE (value);

    PreferencesDialog duringTransfer (false);
    EXPECT_FALSE (duringTransfer.getToggle().isEnabled());

    AboutBox about;
    about.setVersion ("1.0.2");
    EXPECT_EQ (about.getVersion(), "1.0.2");
    EXPECT_EQ (about.getHeight(), 152);

    ZelkFirmwareUpdaterApplication::MainWindow::MenuBar menu (&window);
    EXPECT_EQ (menu.getMenuBarNames(), juce::StringArray ({ "Preferences" }));
    const auto popup = menu.getMenuForIndex (0, "Preferences");
    // The iterator stands before the first item until next() is called. Separators are written as
    // "-" so that their position is compared too.
    juce::PopupMenu::MenuItemIterator items (popup);
    juce::StringArray texts;
    while (items.next())
        texts.add (items.getItem().isSeparator ? "-" : items.getItem().text);
    EXPECT_EQ (texts, juce::StringArray ({ "About Dizoda Firmware Updater", "-", "Preferences..." }));
}
#endif
