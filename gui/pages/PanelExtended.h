#pragma once

#include "SoundPage.h"

#include <vector>

class PluginAudioProcessor;

/**
    The extended page: the lower sound page shown with the main panel, holding the sound parameters the main panel
    has no room for (keyboard, bend ranges, the arpeggiator's and the LFOs' timing, the programmable modulation
    slots, the envelopes' delay, hold and tracking, the sequencer's modulation, the wheels).

    Every control bears the name of the parameter it edits and goes the sound pages' shared road (SoundPage,
    extended-page options). Beyond that road the page:
    - gives each clock-division list's new position to its rate while that rate's Sync is on (arpeggiator, LFO 1,
      LFO 2); the rate is set through the processor's own setter, so the host hears only of the division;
    - plays pitch bend from its pitch wheel on the instrument's receive channel ("midi_channel_in") and springs the
      wheel back to the centre when a drag ends;
    - shows on its pitch wheel the instrument's last pitch bend (the processor's pitchWheel), not the stored value
      of "p_Pitch_Wheel".

    82 children in creation order (= stacking order): the 54 placed by PanelExtendedLayout.h, 27 sliders and
    buttons and a label that lie below the page (bound to their parameters, never seen), and the value pop-up last.
*/
class PanelExtended : public SoundPage,
                      public juce::ComboBox::Listener
{
public:
    explicit PanelExtended (PluginAudioProcessor* processor);
    ~PanelExtended() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void sliderDragEnded (juce::Slider* slider) override; // the pitch wheel springs back
    void sliderValueChanged (juce::Slider* slider) override; // the pitch wheel plays pitch bend
    void comboBoxChanged (juce::ComboBox* list) override; // a clock division moves its rate under Sync

    // Sets the named controls from the parameter values, without notification (nothing is sent), then the pitch
    // wheel from the instrument's last pitch bend.
    void updateParametersFromFilter();

    // The page's child of that component name (the parameter's name), or nullptr.
    juce::Component* findControl (const juce::String& name) const;

    static constexpr int wheelCentre = 8192;

    static const char* const extended_background_png;
    static const int extended_background_pngSize;
    static const char* const pushbutton_rectangleOff_png;
    static const int pushbutton_rectangleOff_pngSize;
    static const char* const pushbutton_rectangleOn_png;
    static const int pushbutton_rectangleOn_pngSize;

private:
    void createChildren();
    std::unique_ptr<juce::ComboBox> makeList (const char* name);
    void addListItems (juce::ComboBox& list, bool longLists);
    void sendPitchBend (int position);
    void followDivisionWithRate (int divisionIndex);

    std::vector<std::unique_ptr<juce::Component>> children; // creation order, valuePopup not among them
    juce::Slider* pitchWheel = nullptr;
    juce::ComboBox* arpSyncSource = nullptr;
    juce::Image backgroundImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PanelExtended)
};
