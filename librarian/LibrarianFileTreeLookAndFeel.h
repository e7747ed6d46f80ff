#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Draws the library tree's rows: the folder image (upper frame, or the lower lit frame for the selected folder)
// and the folder's name in the book face.
class LibrarianFileTreeLookAndFeel : public juce::LookAndFeel_V2
{
public:
    LibrarianFileTreeLookAndFeel();

    // One folder's row of `tree` (whose colours it takes).
    void drawFolderRow (juce::Graphics& g, int width, int height, const juce::String& folderName, bool isItemSelected, juce::Component& tree);

    juce::Image folderImage;
    juce::Font font;
};
