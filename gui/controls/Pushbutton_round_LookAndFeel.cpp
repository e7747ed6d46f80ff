/*
 * Paints an image button from one strip of frames, picked by toggle state and mouse press; an
 * invalid strip draws nothing.
 */
#include "Pushbutton_round_LookAndFeel.h"

#include "FilmStrip.h"
#include <BinaryData.h>

Pushbutton_round_LookAndFeel::Pushbutton_round_LookAndFeel()
    : image (juce::ImageCache::getFromMemory (BinaryData::pushbutton_round_png, BinaryData::pushbutton_round_pngSize)) {}

Pushbutton_round_LookAndFeel::~Pushbutton_round_LookAndFeel() = default;

void Pushbutton_round_LookAndFeel::drawImageButton (juce::Graphics& g, juce::Image*, int, int, int, int, const juce::Colour&, float, juce::ImageButton& button)
{
    if (! image.isValid())
        return;
    // Dividing the strip's height gives the frame height; at 26 high, frame 3 starts at 3 * 26 =
    // 78.
    const auto fh = image.getHeight() / dizoda::filmstrip::pushButtonFrames;
    const auto frame = dizoda::filmstrip::pushButtonFrame (button.getToggleState(), button.isMouseButtonDown());
    dizoda::filmstrip::drawFrame (g, image, button.getWidth(), button.getHeight(), frame * fh, fh);
}
