/*
 * Declares the application object, its window and the window's menu model. The application owns
 * the window, the window owns both the menu model and the content, and the model only borrows the
 * content.
 */
#pragma once

#include "DizodaVersions.h"
#include "MainComponent.h"

// The program "Dizoda Firmware Updater": one window, one instance.
class ZelkFirmwareUpdaterApplication : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "Dizoda Firmware Updater"; }
    const juce::String getApplicationVersion() override { return dizoda::versions::updater; }
    bool moreThanOneInstanceAllowed() override { return false; }

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void systemRequestedQuit() override { quit(); }
    // A second launch is ignored: JUCE passes its command line to the running instance, which does
    // nothing with it.
    void anotherInstanceStarted (const juce::String&) override {}

    class MainWindow : public juce::DocumentWindow
    {
    public:
        MainWindow (const juce::String& name, const juce::String& deviceName);
        ~MainWindow() override;

        void closeButtonPressed() override;

        // The menu bar, as the program has it on every system here: about box and preferences.
        class MenuBar : public juce::MenuBarModel
        {
        public:
            explicit MenuBar (MainComponent* content)
                : mainComponent (content) {}

            // With a single name there is a single top-level menu, so the index arguments of the
            // two methods below can be ignored.
            juce::StringArray getMenuBarNames() override { return { "Preferences" }; }
            juce::PopupMenu getMenuForIndex (int topLevelMenuIndex, const juce::String& menuName) override;
            void menuItemSelected (int menuItemID, int topLevelMenuIndex) override;

        private:
            // Not owned; the content must outlive this model's last menu call.
            MainComponent* mainComponent;
        };

    private:
        std::unique_ptr<MenuBar> menuBar;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
    };

private:
    std::unique_ptr<MainWindow> mainWindow;
};
