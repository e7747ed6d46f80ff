#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Draws the library tree's rows: the folder image (upper frame, or the lower lit frame for the selected folder)
// and the folder's name in the book face.
class LibrarianFileTreeLookAndFeel : public juce::LookAndFeel_V2
{
public:
    LibrarianFileTreeLookAndFeel();

    void drawFileBrowserRow (juce::Graphics& g, int width, int height, const juce::File& file, const juce::String& filename, juce::Image* icon,
                             const juce::String& fileSizeDescription, const juce::String& fileTimeDescription, bool isDirectory,
                             bool isItemSelected, int itemIndex, juce::DirectoryContentsDisplayComponent& component) override;

    juce::Image folderImage;
    juce::Font font;
};
