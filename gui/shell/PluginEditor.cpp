// The main editor: construction, destruction, layout and painting.
#include "PluginEditor.h"

#include "ControlFactories.h"
#include "EditorLayout.h"
#include "HardwareBank.h"
#include "PanelEditor.h"
#include "PanelExtended.h"
#include "PanelLibrarian.h"
#include "PanelMapping.h"
#include "PanelSequencer.h"
#include "PanelSetup.h"
#include "PluginProcessor.h"
#include "StartupInputs.h"
#include "WarningWindow.h"

#include <BinaryData.h>

const char* const PluginAudioProcessorEditor::handOverPipeName = "Dizoda Editor Plugin";

juce::Image loadEditorImage (const char* resourceName)
{
    int size = 0;

    if (auto* data = BinaryData::getNamedResource (resourceName, size))
        return dizoda::controls::imageOf (data, size);

    return {};
}

namespace
{
using dizoda::controls::ButtonFaces;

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

// The header's push keys, in the order they are made. A page key shows its page (one at a time) and is drawn
// lit by its look while on; a command key lights while held.
struct HeaderKey
{
    std::unique_ptr<juce::ImageButton> PluginAudioProcessorEditor::*button;
    const char* name;
    bool showsPage;
};

const HeaderKey headerKeys[] = {
    { &PluginAudioProcessorEditor::showEditor_k, "showEditor_k", true },
    { &PluginAudioProcessorEditor::showSequencer_k, "showSequencer_k", true },
    { &PluginAudioProcessorEditor::showSetup_k, "showSetup_k", true },
    { &PluginAudioProcessorEditor::showLibrarian_k, "showLibrarian_k", true },
    { &PluginAudioProcessorEditor::save_k, "save_k", false },
    { &PluginAudioProcessorEditor::saveAs_k, "saveAs_k", false },
    { &PluginAudioProcessorEditor::captureHardwareSettings_k, "captureHardwareSettings_k", false },
    { &PluginAudioProcessorEditor::randomize_k, "randomize_k", false },
    { &PluginAudioProcessorEditor::initPreset_k, "initPreset_k", false },
    { &PluginAudioProcessorEditor::showMapping_k, "showMapping_k", true },
};

ButtonFaces headerKeyFaces (bool showsPage)
{
    return { { dizoda::controls::pushKeyImage() }, {}, { showsPage ? juce::Image() : loadEditorImage ("pushbutton_rectangleOn_png") } };
}

// The category arrows: dimmed at rest, brighter and tinted yellow under the mouse, lit while held.
ButtonFaces categoryArrowFaces (bool up)
{
    const auto off = loadEditorImage (up ? "arrow_upPresetSelectorOff_png" : "arrow_downPresetSelectorOff_png");
    return { { off, 0.6f }, { off, 0.8f, juce::Colour (0x30ffff00) },
             { loadEditorImage (up ? "arrow_upPresetSelectorOn_png" : "arrow_downPresetSelectorOn_png") } };
}

template <typename Child>
Child& addShown (juce::Component& parent, std::unique_ptr<Child>& member, std::unique_ptr<Child> child)
{
    member = std::move (child);
    parent.addAndMakeVisible (member.get());
    return *member;
}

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
    createChildren();
    loadFrameImages();
    addProgressOverlay();
    showFirstPages();

    // The design size lays every page out at full size, which the styling below reads.
    setSize (designWidth, designHeight);
    styleChildren();

    // The shared default is already in place; this keeps it so if a host replaced it.
    juce::LookAndFeel::setDefaultLookAndFeel (&defaultLook.get());

    // Problems the engine reported, also those from before this editor existed.
    processor->problems->setListener (this);

    colourCategorySelector();

    // An inactive instance stops here, covered.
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

// The children in their creation order, which is also their order from back to front.
void PluginAudioProcessorEditor::createChildren()
{
    addShown (*this, panelEditor, std::make_unique<PanelEditor> (processor));
    createCategorySelector();
    addShown (*this, panelSetup, std::make_unique<PanelSetup> (processor, pageContext()));
    addShown (*this, panelSequencer, std::make_unique<PanelSequencer> (processor, pageContext()));
    addShown (*this, panelLibrarian, std::make_unique<PanelLibrarian> (processor, pageContext()));
    addShown (*this, panelMapping, std::make_unique<PanelMapping> (processor, pageContext()));
    addShown (*this, panelExtended, std::make_unique<PanelExtended> (processor));

    addHeaderButton (categoryDecrement_k, "categoryDecrement_k", categoryArrowFaces (false));
    for (const auto& key : headerKeys)
    {
        auto& button = addHeaderButton (this->*key.button, key.name, headerKeyFaces (key.showsPage));
        if (key.showsPage)
            button.setRadioGroupId (1, juce::sendNotification);
    }

    addShown (*this, midiLed, std::make_unique<MidiLed>());
    addShown (*this, presetSelector_k, std::make_unique<PresetSelector> ("presetSelector_k"));
    addHeaderButton (categoryIncrement_k, "categoryIncrement_k", categoryArrowFaces (true));
}

void PluginAudioProcessorEditor::createCategorySelector()
{
    auto& selector = addShown (*this, categorySelector_k, std::make_unique<juce::ComboBox> ("categorySelector_k"));
    selector.setEditableText (false);
    selector.setJustificationType (juce::Justification::centred);
    selector.setTextWhenNothingSelected ({});
    selector.setTextWhenNoChoicesAvailable (TRANS ("no choice"));
    selector.addListener (this);

    auto& label = addShown (*this, categorySelectorLabel_l, std::make_unique<juce::Label> ("categorySelectorLabel_l", juce::String()));
    label.setFont (juce::Font (15.0f, juce::Font::plain).withTypefaceStyle ("Regular"));
    label.setJustificationType (juce::Justification::centredLeft);
    label.setEditable (false, false, false);
}

juce::ImageButton& PluginAudioProcessorEditor::addHeaderButton (std::unique_ptr<juce::ImageButton>& member, const char* name,
                                                                 const ButtonFaces& faces)
{
    auto& button = addShown (*this, member, dizoda::controls::makeImageButton (name, faces));
    button.setButtonText (TRANS ("new button"));
    button.addListener (this);
    return button;
}

void PluginAudioProcessorEditor::loadFrameImages()
{
    topBarImage = loadEditorImage ("topBar_png");
    frameBottomImage = loadEditorImage ("move_frameBottom_png");
    frameLeftImage = loadEditorImage ("move_frameLeft_png");
    frameRightImage = loadEditorImage ("move_frameRight_png");
}

// The librarian's progress overlay belongs to its page but covers the whole editor, above every other child.
void PluginAudioProcessorEditor::addProgressOverlay()
{
    panelLibrarian->progressWindow = std::make_unique<ProgressWindow> (processor);
    addChildComponent (panelLibrarian->progressWindow.get());
    panelLibrarian->progressWindow->setAlwaysOnTop (true);
    panelLibrarian->progressWindow->setVisible (false);
}

// The editor opens on the main panel over the extended page; the page buttons choose later. The pages are opaque,
// so nothing behind them is drawn.
void PluginAudioProcessorEditor::showFirstPages()
{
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
}

void PluginAudioProcessorEditor::styleChildren()
{
    for (const auto& [child, look] : childrenWithOwnLooks())
        child->setLookAndFeel (look);

    for (juce::Component* page : { (juce::Component*) panelEditor.get(), (juce::Component*) panelExtended.get(),
                                   (juce::Component*) panelSequencer.get(), (juce::Component*) panelSetup.get() })
        editorLook.setOverallStyle (page);
}

std::vector<std::pair<juce::Component*, juce::LookAndFeel*>> PluginAudioProcessorEditor::childrenWithOwnLooks()
{
    std::vector<std::pair<juce::Component*, juce::LookAndFeel*>> looks;

    for (const auto& choice : pageChoices)
        looks.emplace_back ((this->*choice.button).get(), &pushbuttonLook);

    looks.emplace_back (categorySelector_k.get(), &categorySelectorLook);
    return looks;
}

void PluginAudioProcessorEditor::colourCategorySelector()
{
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
    choosePageFromPreferences();
    setUpHeaderClicks();

    // From now on the engine hands incoming MIDI to the librarian page.
    categoryChangeInProgress = false;
    {
        const juce::ScopedLock editorGuard (processor->editorLock);
        processor->panelLibrarian = panelLibrarian.get();
    }

    openStartupInputs();
    askInstrumentAndHandOver();
    addStartupListeners();

    // The standalone editor and its children are drawn through the application's rendering context.
    if (standalone && standaloneRenderingContextMaker())
        renderingContext = standaloneRenderingContextMaker() (*this);

    startupTick = 0;
    startTimer (startupTimer, dizoda::startup::firstTickPeriodMs);
    startTimer (hoverTimer, 250);
    startTimer (repaintTimer, 1000);

    // Later openings on this processor skip the edit-buffer request.
    if (processor->pluginInstanceIsActive)
        processor->stateRestoredAndLoaded = true;
}

// Clicks on the category selector's area reach the editor's own mouseDown; page buttons toggle; the category
// arrows fire on press and repeat while held.
void PluginAudioProcessorEditor::setUpHeaderClicks()
{
    categorySelectorLabel_l->setInterceptsMouseClicks (false, false);
    categorySelector_k->setInterceptsMouseClicks (false, false);
    panelEditor->setInterceptsMouseClicks (false, true);
    midiLed->setInterceptsMouseClicks (false, false);

    for (const auto& choice : pageChoices)
        (this->*choice.button)->setClickingTogglesState (true);

    for (auto* arrow : { categoryDecrement_k.get(), categoryIncrement_k.get() })
    {
        arrow->setTriggeredOnMouseDown (true);
        arrow->setRepeatSpeed (700, 200, 100);
    }
}

void PluginAudioProcessorEditor::openStartupInputs()
{
    const auto* prefs = processor->getPropertiesFile();
    std::optional<dizoda::startup::RememberedPorts> remembered;

    if (prefs != nullptr)
        remembered = dizoda::startup::RememberedPorts { prefs->getValue ("DefaultMidiInput"), prefs->getValue ("KbControllerInput"),
                                                        prefs->getValue ("DefaultMidiOutput") };

    const auto inputs = dizoda::startup::startupInputs (processor->hostKind, remembered, processor->midiInputNames, processor->midiOutputNames);

    for (const auto& opening : inputs.openings)
    {
        if (! opening.foundByName)
        {
            processor->openMidiIn (opening.name, false, opening.inputNumber);
            continue;
        }

        // The setup page shows the input once it is open (at once, or when the port handler answers).
        auto showOnSetupPage = [page = juce::Component::SafePointer<PanelSetup> (panelSetup.get()), name = opening.name] (bool opened) {
            if (opened && page != nullptr && page->midiInputCombo != nullptr)
                page->midiInputCombo->setText (name, juce::dontSendNotification);
        };
        processor->openMidiIn (opening.name, true, opening.inputNumber, std::move (showOnSetupPage));
    }
}

// What the instrument is asked for, and the hand-over pipe: the standalone editor looks for a plug-in editor's
// pipe and gives way when it finds one; a plug-in editor makes the pipe.
void PluginAudioProcessorEditor::askInstrumentAndHandOver()
{
    const auto* prefs = processor->getPropertiesFile();

    // The editor listens to the processor's announcements before it asks anything: a quick answer would otherwise be
    // announced to nobody, and the editor would never show that preset.
    processor->addChangeListener (this);
    if (prefs == nullptr || prefs->getValue ("currentPanel") != "Setup")
        processor->requestGlobal();

    if (standalone)
    {
        processor->requestPanelSound();
        startTimer (probeTimer, 1000);
        // The probe's client starts looking for the pipe now, so the first tick can already hand over.
        connectToPipe (handOverPipeName, 50);
        return;
    }

    if (processor->stateRestoredAndLoaded)
        updateCategoryAndPresetSelectorsV1();
    else
        processor->requestPanelSound();

    handOverPipeCreated = createPipe (handOverPipeName, 50);
}

void PluginAudioProcessorEditor::addStartupListeners()
{
    categorySelectorLabel_l->addListener (this);
    for (auto* button : { randomize_k.get(), save_k.get(), saveAs_k.get(), initPreset_k.get() })
        button->addListener (this);
    if (auto* nameLabel = presetSelector_k->label.get())
        nameLabel->addListener (this);
    presetSelector_k->addChangeListener (this);
}

// The children go with their members, after this body (see the header for the order); what must happen while
// they are all still there happens here.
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

    for (const auto& [child, look] : childrenWithOwnLooks())
        child->setLookAndFeel (nullptr);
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
    // The editor is opaque: the strip between the top bar and the librarian page shows the frame's dark, not
    // whatever was on the screen.
    g.fillAll (juce::Colour (0xff141517));
    drawFrame (g, true);
}

// The frame strips are drawn again over the children, so that no page covers them.
void PluginAudioProcessorEditor::paintOverChildren (juce::Graphics& g)
{
    drawFrame (g, false);
}

void PluginAudioProcessorEditor::drawFrame (juce::Graphics& g, bool withTopBar)
{
    using namespace dizoda::layout;
    g.setColour (juce::Colours::black);

    const auto draw = [&] (const juce::Image& image, const EditorRect& r) {
        g.drawImage (image, editorRectangle (r, getWidth(), getHeight()).toFloat());
    };

    if (withTopBar)
        draw (topBarImage, paintRects[topBarArea]);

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
