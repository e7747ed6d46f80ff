#include "LibrarianFileTreeLookAndFeel.h"

#include "BinaryData.h"
#include "EmbeddedFonts.h"

LibrarianFileTreeLookAndFeel::LibrarianFileTreeLookAndFeel()
    : font (dizoda::fonts::makeFont (dizoda::fonts::gothamBook(), 12.0f))
{
    setColour (juce::DirectoryContentsDisplayComponent::highlightColourId, juce::Colour (255, 255, 224).withAlpha (0.15f));
    setColour (juce::DirectoryContentsDisplayComponent::textColourId, juce::Colour (245, 245, 245));
}

void LibrarianFileTreeLookAndFeel::drawFileBrowserRow (juce::Graphics& g, int width, int height, const juce::File&, const juce::String& filename,
                                                       juce::Image*, const juce::String&, const juce::String&, bool, bool isItemSelected, int,
                                                       juce::DirectoryContentsDisplayComponent& dcc)
{
    if (folderImage.isNull())
        folderImage = juce::ImageCache::getFromMemory (BinaryData::folder_png, BinaryData::folder_pngSize);

    if (height <= 0)
        return;

    auto* component = dynamic_cast<juce::Component*> (&dcc);
    const float k = 22.0f / (float) height;
    const int w = folderImage.getWidth();
    const int h2 = folderImage.getHeight() / 2;
    const int textX = (int) (32.0f / k);

    if (isItemSelected)
    {
        const auto highlight = component != nullptr ? component->findColour (juce::DirectoryContentsDisplayComponent::highlightColourId)
                                                    : findColour (juce::DirectoryContentsDisplayComponent::highlightColourId);
        g.fillAll (highlight);
    }

    g.drawImage (folderImage, 0, 0, (int) ((float) w * 0.75f / k), (int) ((float) h2 * 0.75f / k), 0, isItemSelected ? h2 : 0, w, h2);

    g.setColour (component != nullptr ? component->findColour (juce::DirectoryContentsDisplayComponent::textColourId)
                                      : findColour (juce::DirectoryContentsDisplayComponent::textColourId));
    g.setFont (font.withHeight ((float) height * 0.5f));
    g.drawFittedText (filename, textX, 0, width - textX, height, juce::Justification::centredLeft, 1, 1.0f);
}
