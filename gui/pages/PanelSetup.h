#pragma once

#include "ComboboxQuartzMonoFont.h"
#include "ComboboxQuartzMonoFontRed.h"
#include "Dizoda_NumSlider.h"
#include "EditorVocabulary.h"
#include "PageContext.h"
#include "PreferencesFile.h"
#include "SettingsBinding.h"
#include "SetupSliderThumbLookAndFeel.h"
#include "SetupVarianceSlider.h"
#include "Setup_OutFiltersSwitch.h"
#include "Setup_UsbDinSwitch.h"
#include "Setup_arp_midi_output_mode.h"
#include "Setup_arp_transpose_main.h"
#include "Setup_keyboard_priority.h"
#include "Setup_knob_mode_k.h"
#include "Setup_send_clockSwitch.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

class PluginAudioProcessor;

// The setup page: the instrument's global settings (each control named after its row of the global-settings
// table), the MIDI input, output and keyboard-controller ports, and the editor's own options.
class PanelSetup : public juce::Component,
                   public juce::MultiTimer,
                   public juce::Slider::Listener,
                   public juce::ComboBox::Listener,
                   public juce::Button::Listener
{
public:
    // The editor hands the page its context; without one the page has JUCE's own dialogs and tells nobody.
    explicit PanelSetup (PluginAudioProcessor* processor, PageContext context = {});
    ~PanelSetup() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;
    void timerCallback (int timerId) override;
    void sliderValueChanged (juce::Slider*) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void buttonClicked (juce::Button*) override;

    // Sets every global-setting control from the preferences mirror, the firmware label and the port-list looks.
    // Does nothing while the user drags a slider or within the grace period after a slider edit.
    void recallSettingsFromPrefs();

    // Rebuilds the MIDI input, output and keyboard-controller port lists, keeping what each showed.
    void fillMidiPortCombos();

    // True when `text` is one of the list's items, ignoring case.
    bool comboContainText (juce::ComboBox* list, const juce::String& text) const;

    // The page's timers: the grace period after a slider edit, the one-shot globals request, and the globals
    // request that follows a restore of the factory settings.
    static constexpr int graceTimer = SetupPageTimer::grace, globalsRequestTimer = SetupPageTimer::globalsRequest,
                         restoreFollowUpTimer = SetupPageTimer::restoreFollowUp;
    static constexpr int restoreFollowUpMs = 10;

    // The 54 controls in their creation order (the layout table's order).
    std::array<juce::Component*, 54> getControlsInOrder() const;

    PluginAudioProcessor* processor = nullptr;
    juce::ValueTree settingsTable;
    dizoda::PreferencesFile* preferences = nullptr;

    // The page's looks come before its controls: members go in reverse order, and a look must outlive the
    // components that use it.
    ComboboxQuartzMonoFont portComboLook;
    ComboboxQuartzMonoFontRed portComboLookRed;
    SetupSliderThumbLookAndFeel sliderThumbLook;

    bool sliderDragging = false;
    bool styleApplied = false;

    std::unique_ptr<Setup_send_clockSwitch> send_clock;
    std::unique_ptr<Setup_arp_midi_output_mode> arp_midi_output_mode;
    std::unique_ptr<juce::Label> editorVersionLabel;
    std::unique_ptr<juce::ComboBox> midiOutputCombo;
    std::unique_ptr<juce::ComboBox> midiInputCombo;
    std::unique_ptr<juce::Label> firmwareLabel;
    std::unique_ptr<juce::ComboBox> EchoMIDIFromHost;
    std::unique_ptr<juce::ComboBox> knobBehaviorCombo;
    std::unique_ptr<juce::ImageButton> restoreDefaultButton;
    std::unique_ptr<juce::ImageButton> noteCalibrationButton;
    std::unique_ptr<juce::ImageButton> tune_pot_edit;
    std::unique_ptr<juce::ImageButton> load_preset_modwheel;
    std::unique_ptr<juce::ImageButton> menu_wrap;
    std::unique_ptr<juce::ImageButton> midi_out_keys;
    std::unique_ptr<juce::ImageButton> midi_out_wheels;
    std::unique_ptr<juce::ImageButton> midi_out_panel;
    std::unique_ptr<juce::ImageButton> seq_latch_restart;
    std::unique_ptr<juce::ImageButton> seq_delay_pgm_chg;
    std::unique_ptr<juce::ImageButton> arp_phase_mode;
    std::unique_ptr<juce::ImageButton> program_change_Rx;
    std::unique_ptr<juce::ImageButton> program_change_Tx;
    std::unique_ptr<juce::ImageButton> local_ctl_panel;
    std::unique_ptr<juce::ImageButton> local_ctl_wheels;
    std::unique_ptr<juce::ImageButton> local_ctl_keys;
    std::unique_ptr<juce::ImageButton> send_start_stop;
    std::unique_ptr<juce::ImageButton> follow_spp;
    std::unique_ptr<juce::Slider> lcd_contrast;
    std::unique_ptr<juce::Slider> led_brightness;
    std::unique_ptr<Setup_keyboard_priority> keyboard_priority;
    std::unique_ptr<Setup_knob_mode> knob_mode;
    std::unique_ptr<Setup_arp_transpose_main> arp_transpose_main;
    std::unique_ptr<Setup_UsbDinSwitch> MidiPathDINMerge;
    std::unique_ptr<Setup_UsbDinSwitch> MidiPathUSBMerge;
    std::unique_ptr<Setup_UsbDinSwitch> MidiPathOut;
    std::unique_ptr<Setup_UsbDinSwitch> MidiPathIn;
    std::unique_ptr<Setup_OutFiltersSwitch> midi_out_cc14b;
    std::unique_ptr<Setup_OutFiltersSwitch> midi_out_nrpn;
    std::unique_ptr<juce::ImageButton> step_display_chase;
    std::unique_ptr<juce::ComboBox> poly_voice_number;
    std::unique_ptr<juce::ComboBox> poly_voice_max;
    std::unique_ptr<juce::ComboBox> midi_channel_in;
    std::unique_ptr<juce::ComboBox> midi_channel_out;
    std::unique_ptr<juce::ComboBox> tuning_scale;
    std::unique_ptr<Dizoda_NumSlider> pressure_min;
    std::unique_ptr<Dizoda_NumSlider> pressure_max;
    std::unique_ptr<Dizoda_NumSlider> pressure_slew;
    std::unique_ptr<SetupVarianceSlider> pitch_variance_int;
    std::unique_ptr<juce::ComboBox> kbControllerCombo;
    std::unique_ptr<juce::ImageButton> pressureMinUpButton;
    std::unique_ptr<juce::ImageButton> pressureMinDownButton;
    std::unique_ptr<juce::ImageButton> pressureMaxUpButton;
    std::unique_ptr<juce::ImageButton> pressureMaxDownButton;
    std::unique_ptr<juce::ImageButton> pressureSlewUpButton;
    std::unique_ptr<juce::ImageButton> pressureSlewDownButton;

    juce::Image backgroundImage;

    // The page's images, with their byte counts.
    static const char* const setup_background_png;
    static const int setup_background_pngSize;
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
    // The port lists, the MIDI echo and the knob response as the preferences remember them.
    void recallEditorOptions();
    void setPortLook (juce::ComboBox& list, bool known);
    void applyPortLooks();
    void choosePort (juce::ComboBox& list);
    // What the open of a chosen port came to (possibly after other ports were chosen on that list).
    void portAnswered (juce::ComboBox& list, const juce::String& name, bool opened, bool failureShows);
    void resetKbControllerAfterClash (const juce::String& message);
    void stepPressure (juce::Slider& slider, int step);
    void writePreference (const juce::String& key, const juce::var& value);
    void showHardwareDisconnected();

    EditorDialogs& dialogs() const;

    PageContext context;

    dizoda::SettingsBinding binding;
    // A port that the engine could not open stays marked on its list until it opens or another is chosen.
    juce::String failedInput, failedOutput, failedKbController;
    double restoreSentAt = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PanelSetup)
};
