#pragma once

#include "DisplayFaceComboLook.h"

// Display face in red for warnings in combo boxes (the arrow stays amber).
class ComboboxQuartzMonoFontRed : public DisplayFaceComboLook
{
public:
    ComboboxQuartzMonoFontRed() : DisplayFaceComboLook ({ juce::Colours::red, 0.65f, 0.35f, 0.6f, 0.4f, false }) {}
};
