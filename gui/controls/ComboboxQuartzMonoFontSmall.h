#pragma once

#include "DisplayFaceComboLook.h"

// Amber display face for small combo boxes: lower arrow, text on the bottom edge.
class ComboboxQuartzMonoFontSmall : public DisplayFaceComboLook
{
public:
    ComboboxQuartzMonoFontSmall() : DisplayFaceComboLook ({ juce::Colour (200, 150, 50), 0.8f, 0.5f, 1.0f, 0.5f, true }) {}
};
