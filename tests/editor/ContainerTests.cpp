// The editor container: its size from the preferences, folding, the aspect-ratio limits and what it remembers.
#include "EditorFixture.h"

using namespace dizoda;
using namespace dizoda::test;

namespace
{
// One row gives the preferences written before opening and the sizes expected after it. The stored
// values are strings so that a row can also hold text that is no number.
struct RestoreCase
{
    const char* label;
    int monitorWidth;
    const char* previousWidth; // nullptr: absent
    const char* previousHeight;
    const char* isFolded;
    juce::Rectangle<int> window;
    // Listed apart from the window because the heights differ: the unfolded rows expect the
    // container one pixel lower than its window (851 against 852), the folded row expects the same
    // height.
    juce::Point<int> container; // width, height
};

// A width above 90 % of the monitor is cut, so 1800 on 1600 pixels gives 1440. The minimum of 720
// wins over that cut: on the 700-pixel monitor 90 % would be 630. In the smaller window the height
// comes from the 1440:852 ratio and not from the stored 600: 1000 * 852 / 1440 = 591.67, expected
// as 591.
const RestoreCase restoreCases[] = {
    { "no preferences", 1920, nullptr, nullptr, nullptr, { 0, 0, 1440, 852 }, { 1440, 851 } },
    { "wider than 90 % of the monitor", 1600, "1800", "852", nullptr, { 0, 0, 1440, 852 }, { 1440, 851 } },
    { "a smaller window", 1920, "1000", "600", nullptr, { 0, 0, 1000, 591 }, { 1000, 590 } },
    { "impossible values", 1920, "-5", "99999", nullptr, { 0, 0, 720, 426 }, { 720, 425 } },
    { "text instead of numbers", 1920, "wide", "tall", "maybe", { 0, 0, 720, 290 }, { 720, 289 } },
    { "folded at full width", 1920, "1440", "536", "1", { 0, 0, 1440, 536 }, { 1440, 536 } },
    { "narrow monitor", 700, "1440", "852", nullptr, { 0, 0, 720, 414 }, { 720, 413 } },
};
} // namespace

TEST (EditorContainer, SizeComesFromThePreferencesClampedToTheMonitor)
{
    for (const auto& c : restoreCases)
    {
        SCOPED_TRACE (c.label);
        EditorRig rig;
        // Declared after the rig, because the rig installs a 1920 x 1080 display of its own that
        // this one has to replace before the editor opens.
        ScopedDisplays displays ({ 0, 0, c.monitorWidth, 1080 }, { 0, 0, c.monitorWidth, 1080 });

        for (auto [key, value] : { std::pair { "previousWidth", c.previousWidth }, std::pair { "previousHeight", c.previousHeight },
                                   std::pair { "isFolded", c.isFolded } })
        {
            // An absent key is removed rather than skipped, so the row holds even when the new
            // preferences already contain a value for it.
            if (value == nullptr)
                rig.prefs().removeValue (key);
            else
                rig.prefs().setValue (key, value);
        }

        rig.openEditor();
        auto* container = rig.getContainer();
        EXPECT_EQ (container->window->getBounds(), c.window);
        EXPECT_EQ (container->getWidth(), c.container.x);
        EXPECT_EQ (container->getHeight(), c.container.y);
        EXPECT_EQ (container->getEditor()->getWidth(), c.window.getWidth());
    }
}

TEST (EditorContainer, FoldingShowsTheUpperPanelAndUnfoldingRestoresTheWindow)
{
    EditorRig rig;
    rig.openEditor();
    auto* container = rig.getContainer();

    container->fold (true);
    EXPECT_TRUE (container->isFolded);
    EXPECT_EQ (container->getWidth(), 1440);
    EXPECT_EQ (container->getHeight(), 536);
    // The fixed ratio has to change together with the fold. With 1440:852 still set, the next drag
    // of the border would pull the folded window back to the unfolded proportion.
    EXPECT_DOUBLE_EQ (container->constrainer->getFixedAspectRatio(), 1440.0 / 536.0);
    EXPECT_EQ (container->constrainer->getMinimumHeight(), 300) << "the container's own resize sets the folded minimum";

    container->fold (false);
    EXPECT_FALSE (container->isFolded);
    EXPECT_EQ (container->getHeight(), 851);
    EXPECT_DOUBLE_EQ (container->constrainer->getFixedAspectRatio(), 1440.0 / 852.0);
    EXPECT_EQ (container->constrainer->getMinimumHeight(), 475);
    EXPECT_EQ (container->constrainer->getMinimumWidth(), 720);

    // At half width the folded window keeps the same proportion.
    container->window->setBounds (0, 0, 720, 426);
    EXPECT_EQ (container->getHeight(), 425);
    container->fold (true);
    // 720 * 536 / 1440 is exactly 268, so no rounding shows at half size.
    EXPECT_EQ (container->window->getHeight(), 268);
    EXPECT_EQ (container->getWidth(), 720);
    EXPECT_EQ (container->getHeight(), 268);
}

TEST (EditorContainer, TheBorderResizesWithinTheLimitsAndTheEditorScales)
{
    EditorRig rig;
    rig.openEditor();
    auto* container = rig.getContainer();
    auto* border = container->resizableBorderComponent.get();

    // After a resize the limits follow the monitor, at the fixed ratio.
    container->resized();
    // Both maxima are the rig's display, not a pair in the fixed ratio: a width of 1920 at
    // 1440:852 would need a height of 1136.
    EXPECT_EQ (container->constrainer->getMaximumWidth(), 1920);
    EXPECT_EQ (container->constrainer->getMaximumHeight(), 1080);

    // Too small and of the wrong proportion at once, so both corrections are needed. checkBounds
    // changes this rectangle in place.
    juce::Rectangle<int> bounds (0, 0, 300, 100);
    // The flags stand for top, left, bottom and right, so this is a drag of the lower right
    // corner. The 4000-pixel limits exceed the maximum size checked above and do not shape the
    // result.
    container->constrainer->checkBounds (bounds, container->window->getBounds(), { 0, 0, 4000, 4000 }, false, false, true, true);
    EXPECT_GE (bounds.getWidth(), 720);
    EXPECT_NEAR ((double) bounds.getWidth() / bounds.getHeight(), 1440.0 / 852.0, 0.01);

    container->window->setBounds (0, 0, 1080, 639);
    // The scale is kept in single precision: 852 / 1.3333334 is just under 639.
    EXPECT_EQ (container->getEditor()->getBounds(), juce::Rectangle<int> (0, 0, 1080, 638));
    EXPECT_EQ (border->getWidth(), 1080);
    // getWidth ignores a component's transform, so 1080 shows that the panel itself was laid out
    // at the new size.
    EXPECT_EQ (container->getEditor()->panelEditor->getWidth(), 1080);
}

TEST (EditorContainer, TheFoldHandleFoldsAndItsRightClickOffersAlwaysOnTop)
{
    EditorRig rig;
    rig.openEditor();
    auto* container = rig.getContainer();

    bool rightButton = false;
    PluginAudioProcessorEditorContainer::setRightButtonProbe ([&] { return rightButton; });
    juce::StringArray menuItems;
    // Answers at once with item 1 instead of opening a menu, so its effect can be checked as soon
    // as buttonClicked returns. A ticked item would be recorded with a suffix, so the comparison
    // below also proves that the entry starts unticked.
    container->showMenu = [&] (const juce::PopupMenu& menu, const juce::PopupMenu::Options&, std::function<void (int)> chosen) {
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            menuItems.add (it.getItem().text + (it.getItem().isTicked ? " (ticked)" : ""));
        chosen (1);
    };

    // triggerClick only posts a message, which is why the fold is waited for. The direct
    // buttonClicked call further down needs no pumping.
    container->foldButton->triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return container->isFolded; }));

    rightButton = true;
    container->buttonClicked (container->foldButton.get());
    EXPECT_TRUE (container->isFolded) << "a right click does not fold";
    EXPECT_EQ (menuItems, juce::StringArray ("Always on Top"));
    EXPECT_TRUE (container->getTopLevelComponent()->isAlwaysOnTop());

    // The probe is set on the class, not on this container, and refers to a local variable of this
    // test, so it is cleared before that variable goes.
    PluginAudioProcessorEditorContainer::setRightButtonProbe (nullptr);
}

TEST (EditorContainer, ClosingRemembersSizeFoldAndPlace)
{
    EditorRig rig;
    rig.openEditor();
    rig.getContainer()->window->setBounds (0, 0, 1080, 639);
    rig.getContainer()->fold (true);
    rig.closeEditor();

    EXPECT_EQ (rig.prefs().getIntValue ("previousWidth"), 1080);
    // The exact folded height would be 1080 * 536 / 1440 = 402; the expected 401 fits the
    // single-precision scale, which lands just under it.
    EXPECT_EQ (rig.prefs().getIntValue ("previousHeight"), 401);
    EXPECT_TRUE (rig.prefs().getBoolValue ("isFolded"));

    // Opened again, it comes back folded at that width.
    rig.openEditor();
    EXPECT_TRUE (rig.getContainer()->isFolded);
    EXPECT_EQ (rig.getContainer()->window->getWidth(), 1080);
}

TEST (EditorContainer, StoredPositionsStayOnTheDisplays)
{
    using C = PluginAudioProcessorEditorContainer;
    struct Row
    {
        juce::Point<int> screen;
        juce::Rectangle<int> displays;
        juce::Point<int> stored;
    };

    // With the displays known, only a coordinate outside them moves: -20 becomes 0 while 1500
    // stays. Past the far edge 100 pixels are kept, 1920 - 100 = 1820 and 1080 - 100 = 980. With
    // an empty rectangle x stops at 1000.
    const Row rows[] = {
        { { 1500, -20 }, {}, { 1000, 0 } },                       // displays unknown: the documented clamps
        { { 1500, -20 }, { 0, 0, 3840, 1080 }, { 1500, 0 } },     // a second monitor to the right
        { { -1800, 50 }, { -1920, 0, 3840, 1080 }, { -1800, 50 } }, // a monitor to the left
        { { 5000, 5000 }, { 0, 0, 1920, 1080 }, { 1820, 980 } },  // off every display: a corner stays reachable
    };

    for (const auto& r : rows)
        EXPECT_EQ (C::clampStoredPosition (r.screen, r.displays), r.stored) << r.screen.toString();
}
