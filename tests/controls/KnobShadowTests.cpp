// The knob shadow keeps the blurred shadow of each picture it painted: a picture painted again, at any opacity, must
// show what a fresh shadow paints for it, and a picture of the same size whose alpha differs (the same colours
// under it) must get a shadow of its own.
#include "KnobShadow.h"

#include <gtest/gtest.h>

namespace
{
constexpr int side = 40;

// A knob-like picture: a black disc of the given opacity on nothing (or on white for a picture without alpha).
juce::Image knobPicture (juce::Image::PixelFormat format, float discAlpha)
{
    juce::Image picture (format, side, side, true);
    juce::Graphics g (picture);
    if (format == juce::Image::RGB)
        g.fillAll (juce::Colours::white);
    g.setColour (juce::Colours::black.withAlpha (discAlpha));
    g.fillEllipse (8.0f, 6.0f, 22.0f, 24.0f);
    return picture;
}

// What the shadow paints over a grey background: the shadow, then the picture at the given opacity.
juce::Image paintedBy (KnobShadow& shadow, juce::Image picture, float opacity)
{
    juce::Image out (juce::Image::ARGB, side, side, true);
    juce::Graphics g (out);
    g.fillAll (juce::Colours::grey);
    shadow.applyEffect (picture, g, 1.0f, opacity);
    return out;
}

int differingPixels (const juce::Image& a, const juce::Image& b)
{
    int n = 0;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                ++n;
    return n;
}
} // namespace

TEST (KnobShadow, APicturePaintedAgainShowsWhatAFreshShadowPaints)
{
    const std::pair<juce::Image::PixelFormat, float> rows[] = {
        { juce::Image::ARGB, 1.0f }, { juce::Image::ARGB, 0.5f }, { juce::Image::RGB, 1.0f }, { juce::Image::RGB, 0.3f },
    };

    for (const auto& [format, opacity] : rows)
    {
        SCOPED_TRACE ((format == juce::Image::ARGB ? "with alpha, opacity " : "opaque, opacity ") + std::to_string (opacity));
        KnobShadow kept;
        const auto picture = knobPicture (format, 1.0f);
        (void) paintedBy (kept, picture.createCopy(), 1.0f); // the store now holds its shadow

        KnobShadow fresh;
        EXPECT_EQ (differingPixels (paintedBy (kept, picture.createCopy(), opacity), paintedBy (fresh, picture.createCopy(), opacity)), 0);
    }
}

TEST (KnobShadow, APictureWhoseAlphaAloneDiffersGetsItsOwnShadow)
{
    // Both discs are black: only their alpha tells them apart.
    const auto solid = knobPicture (juce::Image::ARGB, 1.0f);
    const auto faint = knobPicture (juce::Image::ARGB, 0.4f);

    KnobShadow kept;
    const auto solidPainted = paintedBy (kept, solid.createCopy(), 1.0f);
    const auto faintPainted = paintedBy (kept, faint.createCopy(), 1.0f);

    KnobShadow fresh;
    EXPECT_EQ (differingPixels (faintPainted, paintedBy (fresh, faint.createCopy(), 1.0f)), 0);
    EXPECT_GT (differingPixels (faintPainted, solidPainted), 0);
}
