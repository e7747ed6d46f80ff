#pragma once

#include "DisplayFaceComboLook.h"

// Amber display face for combo boxes: arrow and text only, text scaled to the box.
class ComboboxQuartzMonoFont : public DisplayFaceComboLook
{
public:
    ComboboxQuartzMonoFont() : DisplayFaceComboLook ({ juce::Colour (200, 150, 50), 0.65f, 0.35f, 1.0f, 0.5f, false }) {}
};
