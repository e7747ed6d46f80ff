/*
 * Shows an "Advanced Mode" switch with Cancel and OK, and holds the edited value until the dialog
 * ends. The owner sets the starting value with setAdvancedMode, clicks arrive in buttonClicked,
 * and finish hands the result to onOk and to the enclosing dialog window.
 */
#include "PreferencesDialog.h"

PreferencesDialog::PreferencesDialog (bool toggleEnabled)
{
    toggle = std::make_unique<juce::ToggleButton> ("new toggle button");
    toggle->setButtonText (TRANS ("Advanced Mode"));
    toggle->setEnabled (toggleEnabled);
    toggle->addListener (this);
    addAndMakeVisible (*toggle);

    cancelButton = std::make_unique<juce::TextButton> ("new button");
    cancelButton->setButtonText (TRANS ("Cancel"));
    cancelButton->setExplicitFocusOrder (1);
    cancelButton->addListener (this);
    addAndMakeVisible (*cancelButton);

    okButton = std::make_unique<juce::TextButton> ("new button");
    okButton->setButtonText (TRANS ("OK"));
    okButton->setExplicitFocusOrder (2);
    okButton->addListener (this);
    addAndMakeVisible (*okButton);

    for (auto* b : { cancelButton.get(), okButton.get() })
    {
        b->setColour (juce::TextButton::buttonColourId, juce::Colours::lightgrey);
        b->setColour (juce::TextButton::buttonOnColourId, juce::Colours::grey);
    }

    setSize (320, 96);
}

PreferencesDialog::~PreferencesDialog() = default;

void PreferencesDialog::paint (juce::Graphics& g) { g.fillAll (juce::Colour (0xFFD0D0D0)); }

void PreferencesDialog::resized()
{
    toggle->setBounds (100, 16, 120, 24);
    cancelButton->setBounds (58, 56, 96, 24);
    okButton->setBounds (168, 56, 96, 24);
}

void PreferencesDialog::setAdvancedMode (bool advanced)
{
    // The field is set here directly because dontSendNotification keeps the toggle from calling
    // buttonClicked.
    advancedMode = advanced;
    toggle->setToggleState (advanced, juce::dontSendNotification);
}

void PreferencesDialog::finish (int result)
{
    // Result 1 means OK and 0 means Cancel, which drops the edited value. An empty onOk is
    // skipped, since calling an empty std::function throws.
    if (result == 1 && onOk)
        onOk (advancedMode);
    // Without a DialogWindow around it, the component has nothing to close, but onOk has still
    // run.
    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
        window->exitModalState (result);
}

void PreferencesDialog::buttonClicked (juce::Button* button)
{
    if (button == toggle.get())
        advancedMode = toggle->getToggleState();
    else if (button == cancelButton.get())
        finish (0);
    else if (button == okButton.get())
        finish (1);
}
