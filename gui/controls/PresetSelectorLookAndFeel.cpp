/*
 * Fixes the style values with which SelectorDisplayLook draws the preset selector.
 */
#include "PresetSelectorLookAndFeel.h"

PresetSelectorLookAndFeel::PresetSelectorLookAndFeel()
    : SelectorDisplayLook ({ 21.0f, false, dizoda::displayface::presetSelectorPlacement, true })
{
}

PresetSelectorLookAndFeel::~PresetSelectorLookAndFeel() = default;
