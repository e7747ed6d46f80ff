// The sequencer page's background: section captions, field boxes with their captions, the step grid with its row
// captions and switch marks, all drawn from the page's own layout table. Its small arrows are the setup page's.
#include "ArtKit.h"

#include "pages/PanelSequencerLayout.h"

#include <map>

namespace art
{
namespace
{
namespace L = sequencer_layout;

// Colours are written 0xAARRGGBB, so the leading ff makes each of these opaque.
const Colour panelTop (0xff2b2d31);
const Colour panelBottom (0xff1b1c1f);
const Colour captionColour (0xffd9d9d6);
const Colour sectionColour (0xffeeeeea);
const Colour ruleColour (0xff6b6e74);
const Colour fieldColour (0xff0c0c0d);

// Horizontal values scale with the design width and vertical ones with its height. The rectangle
// is built in whole pixels before it becomes float.
Rectangle<float> designRect (const L::Item& item)
{
    return Rectangle<int> (L::pixels (item.x, L::designWidth), L::pixels (item.y, L::designHeight),
                           L::pixels (item.w, L::designWidth), L::pixels (item.h, L::designHeight))
        .toFloat();
}

// Only the area's top, left and width count; its height is never read, so a long caption runs on
// below it. At height 9.5 each line takes 9.975 pixels, and two lines take 19.95.
void drawCaption (Graphics& g, const String& text, Rectangle<float> area, Justification justification, float height)
{
    g.setFont (labelFont (height));
    g.setColour (captionColour);
    const auto lines = StringArray::fromLines (text);
    const auto lineHeight = height * 1.05f;
    auto top = area.getY();
    for (const auto& line : lines)
    {
        g.drawText (line, Rectangle<float> (area.getX(), top, area.getWidth(), lineHeight), justification, false);
        top += lineHeight;
    }
}

// A recessed display box: near black with a dark rim and a faint light edge below.
void drawField (Graphics& g, Rectangle<float> box)
{
    // The light edge goes first, one pixel lower, so that the fill and rim drawn after it cover
    // all but its lower lip.
    g.setColour (Colours::white.withAlpha (0.07f));
    g.drawRoundedRectangle (box.translated (0, 1.0f), 3.0f, 1.0f);
    g.setColour (fieldColour);
    g.fillRoundedRectangle (box, 3.0f);
    g.setColour (Colours::black);
    g.drawRoundedRectangle (box, 3.0f, 1.0f);
}

// Writes the text midway between left and right and fills the space on each side with a rule. For
// a span of 100 to 200 and text 48 wide, the caption takes 120 to 180 and the rules 100 to 120 and
// 180 to 200.
void drawSectionCaption (Graphics& g, const String& text, float left, float right, float y)
{
    const auto height = 11.5f;
    g.setFont (labelFont (height));
    // The font has to be set before this measurement. The extra 12 pixels leave a gap of 6 at each
    // end of the text.
    const auto textWidth = (float) g.getCurrentFont().getStringWidthFloat (text) + 12.0f;
    const auto centre = (left + right) * 0.5f;
    g.setColour (sectionColour);
    g.drawText (text, Rectangle<float> (centre - textWidth * 0.5f, y, textWidth, height + 2.0f), Justification::centred, false);
    g.setColour (ruleColour);
    const auto ruleY = y + height * 0.5f + 1.0f;
    // Text wider than the span leaves no room for a rule; without these two tests the lines would
    // run backwards through the caption.
    if (centre - textWidth * 0.5f > left)
        g.drawLine (left, ruleY, centre - textWidth * 0.5f, ruleY, 1.0f);
    if (centre + textWidth * 0.5f < right)
        g.drawLine (centre + textWidth * 0.5f, ruleY, right, ruleY, 1.0f);
}

// Goes through the layout table twice: first to join the members of each field into one box, then
// to place captions and measure the sections from those finished boxes.
Image sequencerBackground()
{
    auto image = blankImage (L::designWidth, L::designHeight);
    Graphics g (image);
    g.setGradientFill (ColourGradient (panelTop, 0, 0, panelBottom, 0, (float) L::designHeight, false));
    g.fillAll();

    // Fields: the members of one field share one dark box; a divider stands where the arrows begin.
    std::map<String, Rectangle<float>> fields;
    std::map<String, float> dividers;
    for (const auto& item : L::items)
    {
        const String field (item.field);
        // An item without a field name gets no box here; the second pass uses its own rectangle
        // instead.
        if (field.isEmpty())
            continue;
        const auto r = designRect (item);
        // The right side is evaluated before the left one inserts the key, so count still tells
        // whether this is the field's first member. Members spanning x 10 to 40 and 42 to 52 join
        // into 10 to 52.
        fields[field] = fields.count (field) != 0 ? fields[field].getUnion (r) : r;
        // With the arrow at x 42 the divider lies at 40.5, so its one-pixel line fills the column
        // from 40 to 41.
        if (item.kind == L::Kind::arrowUp)
            dividers[field] = r.getX() - 1.5f;
    }

    std::map<String, Rectangle<float>> fieldBoxes;
    for (const auto& [name, area] : fields)
    {
        const auto box = area.expanded (4.0f, 3.0f);
        // Kept for the second pass, so that captions and section spans follow the drawn box and
        // not the bare controls.
        fieldBoxes[name] = box;
        drawField (g, box);
        // Asking count first matters: dividers[name] on a missing key would insert 0 and draw a
        // line at the image's left edge.
        if (dividers.count (name) != 0)
        {
            g.setColour (Colour (0xff3c3e42));
            g.drawLine (dividers[name], box.getY() + 3.0f, dividers[name], box.getBottom() - 3.0f, 1.0f);
        }
    }

    // Each section's caption runs over the span of its controls, the caption of each field or button under it.
    float sectionLeft[L::numSections], sectionRight[L::numSections];
    for (int s = 0; s < L::numSections; ++s)
    {
        // The span starts inside out, so the first item replaces both ends. A section that gets no
        // item stays that way and fails the right > left test below.
        sectionLeft[s] = (float) L::designWidth;
        sectionRight[s] = 0.0f;
    }

    const auto captionTop = 62.0f;
    for (const auto& item : L::items)
    {
        // Step editors neither widen a section nor get a caption here; the grid below has its own
        // row captions.
        if (item.kind == L::Kind::stepEditor)
            continue;
        auto r = designRect (item);
        if (String (item.field).isNotEmpty())
            r = fieldBoxes[item.field];
        // The section number is used directly as an index, so it must stay below numSections.
        sectionLeft[item.section] = jmin (sectionLeft[item.section], r.getX());
        sectionRight[item.section] = jmax (sectionRight[item.section], r.getRight());

        const String caption (item.caption);
        if (caption.isNotEmpty())
        {
            // Narrow controls still get 74 pixels for their caption: one from x 100 to 124 has its
            // text area from 75 to 149. Members of one field share r, so captions on two of them
            // would land on top of each other.
            const auto width = jmax (r.getWidth(), 74.0f);
            drawCaption (g, caption, Rectangle<float> (r.getCentreX() - width * 0.5f, captionTop, width, 24.0f), Justification::centredTop, 9.5f);
        }
    }

    for (int s = 0; s < L::numSections; ++s)
        if (String (L::sectionCaptions[s]).isNotEmpty() && sectionRight[s] > sectionLeft[s])
            drawSectionCaption (g, L::sectionCaptions[s], sectionLeft[s] - 6.0f, sectionRight[s] + 6.0f, 6.0f);

    // The step grid: one column under each step editor, alternately darker and lighter.
    const auto& firstEditor = L::items[0];
    const auto gridTop = (float) L::pixels (firstEditor.y, L::designHeight);
    const auto gridHeight = (float) L::pixels (firstEditor.h, L::designHeight);
    const auto editorWidth = (float) L::pixels (firstEditor.w, L::designWidth);
    const auto gridRight = (float) (L::gridLeft + L::gridColumns * L::gridColumnWidth);

    g.setColour (Colours::black.withAlpha (0.5f));
    // This backing reaches one pixel further than the columns on all four sides, which leaves a
    // thin dark border around them.
    g.fillRect (Rectangle<float> ((float) L::gridLeft - 1.0f, gridTop - 4.0f, gridRight - (float) L::gridLeft + 2.0f, gridHeight + 8.0f));
    for (int c = 0; c < L::gridColumns; ++c)
    {
        const Rectangle<float> column ((float) (L::gridLeft + c * L::gridColumnWidth), gridTop - 3.0f, (float) L::gridColumnWidth, gridHeight + 6.0f);
        g.setColour (c % 2 == 0 ? Colour (0xff232427) : Colour (0xff2e3034));
        g.fillRect (column);
    }

    for (const auto& row : L::gridRows)
    {
        // Row positions are fractions of the grid height: y 0.5 and h 0.1 in a grid 200 high give
        // a band 20 high, starting 100 below the grid's top.
        const Rectangle<float> band (0.0f, gridTop + row.y * gridHeight, (float) L::designWidth, row.h * gridHeight);
        drawCaption (g, row.caption, Rectangle<float> (4.0f, band.getCentreY() - 5.5f, (float) L::gridLeft - 10.0f, 12.0f), Justification::centredRight, 9.0f);
        drawCaption (g, row.caption, Rectangle<float> (gridRight + 6.0f, band.getCentreY() - 5.5f, (float) L::designWidth - gridRight - 8.0f, 12.0f), Justification::centredLeft, 9.0f);

        // A left mark makes a switch row. Of the others, those below the top are value rows, and a
        // row at y 0 without marks gets only its two captions.
        const bool isSwitchRow = String (row.leftMark).isNotEmpty();
        const bool isValueRow = ! isSwitchRow && row.y > 0.0f;
        for (int c = 0; c < L::gridColumns; ++c)
        {
            const auto editorX = (float) L::pixels (L::items[c].x, L::designWidth);
            if (isValueRow)
            {
                drawField (g, Rectangle<float> (editorX + 3.0f, band.getY() + 1.0f, editorWidth - 7.0f, band.getHeight() - 2.0f));
                continue;
            }
            if (! isSwitchRow)
                continue;
            for (int half = 0; half < 2; ++half)
            {
                // Switch positions and widths are fractions of the editor's width, so both keys
                // move and scale with their column.
                const Rectangle<float> key (editorX + (half == 0 ? L::switchLeftX : L::switchRightX) * editorWidth, band.getY(),
                                            L::switchWidth * editorWidth, band.getHeight());
                drawKey (g, key, 3.0f, false, false);
                g.setFont (labelFont (10.0f));
                g.setColour (Colour (0xffa7a9ad));
                g.drawText (half == 0 ? row.leftMark : row.rightMark, key.translated (0, 0.5f), Justification::centred, false);
            }
        }
    }

    return image;
}

} // namespace

DIZODA_ART ("sequencer_background", [] { return sequencerBackground(); });
} // namespace art
