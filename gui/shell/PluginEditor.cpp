// The main editor: construction, destruction, layout and painting.
#include "PluginEditor.h"

#include "EditorLayout.h"
#include "HardwareBank.h"
#include "PanelEditor.h"
#include "PanelExtended.h"
#include "PanelLibrarian.h"
#include "PanelMapping.h"
#include "PanelSequencer.h"
#include "PanelSetup.h"
#include "PluginProcessor.h"
#include "WarningWindow.h"

#include <BinaryData.h>

const char* const PluginAudioProcessorEditor::handOverPipeName = "Dizoda Editor Plugin";

juce::Image loadEditorImage (const char* resourceName)
{
    int size = 0;

    if (auto* data = BinaryData::getNamedResource (resourceName, size))
        return juce::ImageCache::getFromMemory (data, size);

    return {};
}

namespace
{
const juce::Colour amber (200, 150, 50);

// The five page buttons; the preference value that chooses each is its page switch's.
struct PageChoice
{
    dizoda::pages::PageButton page;
    std::unique_ptr<juce::ImageButton> PluginAudioProcessorEditor::*button;
};

const PageChoice pageChoices[] = {
    { dizoda::pages::PageButton::editor, &PluginAudioProcessorEditor::showEditor_k },
    { dizoda::pages::PageButton::sequencer, &PluginAudioProcessorEditor::showSequencer_k },
    { dizoda::pages::PageButton::setup, &PluginAudioProcessorEditor::showSetup_k },
    { dizoda::pages::PageButton::mapping, &PluginAudioProcessorEditor::showMapping_k },
    { dizoda::pages::PageButton::librarian, &PluginAudioProcessorEditor::showLibrarian_k },
};

std::unique_ptr<juce::ImageButton> makeImageButton (const char* componentName)
{
    auto button = std::make_unique<juce::ImageButton> (componentName);
    button->setButtonText (TRANS ("new button"));
    return button;
}
} // namespace

namespace
{
PluginAudioProcessorEditor::RenderingContextMaker& standaloneRenderingContextMaker()
{
    static PluginAudioProcessorEditor::RenderingContextMaker maker;
    return maker;
}
} // namespace

void PluginAudioProcessorEditor::setStandaloneRenderingContextMaker (RenderingContextMaker maker)
{
    standaloneRenderingContextMaker() = std::move (maker);
}

//==============================================================================
PluginAudioProcessorEditor::PluginAudioProcessorEditor (PluginAudioProcessor* p)
    : dizoda::pipe::PipeConnection (dizoda::pipe::PipeConnection::CallbackThread::messageThread, handOverMagic),
      processor (p),
      dialogs (EditorDialogs::makeDefault()),
      standalone (p->wrapperType == juce::AudioProcessor::wrapperType_Standalone)
{
    // Steps 2 to 4: children, frame images, the librarian's progress overlay.
    createChildren();

    topBarImage = loadEditorImage ("topBar_png");
    frameBottomImage = loadEditorImage ("move_frameBottom_png");
    frameLeftImage = loadEditorImage ("move_frameLeft_png");
    frameRightImage = loadEditorImage ("move_frameRight_png");

    panelLibrarian->progressWindow = std::make_unique<ProgressWindow> (processor);
    addChildComponent (panelLibrarian->progressWindow.get());
    panelLibrarian->progressWindow->setAlwaysOnTop (true);
    panelLibrarian->progressWindow->setVisible (false);

    // Steps 5 and 6: which pages show, opacity.
    panelEditor->setVisible (true);
    panelExtended->setVisible (true);
    panelSequencer->setVisible (false);
    panelSetup->setVisible (false);
    panelMapping->setVisible (false);
    panelLibrarian->setVisible (false);

    setOpaque (true);
    for (juce::Component* page : { (juce::Component*) panelEditor.get(), (juce::Component*) panelExtended.get(),
                                   (juce::Component*) panelSequencer.get(), (juce::Component*) panelSetup.get(),
                                   (juce::Component*) panelMapping.get() })
        page->setOpaque (true);
    panelLibrarian->progressWindow->setAlwaysOnTop (true);

    // Step 7: the design size lays every page out at full size, which the styling below reads.
    setSize (designWidth, designHeight);

    // Steps 8 and 9.
    for (auto* button : { showEditor_k.get(), showSequencer_k.get(), showSetup_k.get(), showMapping_k.get(), showLibrarian_k.get() })
        button->setLookAndFeel (&pushbuttonLook);
    categorySelector_k->setLookAndFeel (&categorySelectorLook);

    for (juce::Component* page : { (juce::Component*) panelEditor.get(), (juce::Component*) panelExtended.get(),
                                   (juce::Component*) panelSequencer.get(), (juce::Component*) panelSetup.get() })
        editorLook.setOverallStyle (page);

    // Step 10 (the shared default is already in place; this keeps it so if a host replaced it).
    juce::LookAndFeel::setDefaultLookAndFeel (&defaultLook.get());

    // Problems the engine reported, also those from before this editor existed.
    processor->problems->setListener (this);

    // Step 11: the category selector's colours.
    categorySelector_k->setColour (juce::ComboBox::arrowColourId, juce::Colours::transparentBlack);
    categorySelector_k->setColour (juce::ComboBox::buttonColourId, juce::Colours::transparentBlack);
    categorySelector_k->setColour (juce::ComboBox::outlineColourId, juce::Colours::transparentBlack);
    categorySelector_k->setColour (juce::ComboBox::backgroundColourId, juce::Colours::transparentBlack);
    categorySelector_k->setColour (juce::ComboBox::textColourId, amber);
    categorySelector_k->setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    categorySelector_k->setColour (juce::TextEditor::highlightedTextColourId, categorySelector_k->findColour (juce::TextEditor::textColourId));

    categorySelectorLabel_l->setColour (juce::Label::textColourId, juce::Colours::transparentBlack);
    categorySelectorLabel_l->setColour (juce::TextEditor::textColourId, juce::Colours::black);
    categorySelectorLabel_l->setColour (juce::TextEditor::backgroundColourId, juce::Colours::white);
    categorySelectorLabel_l->setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    categorySelectorLabel_l->setColour (juce::TextEditor::highlightedTextColourId, categorySelector_k->findColour (juce::TextEditor::textColourId));

    // Step 12: an inactive instance stops here, covered.
    if (! processor->pluginInstanceIsActive)
    {
        setUiActive (false);
        return;
    }

    startUpActive();
}

PageContext PluginAudioProcessorEditor::pageContext()
{
    EditorEvents& events = *this;
    return PageContext (dialogs, events);
}

void PluginAudioProcessorEditor::syncWarningRequested() { warnAboutSync(); }

void PluginAudioProcessorEditor::expandRequested() { setExpandView (true); }

void PluginAudioProcessorEditor::instrumentInputDisconnected()
{
    // Only once the engine knows this editor as its own (not while it is being built).
    if (processor->editor == this && panelLibrarian != nullptr)
        panelLibrarian->showInputDisconnected();
}

void PluginAudioProcessorEditor::createChildren()
{
    panelEditor = std::make_unique<PanelEditor> (processor);
    addAndMakeVisible (panelEditor.get());

    categorySelector_k = std::make_unique<juce::ComboBox> ("categorySelector_k");
    addAndMakeVisible (categorySelector_k.get());
    categorySelector_k->setEditableText (false);
    categorySelector_k->setJustificationType (juce::Justification::centred);
    categorySelector_k->setTextWhenNothingSelected ({});
    categorySelector_k->setTextWhenNoChoicesAvailable (TRANS ("no choice"));
    categorySelector_k->addListener (this);

    categorySelectorLabel_l = std::make_unique<juce::Label> ("categorySelectorLabel_l", juce::String());
    addAndMakeVisible (categorySelectorLabel_l.get());
    categorySelectorLabel_l->setFont (juce::Font (15.0f, juce::Font::plain).withTypefaceStyle ("Regular"));
    categorySelectorLabel_l->setJustificationType (juce::Justification::centredLeft);
    categorySelectorLabel_l->setEditable (false, false, false);

    panelSetup = std::make_unique<PanelSetup> (processor, pageContext());
    addAndMakeVisible (panelSetup.get());
    panelSequencer = std::make_unique<PanelSequencer> (processor, pageContext());
    addAndMakeVisible (panelSequencer.get());
    panelLibrarian = std::make_unique<PanelLibrarian> (processor, pageContext());
    addAndMakeVisible (panelLibrarian.get());
    panelMapping = std::make_unique<PanelMapping> (processor, pageContext());
    addAndMakeVisible (panelMapping.get());
    panelExtended = std::make_unique<PanelExtended> (processor);
    addAndMakeVisible (panelExtended.get());

    categoryDecrement_k = makeImageButton ("categoryDecrement_k");
    addAndMakeVisible (categoryDecrement_k.get());
    configureArrowButton (*categoryDecrement_k, "arrow_downPresetSelectorOff_png", "arrow_downPresetSelectorOn_png");

    auto addPageButton = [this] (std::unique_ptr<juce::ImageButton>& member, const char* name) {
        member = makeImageButton (name);
        addAndMakeVisible (member.get());
        member->setRadioGroupId (1, juce::sendNotification);
        configureImageButton (*member, "pushbutton_rectangleOff_png", nullptr);
        member->setLookAndFeel (&pushbuttonLook);
    };

    auto addCommandButton = [this] (std::unique_ptr<juce::ImageButton>& member, const char* name) {
        member = makeImageButton (name);
        addAndMakeVisible (member.get());
        configureImageButton (*member, "pushbutton_rectangleOff_png", "pushbutton_rectangleOn_png");
    };

    addPageButton (showEditor_k, "showEditor_k");
    addPageButton (showSequencer_k, "showSequencer_k");
    addPageButton (showSetup_k, "showSetup_k");
    addPageButton (showLibrarian_k, "showLibrarian_k");
    addCommandButton (save_k, "save_k");
    addCommandButton (saveAs_k, "saveAs_k");
    addCommandButton (captureHardwareSettings_k, "captureHardwareSettings_k");
    addCommandButton (randomize_k, "randomize_k");
    addCommandButton (initPreset_k, "initPreset_k");
    addPageButton (showMapping_k, "showMapping_k");

    midiLed = std::make_unique<MidiLed>();
    addAndMakeVisible (midiLed.get());

    presetSelector_k = std::make_unique<PresetSelector> ("presetSelector_k");
    addAndMakeVisible (presetSelector_k.get());

    categoryIncrement_k = makeImageButton ("categoryIncrement_k");
    addAndMakeVisible (categoryIncrement_k.get());
    configureArrowButton (*categoryIncrement_k, "arrow_upPresetSelectorOff_png", "arrow_upPresetSelectorOn_png");
}

void PluginAudioProcessorEditor::configureImageButton (juce::ImageButton& button, const char* normalImage, const char* downImage)
{
    button.addListener (this);
    const auto normal = loadEditorImage (normalImage);
    const auto down = downImage != nullptr ? loadEditorImage (downImage) : juce::Image();
    button.setImages (false, true, true,
                      normal, 1.0f, juce::Colours::transparentBlack,
                      {}, 1.0f, juce::Colours::transparentBlack,
                      down, 1.0f, juce::Colours::transparentBlack);
}

void PluginAudioProcessorEditor::configureArrowButton (juce::ImageButton& button, const char* offImage, const char* onImage)
{
    button.addListener (this);
    const auto off = loadEditorImage (offImage);
    button.setImages (false, true, true,
                      off, 0.6f, juce::Colours::transparentBlack,
                      off, 0.8f, juce::Colour (0x30ffff00),
                      loadEditorImage (onImage), 1.0f, juce::Colours::transparentBlack);
}

void PluginAudioProcessorEditor::choosePageFromPreferences()
{
    const auto* prefs = processor->getPropertiesFile();
    const auto panel = prefs != nullptr ? prefs->getValue ("currentPanel") : juce::String();
    juce::Button* chosen = showEditor_k.get();

    for (const auto& row : dizoda::pages::pageSwitches())
        if (panel == row.preferenceValue)
            chosen = pageButton (row.button);

    chosen->setToggleState (true, juce::sendNotificationSync);
}

juce::Button* PluginAudioProcessorEditor::pageButton (dizoda::pages::PageButton page) const
{
    for (const auto& choice : pageChoices)
        if (choice.page == page)
            return (this->*choice.button).get();

    return nullptr;
}

void PluginAudioProcessorEditor::startUpActive()
{
    auto* prefs = processor->getPropertiesFile();

    // Step 13: the remembered page.
    choosePageFromPreferences();

    // Step 14: clicks on the category selector's area reach the editor's own mouseDown.
    categorySelectorLabel_l->setInterceptsMouseClicks (false, false);
    categorySelector_k->setInterceptsMouseClicks (false, false);
    panelEditor->setInterceptsMouseClicks (false, true);
    midiLed->setInterceptsMouseClicks (false, false);

    // Step 15: page buttons toggle; the category arrows fire on press and repeat.
    for (auto* button : { showEditor_k.get(), showSequencer_k.get(), showSetup_k.get(), showMapping_k.get(), showLibrarian_k.get() })
        button->setClickingTogglesState (true);

    for (auto* arrow : { categoryDecrement_k.get(), categoryIncrement_k.get() })
    {
        arrow->setTriggeredOnMouseDown (true);
        arrow->setRepeatSpeed (700, 200, 100);
    }

    // Step 16: from now on the engine hands incoming MIDI to the librarian page.
    categoryChangeInProgress = false;
    {
        const juce::ScopedLock editorGuard (processor->editorLock);
        processor->panelLibrarian = panelLibrarian.get();
    }

    // Step 17: under Pro Tools the editor opens the inputs.
    if (processor->hostKind == dizoda::HostKind::proTools && prefs != nullptr)
    {
        const auto defaultIn = prefs->getValue ("DefaultMidiInput");
        const auto keyboardIn = prefs->getValue ("KbControllerInput");

        if (defaultIn.isNotEmpty())
            processor->openMidiIn (defaultIn, false, 1);

        if (keyboardIn.isNotEmpty() && keyboardIn != defaultIn)
            processor->openMidiIn (keyboardIn, false, 2);

        if (defaultIn.isEmpty() || prefs->getValue ("DefaultMidiOutput").isEmpty())
        {
            auto matches = [] (const juce::String& name) { return name.contains ("Zelk Dizoda") || name.contains ("Dizoda"); };
            juce::String foundInput;
            bool outputFound = false;

            for (const auto& name : processor->midiInputNames)
                if (matches (name))
                    foundInput = name;

            for (const auto& name : processor->midiOutputNames)
                outputFound = outputFound || matches (name);

            if (foundInput.isNotEmpty() && outputFound)
            {
                // The setup page shows the input once it is open (at once, or when the port handler answers).
                processor->openMidiIn (foundInput, true, 1, [page = juce::Component::SafePointer<PanelSetup> (panelSetup.get()), foundInput] (bool opened)
                                       {
                    if (opened && page != nullptr && page->midiInputCombo != nullptr)
                        page->midiInputCombo->setText (foundInput, juce::dontSendNotification); });
            }
        }
    }

    // Step 18: what the instrument is asked for. The editor listens to the processor's announcements first: a quick
    // answer would otherwise be announced before step 20, to nobody, and the editor would never show that preset.
    processor->addChangeListener (this);
    if (prefs == nullptr || prefs->getValue ("currentPanel") != "Setup")
        processor->requestGlobal();

    if (standalone)
    {
        processor->requestPanelSound();
        startTimer (probeTimer, 1000);
        // The probe's client starts looking for the pipe now, so the first tick can already hand over.
        connectToPipe (handOverPipeName, 50);
    }
    else if (processor->stateRestoredAndLoaded)
        updateCategoryAndPresetSelectorsV1();
    else
        processor->requestPanelSound();

    // Step 19: the hand-over pipe tells a standalone editor that a plug-in editor is open.
    if (! standalone)
        handOverPipeCreated = createPipe (handOverPipeName, 50);

    // Step 20: listeners.
    categorySelectorLabel_l->addListener (this);
    for (auto* button : { randomize_k.get(), save_k.get(), saveAs_k.get(), initPreset_k.get() })
        button->addListener (this);
    if (auto* nameLabel = presetSelector_k->label.get())
        nameLabel->addListener (this);
    presetSelector_k->addChangeListener (this);

    // The standalone editor and its children are drawn through the application's rendering context.
    if (standalone && standaloneRenderingContextMaker())
        renderingContext = standaloneRenderingContextMaker() (*this);

    // Step 21: timers.
    startupTick = 0;
    startTimer (startupTimer, dizoda::startup::firstTickPeriodMs);
    startTimer (hoverTimer, 250);
    startTimer (repaintTimer, 1000);

    // Step 22: later openings on this processor skip the edit-buffer request.
    if (processor->pluginInstanceIsActive)
        processor->stateRestoredAndLoaded = true;
}

PluginAudioProcessorEditor::~PluginAudioProcessorEditor()
{
    // The rendering context is detached and deleted before anything else goes.
    renderingContext = nullptr;

    for (int id : { startupTimer, recallTimer, probeTimer, selectorTimer, hoverTimer, saveTimer, repaintTimer })
        stopTimer (id);

    processor->problems->setListener (nullptr);

    for (auto* button : { randomize_k.get(), save_k.get(), saveAs_k.get(), initPreset_k.get() })
        button->removeListener (this);
    if (auto* nameLabel = presetSelector_k->label.get())
        nameLabel->removeListener (this);
    presetSelector_k->removeChangeListener (this);
    processor->removeChangeListener (this);

    // The engine forgets the pages before any of them goes; a MIDI thread that is calling into them finishes first.
    {
        const juce::ScopedLock editorGuard (processor->editorLock);

        if (processor->panelLibrarian == panelLibrarian.get())
            processor->panelLibrarian = nullptr;
        if (processor->editor == this)
            processor->editor = nullptr;
    }

    disconnect();

    for (auto* button : { showEditor_k.get(), showSequencer_k.get(), showSetup_k.get(), showMapping_k.get(), showLibrarian_k.get() })
        button->setLookAndFeel (nullptr);
    categorySelector_k->setLookAndFeel (nullptr);

    panelEditor = nullptr;
    categorySelector_k = nullptr;
    categorySelectorLabel_l = nullptr;
    panelSetup = nullptr;
    panelSequencer = nullptr;
    panelLibrarian = nullptr;
    panelMapping = nullptr;
    panelExtended = nullptr;
    categoryDecrement_k = nullptr;
    showEditor_k = nullptr;
    showSequencer_k = nullptr;
    showSetup_k = nullptr;
    showLibrarian_k = nullptr;
    save_k = nullptr;
    saveAs_k = nullptr;
    captureHardwareSettings_k = nullptr;
    randomize_k = nullptr;
    initPreset_k = nullptr;
    showMapping_k = nullptr;
    midiLed = nullptr;
    presetSelector_k = nullptr;
    categoryIncrement_k = nullptr;

    warningWindow = nullptr;
    noConnectionWindow = nullptr;
}

//==============================================================================
void PluginAudioProcessorEditor::resized()
{
    using namespace dizoda::layout;
    const auto place = [this] (juce::Component* child, const EditorRect& r) {
        if (child != nullptr)
            child->setBounds (editorRectangle (r, getWidth(), getHeight()));
    };

    place (panelEditor.get(), editorRects[upperPanel]);
    for (juce::Component* page : { (juce::Component*) panelSetup.get(), (juce::Component*) panelSequencer.get(),
                                   (juce::Component*) panelMapping.get(), (juce::Component*) panelExtended.get() })
        place (page, editorRects[lowerPages]);
    place (panelLibrarian.get(), editorRects[librarianPage]);
    if (panelLibrarian != nullptr)
        place (panelLibrarian->progressWindow.get(), editorRects[progressOverlay]);

    place (showEditor_k.get(), editorRects[showEditorButton]);
    place (showSequencer_k.get(), editorRects[showSequencerButton]);
    place (showSetup_k.get(), editorRects[showSetupButton]);
    place (showMapping_k.get(), editorRects[showMappingButton]);
    place (showLibrarian_k.get(), editorRects[showLibrarianButton]);
    place (presetSelector_k.get(), editorRects[presetSelector]);
    place (categorySelector_k.get(), editorRects[categorySelector]);
    place (categorySelectorLabel_l.get(), editorRects[categoryLabel]);
    place (categoryIncrement_k.get(), editorRects[categoryIncrement]);
    place (categoryDecrement_k.get(), editorRects[categoryDecrement]);
    place (save_k.get(), editorRects[saveButton]);
    place (saveAs_k.get(), editorRects[saveAsButton]);
    place (captureHardwareSettings_k.get(), editorRects[captureButton]);
    place (randomize_k.get(), editorRects[randomizeButton]);
    place (initPreset_k.get(), editorRects[initButton]);
    place (midiLed.get(), editorRects[midiLight]);

    if (noConnectionWindow != nullptr)
        noConnectionWindow->setBounds (getBounds());

    // The sync warning keeps covering the whole editor when the window is resized.
    if (warningWindow != nullptr)
        warningWindow->setBounds (getLocalBounds());
}

void PluginAudioProcessorEditor::paint (juce::Graphics& g)
{
    using namespace dizoda::layout;

    // The editor is opaque: the strip between the top bar and the librarian page shows the frame's dark, not
    // whatever was on the screen.
    g.fillAll (juce::Colour (0xff141517));
    g.setColour (juce::Colours::black);

    const auto draw = [&] (const juce::Image& image, const EditorRect& r) {
        g.drawImage (image, editorRectangle (r, getWidth(), getHeight()).toFloat());
    };

    draw (topBarImage, paintRects[topBarArea]);
    draw (frameBottomImage, paintRects[frameBottomArea]);
    draw (frameLeftImage, paintRects[frameLeftArea]);
    draw (frameRightImage, paintRects[frameRightArea]);
}

void PluginAudioProcessorEditor::paintOverChildren (juce::Graphics& g)
{
    using namespace dizoda::layout;
    g.setColour (juce::Colours::black);

    const auto draw = [&] (const juce::Image& image, const EditorRect& r) {
        g.drawImage (image, editorRectangle (r, getWidth(), getHeight()).toFloat());
    };

    draw (frameBottomImage, paintRects[frameBottomArea]);
    draw (frameLeftImage, paintRects[frameLeftArea]);
    draw (frameRightImage, paintRects[frameRightArea]);
}

void PluginAudioProcessorEditor::focusLost (FocusChangeType) {}

void PluginAudioProcessorEditor::engineProblemReported (const EngineProblem& problem)
{
    if (dialogs.showMessage)
        dialogs.showMessage (problem.title, problem.message, {});
}
