#pragma once

#include "SelectorDisplayLook.h"

// Preset selector: invisible box, the preset name on two amber lines, a lined menu.
class PresetSelectorLookAndFeel : public SelectorDisplayLook
{
public:
    PresetSelectorLookAndFeel();
    ~PresetSelectorLookAndFeel() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetSelectorLookAndFeel)
};
