#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <mutex>
#include <vector>

// The drop shadow the knob looks cast under their sliders: the one JUCE's first look-and-feel gives every slider
// (half-transparent black, radius 2, no offset), painted the same way, with the blurred shadow of each picture
// kept. A knob painted again at a frame it showed before takes its shadow from the store instead of blurring its
// picture again; the store holds the shadows of the last frames shown, up to a fixed number.
class KnobShadow : public juce::ImageEffectFilter
{
public:
    KnobShadow();

    void applyEffect (juce::Image& image, juce::Graphics& g, float scaleFactor, float alpha) override;

    // The one shadow all knob looks share.
    static KnobShadow& shared();

    static constexpr size_t maxKept = 128;

private:
    struct Kept
    {
        int width = 0, height = 0, radius = 0;
        std::uint64_t hash = 0;
        std::vector<std::uint8_t> mask; // the picture's alpha, row by row
        juce::Image shadow; // the blurred alpha
        std::uint64_t lastUse = 0;
    };

    const juce::DropShadow shadow;
    std::mutex lock;
    std::vector<Kept> kept;
    std::uint64_t uses = 0;
};
