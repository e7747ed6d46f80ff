/*
 * Checks how a stored window position becomes a start position, and that an instance lock has one
 * holder at a time. Keys are read from the preferences as text, clamped to 50 to 1000 on each axis
 * and then compared with the displays; the result is a point, or nullopt when the window should be
 * centred. The file tests work in temporary folders of their own and also check that reading
 * leaves the preferences untouched.
 */
#include "InstanceLock.h"
#include "StartPosition.h"

#include <gtest/gtest.h>

using namespace dizoda::standalone;

namespace
{
// One row of the table, filled in field order; stored holds hasX, then x and y as text. An empty
// displays list means the clamped point is expected back without a visibility check.
struct PositionCase
{
    const char* name;
    StoredPosition stored;
    std::vector<juce::Rectangle<int>> displays;
    std::optional<juce::Point<int>> expected; // nullopt: centred
};

const juce::Rectangle<int> editorSize { 0, 0, 1440, 852 };
const juce::Rectangle<int> fullHd { 0, 0, 1920, 1080 };

// Clamping comes before the display check. "-20", "2000" becomes 50, 1000: on a 1080 high display
// the top 80 rows remain visible, so the point stands. 1000, 1000 on a 1024 x 768 display lies
// below its bottom edge, so the window is centred. Text that is no number and an absent previousY
// both end at the lower bound, 50.
const PositionCase positionCases[] = {
    { "no previousX: centred", { false, {}, "300" }, { fullHd }, std::nullopt },
    { "below and beyond the range", { true, "-20", "2000" }, {}, juce::Point<int> { 50, 1000 } },
    { "previousY absent", { true, "300", {} }, {}, juce::Point<int> { 300, 50 } },
    { "not a number", { true, "abc", "400" }, {}, juce::Point<int> { 50, 400 } },
    { "inside the range", { true, "640", "120" }, { fullHd }, juce::Point<int> { 640, 120 } },
    { "range edges", { true, "1000", "50" }, { fullHd }, juce::Point<int> { 1000, 50 } },
    { "bottom edge still on a full-HD display", { true, "-20", "2000" }, { fullHd }, juce::Point<int> { 50, 1000 } },
    { "clamped but off a small display: centred", { true, "1000", "1000" }, { { 0, 0, 1024, 768 } }, std::nullopt },
    { "on the second of two displays", { true, "900", "900" }, { { 0, 0, 800, 600 }, { 800, 0, 1280, 1024 } },
      juce::Point<int> { 900, 900 } },
    { "the display it stood on is gone: centred", { true, "900", "700" }, { { 0, 0, 800, 600 } }, std::nullopt },
};
} // namespace

TEST (StartPosition, ClampsStoredKeysAndNeverLeavesTheWindowOffEveryDisplay)
{
    for (const auto& c : positionCases)
    {
        SCOPED_TRACE (c.name);
        const juce::Array<juce::Rectangle<int>> displays (c.displays.data(), (int) c.displays.size());
        // Compares optionals, so a centred case passes only with nullopt and not with a point that
        // happens to be the centre.
        EXPECT_EQ (chooseStartPosition (c.stored, editorSize, displays), c.expected);
    }
}

TEST (StartPosition, ReadsTheKeysWithoutWritingThePreferences)
{
    const auto folder = juce::File::createTempFile ("standalone-prefs");
    ASSERT_TRUE (folder.createDirectory());
    const auto file = folder.getChildFile ("Dizoda Editor Standalone.prefs");
    const juce::String text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n"
                              "  <VALUE name=\"previousX\" val=\"-20\"/>\n  <VALUE name=\"previousY\" val=\"2000\"/>\n</PROPERTIES>\n";
    ASSERT_TRUE (file.replaceWithText (text));
    // Read back from disk so that the later comparison is between two loads of the same file.
    const auto before = file.loadFileAsString();

    const auto stored = readStoredPosition (file);
    EXPECT_TRUE (stored.hasX);
    EXPECT_EQ (stored.x, "-20");
    EXPECT_EQ (stored.y, "2000");
    EXPECT_EQ (file.loadFileAsString(), before);

    const auto missing = readStoredPosition (folder.getChildFile ("absent.prefs"));
    EXPECT_FALSE (missing.hasX);
    // Looking for a position must not create the preferences file as a side effect.
    EXPECT_FALSE (folder.getChildFile ("absent.prefs").exists());

    folder.deleteRecursively();
}

TEST (InstanceLock, OneHolderAtATimeAndFreeAgainWhenItEnds)
{
    const auto folder = juce::File::createTempFile ("standalone-lock");
    ASSERT_TRUE (folder.createDirectory());

    {
        InstanceLock first ("Dizoda Editor Standalone", folder);
        EXPECT_FALSE (first.isHeldByAnotherProcess());

        // Same name and folder while the first lock is alive, so it is refused, even though both
        // objects live in this process.
        InstanceLock second ("Dizoda Editor Standalone", folder);
        EXPECT_TRUE (second.isHeldByAnotherProcess());

        // The name is part of the lock's identity: another program can use the same folder at the
        // same time.
        InstanceLock otherProgram ("Another Program", folder);
        EXPECT_FALSE (otherProgram.isHeldByAnotherProcess());
    }

    // The block above has destroyed the first holder, which must be enough to free the lock.
    InstanceLock afterwards ("Dizoda Editor Standalone", folder);
    EXPECT_FALSE (afterwards.isHeldByAnotherProcess());

    // No usable folder: the program runs rather than never.
    InstanceLock nowhere ("Dizoda Editor Standalone", folder.getChildFile ("missing"));
    EXPECT_FALSE (nowhere.isHeldByAnotherProcess());

    folder.deleteRecursively();
}
