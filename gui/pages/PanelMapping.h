#pragma once

#include "ComboboxQuartzMonoFont.h"
#include "ComboboxQuartzMonoFontSmall.h"
#include "PageContext.h"
#include "SettingsBinding.h"
#include "VerticalScrollBarLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class PluginAudioProcessor;
class MappingCV;
class MappingMap;

// The mapping page: what the instrument's CV inputs control, the CV and gate output routing panel, and the grid
// that assigns a sound parameter to each MIDI controller 1 to 119.
class PanelMapping : public juce::Component,
                     public juce::MultiTimer,
                     public juce::Slider::Listener,
                     public juce::ComboBox::Listener,
                     public juce::Button::Listener
{
public:
    // The editor hands the page its context; without one the page has JUCE's own dialogs.
    explicit PanelMapping (PluginAudioProcessor* processor, PageContext context = {});
    ~PanelMapping() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback (int timerId) override;
    void sliderValueChanged (juce::Slider*) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void buttonClicked (juce::Button*) override;
    void visibilityChanged() override;

    // Builds the CC grid afresh, styled and listened to, and lays it out (the page's first showing inside the
    // editor builds it once; until then the grid is empty).
    void buildComboboxes();
    // Builds the CC grid unless it is built; the editor calls it before it asks the instrument for the map that
    // the showing page will show.
    void buildGridOnce();
    void positionElements();

    // Sets the CV-input lists, the toggles and the CC grid from the preferences and the CC mapping; skipped for a
    // second after the user's clicks.
    void recallSettingsFromPrefs();

    // Sets the CV and gate routing controls from the parameter values, without notification.
    void updateParametersFromFilter();

    // One-time styling and listener hook-up of the CV-input lists and the routing panel, at the first showing.
    void setComboboxesLook();
    void setMappingCvLookAndFeel();

    static const char* const mapping_background_png;
    static const int mapping_background_pngSize;
    static const char* const pushbutton_rectangleOff_png;
    static const int pushbutton_rectangleOff_pngSize;
    static const char* const pushbutton_rectangleOn_png;
    static const int pushbutton_rectangleOn_pngSize;

    static constexpr int graceTimer = 1;

    PluginAudioProcessor* processor = nullptr;

    juce::OwnedArray<juce::ComboBox> ccCombos; // index = controller - 1
    juce::OwnedArray<juce::Label> ccLabels;
    juce::OwnedArray<juce::ImageButton> ccButtons;
    dizoda::SettingsBinding settings; // the global-settings table, found by the controls' names
    // The looks come before the page's own controls, which go with their members in reverse order: a look must
    // outlive the components that use it. The grid's arrays come before the looks; the destructor empties them.
    VerticalScrollBarLookAndFeel scrollBarLook;
    ComboboxQuartzMonoFont comboLook;
    ComboboxQuartzMonoFontSmall comboLookSmall;

    bool styleApplied = false;
    bool recentlyEdited = false;

    std::unique_ptr<juce::ComboBox> extVolCombo, extPitchCombo, extGateCombo;
    std::unique_ptr<juce::ImageButton> mapPerPresetButton, gateInvertButton, restoreMappingsButton;
    std::unique_ptr<juce::Viewport> ccGridViewport, cvViewport;
    juce::Image backgroundImage;

    MappingMap* getMap() const;
    MappingCV* getRoutingPanel() const;

private:
    struct RowShared;
    void addGridRow (MappingMap& map, int cc, const RowShared& shared);
    void recallGridFromMap(); // the grid shows the processor's CC mapping
    void cvInputChosen (juce::ComboBox& combo);
    void ccTargetChosen (juce::ComboBox& combo);
    void routingListChosen (juce::ComboBox& combo, int index);
    void toggleClicked (juce::Button& button);
    void restoreMappings();
    void startGracePeriod();
    EditorDialogs& dialogs() const;

    PageContext context;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PanelMapping)
};
