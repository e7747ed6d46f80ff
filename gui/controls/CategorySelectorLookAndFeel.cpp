/*
 * Hands SelectorDisplayLook a fixed set of settings and inherits all its behaviour.
 */
#include "CategorySelectorLookAndFeel.h"

CategorySelectorLookAndFeel::CategorySelectorLookAndFeel()
    : SelectorDisplayLook ({ 20.0f, true, dizoda::displayface::categorySelectorPlacement, false })
{
}

CategorySelectorLookAndFeel::~CategorySelectorLookAndFeel() = default;
