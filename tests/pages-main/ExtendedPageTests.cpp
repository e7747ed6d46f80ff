// The extended page without a window: its children and layout, its selection lists, the clock divisions that
// move their rates under Sync, and the pitch wheel that plays pitch bend, springs back and follows the instrument.
#include "BindingFixture.h"

#include "PanelExtended.h"
#include "PanelExtendedLayout.h"
#include "ParameterRows.h"

#include <set>

using namespace dizoda;
using namespace dizoda::test;

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
// Positions in the processor's parameter list. They index the vector that allParameters returns
// and appear in the host's gesture record.
constexpr int pitchWheelParam = 0, modWheelParam = 1, arpRate = 2, arpSync = 3, arpClkDiv = 12, lfo1Rate = 22, lfo1Sync = 24,
              lfo1ClkDiv = 26, lfo2Rate = 47, lfo2Sync = 49, lfo2ClkDiv = 51, mod1PgmDest = 42, fEgClkDiv = 117, aEgClkDiv = 139,
              fEgSync = 115, aEgSync = 137, seqModDest = 159, arpSyncSrc = 13, kbOctave = 150, kbTranspose = 156, bendUp = 153;

void forgetTraffic (Link& link)
{
    link.settle();
    link.instrument->clearReceived();
    link.host_.clear();
}

// Takes a snapshot on the 0..1 scale in which element i belongs to parameter i, so two snapshots
// can be compared as a whole or one parameter at a time.
std::vector<float> allParameters (PluginAudioProcessor& p)
{
    std::vector<float> values;
    for (int i = 0; i < p.getNumParameters(); ++i)
        values.push_back (p.getParameter (i));
    return values;
}

// Throws when the name is missing or the control has another type, since dynamic_cast gives null
// in both cases. The exception ends the whole test, which a failed ASSERT inside a helper would
// not.
template <typename T>
T& control (PanelExtended& page, const char* name)
{
    auto* c = dynamic_cast<T*> (page.findControl (name));
    if (c == nullptr)
        throw std::runtime_error (std::string ("no control ") + name);
    return *c;
}

// A call in parentheses can stand inside the EXPECT macros, where the commas of a braced list
// would split the argument.
juce::Rectangle<int> rect (int x, int y, int w, int h) { return { x, y, w, h }; }

// The item ids and texts of a list, separators left out.
std::vector<std::pair<int, juce::String>> itemsOf (juce::ComboBox& list)
{
    std::vector<std::pair<int, juce::String>> items;
    for (int i = 0; i < list.getNumItems(); ++i)
        items.push_back ({ list.getItemId (i), list.getItemText (i) });
    return items;
}

// Walks the menu itself, because the list's item count leaves separators out. The last entry seen
// decides, and an empty menu gives false.
bool endsWithSeparator (juce::ComboBox& list)
{
    bool last = false;
    for (juce::PopupMenu::MenuItemIterator it (*list.getRootMenu()); it.next();)
        last = it.getItem().isSeparator;
    return last;
}

// A pitch-bend message as the instrument receives it.
std::vector<std::vector<int>> pitchBendsReceived (Link& link)
{
    std::vector<std::vector<int>> bends;
    // A pitch bend has three bytes and 0xE in the upper half of the first; the lower half is the
    // channel and is left open here. Parameter messages start with 0xF0 and drop out.
    for (const auto& m : link.receivedBytes())
        if (m.size() == 3 && (m[0] & 0xF0) == 0xE0)
            bends.push_back (m);
    return bends;
}

// A drag of the wheel as the framework delivers it: drag start, the moves, drag end.
void dragWheel (PanelExtended& page, juce::Slider& wheel, std::initializer_list<double> positions)
{
    // Calls the page's drag handlers directly, while the moves reach it as slider notifications.
    // With no positions the wheel is just pressed and released.
    page.sliderDragStarted (&wheel);
    for (auto p : positions)
        wheel.setValue (p, juce::sendNotificationSync);
    page.sliderDragEnded (&wheel);
}
} // namespace

//==============================================================================
TEST (ExtendedPage, BuildsItsChildrenInOrderAndChangesNothing)
{
    Link link;
    forgetTraffic (link);
    // Taken before the page exists, so the comparison at the end covers its construction.
    const auto before = allParameters (*link.processor);

    PanelExtended page (link.processor.get());

    EXPECT_EQ (page.getNumChildComponents(), 82);
    EXPECT_EQ (page.getWidth(), 1440);
    EXPECT_EQ (page.getHeight(), 328);
    EXPECT_EQ (page.getChildComponent (0)->getName(), "p_F_EG_Attk_Exp");
    EXPECT_EQ (page.getChildComponent (16)->getName(), "new label");
    EXPECT_EQ (page.getChildComponent (81), page.valuePopup.get()); // the pop-up lies over everything
    EXPECT_FALSE (page.valuePopup->isVisible());
    // 8192 is the middle of the 0 to 16383 range: the wheel at rest.
    EXPECT_EQ (control<juce::Slider> (page, "p_Pitch_Wheel").getValue(), 8192.0);
    EXPECT_EQ (control<juce::ComboBox> (page, "p_Arp_Sync_Src ").getText(), "MIDI/TAP");
    EXPECT_EQ (control<juce::Label> (page, "new label").getText(), "NOT YET IMPLEMENTED");

    // Every child but the label and the pop-up edits a parameter: 79 of them.
    std::set<int> bound;
    // Collects distinct indices, so two controls on the same parameter would count once and miss
    // the expected number.
    for (auto* child : page.getChildren())
        if (const int index = link.processor->getParameterIDFromName (child->getName()); index >= 0)
            bound.insert (index);
    EXPECT_EQ (bound.size(), 79u);

    // Sliders return to their parameter's default on a double click; the rotary ones drag vertically but one.
    for (auto* child : page.getChildren())
    {
        auto* slider = dynamic_cast<juce::Slider*> (child);
        if (slider == nullptr)
            continue;
        SCOPED_TRACE (slider->getName().toStdString());
        const int index = link.processor->getParameterIDFromName (slider->getName());
        EXPECT_TRUE (slider->isDoubleClickReturnEnabled());
        EXPECT_EQ (slider->getDoubleClickReturnValue(), link.processor->parametersManager.getDefaultValue (index));
        if (dynamic_cast<DizodaSlider*> (slider) != nullptr && slider->isRotary())
        {
            EXPECT_EQ (slider->getSliderStyle(), slider->getName() == "p_F_EG_Hold" ? juce::Slider::Rotary : juce::Slider::RotaryVerticalDrag);
        }
    }
    EXPECT_EQ (control<juce::Slider> (page, "p_Arp_Swing").getDoubleClickReturnValue(), 8192.0);

    // Lets messages still under way arrive first; otherwise the checks for silence could pass too
    // early.
    link.settle();
    EXPECT_EQ (allParameters (*link.processor), before);
    EXPECT_TRUE (link.receivedBytes().empty());
    EXPECT_TRUE (link.host_.changes.empty());
    EXPECT_TRUE (link.host_.getGestures().isEmpty());
}

TEST (ExtendedPage, GivenRowsSitWhereTheyBelongAtFullAndHalfSize)
{
    struct Case
    {
        const char* name;
        juce::Rectangle<int> full, half; // half: empty when not given
    };

    // At half size 50 becomes 25 and 37 becomes 18, whole pixels. The rows with two equal
    // rectangles keep their place at both sizes; their y of 354 or more puts them below a page 328
    // high.
    const Case cases[] = {
        { "p_Arp_Gate_Len", rect (50, 37, 72, 78), rect (25, 18, 36, 39) },
        { "p_F_EG_Delay", rect (1096, 37, 72, 78), {} },
        { "p_Pitch_Wheel", rect (805, 62, 34, 167), {} },
        { "p_Mod_Wheel", rect (878, 62, 34, 167), {} },
        { "p_Mod1_Ctl1_Amt", rect (282, 182, 122, 25), {} },
        { "p_Arp_Swing", rect (29, 262, 223, 25), {} },
        { "p_Seq_MW_Ctrl", rect (168, 164, 36, 24), {} },
        { "p_F_EG_Attk_Exp", rect (1044, 76, 40, 57), {} },
        { "p_Arp_BF_Mode", rect (45, 215, 76, 24), {} },
        { "p_LFO1_Clk_Div", rect (292, 25, 106, 20), {} },
        { "p_Arp_Sync_Src ", rect (28, 119, 106, 20), {} },
        { "p_Output_Volume", rect (54, 354, 40, 40), rect (54, 354, 40, 40) },
        { "p_LFO1_Phase", rect (268, 380, 40, 40), rect (268, 380, 40, 40) },
        { "p_A_EG_Attk_Curve", rect (945, 584, 40, 40), rect (945, 584, 40, 40) },
        { "new label", rect (982, 355, 136, 56), rect (982, 355, 136, 56) },
    };

    Link link;
    PanelExtended page (link.processor.get());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Back to full size, because the case before left the page at half.
        page.setSize (1440, 328);
        EXPECT_EQ (page.findControl (c.name)->getBounds(), c.full);
        page.setSize (720, 164);
        if (! c.half.isEmpty())
        {
            EXPECT_EQ (page.findControl (c.name)->getBounds(), c.half);
        }
    }

    page.setSize (1440, 328);
    EXPECT_EQ (page.valuePopup->getBounds(), rect (829, 264, 60, 33));
    page.setSize (720, 164);
    EXPECT_EQ (page.valuePopup->getBounds(), rect (415, 132, 30, 16));
}

TEST (ExtendedPage, OffPageControlsStayOutsideAndVisibleOnesInsideAtEverySize)
{
    Link link;
    PanelExtended page (link.processor.get());
    // Names from the layout table decide which side a child must be on, so a control moved there
    // is checked as off-page; the counts below are fixed and have to follow such a move.
    std::set<juce::String> offPage;
    for (const auto& o : panel_extended_layout::offPage)
        offPage.insert (o.name);
    ASSERT_EQ (offPage.size(), 28u); // 27 controls and the label

    // The third size is about 0.76 of the full one in both directions, so positions do not divide
    // evenly and rounding at the edges is tested too.
    for (const auto size : { juce::Point<int> (1440, 328), juce::Point<int> (720, 164), juce::Point<int> (1093, 249) })
    {
        page.setSize (size.x, size.y);
        int inside = 0;
        for (auto* child : page.getChildren())
        {
            SCOPED_TRACE (child->getName().toStdString() + " at " + size.toString().toStdString());
            if (offPage.count (child->getName()) > 0)
            {
                EXPECT_FALSE (child->getBounds().intersects (page.getLocalBounds()));
                // A point outside the page finds no component, so the mouse cannot reach the
                // control there.
                EXPECT_EQ (page.getComponentAt (child->getBounds().getCentre()), nullptr);
            }
            else if (child != page.valuePopup.get())
            {
                EXPECT_TRUE (page.getLocalBounds().contains (child->getBounds()));
                ++inside;
            }
        }
        // With the 28 off-page names and the pop-up this accounts for the 82 children: 53 + 28 +
        // 1.
        EXPECT_EQ (inside, 53);
    }
}

TEST (ExtendedPage, VisibleControlsDoNotOverlap)
{
    Link link;
    PanelExtended page (link.processor.get());
    std::vector<juce::Component*> placed;
    // Off-page controls fall out through the bounds test, and the pop-up is left out because it
    // lies over the others.
    for (auto* child : page.getChildren())
        if (child != page.valuePopup.get() && page.getLocalBounds().contains (child->getBounds()))
            placed.push_back (child);

    // Starting j after i visits a pair once and spares comparing a control with itself. Rectangles
    // that merely share an edge do not intersect.
    for (size_t i = 0; i < placed.size(); ++i)
        for (size_t j = i + 1; j < placed.size(); ++j)
            EXPECT_FALSE (placed[i]->getBounds().intersects (placed[j]->getBounds()))
                << placed[i]->getName() << " and " << placed[j]->getName();
}

//==============================================================================
TEST (ExtendedPageLists, ItemsIdsGapsAndTexts)
{
    // Describes a list as it is built: count leaves out the gaps, lastId includes them, and
    // nothingSelected is the text shown at id 0.
    struct Case
    {
        const char* name;
        int count;
        int lastId;
        std::vector<int> missingIds;
        const char* firstText;
        const char* lastText;
        bool separator;
        const char* nothingSelected;
    };

    // Ids without an item. The count and the gaps add up to the last id: 88 + 6 = 94 for one kind
    // of list, 89 + 6 = 95 for the other.
    const std::vector<int> destGaps { 22, 35, 36, 46, 47, 87 }, seqGaps { 22, 35, 36, 46, 47, 93 };
    const Case cases[] = {
        { "p_Pitch_Wheel_Dest", 4, 4, {}, "NONE", "BOTH", false, "CHOOSE" },
        { "p_Arp_Clk_Div", 21, 21, {}, "4", "1/64T", false, "CHOOSE" },
        { "p_LFO1_Clk_Div", 21, 21, {}, "4", "1/64T", false, "CHOOSE" },
        { "p_Mod1_Pgm_Dest", 88, 94, destGaps, "EG TIMES", "RTCHT CT", false, "CHOOSE" },
        { "p_Mod2_Pgm_Dest", 88, 94, destGaps, "EG TIMES", "RTCHT CT", false, "CHOOSE" },
        { "p_Seq_Mod_Dest", 89, 95, seqGaps, "NONE", "MODWHEEL", false, "CHOOSE" },
        { "p_Note_Priority", 3, 3, {}, "LOW", "LAST", false, "CHOOSE" },
        { "p_Bend_Up_Amt", 25, 25, {}, " 0", "24", false, "0" },
        { "p_Bend_Down_Amt", 25, 25, {}, " 0", "24", true, "0" },
        { "p_Mod1_Ctl4_Src", 5, 5, {}, "BREATH  ", "LFO2    ", true, "CHOOSE" },
        { "p_Mod2_Ctl4_Src", 5, 5, {}, "BREATH  ", "LFO2    ", true, "CHOOSE" },
        { "p_Arp_Sync_Src ", 1, 1, {}, "MIDI/TAP", "MIDI/TAP", false, "CHOOSE" },
        { "p_Mod1_Pgm_Src", 13, 13, {}, "FILT EG", "KB TRACK", false, "CHOOSE" },
        { "p_KB_Transpose", 25, 25, {}, "-12", " 12", false, "0" },
        { "p_KB_Octave", 5, 5, {}, " -2", "  2", false, "0" },
        { "p_A_EG_GateSrc", 3, 3, {}, "NOTES", "BOTH", false, "CHOOSE" },
        { "p_F_EG_GateSrc", 3, 3, {}, "NOTES", "BOTH", false, "CHOOSE" },
    };

    Link link;
    PanelExtended page (link.processor.get());
    const auto& rows = ParameterRows::get();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& list = control<juce::ComboBox> (page, c.name);
        const auto items = itemsOf (list);
        // Stops here on a wrong count, before front and back are read from a list that might be
        // empty.
        ASSERT_EQ ((int) items.size(), c.count);
        EXPECT_EQ (items.front().second, c.firstText);
        EXPECT_EQ (items.back().second, c.lastText);
        EXPECT_EQ (items.back().first, c.lastId);
        EXPECT_EQ (endsWithSeparator (list), c.separator);
        EXPECT_EQ (list.getTextWhenNothingSelected(), c.nothingSelected);
        EXPECT_FALSE (list.isTextEditable());

        // Ids rise from 1 and skip exactly the gaps.
        std::vector<int> missing;
        // The id due next. After 21 it is 22; an item with id 23 then adds 22 to missing and moves
        // expected on to 24.
        int expected = 1;
        for (const auto& [id, text] : items)
        {
            while (expected < id)
                missing.push_back (expected++);
            ++expected;
        }
        EXPECT_EQ (missing, c.missingIds);

        // A list of a parameter offers no value beyond the parameter's range.
        if (const int index = link.processor->getParameterIDFromName (c.name); index >= 0)
        {
            // An id is the native value plus one, so the last id has to be the maximum plus one:
            // 25 for a maximum of 24.
            EXPECT_EQ (items.back().first, (int) rows.find (index)->max + 1);
        }
    }

    // The texts keep their blanks: the controller sources are eight characters wide, transpositions three.
    for (const auto& [id, text] : itemsOf (control<juce::ComboBox> (page, "p_Mod1_Ctl4_Src")))
        EXPECT_EQ (text.length(), 8) << text;
    for (const auto& [id, text] : itemsOf (control<juce::ComboBox> (page, "p_KB_Transpose")))
        EXPECT_EQ (text.length(), 3) << text;
    EXPECT_EQ (control<juce::ComboBox> (page, "p_Seq_Mod_Dest").getItemText (7), " SUB LEV");
    EXPECT_EQ (control<juce::ComboBox> (page, "p_Mod1_Pgm_Dest").getItemText (7), "SUB LEV");
}

// Stores values whose id, the value plus one, may have no item, and checks that the list then
// shows nothing while the store keeps the value.
TEST (ExtendedPageLists, ValuesInAGapShowNothingSelected)
{
    struct Case
    {
        int index;
        const char* list;
        float value;
        const char* shown; // "" when the list falls back to its nothing-selected text
    };

    // Value 92 asks for id 93: an item in p_Mod1_Pgm_Dest, a gap in p_Seq_Mod_Dest. For
    // p_KB_Octave 2.5 rounds to 2 and asks for id 3, the middle of its five items.
    const Case cases[] = {
        { mod1PgmDest, "p_Mod1_Pgm_Dest", 21, "" },       { mod1PgmDest, "p_Mod1_Pgm_Dest", 86, "" },
        { mod1PgmDest, "p_Mod1_Pgm_Dest", 92, "SQMODAMT" }, { mod1PgmDest, "p_Mod1_Pgm_Dest", 20, "ARP INV" },
        { seqModDest, "p_Seq_Mod_Dest", 92, "" },         { seqModDest, "p_Seq_Mod_Dest", 86, "F CUTOFF" },
        { seqModDest, "p_Seq_Mod_Dest", 94, "MODWHEEL" }, { seqModDest, "p_Seq_Mod_Dest", 0, "NONE" },
        { kbTranspose, "p_KB_Transpose", 12, "OFF" },     { kbOctave, "p_KB_Octave", 2.5f, "  0" }, // halves to even
    };

    Link link;
    PanelExtended page (link.processor.get());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.list) + " at " + std::to_string (c.value));
        link.processor->parametersManager.setValue (c.index, c.value);
        page.updateParametersFromFilter();
        auto& list = control<juce::ComboBox> (page, c.list);
        EXPECT_EQ (list.getText(), c.shown);
        EXPECT_EQ (list.getSelectedId() == 0, juce::String (c.shown).isEmpty());
        EXPECT_EQ (link.processor->parametersManager.getValue (c.index), c.value); // the store keeps the value
    }

    // Choosing in a list that shows nothing selected sets the item's value.
    forgetTraffic (link);
    link.processor->parametersManager.setValue (mod1PgmDest, 21);
    page.updateParametersFromFilter();
    // Id 23 lies just past the gap at 22 and gives native 22.
    control<juce::ComboBox> (page, "p_Mod1_Pgm_Dest").setSelectedId (23, juce::sendNotificationSync);
    EXPECT_EQ (link.processor->parametersManager.getValue (mod1PgmDest), 22.0f);
}

TEST (ExtendedPageLists, ChoosingAnItemSetsIdMinusOne)
{
    struct Case
    {
        const char* list;
        int index;
        int id;
    };

    const Case cases[] = { { "p_KB_Transpose", kbTranspose, 13 }, { "p_KB_Octave", kbOctave, 3 }, { "p_Bend_Up_Amt", bendUp, 1 },
                           { "p_Seq_Mod_Dest", seqModDest, 95 } };

    Link link;
    PanelExtended page (link.processor.get());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.list);
        auto& list = control<juce::ComboBox> (page, c.list);
        // Starts from a value other than the target, since selecting the id already shown would
        // notify nobody: id 1 means 0 and starts from 1, the others start from 0.
        link.processor->parametersManager.setValue (c.index, c.id == 1 ? 1.0f : 0.0f);
        page.updateParametersFromFilter();
        forgetTraffic (link);
        list.setSelectedId (c.id, juce::sendNotificationSync);
        EXPECT_EQ (link.processor->parametersManager.getValue (c.index), (float) (c.id - 1));
        const auto changes = link.host_.changesOf (c.index);
        ASSERT_EQ (changes.size(), 1u);
        // Looks for the entry instead of comparing the whole record, because the gesture of the
        // case before may end while this one runs.
        EXPECT_TRUE (link.host_.getGestures().contains ("begin " + juce::String (c.index)));
        link.settle();
        EXPECT_EQ (link.receivedBytes().size(), 1u);
    }
}

// The blank at the end of the name belongs to it, and the list is looked up with it. Its one item
// stays shown with arpSyncSrc at 2, and choosing it changes nothing.
TEST (ExtendedPageLists, TheSyncSourceListShowsMidiTapAndEditsNothing)
{
    Link link;
    PanelExtended page (link.processor.get());
    auto& list = control<juce::ComboBox> (page, "p_Arp_Sync_Src ");

    link.processor->parametersManager.setValue (arpSyncSrc, 2);
    page.updateParametersFromFilter();
    EXPECT_EQ (list.getText(), "MIDI/TAP");

    page.valuePopup->setVisible (true);
    forgetTraffic (link);
    // Empties the selection silently, so that choosing id 1 is a change and does notify; otherwise
    // the checks below would pass without a callback.
    list.setSelectedId (0, juce::dontSendNotification);
    list.setSelectedId (1, juce::sendNotificationSync);
    link.settle();
    EXPECT_TRUE (link.receivedBytes().empty());
    EXPECT_TRUE (link.host_.changes.empty());
    EXPECT_TRUE (link.host_.getGestures().isEmpty());
    EXPECT_TRUE (page.valuePopup->isVisible()); // left alone
    EXPECT_EQ (link.processor->parametersManager.getValue (arpSyncSrc), 2.0f);
}

// Chooses the same division in lists with and without a linked rate, with Sync on and off, and
// compares the parameters one by one. Just two may move: the division, and under Sync its rate.
TEST (ExtendedPageLists, AClockDivisionMovesItsRateOnlyUnderSync)
{
    struct Case
    {
        const char* list;
        int division, sync, rate; // rate -1: none linked
        bool syncOn;
    };

    const Case cases[] = {
        { "p_Arp_Clk_Div", arpClkDiv, arpSync, arpRate, true },      { "p_Arp_Clk_Div", arpClkDiv, arpSync, arpRate, false },
        { "p_LFO1_Clk_Div", lfo1ClkDiv, lfo1Sync, lfo1Rate, true },  { "p_LFO1_Clk_Div", lfo1ClkDiv, lfo1Sync, lfo1Rate, false },
        { "p_LFO2_Clk_Div", lfo2ClkDiv, lfo2Sync, lfo2Rate, true },  { "p_LFO2_Clk_Div", lfo2ClkDiv, lfo2Sync, lfo2Rate, false },
        { "p_F_EG_Clk_Div", fEgClkDiv, fEgSync, -1, true },          { "p_A_EG_Clk_Div", aEgClkDiv, aEgSync, -1, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.list) + (c.syncOn ? " sync on" : " sync off"));
        // Made anew for each case, so an open gesture or a stored rate cannot carry over.
        Link link;
        PanelExtended page (link.processor.get());
        link.processor->parametersManager.setValue (c.sync, c.syncOn ? 1.0f : 0.0f);
        // The three rates start alike and far from 0.8, so a write to the wrong one shows.
        for (int i : { arpRate, lfo1Rate, lfo2Rate })
            link.processor->parametersManager.setValue (i, 100.0f);
        const auto before = allParameters (*link.processor);
        forgetTraffic (link);

        // Id 17 is native 16, and 16 / 20 = 0.8 is the value looked for below.
        control<juce::ComboBox> (page, c.list).setSelectedId (17, juce::sendNotificationSync); // "1/16"

        // The division: 16 of 0..20, told to the host inside an open gesture.
        EXPECT_FLOAT_EQ (link.processor->getParameter (c.division), 0.8f);
        ASSERT_EQ (link.host_.changesOf (c.division).size(), 1u);
        EXPECT_EQ (link.host_.getGestures().joinIntoString (","), "begin " + juce::String (c.division));

        // The rate takes the division's 0..1 value under Sync, without the host hearing of it.
        const bool linked = c.rate >= 0 && c.syncOn;
        auto after = allParameters (*link.processor);
        // Goes through the whole list, so a write to an unrelated parameter fails the case and
        // names its index.
        for (int i = 0; i < (int) after.size(); ++i)
        {
            if (i == c.division)
                continue;
            if (linked && i == c.rate)
                EXPECT_FLOAT_EQ (after[(size_t) i], 0.8f);
            else
                EXPECT_EQ (after[(size_t) i], before[(size_t) i]) << "parameter " << i;
        }
        if (c.rate >= 0)
        {
            EXPECT_TRUE (link.host_.changesOf (c.rate).empty());
        }

        // Both reach the instrument.
        link.settle();
        // The linked rate travels as a message of its own although the host was not told of it.
        EXPECT_EQ ((int) link.receivedBytes().size(), linked ? 2 : 1);
    }
}

//==============================================================================
TEST (ExtendedPageWheels, PitchBendGoesOutOnTheInstrumentsReceiveChannel)
{
    struct Case
    {
        const char* midiChannelIn; // nullptr: no such preference
        int status;
    };

    // The preference is added to 0xE0 and stops at 0xEF: "3" gives 0xE3, "16" gives 0xEF. Without
    // the preference, or with text that is no number, it counts as 0.
    const Case cases[] = { { "0", 0xE0 }, { "3", 0xE3 }, { "16", 0xEF }, { nullptr, 0xE0 }, { "ALL", 0xE0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.midiChannelIn != nullptr ? c.midiChannelIn : "(missing)");
        Link link;
        if (c.midiChannelIn != nullptr)
            link.processor->getPropertiesFile()->setValue ("midi_channel_in", c.midiChannelIn);
        else
            link.processor->getPropertiesFile()->removeValue ("midi_channel_in");
        PanelExtended page (link.processor.get());
        forgetTraffic (link);

        control<juce::Slider> (page, "p_Pitch_Wheel").setValue (300, juce::sendNotificationSync); // 2 * 128 + 44

        link.settle();
        // MIDI sends the low seven bits first, so 300 arrives as 44, then 2.
        EXPECT_EQ (pitchBendsReceived (link), (std::vector<std::vector<int>> { { c.status, 44, 2 } }));
        EXPECT_EQ (link.processor->pitchWheel.load(), 300);
    }
}

TEST (ExtendedPageWheels, ThePitchWheelSpringsBackWhenReleased)
{
    Link link;
    PanelExtended page (link.processor.get());
    auto& wheel = control<juce::Slider> (page, "p_Pitch_Wheel");
    forgetTraffic (link);

    // Ends with the release, which sets the wheel to 8192 as a change of its own, told to the host
    // and the instrument like a move.
    dragWheel (page, wheel, { 12000 });

    EXPECT_EQ (wheel.getValue(), 8192.0);
    EXPECT_FALSE (page.isDragging);
    const auto changes = link.host_.changesOf (pitchWheelParam);
    // The number of changes is left open; what counts is that the host's last word is the centre.
    ASSERT_FALSE (changes.empty());
    EXPECT_FLOAT_EQ (changes.back().second, 8192.0f / 16383.0f);
    EXPECT_EQ (link.processor->pitchWheel.load(), 8192);

    // The drag starts with the wheel where it rests, then the move, then the centre again.
    link.settle();
    // In low, high order: 0x00 0x40 is 64 * 128 = 8192, and 0x60 0x5D is 93 * 128 + 96 = 12000.
    EXPECT_EQ (pitchBendsReceived (link), (std::vector<std::vector<int>> { { 0xE0, 0x00, 0x40 }, { 0xE0, 0x60, 0x5D }, { 0xE0, 0x00, 0x40 } }));

    // A drag that ends where it rests sends nothing more than its start.
    forgetTraffic (link);
    // With no move the wheel is at the centre already, so the release has nothing to change and
    // sends no second bend.
    dragWheel (page, wheel, {});
    link.settle();
    EXPECT_EQ (pitchBendsReceived (link).size(), 1u);
}

TEST (ExtendedPageWheels, TheInstrumentsPitchBendShowsOnTheWheelButLeavesTheParameter)
{
    Link link;
    link.attachEditor();
    PanelExtended page (link.processor.get());
    // Remembered to show that a bend from the instrument moves processor->pitchWheel and the
    // wheel, but not the parameter.
    const float stored = link.processor->getParameter (pitchWheelParam);
    forgetTraffic (link);

    link.instrument->sendPitchWheel (0);
    // Waits for both the value and the change flag, so the refresh below works on a bend that has
    // fully arrived.
    ASSERT_TRUE (pumpUntil ([&] { return link.processor->pitchWheel.load() == 0 && link.processor->parametersChanged.load(); }));
    page.updateParametersFromFilter();

    EXPECT_EQ (control<juce::Slider> (page, "p_Pitch_Wheel").getValue(), 0.0);
    EXPECT_EQ (link.processor->getParameter (pitchWheelParam), stored);
    link.settle();
    EXPECT_TRUE (link.receivedBytes().empty()); // the refresh sends nothing
    EXPECT_TRUE (link.host_.changes.empty());
}

// The parameter and the wheel's position are two values: typing sets the first, bends set
// processor->pitchWheel, and the refresh draws the wheel from the second.
TEST (ExtendedPageWheels, ATypedPitchWheelValueChangesTheParameterOnly)
{
    Link link;
    PanelExtended page (link.processor.get());
    auto& wheel = control<juce::Slider> (page, "p_Pitch_Wheel");
    page.setVisible (true);
    forgetTraffic (link);

    // The position is in the wheel's own coordinates, near the middle of its 34 by 167 area, not
    // in the page's.
    page.mouseDoubleClick (mouseEvent (wheel, { 17, 80 }, { 17, 80 }, {}, 2));
    ASSERT_TRUE (page.valuePopup->getLabel()->isBeingEdited());
    page.valuePopup->getLabel()->getCurrentTextEditor()->setText ("12000", false);
    page.valuePopup->getLabel()->hideEditor (false);

    EXPECT_EQ (link.processor->parametersManager.getValue (pitchWheelParam), 12000.0f);
    page.updateParametersFromFilter();
    EXPECT_EQ (wheel.getValue(), 8192.0); // the wheel stands where the bends left it
    link.settle();
    EXPECT_TRUE (pitchBendsReceived (link).empty());
}

// Runs the same kind of drag as for the pitch wheel; here the value stays where it was let go and
// no bend or controller goes out.
TEST (ExtendedPageWheels, TheModWheelSendsItsParameterOnly)
{
    Link link;
    PanelExtended page (link.processor.get());
    forgetTraffic (link);

    auto& wheel = control<juce::Slider> (page, "p_Mod_Wheel");
    page.sliderDragStarted (&wheel);
    wheel.setValue (9000, juce::sendNotificationSync);
    page.sliderDragEnded (&wheel);

    EXPECT_EQ (wheel.getValue(), 9000.0); // no spring
    EXPECT_EQ (link.processor->parametersManager.getValue (modWheelParam), 9000.0f);
    link.settle();
    const auto received = link.receivedBytes();
    ASSERT_EQ (received.size(), 1u);
    EXPECT_EQ (received[0][0], 0xF0); // the parameter message, no pitch bend or controller
}

TEST (ExtendedPage, SwingAndButtonsChangeExactlyOneParameter)
{
    Link link;
    PanelExtended page (link.processor.get());
    const auto before = allParameters (*link.processor);

    control<juce::Slider> (page, "p_Arp_Swing").setValue (100, juce::sendNotificationSync);
    auto after = allParameters (*link.processor);
    int changed = 0;
    // Counts the differing elements rather than checking one by name, so a side effect on another
    // parameter raises the count above 1.
    for (size_t i = 0; i < after.size(); ++i)
        changed += after[i] != before[i] ? 1 : 0;
    EXPECT_EQ (changed, 1);

    for (const char* name : { "p_Seq_MW_Ctrl", "p_Seq_ModOnly", "p_Arp_Step1_Reset", "p_LFO1_Swing_Sync", "p_LFO2_Swing_Sync" })
    {
        SCOPED_TRACE (name);
        const auto beforeClick = allParameters (*link.processor);
        link.host_.clear();
        auto& button = control<juce::Button> (page, name);
        const bool wasOn = button.getToggleState();
        button.triggerClick();
        // triggerClick is delivered as a message, so the loop has to run before the button
        // toggles.
        ASSERT_TRUE (pumpUntil ([&] { return ! link.host_.changes.empty(); }, 2000));
        EXPECT_NE (button.getToggleState(), wasOn);
        const auto afterClick = allParameters (*link.processor);
        int n = 0;
        for (size_t i = 0; i < afterClick.size(); ++i)
            n += afterClick[i] != beforeClick[i] ? 1 : 0;
        EXPECT_EQ (n, 1);
        const auto index = link.processor->getParameterIDFromName (name);
        // On this page a button's gesture closes with the click, so begin and end are both there
        // without waiting for a timer.
        EXPECT_EQ (link.host_.getGestures().joinIntoString (","), "begin " + juce::String (index) + ",end " + juce::String (index));
    }
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
