/*
 * Paints an image button from one strip of frames and ignores the images JUCE passes in. Without a
 * valid strip nothing is drawn.
 */
#include "Pushbutton_rectangle_LookAndFeel.h"

#include "FilmStrip.h"
#include <BinaryData.h>

Pushbutton_rectangle_LookAndFeel::Pushbutton_rectangle_LookAndFeel()
    : image (juce::ImageCache::getFromMemory (BinaryData::pushbutton_rectangle_png, BinaryData::pushbutton_rectangle_pngSize)) {}

Pushbutton_rectangle_LookAndFeel::~Pushbutton_rectangle_LookAndFeel() = default;

void Pushbutton_rectangle_LookAndFeel::drawImageButton (juce::Graphics& g, juce::Image*, int, int, int, int, const juce::Colour&, float, juce::ImageButton& button)
{
    if (! image.isValid())
        return;
    // Frame height comes from the strip itself; with frames 24 high, frame 2 starts at 2 * 24 =
    // 48.
    const auto fh = image.getHeight() / dizoda::filmstrip::pushButtonFrames;
    const auto frame = dizoda::filmstrip::pushButtonFrame (button.getToggleState(), button.isMouseButtonDown());
    dizoda::filmstrip::drawFrame (g, image, button.getWidth(), button.getHeight(), frame * fh, fh);
}
