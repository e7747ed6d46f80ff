#pragma once

#include "CategorySelectorLookAndFeel.h"
#include "ControlFactories.h"
#include "EditorLook.h"
#include "EditorServices.h"
#include "MidiLed.h"
#include "NoConnectionWindow.h"
#include "PageContext.h"
#include "PageSwitch.h"
#include "PipeConnection.h"
#include "PresetSelector.h"
#include "ProgressWindow.h"
#include "Pushbutton_rectangle_LookAndFeel.h"
#include "StartupSchedule.h"

#include "DizodaPopValue.h"
#include "SysexReader.h"

#include <atomic>
#include <functional>
#include <utility>
#include <vector>

class PluginAudioProcessor;
class PanelEditor;
class PanelSetup;
class PanelSequencer;
class PanelLibrarian;
class PanelMapping;
class PanelExtended;
class WarningWindow;
class SysexReader;

// The main editor: owns the six pages, the header (page buttons, preset and category selectors, commands, MIDI
// light), the looks they are drawn with and the warning overlays. Its work is spread over several sources:
// PluginEditor.cpp (construction, destruction, layout, painting), PluginEditorTimers.cpp (timers, command
// messages, hand-over pipe), PluginEditorCommands.cpp (buttons, rename, fold, mouse) and PluginEditorSelectors.cpp
// (the preset and category selectors).
class PluginAudioProcessorEditor : public juce::Component,
                                   public juce::MultiTimer,
                                   public juce::ChangeListener,
                                   public juce::Label::Listener,
                                   public dizoda::pipe::PipeConnection,
                                   public juce::ComboBox::Listener,
                                   public juce::Button::Listener,
                                   public EditorServices,
                                   public EngineProblemListener,
                                   private EditorEvents
{
public:
    explicit PluginAudioProcessorEditor (PluginAudioProcessor* processor);
    ~PluginAudioProcessorEditor() override;

    // Layout and painting (PluginEditor.cpp).
    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void focusLost (FocusChangeType cause) override;
    void resized() override;
    void handleCommandMessage (int commandId) override;

    // Listener and connection callbacks.
    void labelTextChanged (juce::Label* labelThatHasChanged) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void timerCallback (int timerID) override;
    void connectionMade() override;
    void connectionLost() override;
    void messageReceived (const juce::MemoryBlock& message) override;
    void comboBoxChanged (juce::ComboBox* comboBoxThatHasChanged) override;
    void buttonClicked (juce::Button* buttonThatWasClicked) override;

    // What the engine asks of the editor (any thread: these only post or store).
    void postEditorCommand (int commandId) override;
    void startEditorTimer (int timerId, int milliseconds) override;
    void startSetupPageTimer (int timerId, int milliseconds) override;
    void triggerMidiLed() override;
    void setMappingReceived (bool received) override;

    // Covers the editor with "Dizoda Editor is already running" and makes the instance inactive (message thread).
    void setUiActive (bool shouldBeActive) override;

    // Shows a problem the engine reported (a port that will not open, an unreachable port handler).
    void engineProblemReported (const EngineProblem& problem) override;

    // Shows the "not synchronized" overlay; its OK button posts EditorCommand::getAllPresets to the editor.
    void warnAboutSync();

    // Unfolds (true) or folds (false) the window when the editor sits in its container.
    void setExpandView (bool expand);

    // Refills the preset and category selectors from the selector folder.
    void updateCategoryAndPresetSelectorsV1();

    // True in the standalone application (decided from the processor's wrapper, not at compile time).
    bool isStandaloneEditor() const noexcept { return standalone; }

    // The pages' design size.
    static constexpr int designWidth = 1440;
    static constexpr int designHeight = 852;

    // How the standalone application draws its editor: the application gives a maker of a rendering context (its
    // OpenGL context) before it opens the editor. The standalone editor makes one at the end of its construction,
    // keeps it and lets it go first thing in its destructor; the plug-ins never make one.
    struct RenderingContext
    {
        virtual ~RenderingContext() = default;
    };
    using RenderingContextMaker = std::function<std::unique_ptr<RenderingContext> (juce::Component& editor)>;
    static void setStandaloneRenderingContextMaker (RenderingContextMaker maker);

    // Header number of the hand-over pipe's frames, and its name.
    static constexpr std::uint32_t handOverMagic = 0xf2b49e2c;
    static const char* const handOverPipeName;

    // The editor's timers by their names here; the numbers are the ones the engine knows (EditorTimer).
    enum TimerIds
    {
        startupTimer = EditorTimer::startup,
        recallTimer = EditorTimer::recall,
        probeTimer = EditorTimer::probe,
        selectorTimer = EditorTimer::selectors,
        hoverTimer = EditorTimer::hover,
        saveTimer = EditorTimer::save,
        initTimer = EditorTimer::init,
        repaintTimer = EditorTimer::repaint
    };

    //==============================================================================
    // The members go in the reverse of this order, after the destructor's body. The looks, the process-wide
    // default look and the dialogs stand before the children so that they outlive every child drawn with them or
    // keeping a reference to them (a look deleted while a component still uses it leaves the component pointing
    // at nothing); the overlays stand before the header and the pages, so they go after them.
    Pushbutton_rectangle_LookAndFeel pushbuttonLook;
    PluginAudioProcessor* processor = nullptr;
    juce::TooltipWindow tooltipWindow { nullptr, 700 };
    juce::String selectedCategory;
    bool categoryChangeInProgress = false;
    int startupTick = 0;
    EditorLook editorLook;
    CategorySelectorLookAndFeel categorySelectorLook;
    // The process-wide default look-and-feel: one object shared by every open editor, made the default when the
    // first editor opens and withdrawn when the last one closes, so the default never outlives it.
    struct ProcessDefaultLook : juce::LookAndFeel_V3
    {
        ProcessDefaultLook() { juce::LookAndFeel::setDefaultLookAndFeel (this); }
        ~ProcessDefaultLook() override
        {
            if (&juce::LookAndFeel::getDefaultLookAndFeel() == this)
                juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        }
    };
    juce::SharedResourcePointer<ProcessDefaultLook> defaultLook;

    // The dialogs and menus the editor and its pages open; tests replace them.
    EditorDialogs dialogs;

    std::unique_ptr<NoConnectionWindow> noConnectionWindow;
    std::unique_ptr<WarningWindow> warningWindow;

    std::unique_ptr<PanelEditor> panelEditor;
    std::unique_ptr<juce::ComboBox> categorySelector_k;
    std::unique_ptr<juce::Label> categorySelectorLabel_l;
    std::unique_ptr<PanelSetup> panelSetup;
    std::unique_ptr<PanelSequencer> panelSequencer;
    std::unique_ptr<PanelLibrarian> panelLibrarian;
    std::unique_ptr<PanelMapping> panelMapping;
    std::unique_ptr<PanelExtended> panelExtended;
    std::unique_ptr<juce::ImageButton> categoryDecrement_k;
    std::unique_ptr<juce::ImageButton> showEditor_k;
    std::unique_ptr<juce::ImageButton> showSequencer_k;
    std::unique_ptr<juce::ImageButton> showSetup_k;
    std::unique_ptr<juce::ImageButton> showLibrarian_k;
    std::unique_ptr<juce::ImageButton> save_k;
    std::unique_ptr<juce::ImageButton> saveAs_k;
    std::unique_ptr<juce::ImageButton> captureHardwareSettings_k;
    std::unique_ptr<juce::ImageButton> randomize_k;
    std::unique_ptr<juce::ImageButton> initPreset_k;
    std::unique_ptr<juce::ImageButton> showMapping_k;
    std::unique_ptr<MidiLed> midiLed;
    std::unique_ptr<PresetSelector> presetSelector_k;
    std::unique_ptr<juce::ImageButton> categoryIncrement_k;

    juce::Image topBarImage, frameBottomImage, frameLeftImage, frameRightImage;

    // The standalone editor's rendering context (none in the plug-ins, or where the application gave no maker).
    std::unique_ptr<RenderingContext> renderingContext;

    // Set by the engine when a CC-map dump arrived; the mapping page reloads at the next recall.
    std::atomic<bool> mappingReceived { false };

    // Whether the hand-over pipe was created (plug-in builds of an active instance).
    bool handOverPipeCreated = false;

    // Save waits for the instrument's edit buffer: set from the request until the dump or the time-out.
    bool saveAwaitingDump = false;

    // Set once the editor is covered by "Dizoda Editor is already running"; nothing uncovers it.
    bool showsInactiveOverlay = false;

    // Draws the values of randomize; tests seed it.
    juce::Random random;

private:
    // What the pages raise (EditorEvents): the sync warning, unfolding for the share form, the librarian told of a
    // lost input port.
    void syncWarningRequested() override;
    void expandRequested() override;
    void instrumentInputDisconnected() override;
    // What the editor hands each page it builds: its dialogs and itself for the events.
    PageContext pageContext();

    // Construction (PluginEditor.cpp).
    void createChildren();
    void createCategorySelector();
    juce::ImageButton& addHeaderButton (std::unique_ptr<juce::ImageButton>& member, const char* name,
                                        const dizoda::controls::ButtonFaces& faces);
    void loadFrameImages();
    void addProgressOverlay();
    void showFirstPages();
    void styleChildren();
    // The header children drawn with a look of the editor's own, and that look: given at construction, taken back
    // in the destructor.
    std::vector<std::pair<juce::Component*, juce::LookAndFeel*>> childrenWithOwnLooks();
    void colourCategorySelector();
    void choosePageFromPreferences();
    juce::Button* pageButton (dizoda::pages::PageButton page) const;
    void startUpActive();
    void setUpHeaderClicks();
    void openStartupInputs();
    void askInstrumentAndHandOver();
    void addStartupListeners();
    void drawFrame (juce::Graphics& g, bool withTopBar);

    // Timers (PluginEditorTimers.cpp).
    void recallShownPageSettings();
    void saveTimedOut();
    void startupTimerTick();
    void performStartupStep (const dizoda::startup::StartupStep& step);
    bool isNoConnectionWarningDue() const;
    void refreshPagesFromParameters();
    void updateHoverPopup (juce::Component& page, int& hoverTime, juce::String& hoverName, bool isDragging,
                           DizodaPopValue& popup, DizodaPopValue* otherPopup);
    void probeForPluginEditor();

    // Commands (PluginEditorCommands.cpp).
    void showPageOfButton (juce::Button* button);
    juce::Component* pageComponent (dizoda::pages::Page page) const;
    void styleOnFirstShowing (dizoda::pages::PageButton page);
    void performPageStep (const dizoda::pages::PageSwitch& row, dizoda::pages::PageStep step);
    void save();
    void writeSavedPreset();
    void saveAs();
    void saveAsChosen (const juce::File& chosen);
    void writePresetAs (const juce::File& target, const juce::String& legalName);
    void randomizePreset();
    void initPreset();
    void renamePreset (const juce::String& newName);
    bool isHardwareBankMode() const;
    SysexReader copyOfCurrentPreset() const;

    // Selectors (PluginEditorSelectors.cpp).
    juce::StringArray readCategoryNames() const;
    void stepCategory (int step);
    void presetChosen (int id);
    void presetAnnounced();

    const bool standalone;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginAudioProcessorEditor)
};

// Loads one of the embedded images by its resource name ("topBar_png") through the image cache; an empty image
// when the resource is missing.
juce::Image loadEditorImage (const char* resourceName);
