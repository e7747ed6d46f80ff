// Renders every control in several states into PNG files, so the panel's look can be checked by eye:
//   DIZODA_GALLERY_DIR=$PWD/gallery build/tests/controls/controls_tests --gtest_filter='Gallery.*'
// Without DIZODA_GALLERY_DIR the pictures go to a temporary folder that is removed afterwards.
#include "Gallery.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

namespace
{
juce::File galleryFolder (std::unique_ptr<juce::TemporaryFile>& temporary)
{
    auto dir = juce::SystemStats::getEnvironmentVariable ("DIZODA_GALLERY_DIR", {});
    if (dir.isNotEmpty())
        return juce::File::getCurrentWorkingDirectory().getChildFile (dir);
    temporary = std::make_unique<juce::TemporaryFile>();
    return temporary->getFile();
}

bool hasManyColours (const juce::Image& image)
{
    std::set<juce::uint32> colours;
    for (int y = 0; y < image.getHeight(); y += 3)
        for (int x = 0; x < image.getWidth(); x += 3)
            colours.insert (image.getPixelAt (x, y).getARGB());
    return colours.size() > 50;
}
} // namespace

TEST (Gallery, RendersEveryControlIntoPngFiles)
{
    std::unique_ptr<juce::TemporaryFile> temporary;
    auto folder = galleryFolder (temporary);
    ASSERT_TRUE (folder.createDirectory());

    auto pages = dizoda::gallery::makePages();
    dizoda::test::pumpMessages (50); // value refreshes arrive through the message loop
    for (auto& page : pages)
    {
        auto image = page.component->createComponentSnapshot (page.component->getLocalBounds(), true, 1.0f);
        EXPECT_TRUE (hasManyColours (image)) << page.name;
        auto file = folder.getChildFile (page.name + ".png");
        file.deleteFile();
        {
            juce::FileOutputStream out (file);
            ASSERT_TRUE (out.openedOk());
            juce::PNGImageFormat png;
            ASSERT_TRUE (png.writeImageToStream (image, out));
        }
        EXPECT_GT (file.getSize(), 1000) << page.name;
    }
    if (temporary != nullptr)
        folder.deleteRecursively();
}
