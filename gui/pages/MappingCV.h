#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

class Dizoda_NumSlider;

// Gives an arrow button its press behaviour: fires on mouse-down, does not toggle, repeats while held.
void applyButtonBehavior (juce::ImageButton* button);

// The CV and gate output routing panel: for each of the four CV outputs a source, a range, a scale and an offset
// (the two values with arrows that step them by one), for each of the two gate outputs a source and a level.
// Every control is named after its parameter. The panel only builds, lays out and steps its controls; the mapping
// page listens to them and binds them to their parameters.
class MappingCV : public juce::Component,
                  public juce::ComboBox::Listener,
                  public juce::Slider::Listener,
                  public juce::Button::Listener
{
public:
    MappingCV();
    ~MappingCV() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void comboBoxChanged (juce::ComboBox*) override;
    void sliderValueChanged (juce::Slider*) override;
    void buttonClicked (juce::Button*) override;

    static const char* const arrow_downOffcrop_png;
    static const int arrow_downOffcrop_pngSize;
    static const char* const arrow_downOncrop_png;
    static const int arrow_downOncrop_pngSize;
    static const char* const arrow_upOffcrop_png;
    static const int arrow_upOffcrop_pngSize;
    static const char* const arrow_upOncrop_png;
    static const int arrow_upOncrop_pngSize;
    static const char* const dizoda_editor_mapping_3cvs_area_png;
    static const int dizoda_editor_mapping_3cvs_area_pngSize;
    static const char* const dizoda_editor_mapping_1cv_2gates_area_png;
    static const int dizoda_editor_mapping_1cv_2gates_area_pngSize;

    static constexpr int numControls = 20, numArrows = 16;

private:
    juce::Font panelFont;
    // In table order: outputs 1 to 4 (source, scale, range, offset), then gate 1 source and level, gate 2 level
    // and source.
    std::array<std::unique_ptr<juce::Component>, numControls> controls;
    std::array<std::unique_ptr<juce::ImageButton>, numArrows> arrows;
    juce::Image upperBackground, lowerBackground;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MappingCV)
};
