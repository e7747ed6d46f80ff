/*
 * Builds the updater's window and connects it to a FirmwareUpdater engine, which drives the
 * update. The constructor creates the controls first, then the engine, and then fills the lists
 * and starts it. The engine reports back through stateChanged(), updateTextField(), updateButton()
 * and downloadingProgress(), while clicks and choices go to it through the listener methods. If
 * the definitions cannot be loaded, the engine stays null, so the methods that use it later test
 * for that. The class is also the look-and-feel of its own combo boxes.
 */
#include "MainComponent.h"
#include "AboutBox.h"
#include "DizodaVersions.h"
#include "PreferencesDialog.h"
#include "UpdaterBinaryData.h"
#include "UpdaterLog.h"

#include <iostream>

namespace
{
const juce::Colour panelColour (0xFFD0D0D0);
// The selectors lie below contentHeight, so the taller advancedHeight is what brings them into
// view.
constexpr int contentWidth = 640, contentHeight = 320, advancedHeight = 408;

// The selectors may be used in these states. The comparison is exact, so the texts must match the
// state names the engine reports.
const juce::StringArray selectorStates { "Idle, no device", "Idle, device detected", "Idle, bootloader detected", "Download complete", "Error, no device", "Error, device detected", "Error, bootloader detected" };

juce::Typeface::Ptr embeddedTypeface()
{
    // Created on first use and then shared by the fonts that getFont() makes.
    static juce::Typeface::Ptr typeface = juce::Typeface::createSystemTypefaceFor (UpdaterBinaryData::DejaVuSans_ttf,
                                                                                   (size_t) UpdaterBinaryData::DejaVuSans_ttfSize);
    return typeface;
}
} // namespace

// Supplies the real folders, alert and quit action. They are passed in as values and functions, so
// a caller can give the constructor others instead.
MainComponent::Environment MainComponent::defaultEnvironment()
{
    Environment e;
    e.executableFolder = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();
    e.desktopFolder = juce::File::getSpecialLocation (juce::File::userDesktopDirectory);
    // Returns at once; closed runs when the user dismisses the box, and may be empty.
    e.showAlert = [] (const juce::String& alertTitle, const juce::String& text, std::function<void()> closed)
    {
        auto options = juce::MessageBoxOptions()
                           .withIconType (juce::MessageBoxIconType::WarningIcon)
                           .withTitle (alertTitle)
                           .withMessage (text)
                           .withButton ("OK");
        juce::AlertWindow::showAsync (options, [closed] (int)
                                      {
            if (closed)
                closed(); });
    };
    e.quit = []
    {
        // There may be no application object, in which case quitting does nothing.
        if (auto* app = juce::JUCEApplicationBase::getInstance())
            app->systemRequestedQuit();
    };
    return e;
}

juce::Font MainComponent::getFont (float height) { return juce::Font (embeddedTypeface()).withHeight (height); }

// Gives the labels a common style. The parent does not own its children in JUCE, so the returned
// pointer must be kept for as long as the label is to be shown.
std::unique_ptr<juce::Label> MainComponent::addLabel (const juce::String& name, const juce::String& text, float height, juce::Justification justification)
{
    auto label = std::make_unique<juce::Label> (name, TRANS (text));
    label->setFont (getFont (height));
    label->setJustificationType (justification);
    label->setEditable (false, false, false);
    label->setColour (juce::Label::textColourId, juce::Colours::black);
    addAndMakeVisible (*label);
    return label;
}

std::unique_ptr<juce::ComboBox> MainComponent::addComboBox (const juce::String& name)
{
    auto box = std::make_unique<juce::ComboBox> (name);
    box->setEditableText (false);
    box->setJustificationType (juce::Justification::centred);
    box->setTextWhenNothingSelected ({});
    box->setTextWhenNoChoicesAvailable (TRANS ("(no choices)"));
    box->setColour (juce::ComboBox::buttonColourId, juce::Colours::lightgrey);
    // Routes the box's drawing to getComboBoxFont() and drawPopupMenuItem() here. The destructor
    // has to undo this.
    box->setLookAndFeel (this);
    box->addListener (this);
    addAndMakeVisible (*box);
    return box;
}

MainComponent::MainComponent (const juce::String& name, Environment env)
    : deviceName (name), environment (std::move (env))
{
    // Children, in the order of the window's layout table.
    instructions = addLabel ("InstructionsField", {}, 15.0f, juce::Justification::topLeft);
    // Keeps long instructions from being squeezed horizontally to fit.
    instructions->setMinimumHorizontalScale (1.0f);
    // The bar keeps a reference to progress and polls it, so assigning to that member is enough to
    // move the bar.
    progressBar = std::make_unique<juce::ProgressBar> (progress);
    progressBar->setName ("Progress bar");
    progressBar->setPercentageDisplay (false);
    progressBar->setColour (juce::ProgressBar::foregroundColourId, juce::Colours::grey);
    addAndMakeVisible (*progressBar);

    device = addLabel ("device", deviceName.toUpperCase(), 28.0f, juce::Justification::topLeft);
    title = addLabel ("new label", "FIRMWARE UPDATER", 24.0f, juce::Justification::topRight);
    installedCaption = addLabel ("new label", "Installed version", 15.0f, juce::Justification::centredLeft);
    availableCaption = addLabel ("new label", "Available version", 15.0f, juce::Justification::centredLeft);
    installedVersion = addLabel ("InstalledVersion", {}, 15.0f, juce::Justification::centred);
    availableVersion = addLabel ("AvailableVersion", {}, 15.0f, juce::Justification::centred);
    installing = addLabel ("Installing", "Installing 100%", 15.0f, juce::Justification::centredLeft);

    installButton = std::make_unique<juce::TextButton> ("InstallCancel");
    installButton->setButtonText (TRANS ("Cancel"));
    installButton->setEnabled (false);
    installButton->setColour (juce::TextButton::buttonColourId, juce::Colours::lightgrey);
    installButton->setColour (juce::TextButton::buttonOnColourId, juce::Colours::grey);
    installButton->addListener (this);
    addAndMakeVisible (*installButton);

    inputCaption = addLabel ("new label", "MIDI Input", 15.0f, juce::Justification::centredLeft);
    outputCaption = addLabel ("new label", "MIDI Output", 15.0f, juce::Justification::centredLeft);
    inputChoice = addComboBox ("MIDI Inputs");
    outputChoice = addComboBox ("MIDI Outputs");
    firmwareCaption = addLabel ("new label", "Firmware version", 15.0f, juce::Justification::centredLeft);
    firmwareChoice = addComboBox ("Firmware versions");
    notice = addLabel ("Notice", {}, 12.0f, juce::Justification::centredLeft);

    for (auto* label : { instructions.get(), installedVersion.get(), availableVersion.get() })
    {
        label->setColour (juce::Label::backgroundColourId, juce::Colours::white);
        label->setColour (juce::Label::outlineColourId, juce::Colours::black);
    }
    // The engine addresses these five controls by name through findChildWithID(). The captions
    // share the name "new label" and get no ID.
    for (auto* c : std::initializer_list<juce::Component*> { instructions.get(), installedVersion.get(), availableVersion.get(), installing.get(), installButton.get() })
        c->setComponentID (c->getName());

    // This default applies to the whole program, so the destructor clears it before the object
    // goes away.
    juce::LookAndFeel::setDefaultLookAndFeel (&defaultLookAndFeel);
    logo = juce::ImageCache::getFromMemory (UpdaterBinaryData::zelkLogo_png, UpdaterBinaryData::zelkLogo_pngSize);

    // Archives: next to the program, then on the desktop.
    juce::StringArray searchPaths { environment.executableFolder.getFullPathName(), environment.desktopFolder.getFullPathName() };

    try
    {
        // Only the program's own folder may hold a replacement for the built-in state machines; one on the
        // desktop is not looked at, and the window says when a replacement is in use.
        definitionFile = environment.executableFolder.getChildFile ("StateMachines.xml");
        if (definitionFile.existsAsFile())
        {
            engine = std::make_unique<FirmwareUpdater> (definitionFile, deviceName, false, this, searchPaths, false);
            vfu_log ("Using state machine definition in " + definitionFile.getFullPathName());
            definitionNotice = TRANS ("Update steps from ") + definitionFile.getFullPathName();
        }
        else
        {
            // An empty file marks that the built-in definitions are in use.
            definitionFile = juce::File();
            const juce::String text (juce::String::fromUTF8 (UpdaterBinaryData::StateMachines_xml, UpdaterBinaryData::StateMachines_xmlSize));
            engine = std::make_unique<FirmwareUpdater> (text, deviceName, false, this, searchPaths, false);
            vfu_log ("Using inbuilt state machine definitions");
        }

        // Follows the engine's creation so that the engine is told the mode too. It also sets the
        // window size, which lays out the controls made above.
        setAdvancedMode (false);

        availableVersion->setText (engine->getLatestAvailableFirmware(), juce::dontSendNotification);
        progress = 0.0;
        installing->setText (juce::String::formatted ("Installing %d%%", (int) (100.0 * progress)), juce::dontSendNotification);
        installButton->setEnabled (false);

        // Zero is not a valid item ID in JUCE and the ports are numbered from 1, so Auto takes -1.
        inputChoice->addItem ("Auto", -1);
        inputChoice->addSeparator();
        inputChoice->addItemList (engine->getAvailableMidiInputs(), 1);
        // The notification arrives later through comboBoxChanged(), which ignores it unless
        // advanced mode is on by then.
        inputChoice->setText ("Auto", juce::sendNotificationAsync);
        outputChoice->addItem ("Auto", -1);
        outputChoice->addSeparator();
        outputChoice->addItemList (engine->getAvailableMidiOutputs(), 1);
        outputChoice->setText ("Auto", juce::sendNotificationAsync);

        auto versions = engine->getAvailableFirmwares();
        // Adds the versions in reverse order while numbering from 1: with three versions,
        // versions[2] gets ID 1 and versions[0] gets ID 3.
        for (int i = versions.size(); --i >= 0;)
            firmwareChoice->addItem (versions[i], versions.size() - i);
        firmwareChoice->setText (engine->getLatestAvailableFirmware(), juce::sendNotificationAsync);

        // They stay disabled until stateChanged() reports a state listed in selectorStates.
        for (auto* box : { inputChoice.get(), outputChoice.get(), firmwareChoice.get() })
            box->setEnabled (false);

        if (! versions.isEmpty())
        {
            // The firmware is chosen before the start, so the engine has one selected when it
            // begins.
            engine->selectFirmware (engine->getLatestAvailableFirmware());
            engine->start();
        }
        else
        {
            // The quit action is passed as the closing callback, so the user can read the message
            // first.
            environment.showAlert ("Error...", "No firmware file was found.\n\nThe application will quit.", environment.quit);
        }
    }
    catch (const FirmwareUpdater::FirmwareUpdaterException& e)
    {
        // The exception may come before setAdvancedMode() has run, so the size is set here as
        // well. Without an engine the window does nothing but show the alert and then quit.
        engine.reset();
        setSize (contentWidth, contentHeight);
        // The message is shown for error code 0; with other codes the alert has just its title.
        environment.showAlert ("Bad XML Document", e.errorCode == 0 ? e.message : juce::String(), environment.quit);
    }

    // Called directly so that the notice is right at once, not after the first second.
    timerCallback();
    startTimer (1000);
}

MainComponent::~MainComponent()
{
    stopTimer();
    // The engine holds a pointer to this object and calls it back, so it goes before the controls
    // those calls would touch.
    engine.reset();
    for (auto* box : { inputChoice.get(), outputChoice.get(), firmwareChoice.get() })
        box->setLookAndFeel (nullptr);
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

// Says in the window when the update steps come from a file and when the computer has no MIDI port at all.
void MainComponent::timerCallback()
{
    juce::String text = definitionNotice;
    // Needs both lists to be empty; one input or one output is enough to hide the warning. A
    // definition notice is kept and follows it after two spaces.
    if (engine != nullptr && engine->getAvailableMidiInputs().isEmpty() && engine->getAvailableMidiOutputs().isEmpty())
        text = TRANS ("No MIDI ports found on this computer: connect the ") + deviceName + TRANS (" with its USB cable.")
               + (text.isNotEmpty() ? "  " + text : juce::String());
    // Runs each second, so comparing first avoids needless repaints and logs a loss of ports once,
    // not on every tick.
    if (text != notice->getText())
    {
        notice->setText (text, juce::dontSendNotification);
        if (text.startsWith ("No MIDI"))
            vfu_log ("No MIDI ports found");
    }
}

void MainComponent::paint (juce::Graphics& g)
{
    g.fillAll (panelColour);
    g.setColour (juce::Colours::black);
    // A one-pixel line under the header, leaving 24 pixels at both sides of the 640-pixel width.
    g.fillRect (24, 56, 592, 1);
    g.drawImage (logo, juce::Rectangle<float> (24.0f, 11.0f, 131.0f, 38.0f), juce::RectanglePlacement::centred);
}

void MainComponent::resized()
{
    // Positions are fixed and do not depend on the window size. The notice fills the last strip of
    // the small window, from 304 to 320, and the selectors start at 336, out of sight until the
    // window grows.
    instructions->setBounds (288, 72, 328, 232);
    progressBar->setBounds (24, 280, 240, 24);
    device->setBounds (19, 67, 240, 24);
    title->setBounds (424, 21, 199, 24);
    installedCaption->setBounds (19, 112, 104, 24);
    availableCaption->setBounds (19, 144, 104, 24);
    installedVersion->setBounds (136, 112, 120, 24);
    availableVersion->setBounds (136, 144, 120, 24);
    installing->setBounds (19, 248, 120, 24);
    installButton->setBounds (168, 248, 96, 24);
    inputCaption->setBounds (19, 336, 77, 24);
    outputCaption->setBounds (19, 368, 77, 24);
    inputChoice->setBounds (104, 336, 160, 24);
    outputChoice->setBounds (104, 368, 160, 24);
    firmwareCaption->setBounds (283, 336, 101, 24);
    firmwareChoice->setBounds (392, 336, 120, 24);
    notice->setBounds (19, 304, 597, 16);
}

void MainComponent::buttonClicked (juce::Button* button)
{
    // The name passed on is "InstallCancel". The same button serves both purposes, and the engine
    // sets its text through updateButton().
    if (button == installButton.get() && engine != nullptr)
        engine->buttonClicked (button->getName());
}

void MainComponent::comboBoxChanged (juce::ComboBox* box)
{
    // Outside advanced mode changes are dropped, including the delayed notifications from the
    // constructor's setText() calls.
    if (! advancedMode || engine == nullptr)
        return;

    auto text = box->getText();
    if (box == inputChoice.get())
        engine->selectMidiInputName (text);
    else if (box == outputChoice.get())
        engine->selectMidiOutputName (text);
    else if (box == firmwareChoice.get())
    {
        engine->selectFirmware (text);
        // The available version follows the user's choice, so the field can show an older firmware
        // than the latest.
        availableVersion->setText (text, juce::dontSendNotification);
    }
}

void MainComponent::stateChanged (juce::String oldStateName, juce::String newStateName)
{
    vfu_log ("State '" + newStateName + "' (from State '" + oldStateName + "')");
    // Remembered as well as applied, because showPreferences() hands the value to its dialog.
    selectorsEnabled = selectorStates.contains (newStateName);
    for (auto* box : { inputChoice.get(), outputChoice.get(), firmwareChoice.get() })
        box->setEnabled (selectorsEnabled);
}

void MainComponent::updateTextField (juce::String name, juce::String text, bool visible)
{
    // The name is looked up as a component ID. An unknown name, or that of a control that is not a
    // label, gives null and is ignored.
    if (auto* label = dynamic_cast<juce::Label*> (findChildWithID (name)))
    {
        label->setText (text, juce::sendNotification);
        label->setVisible (visible);
    }
}

void MainComponent::updateButton (juce::String name, juce::String text, bool enabled)
{
    // Same lookup as for text fields, but it accepts text buttons alone.
    if (auto* button = dynamic_cast<juce::TextButton*> (findChildWithID (name)))
    {
        button->setButtonText (text);
        button->setEnabled (enabled);
    }
}

void MainComponent::print (juce::String text, bool)
{
    std::cout << text << std::endl;
}

void MainComponent::downloadingProgress (double value)
{
    // The value is a fraction, so 0.42 shows as 42%. The bar needs no call, since it reads
    // progress by itself.
    installing->setText (juce::String::formatted ("Installing %.0f%%", 100.0 * value), juce::dontSendNotification);
    progress = value;
}

void MainComponent::setAdvancedMode (bool advanced)
{
    advancedMode = advanced;
    if (engine != nullptr)
        engine->setAdvancedMode (advanced);
    // The size change calls for a new layout and shows or hides the selector rows: 408 pixels high
    // in advanced mode, 320 otherwise.
    setSize (contentWidth, advanced ? advancedHeight : contentHeight);
}

juce::Font MainComponent::getComboBoxFont (juce::ComboBox& box)
{
    // A box 24 pixels high would allow 20.4, so it gets 15; one of 16 pixels gets 13.6.
    return getFont (juce::jmin (15.0f, (float) box.getHeight() * 0.85f));
}

// Draws one row of a combo box's list, working inwards: r shrinks as the tick column, the submenu
// arrow and the margin are taken off, and the text gets what is left.
void MainComponent::drawPopupMenuItem (juce::Graphics& g,
                                       const juce::Rectangle<int>& area,
                                       bool isSeparator,
                                       bool isActive,
                                       bool isHighlighted,
                                       bool isTicked,
                                       bool hasSubMenu,
                                       const juce::String& text,
                                       const juce::String& shortcutKeyText,
                                       const juce::Drawable* icon,
                                       const juce::Colour* textColourToUse)
{
    if (isSeparator)
    {
        auto r = area.reduced (5, 0).toFloat();
        // Leaves a dark line and a light line below it around the middle of the row: at a height
        // of 10, 4.5 pixels are skipped first.
        r.removeFromTop (r.getHeight() * 0.5f - 0.5f);
        g.setColour (juce::Colour (0x33000000));
        g.fillRect (r.removeFromTop (1.0f));
        g.setColour (juce::Colour (0x66ffffff));
        g.fillRect (r.removeFromTop (1.0f));
        return;
    }

    auto textColour = textColourToUse != nullptr ? *textColourToUse : juce::Colours::black;
    auto r = area.reduced (1);

    // A disabled row is not highlighted. On a highlighted one, black replaces any colour given by
    // the caller, to stand out on the panel grey.
    if (isHighlighted && isActive)
    {
        g.setColour (panelColour);
        g.fillRect (r);
        textColour = juce::Colours::black;
    }

    g.setColour (isActive ? textColour : textColour.withMultipliedAlpha (0.3f));

    auto font = getFont (17.0f);
    // Limits the text to the row: at 20 pixels high it gets about 15.4 instead of 17.
    const auto maxFontHeight = (float) area.getHeight() / 1.3f;
    if (font.getHeight() > maxFontHeight)
        font.setHeight (maxFontHeight);
    g.setFont (font);

    // This column is taken off whether or not there is an icon or tick, so the texts of different
    // rows line up. With r 20 pixels high it is 25 wide.
    auto iconArea = r.removeFromLeft ((r.getHeight() * 5) / 4).reduced (3).toFloat();
    if (icon != nullptr)
        icon->drawWithin (g, iconArea, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
    else if (isTicked)
        g.fillPath (getTickShape (1.0f), getTickShape (1.0f).getTransformToScaleToFit (iconArea.reduced (iconArea.getWidth() / 5, 0), true));

    if (hasSubMenu)
    {
        const auto arrowH = 0.6f * getPopupMenuFont().getAscent();
        // Taking the arrow's width from r keeps the item text from running under it.
        const auto x = (float) r.removeFromRight ((int) arrowH).getX();
        const auto halfH = (float) r.getCentreY();
        juce::Path path;
        path.addTriangle (x, halfH - arrowH * 0.5f, x, halfH + arrowH * 0.5f, x + arrowH * 0.6f, halfH);
        g.fillPath (path);
    }

    r.removeFromRight (3);
    g.drawFittedText (text, r, juce::Justification::centredLeft, 1);

    if (shortcutKeyText.isNotEmpty())
    {
        // A smaller, slightly narrower copy of the font; it is drawn at the right end of the same
        // rectangle as the item text.
        auto f2 = font;
        f2.setHeight (f2.getHeight() * 0.75f);
        f2.setHorizontalScale (0.95f);
        g.setFont (f2);
        g.drawText (shortcutKeyText, r, juce::Justification::centredRight, true);
    }
}

//==============================================================================
void MainComponent::showAbout()
{
    // Handed to the dialog through setOwned() below, which deletes it with the window, so there is
    // no delete here.
    auto* box = new AboutBox();
    box->setVersion (dizoda::versions::updater);

    juce::DialogWindow::LaunchOptions options;
    options.content.setOwned (box);
    options.dialogTitle = TRANS ("About");
    options.componentToCentreAround = this;
    options.dialogBackgroundColour = panelColour;
    options.escapeKeyTriggersCloseButton = true;
    options.resizable = false;
    options.useBottomRightCornerResizer = false;
    options.launchAsync();
}

void MainComponent::showPreferences()
{
    // The dialog starts from the current state: whether the selectors are enabled, and the present
    // mode.
    auto* dialog = new PreferencesDialog (selectorsEnabled);
    dialog->setAdvancedMode (advancedMode);
    // The dialog is launched asynchronously and may still be open when this component is
    // destroyed; the safe pointer then turns null and the choice is dropped.
    juce::Component::SafePointer<MainComponent> safeThis (this);
    dialog->onOk = [safeThis] (bool advanced)
    {
        if (safeThis != nullptr)
            safeThis->setAdvancedMode (advanced);
    };

    juce::DialogWindow::LaunchOptions options;
    options.content.setOwned (dialog);
    options.dialogTitle = TRANS ("Preferences");
    options.componentToCentreAround = this;
    options.dialogBackgroundColour = panelColour;
    options.escapeKeyTriggersCloseButton = true;
    options.resizable = false;
    options.useBottomRightCornerResizer = false;
    options.launchAsync();
}
