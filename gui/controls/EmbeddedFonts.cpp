#include "EmbeddedFonts.h"

#include <BinaryData.h>

namespace dizoda::fonts
{
Asset futura() { return { BinaryData::LeagueSpartanSemiBold_otf, BinaryData::LeagueSpartanSemiBold_otfSize }; }
Asset digital() { return { BinaryData::DSEG14ClassicItalic_ttf, BinaryData::DSEG14ClassicItalic_ttfSize }; }
Asset digitalBold()
{
    return { BinaryData::DSEG14ClassicBoldItalic_ttf, BinaryData::DSEG14ClassicBoldItalic_ttfSize };
}
Asset gothamBook() { return { BinaryData::CantarellRegular_otf, BinaryData::CantarellRegular_otfSize }; }
Asset quartzProBold() { return { BinaryData::DejaVuSansMonoBold_ttf, BinaryData::DejaVuSansMonoBold_ttfSize }; }
Asset quartzMono() { return { BinaryData::DejaVuSansMono_ttf, BinaryData::DejaVuSansMono_ttfSize }; }

juce::Font makeFont (Asset asset)
{
    return juce::Font (juce::Typeface::createSystemTypefaceFor (asset.data, (size_t) asset.size));
}

juce::Font makeFont (Asset asset, float height)
{
    auto font = makeFont (asset);
    font.setHeight (height);
    return font;
}
} // namespace dizoda::fonts
