/*
 * Draws a folder row by scaling a layout made for a height of 22, so the image size, text position
 * and font follow the row's real height. Colours are looked up through the tree, where one set on
 * the tree itself comes before its look's.
 */
#include "LibrarianFileTreeLookAndFeel.h"

#include "BinaryData.h"
#include "EmbeddedFonts.h"

LibrarianFileTreeLookAndFeel::LibrarianFileTreeLookAndFeel()
    : font (dizoda::fonts::makeFont (dizoda::fonts::gothamBook(), 12.0f))
{
    setColour (juce::DirectoryContentsDisplayComponent::highlightColourId, juce::Colour (255, 255, 224).withAlpha (0.15f));
    setColour (juce::DirectoryContentsDisplayComponent::textColourId, juce::Colour (245, 245, 245));
}

void LibrarianFileTreeLookAndFeel::drawFolderRow (juce::Graphics& g, int width, int height, const juce::String& filename, bool isItemSelected,
                                                  juce::Component& tree)
{
    if (folderImage.isNull())
        folderImage = juce::ImageCache::getFromMemory (BinaryData::folder_png, BinaryData::folder_pngSize);

    if (height <= 0)
        return;

    // A row 44 high gives k = 0.5, so the text starts at 32 / 0.5 = 64. The return above keeps
    // this from dividing by zero.
    const float k = 22.0f / (float) height;
    const int w = folderImage.getWidth();
    const int h2 = folderImage.getHeight() / 2;
    const int textX = (int) (32.0f / k);

    if (isItemSelected)
        g.fillAll (tree.findColour (juce::DirectoryContentsDisplayComponent::highlightColourId));

    g.drawImage (folderImage, 0, 0, (int) ((float) w * 0.75f / k), (int) ((float) h2 * 0.75f / k), 0, isItemSelected ? h2 : 0, w, h2);

    g.setColour (tree.findColour (juce::DirectoryContentsDisplayComponent::textColourId));
    g.setFont (font.withHeight ((float) height * 0.5f));
    g.drawFittedText (filename, textX, 0, width - textX, height, juce::Justification::centredLeft, 1, 1.0f);
}
