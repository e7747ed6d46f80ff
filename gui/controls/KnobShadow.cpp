#include "KnobShadow.h"

#include <cstring>
#include <functional>
#include <string_view>

namespace
{
// The alpha of a single-channel picture, row by row without the rows' padding.
std::vector<std::uint8_t> maskBytes (const juce::Image& mask)
{
    const juce::Image::BitmapData data (mask, juce::Image::BitmapData::readOnly);
    std::vector<std::uint8_t> bytes ((size_t) (data.width * data.height));
    for (int y = 0; y < data.height; ++y)
        std::memcpy (bytes.data() + (size_t) (y * data.width), data.getLinePointer (y), (size_t) data.width);
    return bytes;
}

// The picture's alpha as its single-channel conversion holds it, read straight from a picture with alpha: the
// conversion itself is made only for a shadow not kept yet.
std::vector<std::uint8_t> alphaOf (const juce::Image& image)
{
    if (image.getFormat() != juce::Image::ARGB)
        return maskBytes (image.convertedToFormat (juce::Image::SingleChannel));

    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    std::vector<std::uint8_t> bytes ((size_t) (data.width * data.height));
    for (int y = 0; y < data.height; ++y)
    {
        const auto* line = reinterpret_cast<const juce::PixelARGB*> (data.getLinePointer (y));
        auto* alpha = bytes.data() + (size_t) (y * data.width);
        for (int x = 0; x < data.width; ++x)
            alpha[x] = line[x].getAlpha();
    }
    return bytes;
}
} // namespace

KnobShadow::KnobShadow()
    : shadow (juce::Colours::black.withAlpha (0.5f), 2, {})
{
}

KnobShadow& KnobShadow::shared()
{
    static KnobShadow instance;
    return instance;
}

void KnobShadow::applyEffect (juce::Image& image, juce::Graphics& g, float scaleFactor, float alpha)
{
    // As juce::DropShadowEffect does: the shadow scaled with the picture, its colour faded with the component.
    juce::DropShadow s (shadow);
    s.radius = juce::roundToInt ((float) s.radius * scaleFactor);
    s.colour = s.colour.withMultipliedAlpha (alpha);
    s.offset.x = juce::roundToInt ((float) s.offset.x * scaleFactor);
    s.offset.y = juce::roundToInt ((float) s.offset.y * scaleFactor);

    if (image.isValid() && s.radius > 0 && image.getWidth() > 2 && image.getHeight() > 2)
    {
        const int width = image.getWidth(), height = image.getHeight();
        auto bytes = alphaOf (image);
        const auto hash = (std::uint64_t) std::hash<std::string_view>() (std::string_view ((const char*) bytes.data(), bytes.size()));
        juce::Image blurred;

        {
            const std::lock_guard<std::mutex> guard (lock);
            ++uses;
            for (auto& k : kept)
                if (k.hash == hash && k.radius == s.radius && k.width == width && k.height == height && k.mask == bytes)
                {
                    k.lastUse = uses;
                    blurred = k.shadow;
                    break;
                }
        }

        if (! blurred.isValid())
        {
            // The shadow juce::DropShadow draws, taken at full strength: the blurred alpha itself.
            blurred = juce::Image (juce::Image::SingleChannel, width, height, true);
            {
                juce::Graphics bg (blurred);
                juce::DropShadow (juce::Colours::white, s.radius, {}).drawForImage (bg, image);
            }

            const std::lock_guard<std::mutex> guard (lock);
            if (kept.size() >= maxKept)
                kept.erase (std::min_element (kept.begin(), kept.end(), [] (const Kept& a, const Kept& b) { return a.lastUse < b.lastUse; }));
            kept.push_back ({ width, height, s.radius, hash, std::move (bytes), blurred, uses });
        }

        g.setColour (s.colour);
        g.drawImageAt (blurred, s.offset.x, s.offset.y, true);
    }
    else if (image.isValid() && s.radius > 0)
    {
        s.drawForImage (g, image);
    }

    g.setOpacity (alpha);
    g.drawImageAt (image, 0, 0);
}
