#include "EmbeddedFonts.h"

#include <BinaryData.h>

#include <map>
#include <mutex>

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

namespace
{
    // Every editor, list and look-and-feel asks for the same few faces: each is parsed from its bytes once and
    // shared (a typeface is immutable once made). The cache goes with JUCE's own shutdown, so no typeface outlives
    // the library that drew it; a later start makes them again.
    class TypefaceCache : private juce::DeletedAtShutdown
    {
    public:
        static juce::Typeface::Ptr get (Asset asset)
        {
            const std::scoped_lock lock (mutex);
            if (instance == nullptr)
                instance = new TypefaceCache();
            auto& face = instance->faces[asset.data];
            if (face == nullptr)
                face = juce::Typeface::createSystemTypefaceFor (asset.data, (size_t) asset.size);
            return face;
        }

    private:
        ~TypefaceCache() override
        {
            const std::scoped_lock lock (mutex);
            instance = nullptr;
        }

        std::map<const char*, juce::Typeface::Ptr> faces;
        static inline std::mutex mutex;
        static inline TypefaceCache* instance = nullptr;
    };
} // namespace

juce::Font makeFont (Asset asset)
{
    return juce::Font (TypefaceCache::get (asset));
}

juce::Font makeFont (Asset asset, float height)
{
    auto font = makeFont (asset);
    font.setHeight (height);
    return font;
}
} // namespace dizoda::fonts
