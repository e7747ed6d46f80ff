#pragma once

#include "SelectorDisplayLook.h"

// Category selector: the category in the display face on one line, a lined menu.
class CategorySelectorLookAndFeel : public SelectorDisplayLook
{
public:
    CategorySelectorLookAndFeel();
    ~CategorySelectorLookAndFeel() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CategorySelectorLookAndFeel)
};
