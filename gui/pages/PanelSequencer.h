#pragma once

#include "Dizoda_NumSlider.h"
#include "PageContext.h"
#include "ProcessorLink.h"
#include "SequenceFile.h"
#include "SequenceSendCoalescer.h"
#include "SequenceStepComponent.h"
#include "SequencerModAmountSlider.h"

#include <juce_gui_basics/juce_gui_basics.h>

class PluginAudioProcessor;

namespace sequencer_layout
{
struct Item;
}

// The step-sequencer page: sixteen step editors showing one page of the 64-step sequence, the four page buttons,
// the step range, ratchet count and sequence modulation, and the memory buttons (load and save a sequence file,
// discard the edits, randomize). Every edit goes straight into the current preset's sequence and out to the
// instrument.
class PanelSequencer : public juce::Component,
                       public juce::ComboBox::Listener,
                       public juce::Button::Listener,
                       public juce::Slider::Listener
{
public:
    // The editor hands the page its context; without one the page has JUCE's own dialogs.
    explicit PanelSequencer (PluginAudioProcessor* processor, PageContext context = {});
    ~PanelSequencer() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void handleCommandMessage (int commandId) override;
    void comboBoxChanged (juce::ComboBox* combo) override;
    void buttonClicked (juce::Button* button) override;
    void sliderValueChanged (juce::Slider* slider) override;

    // Refreshes the step-range controls and the visible step editors from the current sequence.
    void updateSequencer();

    // Sets the named controls from the parameter values, without notification.
    void updateParametersFromFilter();

    // The memory buttons' file dialogs (asynchronous).
    void loadSequenceFromPreset();
    void saveSequenceToPreset();

    // Whether a sequence send is waiting for its window (sends are coalesced while a slider moves).
    bool isSequenceSendPending() const noexcept { return sequenceSender.isSendPending(); }

    PluginAudioProcessor* processor = nullptr;
    juce::Array<SequenceStepComponent*> stepComponents;
    int currentPage = 0;

    // Set by the main editor once it has prepared the page at its first showing.
    bool firstShowingDone = false;

    std::unique_ptr<SequenceStepComponent> stepComponent1, stepComponent2, stepComponent3, stepComponent4, stepComponent5,
        stepComponent6, stepComponent7, stepComponent8, stepComponent9, stepComponent10, stepComponent11, stepComponent12,
        stepComponent13, stepComponent14, stepComponent15, stepComponent16;
    std::unique_ptr<juce::ComboBox> modDestCombo;
    std::unique_ptr<juce::ImageButton> pageButton1, pageButton2, pageButton3, pageButton4;
    std::unique_ptr<juce::ImageButton> modOnlyButton;
    std::unique_ptr<juce::ImageButton> loadButton, saveButton, discardButton, randomizeButton;
    std::unique_ptr<Dizoda_NumSlider> lastStepSlider, firstStepSlider;
    std::unique_ptr<SequencerModAmountSlider> modAmountSlider;
    std::unique_ptr<juce::ImageButton> firstStepUpButton, firstStepDownButton, lastStepUpButton, lastStepDownButton,
        modAmountUpButton, modAmountDownButton;
    std::unique_ptr<Dizoda_NumSlider> ratchetSlider;
    std::unique_ptr<juce::ImageButton> ratchetUpButton, ratchetDownButton;
    juce::Image backgroundImage;

    // Randomize draws from here; tests seed it.
    juce::Random randomizer;

    // The dialogs the page opens: the editor's, or the context's own when the page was built without an editor
    // (tests answer them there).
    EditorDialogs& dialogs() const { return context.dialogs(); }

    static const char* const sequencer_background_png;
    static const int sequencer_background_pngSize;
    static const char* const pushbutton_rectangleOff_png;
    static const int pushbutton_rectangleOff_pngSize;
    static const char* const arrow_upOff_10px_png;
    static const int arrow_upOff_10px_pngSize;
    static const char* const arrow_upOn_10px_png;
    static const int arrow_upOn_10px_pngSize;
    static const char* const arrow_downOff_10px_png;
    static const int arrow_downOff_10px_pngSize;
    static const char* const arrow_downOn_10px_png;
    static const int arrow_downOn_10px_pngSize;

private:
    static constexpr const char* sequenceFolderKey = "CurrentWorkingDirectorySequence";

    juce::String editorVersion() const;
    dizoda::SequenceSettings shownSettings() const;
    juce::File sequenceFolder() const;
    void rememberSequenceFolder (const juce::File& chosen);
    void applyLoadedSequence (const dizoda::SequenceFile::Content& content);
    // The child a row of the layout table names, made and set up as its kind and its row say, listened to and shown.
    void addChildFor (const sequencer_layout::Item& item);
    juce::Component& make (std::unique_ptr<SequenceStepComponent>& step, const sequencer_layout::Item& item);
    juce::Component& make (std::unique_ptr<juce::ComboBox>& list, const sequencer_layout::Item& item);
    juce::Component& make (std::unique_ptr<juce::ImageButton>& button, const sequencer_layout::Item& item);
    juce::Component& make (std::unique_ptr<Dizoda_NumSlider>& number, const sequencer_layout::Item& item);
    juce::Component& make (std::unique_ptr<SequencerModAmountSlider>& amount, const sequencer_layout::Item& item);
    juce::Component* findChildForLayout (const char* name);
    void showStepsOfPage();
    void stepByArrow (juce::Button& arrow);
    void setParameter (int index, float nativeValue);
    void setStepRangeParameter (int index, int stepIndex);
    void sendAndRefresh();
    void changeStepRange (bool first);
    void randomize();
    void discard();

    PageContext context;
    std::unique_ptr<ProcessorLink> link;
    SequenceSendCoalescer sequenceSender;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PanelSequencer)
};
