// What the editor shares or sets up once to open faster must leave every control as it was: the embedded faces
// are made once and shared, and the number slider's bar gets its text box once, after its style and colours.
#include "Dizoda_NumSlider.h"
#include "EmbeddedFonts.h"
#include "RenderSupport.h"

#include <gtest/gtest.h>

namespace
{
juce::Image drawText (const juce::Font& font, const juce::String& text)
{
    // The image starts fully transparent, so a pixel with any alpha belongs to the drawn text;
    // pixelsDrawn relies on this.
    juce::Image image (juce::Image::ARGB, 160, 40, true);
    juce::Graphics g (image);
    g.setColour (juce::Colours::white);
    g.setFont (font);
    g.drawText (text, image.getBounds(), juce::Justification::centredLeft, false);
    return image;
}

int pixelsThatDiffer (const juce::Image& a, const juce::Image& b)
{
    // Images of different sizes give -1, so a test that expects 0 fails instead of comparing only
    // the part they share.
    if (a.getBounds() != b.getBounds())
        return -1;
    int differing = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                ++differing;
    return differing;
}

// Guards the comparisons: two blank images differ in 0 pixels, so a test must also show that
// something was drawn.
int pixelsDrawn (const juce::Image& image)
{
    int drawn = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
                ++drawn;
    return drawn;
}

struct Face
{
    const char* name;
    dizoda::fonts::Asset (*asset)();
};

const Face faces[] = { { "futura", dizoda::fonts::futura },
                       { "digital", dizoda::fonts::digital },
                       { "digitalBold", dizoda::fonts::digitalBold },
                       { "gothamBook", dizoda::fonts::gothamBook },
                       { "quartzProBold", dizoda::fonts::quartzProBold },
                       { "quartzMono", dizoda::fonts::quartzMono } };

// The bar as it was set up before it learnt to take its text box last: the reference for its state.
std::unique_ptr<juce::Slider> barSetUpStepByStep()
{
    // The order of these calls is part of the reference: the text box is set after the thumb
    // colour and before the text colour. Keep it even where the slider under test does it
    // differently.
    auto bar = std::make_unique<juce::Slider> ("bar");
    bar->setSliderStyle (juce::Slider::LinearBar);
    bar->setRange (0, 127, 1);
    bar->setColour (juce::Slider::thumbColourId, juce::Colour (0xc5605406));
    bar->setTextBoxStyle (juce::Slider::TextBoxLeft, false, 80, 20);
    // The leading 00 is the alpha, so this text colour is fully transparent. The box's text is
    // therefore compared through its label and not only by pixels.
    bar->setColour (juce::Slider::textBoxTextColourId, juce::Colour (0x00fbd200));
    bar->setInterceptsMouseClicks (false, false);
    return bar;
}

// Finds the label a JUCE slider uses as its text box, or null if it has none. The slider owns the
// label and may replace it when its style or look changes, so fetch it after the set-up is done.
juce::Label* valueBoxOf (juce::Slider& slider)
{
    for (auto* child : slider.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label;
    return nullptr;
}
} // namespace

TEST (SharedFaces, EachFaceIsMadeOnceAndTheFacesStayApart)
{
    for (const auto& face : faces)
    {
        const auto first = dizoda::fonts::makeFont (face.asset());
        const auto sized = dizoda::fonts::makeFont (face.asset(), 23.0f);
        // Two null pointers would compare equal below, so a face that failed to load has to stop
        // the test here.
        ASSERT_NE (first.getTypefacePtr(), nullptr) << face.name;
        // Compares the pointers and not the contents: asking for another height must return the
        // same typeface object, with the height kept in the font.
        EXPECT_EQ (first.getTypefacePtr(), sized.getTypefacePtr()) << face.name;
        EXPECT_EQ (sized.getHeight(), 23.0f) << face.name;
        for (const auto& other : faces)
            if (&other != &face)
                EXPECT_NE (first.getTypefacePtr(), dizoda::fonts::makeFont (other.asset()).getTypefacePtr())
                    << face.name << " and " << other.name;
    }
}

TEST (SharedFaces, SharedFaceDrawsTheGlyphsOfAFaceMadeFromItsOwnBytes)
{
    // A height asked for by one user must not leak into another's font: draw each face at two heights, the
    // shared one after the other height was used, against a typeface made alone from the same bytes.
    for (const auto& face : faces)
        for (const float height : { 11.0f, 20.0f })
        {
            const auto asset = face.asset();
            (void) dizoda::fonts::makeFont (asset, height == 11.0f ? 20.0f : 11.0f);
            juce::Font alone (juce::Typeface::createSystemTypefaceFor (asset.data, (size_t) asset.size));
            alone.setHeight (height);
            const auto shared = drawText (dizoda::fonts::makeFont (asset, height), "A0 -12 Wq");
            const auto own = drawText (alone, "A0 -12 Wq");
            // Without this, a face that draws nothing would pass the comparison below.
            EXPECT_GT (pixelsDrawn (own), 20) << face.name << " " << height;
            EXPECT_EQ (pixelsThatDiffer (shared, own), 0) << face.name << " " << height;
        }
}

TEST (NumberSliderBar, TakesTheStateOfABarSetUpStepByStep)
{
    Dizoda_NumSlider number ("SequenceFirstStep");
    auto* bar = number.getSliderBar();
    const auto reference = barSetUpStepByStep();
    ASSERT_NE (bar, nullptr);

    EXPECT_EQ (bar->getName(), reference->getName());
    EXPECT_EQ (bar->getSliderStyle(), reference->getSliderStyle());
    EXPECT_EQ (bar->getRange(), reference->getRange());
    EXPECT_EQ (bar->getInterval(), reference->getInterval());
    // The text box's place and size are checked against fixed values, so these checks do not
    // depend on the reference bar.
    EXPECT_EQ (bar->getTextBoxPosition(), juce::Slider::TextBoxLeft);
    EXPECT_EQ (bar->getTextBoxWidth(), 80);
    EXPECT_EQ (bar->getTextBoxHeight(), 20);
    EXPECT_EQ (bar->isTextBoxEditable(), reference->isTextBoxEditable());
    EXPECT_EQ (bar->getWantsKeyboardFocus(), reference->getWantsKeyboardFocus());
    // Catches a second text box left behind as well as a missing one, since the text box is a
    // child of the slider.
    EXPECT_EQ (bar->getNumChildComponents(), reference->getNumChildComponents());
    // The reference sets the first two colours and leaves the other two alone. The
    // isColourSpecified check matters for those: a colour set to the same value as the default
    // would look equal to findColour alone.
    for (const int id : { (int) juce::Slider::thumbColourId, (int) juce::Slider::textBoxTextColourId, (int) juce::Slider::trackColourId, (int) juce::Slider::textBoxOutlineColourId })
    {
        EXPECT_EQ (bar->findColour (id), reference->findColour (id)) << std::hex << id;
        EXPECT_EQ (bar->isColourSpecified (id), reference->isColourSpecified (id)) << std::hex << id;
    }

    auto* box = valueBoxOf (*bar);
    auto* referenceBox = valueBoxOf (*reference);
    ASSERT_NE (box, nullptr);
    ASSERT_NE (referenceBox, nullptr);
    EXPECT_EQ (box->getText(), referenceBox->getText());
    // The reference bar is never given a value, so it stands at the start of its 0 to 127 range.
    // The fixed text also rules out both boxes being wrong in the same way.
    EXPECT_EQ (box->getText(), "0");
    EXPECT_EQ (box->getWantsKeyboardFocus(), referenceBox->getWantsKeyboardFocus());
    EXPECT_EQ (box->isEditableOnDoubleClick(), referenceBox->isEditableOnDoubleClick());
    EXPECT_EQ (box->getMouseCursor(), referenceBox->getMouseCursor());
    // The TextEditor colours are included because a JUCE label hands them to the editor it opens
    // for typing.
    for (const int id : { (int) juce::Label::textColourId, (int) juce::Label::backgroundColourId, (int) juce::Label::outlineColourId, (int) juce::TextEditor::textColourId, (int) juce::TextEditor::backgroundColourId, (int) juce::TextEditor::highlightColourId })
        EXPECT_EQ (box->findColour (id), referenceBox->findColour (id)) << std::hex << id;
}

TEST (NumberSliderBar, DrawsAsABarSetUpStepByStep)
{
    struct Case
    {
        int value;
        int offset;
    };
    // Both ends and the middle of the range without an offset, then a small value with an offset
    // of 1.
    for (const auto c : { Case { 0, 0 }, Case { 64, 0 }, Case { 127, 0 }, Case { 3, 1 } })
    {
        Dizoda_NumSlider number ("SequenceFirstStep");
        number.setRange (0, 127, 1);
        number.setOffset (c.offset);
        number.setValue (c.value, juce::sendNotificationSync);
        number.setDisplayBar (true, false);
        auto* bar = number.getSliderBar();
        ASSERT_TRUE (bar->isVisible());

        const auto reference = barSetUpStepByStep();
        // Bounds and value are copied from the bar itself, so this test covers how the bar is
        // drawn and not how the number and offset are turned into its value.
        reference->setBounds (bar->getBounds());
        reference->setValue (bar->getValue(), juce::dontSendNotification);
        const auto ours = dizoda::test::render (*bar);
        EXPECT_GT (pixelsDrawn (ours), 0) << c.value;
        EXPECT_EQ (pixelsThatDiffer (ours, dizoda::test::render (*reference)), 0) << c.value << " " << c.offset;
    }
}
