#include "DragDescription.h"
#include "HardwareBankMirror.h"
#include "LibrarianTestSupport.h"
#include "MirrorWriter.h"
#include "SlotSwap.h"

namespace dizoda::test
{
TEST (DragDescription, FormatsAndReader)
{
    const auto presets = drag::describePresets ({ "/lib/My Pads/Warm pad.syx", "/lib/b.syx" });
    EXPECT_EQ (presets, "\"PresetsDisplay:/lib/My Pads/Warm pad.syx\" \"PresetsDisplay:/lib/b.syx\"");
    EXPECT_EQ (drag::kindOf (presets), drag::Kind::presets);
    EXPECT_EQ (drag::presetPaths (presets), juce::StringArray ({ "/lib/My Pads/Warm pad.syx", "/lib/b.syx" }));

    const auto rows = drag::describeHardwareRows ({ 12, 3, 4 });
    EXPECT_EQ (rows, "HardwareBank3 HardwareBank4 HardwareBank12");
    EXPECT_EQ (drag::kindOf (rows), drag::Kind::hardwareBank);
    EXPECT_EQ (drag::hardwareRows (rows), juce::Array<int> ({ 3, 4, 12 }));

    const auto categories = drag::describeCategoryRows ({ 2 });
    EXPECT_EQ (categories, "CategoriesEditor:3");
    EXPECT_EQ (drag::kindOf (categories), drag::Kind::categories);

    // The reader's rules: presets are found anywhere and first; the bank only at the start; markers in any case
    // after that; a token that names no row is left out rather than read as row 0.
    EXPECT_EQ (drag::kindOf ("HardwareBank1 \"PresetsDisplay:/x.syx\""), drag::Kind::presets);
    EXPECT_EQ (drag::kindOf (" HardwareBank1"), drag::Kind::other);
    EXPECT_EQ (drag::kindOf ("some text"), drag::Kind::other);
    EXPECT_EQ (drag::hardwareRows ("HardwareBank7 hardwarebank8 HardwareBankX HardwareBank"), juce::Array<int> ({ 7, 8 }));
    EXPECT_EQ (drag::presetPaths ("\"presetsdisplay:/a b/c.syx\""), juce::StringArray ({ "/a b/c.syx" }));
}

TEST (SlotSwap, PlanTable)
{
    using dizoda::slotswap::Pair;

    struct Case
    {
        const char* what;
        juce::Array<int> sources;
        int drop;
        bool refused;
        std::vector<Pair> pairs;
    };

    const Case cases[] = {
        { "2 and 30 on 30 would lose row 2's preset", { 2, 30 }, 30, true, {} },
        { "3 and 4 on 4 overlap", { 3, 4 }, 4, true, {} },
        { "3 and 4 on 2 overlap from below", { 3, 4 }, 2, true, {} },
        { "3 and 4 on themselves", { 3, 4 }, 3, true, {} },
        { "3 and 4 on 10", { 3, 4 }, 10, false, { { 3, 10 }, { 4, 11 } } },
        { "10 and 11 on 255: the second falls off the end", { 10, 11 }, 255, false, { { 10, 255 } } },
        { "scattered rows 5 and 40 on 6: 6 and 7 are free", { 5, 40 }, 6, false, { { 5, 6 }, { 40, 7 } } },
        { "one row on another", { 0 }, 255, false, { { 0, 255 } } },
        { "dropped below the last row", { 1 }, -1, false, {} },
        { "a source row that no longer exists", { 300 }, 3, false, {} },
    };

    for (const auto& c : cases)
    {
        const auto plan = dizoda::slotswap::plan (c.sources, c.drop, 256);
        EXPECT_EQ (plan.refused, c.refused) << c.what;
        EXPECT_EQ (std::vector<Pair> (plan.pairs.begin(), plan.pairs.end()), c.pairs) << c.what;
    }
}

// The mirror side of drops: what lands in which file, and which slots are marked.
struct MirrorDrops : ::testing::Test
{
    void SetUp() override
    {
        original = makeSyntheticBank();
        ASSERT_TRUE (bank::writeMirror (scratch.folder.getChildFile ("Hardware bank"), original).isEmpty());
        mirror = std::make_unique<HardwareBankMirror> (scratch.folder.getChildFile ("Hardware bank"));
        mirror->rescan();
    }

    juce::MemoryBlock slotBytes (int slot) { return presetBytesOfFile (mirror->getSlotFile (slot)); }

    ScratchFolder scratch;
    juce::MemoryBlock original;
    std::unique_ptr<HardwareBankMirror> mirror;
};

TEST_F (MirrorDrops, SwapMovesPresetsAndMarksBothEnds)
{
    EXPECT_TRUE (mirror->swapRows ({ 3, 4 }, 10));
    EXPECT_EQ (slotBytes (10), recordOf (original, 3));
    EXPECT_EQ (slotBytes (11), recordOf (original, 4));
    EXPECT_EQ (slotBytes (3), recordOf (original, 10));
    EXPECT_EQ (slotBytes (4), recordOf (original, 11));
    EXPECT_EQ (mirror->getModifiedSlots(), juce::Array<int> ({ 3, 4, 10, 11 }));

    // The refused drop changes nothing and marks nothing.
    mirror->clearAllModified();
    EXPECT_FALSE (mirror->swapRows ({ 2, 30 }, 30));
    EXPECT_EQ (slotBytes (2), recordOf (original, 2));
    EXPECT_EQ (slotBytes (30), recordOf (original, 30));
    EXPECT_EQ (slotBytes (31), recordOf (original, 31));
    EXPECT_TRUE (mirror->getModifiedSlots().isEmpty());

    // Every preset of the bank is still there, exactly once.
    std::multiset<juce::String> before, after;
    for (int s = 0; s < 256; ++s)
    {
        before.insert (recordOf (original, s).toBase64Encoding());
        after.insert (slotBytes (s).toBase64Encoding());
    }
    EXPECT_EQ (before, after);
}

TEST_F (MirrorDrops, LibraryPresetsCopiedOverSlots)
{
    // Two real preset files from the "library", and one file that is not a preset.
    SysexReader a, b;
    a.setPresetName ("Alpha");
    b.setPresetName ("Beta");
    const auto fa = scratch.folder.getChildFile ("lib/Alpha pad.syx"), fb = scratch.folder.getChildFile ("lib/Beta.syx");
    fa.getParentDirectory().createDirectory();
    ASSERT_TRUE (a.writePresetToFile (fa));
    ASSERT_TRUE (b.writePresetToFile (fb));
    const auto notes = scratch.folder.getChildFile ("lib/notes.syx");
    ASSERT_TRUE (notes.replaceWithText (juce::String::repeatedString ("x", 756)));

    // Three presets on row 254: the first two land, the third falls off the end.
    auto failed = mirror->copyPresetsOverRows ({ fa.getFullPathName(), fb.getFullPathName(), fa.getFullPathName() }, 254);
    EXPECT_TRUE (failed.isEmpty());
    mirror->rescan();
    EXPECT_EQ (mirror->getPresetName (254), "Alpha");
    EXPECT_EQ (mirror->getPresetName (255), "Beta");
    EXPECT_EQ (mirror->getModifiedSlots(), juce::Array<int> ({ 254, 255 }));

    // One preset below the last row, and a file that is no preset: both refused, nothing written.
    failed = mirror->copyPresetsOverRows ({ fa.getFullPathName() }, -1);
    EXPECT_EQ (failed.size(), 1);
    failed = mirror->copyPresetsOverRows ({ notes.getFullPathName() }, 7);
    EXPECT_EQ (failed, juce::StringArray (notes.getFullPathName()));
    EXPECT_EQ (slotBytes (7), recordOf (original, 7));
    EXPECT_FALSE (mirror->isSlotModified (7));
}
} // namespace dizoda::test
