#pragma once

#include "FirmwareUpdater.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The updater window's content: shows the device, the installed and available versions, the instructions of
// the current step, a progress bar and one button, and lets the engine's state machine drive all of them.
class MainComponent : public juce::Component, public FirmwareUpdaterCallback, public juce::Button::Listener, public juce::ComboBox::Listener, public juce::LookAndFeel_V2, private juce::Timer
{
public:
    // Where the window looks and how it talks to the user; the program keeps the defaults, tests replace them.
    struct Environment
    {
        juce::File executableFolder;
        juce::File desktopFolder;
        std::function<void (const juce::String& title, const juce::String& text, std::function<void()> closed)> showAlert;
        std::function<void()> quit;
    };

    static Environment defaultEnvironment();

    explicit MainComponent (const juce::String& deviceName, Environment environment = defaultEnvironment());
    ~MainComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;

    void stateChanged (juce::String oldStateName, juce::String newStateName) override;
    void updateTextField (juce::String name, juce::String text, bool visible) override;
    void updateButton (juce::String name, juce::String text, bool enabled) override;
    void print (juce::String text, bool flag) override;
    void downloadingProgress (double progress) override;

    void setAdvancedMode (bool advanced);
    bool isAdvancedMode() const { return advancedMode; }
    bool areSelectorsEnabled() const { return selectorsEnabled; }

    void showAbout();
    void showPreferences();

    static juce::Font getFont (float height);
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void drawPopupMenuItem (juce::Graphics&,
                            const juce::Rectangle<int>& area,
                            bool isSeparator,
                            bool isActive,
                            bool isHighlighted,
                            bool isTicked,
                            bool hasSubMenu,
                            const juce::String& text,
                            const juce::String& shortcutKeyText,
                            const juce::Drawable* icon,
                            const juce::Colour* textColour) override;

    FirmwareUpdater* getEngine() const { return engine.get(); }
    // The state-machine file in use, or a non-existent file for the built-in machines.
    juce::File getDefinitionFile() const { return definitionFile; }

private:
    void timerCallback() override;
    std::unique_ptr<juce::Label> addLabel (const juce::String& name, const juce::String& text, float height, juce::Justification justification);
    std::unique_ptr<juce::ComboBox> addComboBox (const juce::String& name);

    juce::String deviceName;
    Environment environment;
    std::unique_ptr<FirmwareUpdater> engine;
    bool advancedMode = false;
    bool selectorsEnabled = false;
    double progress = 0.0;
    juce::LookAndFeel_V3 defaultLookAndFeel;
    juce::Image logo;
    juce::File definitionFile;

    std::unique_ptr<juce::Label> instructions;
    std::unique_ptr<juce::ProgressBar> progressBar;
    std::unique_ptr<juce::Label> device, title, installedCaption, availableCaption, installedVersion, availableVersion, installing;
    std::unique_ptr<juce::TextButton> installButton;
    std::unique_ptr<juce::Label> inputCaption, outputCaption;
    std::unique_ptr<juce::ComboBox> inputChoice, outputChoice;
    std::unique_ptr<juce::Label> firmwareCaption;
    std::unique_ptr<juce::ComboBox> firmwareChoice;
    std::unique_ptr<juce::Label> notice; // says when the state machines come from a file, or when there is no MIDI port

    juce::String definitionNotice;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};
