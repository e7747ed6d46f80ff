#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace dizoda::fonts
{
// The panel's six faces. Freely licensed fonts stand in for the designed ones (their licences are beside
// them in resources/fonts): the geometric face is League Spartan, the two segment-display faces are DSEG14,
// the book face is Cantarell and the two display faces of the amber readouts are DejaVu Sans Mono.
struct Asset
{
    const char* data = nullptr;
    int size = 0;
};

Asset futura(); // geometric face of the panel captions
Asset digital(); // segment display, italic
Asset digitalBold(); // segment display, bold italic
Asset gothamBook(); // book face of lists
Asset quartzProBold(); // bold display face
Asset quartzMono(); // amber readouts

// A font on the typeface made from the embedded bytes (made once per process and shared).
juce::Font makeFont (Asset asset);
juce::Font makeFont (Asset asset, float height);

// Font heights differ between the desktop systems; Linux takes the macOS heights.
#if JUCE_WINDOWS
constexpr bool windowsFontHeights = true;
#else
constexpr bool windowsFontHeights = false;
#endif
} // namespace dizoda::fonts
