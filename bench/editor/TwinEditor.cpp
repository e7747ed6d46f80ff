/*
 * Builds a complete widget tree in one go, hidden pages included. The make functions walk a layout
 * table, turn each row's kind into a JUCE widget through the TwinPage factories, and hand it to
 * the page with a rectangle given as fractions of that page. The constructor then places the
 * finished pages and the header widgets at pixel rectangles and sets its own size last, which
 * starts the layout that runs down through the nested pages. The lower pages share one rectangle,
 * so changing page later is a matter of visibility, with nothing built or laid out again.
 */
#include "TwinEditor.h"

#include "EditorLayout.h"
#include "LibrarianPageLayout.h"
#include "MappingLayout.h"
#include "PanelEditorLayout.h"
#include "PanelExtendedLayout.h"
#include "PanelSequencerLayout.h"
#include "PanelSetupLayout.h"

#include <iterator>

namespace
{
// The pixel rectangles in the constructor are worked out from this size and do not scale
// afterwards, so the same two numbers must go to both editorRectangle and setSize.
constexpr int editorWidth = 1440, editorHeight = 852;

// The values are fractions of the parent, not pixels: 0.5 for w means half the parent's width.
// TwinPage multiplies them by its size when it lays out or paints.
juce::Rectangle<float> proportions (float x, float y, float w, float h)
{
    return { x, y, w, h };
}

// The layout headers each have a row type of their own; a template accepts any of them that has x,
// y, w and h, already stored as fractions.
template <typename Row>
juce::Rectangle<float> proportionsOf (const Row& row)
{
    return { row.x, row.y, row.w, row.h };
}

// A list of n items, as long as the page's own list of that kind.
juce::StringArray items (int n)
{
    // Numbering starts at 1, so items (3) gives ITEM 1, ITEM 2 and ITEM 3, and a count of zero or
    // less gives an empty list.
    juce::StringArray texts;
    for (int i = 1; i <= n; ++i)
        texts.add ("ITEM " + juce::String (i));
    return texts;
}

// Taking the array by reference lets N be deduced, so a list grows and shrinks with its layout
// table and no separate count has to be kept in step.
template <size_t N>
juce::StringArray items (const char* const (&texts)[N])
{
    juce::StringArray result;
    for (auto* text : texts)
        result.add (text);
    return result;
}

// Pictures that several pages use, looked up once for each instance. A juce::Image is a
// reference-counted handle, so the buttons share the pixels and keep them alive after this struct
// is gone.
struct Images
{
    juce::Image keyOff = TwinPage::image ("pushbutton_rectangleOff_png");
    juce::Image keyOn = TwinPage::image ("pushbutton_rectangleOn_png");
    juce::Image roundOff = TwinPage::image ("pushbutton_roundOff_png");
    juce::Image bigOff = TwinPage::image ("switchsquarebigOff_png");
    juce::Image bigOn = TwinPage::image ("switchsquarebigOn_png");
    juce::Image upOff = TwinPage::image ("arrow_upOff_10px_png");
    juce::Image upOn = TwinPage::image ("arrow_upOn_10px_png");
    juce::Image downOff = TwinPage::image ("arrow_downOff_10px_png");
    juce::Image downOn = TwinPage::image ("arrow_downOn_10px_png");
};

// The button gets no name. The Off picture is its normal state and the On picture its pressed one.
std::unique_ptr<juce::ImageButton> arrow (const Images& im, bool up)
{
    return TwinPage::imageButton ({}, up ? im.upOff : im.downOff, up ? im.upOn : im.downOn);
}

//==============================================================================
std::unique_ptr<TwinPage> makeUpperPage (const Images& im)
{
    namespace layout = panel_editor_layout;
    auto page = std::make_unique<TwinPage> (juce::Colours::black);
    page->addBackground (TwinPage::image ("dizoda_editor_background_png"), proportions (0, 0, 1, 1));
    page->addBackground (TwinPage::image ("topBar_png"), proportions (0, 0, 1, layout::headerHeight));

    // The switch has no default, so a new kind in the table needs a case here; without one its
    // rows would be skipped and the widget count would fall short.
    for (const auto& c : layout::controls)
    {
        const auto at = proportionsOf (c);
        switch (c.kind)
        {
            case layout::Kind::knob:
            case layout::Kind::bigKnob:
            case layout::Kind::octaveKnob:
            case layout::Kind::sourceKnob: page->add (TwinPage::knob (c.name), at); break;
            // A maximum of 3 with the factory's step of 1 gives four positions: 0, 1, 2 and 3.
            case layout::Kind::choiceWidget: page->add (TwinPage::linear (c.name, juce::Slider::LinearHorizontal, 3), at); break;
            case layout::Kind::rectSwitch:
            case layout::Kind::bankButton: page->add (TwinPage::imageButton (c.name, im.keyOff, {}), at); break;
            case layout::Kind::roundSwitch: page->add (TwinPage::imageButton (c.name, im.roundOff, {}), at); break;
            case layout::Kind::bigSwitch: page->add (TwinPage::imageButton (c.name, im.bigOff, im.bigOn), at); break;
            // The last argument is the visibility: a value popup is created and counted like the
            // other widgets but starts hidden.
            case layout::Kind::valuePopup: page->add (TwinPage::label (c.name, {}), at, false); break;
        }
    }
    return page;
}

std::unique_ptr<TwinPage> makeExtendedPage (const Images& im)
{
    namespace layout = panel_extended_layout;
    auto page = std::make_unique<TwinPage> (juce::Colours::black);
    page->addBackground (TwinPage::image ("extended_background_png"), proportions (0, 0, 1, 1));

    // Wheels, amounts and swing keep the factory's default range, while the curve and mode sliders
    // get a maximum of 1 and so have just two positions, 0 and 1.
    for (const auto& c : layout::controls)
    {
        const auto at = proportionsOf (c);
        switch (c.kind)
        {
            case layout::Kind::knob: page->add (TwinPage::knob (c.name), at); break;
            case layout::Kind::wheel: page->add (TwinPage::linear (c.name, juce::Slider::LinearVertical), at); break;
            case layout::Kind::modAmount:
            case layout::Kind::swing: page->add (TwinPage::linear (c.name, juce::Slider::LinearHorizontal), at); break;
            case layout::Kind::attackCurve:
            case layout::Kind::bfMode: page->add (TwinPage::linear (c.name, juce::Slider::LinearHorizontal, 1), at); break;
            case layout::Kind::toggle: page->add (TwinPage::imageButton (c.name, im.keyOff, im.keyOn), at); break;
            case layout::Kind::list: page->add (TwinPage::list (c.name, items (21)), at); break;
            case layout::Kind::valuePopup: page->add (TwinPage::label (c.name, {}), at, false); break;
        }
    }

    // These rows hold pixel bounds instead of fractions, so they go in through addFixed and stay
    // where they are whatever size the page takes.
    for (const auto& c : layout::offPage)
    {
        const juce::Rectangle<int> at (c.bounds.x, c.bounds.y, c.bounds.w, c.bounds.h);
        // This table has no kind to switch on, so the name decides: rows called "new label" become
        // labels and the rest become knobs. The juce::String makes this a comparison of text, not
        // of pointers.
        if (juce::String (c.name) == "new label")
            page->addFixed (TwinPage::label (c.name, {}), at);
        else
            page->addFixed (TwinPage::knob (c.name), at);
    }
    return page;
}

// One column of the step grid: the step number, two pitches, velocity, modulation and four switches.
std::unique_ptr<TwinPage> makeStepEditor (const juce::String& name)
{
    namespace layout = sequencer_layout;
    auto step = std::make_unique<TwinPage>();
    step->setName (name);
    const auto& rows = layout::gridRows;
    // The label is placed by its centre: 0.4873 minus half of 0.4937 puts its left edge near
    // 0.2405 and its right edge near 0.7342 of the column.
    step->add (TwinPage::label ("step", {}), proportions (0.4873f - 0.4937f / 2, rows[0].y, 0.4937f, rows[0].h));
    // Grid row 0 is the step number above, rows 1 to 4 are these sliders with values from 0 to
    // 127, and rows 5 and 6 hold the switches. Reordering gridRows would therefore change which
    // widget lands where.
    for (int r = 1; r <= 4; ++r)
        step->add (TwinPage::linear (rows[r].caption, juce::Slider::LinearHorizontal, 127), proportions (layout::switchLeftX, rows[r].y, 0.9494f, rows[r].h));

    // The array follows the screen: the first index is the row, the second the side. For r = 1 and
    // side = 0 it yields the skip picture, placed at the left of grid row 6.
    const char* switches[2][2] = { { "sequencerRestButtonOn_png", "sequencerTieButtonOn_png" },
                                   { "sequencerSkipButtonOn_png", "sequencerRatchetButtonOn_png" } };
    // The normal picture is left null, so a switch draws nothing until it is pressed or on, and
    // the page's background shows through.
    for (int r = 0; r < 2; ++r)
        for (int side = 0; side < 2; ++side)
            step->add (TwinPage::imageButton ({}, {}, TwinPage::image (switches[r][side])),
                       proportions (side == 0 ? layout::switchLeftX : layout::switchRightX, rows[5 + r].y, layout::switchWidth, rows[5 + r].h));
    return step;
}

std::unique_ptr<TwinPage> makeSequencerPage (const Images& im)
{
    namespace layout = sequencer_layout;
    auto page = std::make_unique<TwinPage> (juce::Colours::black);
    page->addBackground (TwinPage::image ("sequencer_background_png"), proportions (0, 0, 1, 1));

    for (const auto& item : layout::items)
    {
        const auto at = proportionsOf (item);
        switch (item.kind)
        {
            // A step is a whole TwinPage inside this one. Its own fractions refer to the step's
            // rectangle, so they are resolved when this page's layout gives the step its size.
            case layout::Kind::stepEditor: page->add (makeStepEditor (item.name), at); break;
            case layout::Kind::comboBox: page->add (TwinPage::list (item.name, items (21)), at); break;
            case layout::Kind::pushButton: page->add (TwinPage::imageButton (item.name, im.keyOff, {}), at); break;
            case layout::Kind::numberSlider:
            case layout::Kind::amountSlider: page->add (TwinPage::knob (item.name, 255), at); break;
            case layout::Kind::arrowUp: page->add (arrow (im, true), at); break;
            case layout::Kind::arrowDown: page->add (arrow (im, false), at); break;
        }
    }
    return page;
}

std::unique_ptr<TwinPage> makeSetupPage (const Images& im)
{
    namespace layout = dizoda::setup_layout;
    auto page = std::make_unique<TwinPage> (juce::Colours::black);
    page->addBackground (TwinPage::image ("setup_background_png"), proportions (0, 0, 1, 1));

    // Here the slider style depends on the kind: choices are rotary with four positions, the
    // others run from 0 to 255. Buttons get the same picture for both states, so a press does not
    // change their look.
    for (const auto& c : layout::controls)
    {
        const auto at = proportionsOf (c);
        switch (c.kind)
        {
            case layout::Kind::choiceWidget: page->add (TwinPage::linear (c.componentName, juce::Slider::Rotary, 3), at); break;
            case layout::Kind::linearSlider: page->add (TwinPage::linear (c.componentName, juce::Slider::LinearHorizontal, 255), at); break;
            case layout::Kind::numericSlider:
            case layout::Kind::varianceSlider: page->add (TwinPage::knob (c.componentName, 255), at); break;
            case layout::Kind::list: page->add (TwinPage::list (c.componentName, items (17)), at); break;
            case layout::Kind::toggle:
            case layout::Kind::actionButton: page->add (TwinPage::imageButton (c.componentName, im.keyOff, im.keyOff), at); break;
            case layout::Kind::arrowUp: page->add (arrow (im, true), at); break;
            case layout::Kind::arrowDown: page->add (arrow (im, false), at); break;
            // The component name identifies the label, while the text it displays comes from the
            // row's member field.
            case layout::Kind::label: page->add (TwinPage::label (c.componentName, c.member), at); break;
        }
    }
    return page;
}

// The CV and gate routing panel the mapping page scrolls.
std::unique_ptr<TwinPage> makeRoutingPanel (const Images&)
{
    namespace cv = dizoda::mapping_layout::cv;
    namespace layout = dizoda::mapping_layout;
    auto panel = std::make_unique<TwinPage>();
    // Two pictures stacked to fill the panel: the first covers the upper half, the second starts
    // at 0.5 and covers the lower half.
    panel->addBackground (TwinPage::image ("dizoda_editor_mapping_3cvs_area_png"), proportions (0, 0, 1, 0.5f));
    panel->addBackground (TwinPage::image ("dizoda_editor_mapping_1cv_2gates_area_png"), proportions (0, 0.5f, 1, 0.5f));

    // The choice is made on the row's list, not on a kind: a row that names a list becomes a combo
    // box filled from that table, and a row with none becomes a slider up to sliderMax.
    for (const auto& c : cv::controls)
    {
        const auto at = proportionsOf (c);
        switch (c.list)
        {
            case cv::List::cvSource: panel->add (TwinPage::list (c.name, items (layout::cvSources)), at); break;
            case cv::List::cvRange: panel->add (TwinPage::list (c.name, items (layout::cvRanges)), at); break;
            case cv::List::gateSource: panel->add (TwinPage::list (c.name, items (layout::gateSources)), at); break;
            case cv::List::gateLevel: panel->add (TwinPage::list (c.name, items (layout::gateLevels)), at); break;
            case cv::List::none: panel->add (TwinPage::linear (c.name, juce::Slider::LinearHorizontal, cv::sliderMax), at); break;
        }
    }

    // Loaded before the loop because each arrow reuses them. The table gives an arrow just its
    // position and direction; width and height are common to them all.
    const auto upOff = TwinPage::image ("arrow_upOffcrop_png"), upOn = TwinPage::image ("arrow_upOncrop_png");
    const auto downOff = TwinPage::image ("arrow_downOffcrop_png"), downOn = TwinPage::image ("arrow_downOncrop_png");
    for (const auto& a : cv::arrows)
        panel->add (TwinPage::imageButton ({}, a.up ? upOff : downOff, a.up ? upOn : downOn), proportions (a.x, a.y, cv::arrowW, cv::arrowH));

    // The viewport shows its content at the content's own size, so the panel has to set one
    // itself. It comes last because the resulting layout reaches only children that have already
    // been added.
    panel->setSize (cv::designWidth, cv::designHeight);
    return panel;
}

// The grid of controllers 1 to 119: a frame, the number and the list of targets in each row.
std::unique_ptr<TwinPage> makeControllerGrid (int comboHeight)
{
    namespace layout = dizoda::mapping_layout;
    auto grid = std::make_unique<TwinPage>();
    const auto frame = TwinPage::image ("window_png");
    // "unassigned" goes in front of the table's targets. The list factory numbers its items from
    // 1, so it gets item ID 1 and the first real target gets ID 2.
    juce::StringArray targets { "unassigned" };
    targets.addArray (items (layout::ccTargets));

    // Each controller adds three widgets, so the whole range of 119 makes 357 children of the
    // grid, before counting what the combo boxes contain.
    for (int cc = layout::firstCc; cc <= layout::lastCc; ++cc)
    {
        // Controller numbers start at 1 but rows at 0: controller 1 takes row 0 and controller 119
        // takes row 118. The rectangles come back in pixels, at a scale of 1.
        const auto row = layout::gridRow (cc - 1, 1.0f, comboHeight);
        const juce::String number (cc);
        grid->addFixed (TwinPage::imageButton (number, frame, {}), row.button);
        grid->addFixed (TwinPage::label ({}, number), row.label);

        // Controllers that cannot be assigned still get a combo box, so the rows stay uniform, but
        // it is empty and disabled.
        const auto kind = layout::ccClass (cc);
        // addFixed takes over the box and returns a reference to it, which stays valid for as long
        // as the grid keeps the child.
        auto& box = grid->addFixed (TwinPage::list (number, kind == layout::CcClass::assignable ? targets : juce::StringArray()), row.combo);
        box.setEnabled (kind == layout::CcClass::assignable);
    }

    grid->setSize (layout::gridWidth, layout::gridHeight);
    return grid;
}

// Takes ownership of the content, which must already have its size: the viewport moves it about
// but does not resize it to fit.
std::unique_ptr<juce::Viewport> scrolling (std::unique_ptr<juce::Component> content)
{
    auto viewport = std::make_unique<juce::Viewport>();
    // Shows the vertical bar and no horizontal one. The last two arguments also rule out scrolling
    // in a direction whose bar is hidden.
    viewport->setScrollBarsShown (true, false, false, false);
    viewport->setScrollBarThickness (dizoda::mapping_layout::scrollBarThickness);
    // The true makes the viewport delete the content, so release() hands over ownership and must
    // not be replaced by get(), which would lead to a double deletion.
    viewport->setViewedComponent (content.release(), true);
    return viewport;
}

std::unique_ptr<TwinPage> makeMappingPage (const Images& im)
{
    namespace layout = dizoda::mapping_layout;
    auto page = std::make_unique<TwinPage> (juce::Colour (0xff202020));
    // The picture spans the full width but takes its height from the layout; whatever it leaves
    // uncovered shows the page's fill colour.
    page->addBackground (TwinPage::image ("mapping_background_png"), proportions (0, 0, 1, layout::backgroundHeight));
    // The grid's rows are fixed in pixels, so they need a combo height in pixels too. It is taken
    // from one of this page's own lists at the design size, which keeps the two kinds of box
    // equally tall.
    const int comboHeight = layout::boundsAt (layout::control ("extPitchCombo"), layout::designWidth, layout::designHeight).getHeight();

    for (const auto& c : layout::controls)
    {
        const auto at = proportionsOf (c);
        const juce::String member (c.member);
        switch (c.kind)
        {
            case layout::Kind::list:
                // The kind does not say which texts a list holds, so the member name does:
                // extGateCombo offers the gate targets, the other lists the continuous ones.
                page->add (TwinPage::list (c.componentName, member == "extGateCombo" ? items (layout::gateTargets) : items (layout::continuousTargets)), at);
                break;
            case layout::Kind::toggle:
            case layout::Kind::actionButton: page->add (TwinPage::imageButton (c.componentName, im.keyOff, im.keyOn), at); break;
            case layout::Kind::viewport:
                // Both viewports have the same kind as well. cvViewport gets the routing panel and
                // any other viewport row gets the controller grid.
                page->add (scrolling (member == "cvViewport" ? std::unique_ptr<juce::Component> (makeRoutingPanel (im))
                                                              : std::unique_ptr<juce::Component> (makeControllerGrid (comboHeight))),
                           at);
                break;
        }
    }
    return page;
}

std::unique_ptr<TwinPage> makeLibrarianPage (const Images& im)
{
    namespace layout = librarianpage;
    auto page = std::make_unique<TwinPage>();
    page->addBackground (TwinPage::image ("library_background_png"), proportions (0, 0, 1, 1));
    const auto cross = TwinPage::image ("librarian_x_png");

    for (const auto& item : layout::items)
    {
        // This table is in design units, so x and w are divided by the design width, y and h by
        // the design height. Converting to float before dividing keeps the fractions, which an
        // integer division would cut to zero.
        const auto at = proportions ((float) item.x / layout::designWidth, (float) item.y / layout::designHeight,
                                     (float) item.w / layout::designWidth, (float) item.h / layout::designHeight);
        const juce::String name (item.name);
        switch (item.kind)
        {
            case layout::Kind::table:
                // One table kind covers three JUCE classes, told apart by name. None is given a
                // model or a root item, so they open without rows.
                if (name == "folderBrowser")
                    page->add (std::make_unique<juce::TreeView> (name), at);
                else if (name == "bankTable")
                    page->add (std::make_unique<juce::ListBox> (name), at);
                else
                {
                    auto table = std::make_unique<juce::TableListBox> (name);
                    // The column IDs are 1 and 2 because JUCE does not accept 0 as a column ID.
                    // Together the widths come to 555 pixels and do not scale with the page.
                    table->getHeader().addColumn ("CATEGORY", 1, 176);
                    table->getHeader().addColumn ("NAME", 2, 379);
                    // categoriesEditor is the one table that starts hidden.
                    page->add (std::move (table), at, name != "categoriesEditor");
                }
                break;
            case layout::Kind::button:
            case layout::Kind::toggle:
            case layout::Kind::smallToggle: page->add (TwinPage::imageButton (name, im.keyOff, im.keyOn), at); break;
            case layout::Kind::smallButton: page->add (TwinPage::imageButton (name, cross, cross), at); break;
            case layout::Kind::textField: page->add (std::make_unique<juce::TextEditor> (name), at); break;
            case layout::Kind::hitArea: page->add (std::make_unique<juce::TextButton> (name), at); break;
            // These rows exist for the sake of the widget count and the cost of construction; they
            // are added invisible, with the up arrow as a picture.
            case layout::Kind::hidden: page->add (TwinPage::imageButton (name, im.upOff, im.upOn), at, false); break;
        }
    }
    return page;
}

// The preset selector in the header: the list, the preset's name, its number and the two arrows.
std::unique_ptr<TwinPage> makePresetSelector()
{
    auto selector = std::make_unique<TwinPage>();
    selector->add (TwinPage::list ("selector", items (128)), proportions (0, 0.0909f, 0.9087f, 0.9546f));
    selector->add (TwinPage::label ("label", {}), proportions (0.0385f, 1.2727f, 0.601f, 0.3636f));
    selector->add (TwinPage::label ("label2", {}), proportions (0.9087f, 0, 0.0914f, 1));
    // The subtraction places the arrow by its bottom edge: it runs from 0.5682 down to 0.9546. The
    // up arrow below starts at 0.1136 and ends at 0.5, so the two do not overlap.
    selector->add (TwinPage::imageButton ("presetDecrement_k", TwinPage::image ("arrow_downPresetSelectorOff_png"), TwinPage::image ("arrow_downPresetSelectorOn_png")),
                   proportions (0.899f, 0.9546f - 0.3864f, 0.0865f, 0.3864f));
    selector->add (TwinPage::imageButton ("presetIncrement_k", TwinPage::image ("arrow_upPresetSelectorOff_png"), TwinPage::image ("arrow_upPresetSelectorOn_png")),
                   proportions (0.899f, 0.1136f, 0.0865f, 0.3864f));
    return selector;
}
} // namespace

//==============================================================================
TwinEditor::TwinEditor()
    : TwinPage (juce::Colour (0xff141517))
{
    using namespace dizoda::layout;
    // Needed just while the pages are built; the buttons hold their own handles to the pictures.
    const Images im;
    // Turns an entry of the layout table into whole pixels for the fixed editor size. Children use
    // this one, while the painted areas below remain fractions.
    const auto at = [] (EditorChild child) { return editorRectangle (editorRects[child], editorWidth, editorHeight); };
    const auto paintArea = [] (PaintArea area) {
        const auto& r = paintRects[area];
        return proportions (r.x, r.y, r.w, r.h);
    };

    addBackground (image ("topBar_png"), paintArea (topBarArea));
    // The frame pieces are drawn twice, behind the children and again over them, so that the frame
    // stays on top where a page reaches into it.
    for (auto area : { frameBottomArea, frameLeftArea, frameRightArea })
    {
        const auto* name = area == frameBottomArea ? "move_frameBottom_png" : area == frameLeftArea ? "move_frameLeft_png" : "move_frameRight_png";
        addBackground (image (name), paintArea (area));
        addOverlay (image (name), paintArea (area));
    }

    // The members are plain pointers into children that this editor owns, so they must not be
    // deleted. Later children lie in front of earlier ones. setup, sequencer, mapping and extended
    // share the lowerPages rectangle, and of these extended alone starts visible.
    upper = &addFixed (makeUpperPage (im), at (upperPanel));
    setup = &addFixed (makeSetupPage (im), at (lowerPages), false);
    sequencer = &addFixed (makeSequencerPage (im), at (lowerPages), false);
    librarian = &addFixed (makeLibrarianPage (im), at (librarianPage), false);
    mapping = &addFixed (makeMappingPage (im), at (lowerPages), false);
    extended = &addFixed (makeExtendedPage (im), at (lowerPages));

    // A hidden overlay added after the pages, so it would lie over them when shown. The fractions
    // of its button and message refer to the overlay's rectangle, not to the editor.
    auto progress = std::make_unique<TwinPage>();
    progress->add (std::make_unique<juce::TextButton> ("Cancel"), proportions (0.45f, 0.55f, 0.1f, 0.04f));
    progress->add (label ("message", {}), proportions (0.3f, 0.45f, 0.4f, 0.05f));
    addFixed (std::move (progress), at (progressOverlay), false);

    // With no pressed picture, ImageButton falls back to the normal one, so the page buttons look
    // the same when pressed. The action buttons in the next loop do change.
    for (auto child : { showEditorButton, showSequencerButton, showSetupButton, showMappingButton, showLibrarianButton })
        addFixed (imageButton (editorRects[child].name, im.keyOff, {}), at (child));
    for (auto child : { saveButton, saveAsButton, captureButton, randomizeButton, initButton })
        addFixed (imageButton (editorRects[child].name, im.keyOff, im.keyOn), at (child));

    addFixed (makePresetSelector(), at (presetSelector));
    addFixed (list (editorRects[categorySelector].name, items (16)), at (categorySelector));
    addFixed (label (editorRects[categoryLabel].name, {}), at (categoryLabel));
    addFixed (imageButton (editorRects[categoryIncrement].name, image ("arrow_upPresetSelectorOff_png"), image ("arrow_upPresetSelectorOn_png")),
              at (categoryIncrement));
    addFixed (imageButton (editorRects[categoryDecrement].name, image ("arrow_downPresetSelectorOff_png"), image ("arrow_downPresetSelectorOn_png")),
              at (categoryDecrement));
    addFixed (imageButton (editorRects[midiLight].name, image ("zelkLogoMidiMonitorOff_png"), image ("zelkLogoMidiMonitorOn_png")), at (midiLight));

    // Must stay last. Adding a child merely records its rectangle; this call triggers resized(),
    // which gives the children their bounds and so lays out the pages inside them.
    setSize (editorWidth, editorHeight);
}

// Hidden pages already have their bounds from the constructor, so visibility is enough. A null
// pointer, or a page outside these four, hides all four; the librarian and the upper panel are
// left as they are.
void TwinEditor::showLowerPage (TwinPage* page)
{
    for (auto* lower : { extended, sequencer, setup, mapping })
        lower->setVisible (lower == page);
}

// Walks the live component tree instead of the layout tables, so it includes hidden widgets and
// the parts JUCE creates itself, such as a viewport's scroll bars. The editor is not counted.
int TwinEditor::countWidgets() const
{
    // A std::function because the lambda calls itself through the captured reference. A component
    // adds 1 for each child plus that child's own total: a page holding two childless buttons
    // contributes 3 to its parent.
    std::function<int (const juce::Component&)> count = [&] (const juce::Component& c) {
        int n = 0;
        for (auto* child : c.getChildren())
            n += 1 + count (*child);
        return n;
    };
    return count (*this);
}
