/*
 * Checks how ParametersManager stores native values, maps them to the host's 0..1 range, writes
 * them as text, limits them for preset fields and mirrors them in a ValueTree. Values enter
 * through setValue, setHostValue or the tree itself and are read back through the other views, so
 * a test often writes on one side and compares on the other. Changes made on the message thread
 * reach the tree at once, while those from other threads wait until they are published there. Rows
 * are addressed by their position in the embedded table, so moving a row changes what these tests
 * expect. Separate groups cover small hand-written tables, stores built with the ReadOnce tag, and
 * several threads sharing one store.
 */
#include "BinaryData.h"
#include "ParametersManager.h"

#include <gtest/gtest.h>
#include <support/MessagePump.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

namespace
{
// Zero-based row positions. The cutoff row runs 0..16383, the two LFO rows 1..2, which makes them
// the cases where native 0 lies below the minimum.
constexpr int filterCutoff = 98;
constexpr int lfo1Range = 23;
constexpr int lfo2Range = 48;
} // namespace

// ParametersManager is not copyable; tests hold one through this fixture.
class ParametersManagerTest : public ::testing::Test
{
protected:
    // GoogleTest builds a new fixture object for each TEST_F, so values changed in one test never
    // reach the next.
    ParametersManager store { BinaryData::PARAMETERS_csv, BinaryData::PARAMETERS_csvSize };
};

TEST_F (ParametersManagerTest, CountsEveryRow)
{
    EXPECT_EQ (store.getNumParameters(), 196);
    EXPECT_EQ (store.getParameterTree().getType().toString(), "PARAMETERS");
}

TEST_F (ParametersManagerTest, FreshStoreReadsNativeZero)
{
    // A new store holds native 0, not the table's default: the cutoff row's default is 16383, yet
    // it reads 0 here.
    EXPECT_EQ (store.getHostValue (0), 0.0f);
    EXPECT_EQ (store.getValue (filterCutoff), 0.0f);
    // The text is the number, a blank and the unit. This row has no unit, so the blank stays at
    // the end.
    EXPECT_EQ (store.getParameterText (filterCutoff), "0 ");
}

TEST_F (ParametersManagerTest, HostNeverSeesAValueOutsideZeroToOneBeforeAnyPresetLoads)
{
    // The two LFO range rows run 1..2; their never-set value (native 0) would read as -1.
    EXPECT_EQ (store.getHostValue (lfo1Range), 0.0f);
    EXPECT_EQ (store.getHostValue (lfo2Range), 0.0f);
    // Native 0 lies below this row's minimum of 1, and the text falls back to the first item
    // instead of leaving the list.
    EXPECT_EQ (store.getParameterText (lfo1Range), "Mid");

    for (int i = 0; i < store.getNumParameters(); ++i)
    {
        const auto h = store.getHostValue (i);
        EXPECT_TRUE (h >= 0.0f && h <= 1.0f) << i << ": " << h;
    }
}

TEST_F (ParametersManagerTest, HostNeverSeesAValueOutsideZeroToOneAfterAnyNativeValue)
{
    // Values below, inside and above the rows' ranges, then NaN and infinity, which an ordinary
    // minimum and maximum can let through.
    const float natives[] = { -5.0f, 0.0f, 1.984f, 16383.0f, 20000.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() };

    for (int i = 0; i < store.getNumParameters(); ++i)
        for (auto v : natives)
        {
            // setValue stores the number as it is, so the limiting has to happen in getHostValue.
            store.setValue (i, v);
            const auto h = store.getHostValue (i);
            // Written as two comparisons that must hold, so NaN, which fails both, fails the test
            // too.
            EXPECT_TRUE (h >= 0.0f && h <= 1.0f) << i << " at " << v << ": " << h;
        }
}

TEST_F (ParametersManagerTest, SetHostValueClampsAndChecksBounds)
{
    struct Case
    {
        int index;
        float host;
        bool accepted;
        float native;
    };

    // The host value is limited first and then spread over the row's range: on the 1..2 row -3
    // becomes 0 and gives 1, and on row 4, which runs 0..6, 0.4 gives 2.4. NaN counts as 0. An
    // index outside the table is refused, and reading it gives 0.
    const Case cases[] = {
        { filterCutoff, 1.5f, true, 16383.0f },
        { filterCutoff, -0.2f, true, 0.0f },
        { filterCutoff, 1.0f, true, 16383.0f },
        { filterCutoff, 0.0f, true, 0.0f },
        { filterCutoff, std::numeric_limits<float>::quiet_NaN(), true, 0.0f },
        { filterCutoff, std::numeric_limits<float>::infinity(), true, 16383.0f },
        { lfo1Range, 1.0f, true, 2.0f },
        { lfo1Range, -3.0f, true, 1.0f },
        { 4, 0.4f, true, 2.4f }, // stored unrounded
        { 195, 1.0f, true, 1.0f },
        { 196, 0.5f, false, 0.0f },
        { -1, 0.5f, false, 0.0f },
    };

    for (auto& c : cases)
    {
        EXPECT_EQ (store.setHostValue (c.index, c.host), c.accepted) << c.index << " " << c.host;
        EXPECT_FLOAT_EQ (store.getValue (c.index), c.native) << c.index << " " << c.host;
    }
}

TEST_F (ParametersManagerTest, SetValueKeepsTheValueUnchanged)
{
    // Native values are not limited when stored. 20000 comes back unchanged although the row ends
    // at 16383, and only the host's view stops at 1.
    EXPECT_TRUE (store.setValue (filterCutoff, 20000.0f));
    EXPECT_EQ (store.getValue (filterCutoff), 20000.0f);
    EXPECT_EQ (store.getHostValue (filterCutoff), 1.0f);

    // The middle of an even count of values is not exactly a half: 8192 / 16383 is about 0.500031.
    EXPECT_TRUE (store.setValue (filterCutoff, 8192.0f));
    EXPECT_FLOAT_EQ (store.getHostValue (filterCutoff), 8192.0f / 16383.0f);
    EXPECT_NEAR (store.getHostValue (filterCutoff), 0.500031f, 1e-6f);

    // Both ends just outside the table are refused, and the reads that follow answer 0 instead of
    // touching another row.
    EXPECT_FALSE (store.setValue (196, 1.0f));
    EXPECT_FALSE (store.setValue (-1, 1.0f));
    EXPECT_EQ (store.getValue (196), 0.0f);
    EXPECT_EQ (store.getValue (-1), 0.0f);
    EXPECT_EQ (store.getHostValue (196), 0.0f);
    EXPECT_EQ (store.getHostValue (-1), 0.0f);
}

TEST_F (ParametersManagerTest, ConversionsFollowEachRowsRange)
{
    EXPECT_FLOAT_EQ (store.convertTo01 (filterCutoff, 16383.0f), 1.0f);
    EXPECT_FLOAT_EQ (store.convertTo01 (lfo1Range, 2.0f), 1.0f);
    EXPECT_FLOAT_EQ (store.convertTo01 (lfo1Range, 1.0f), 0.0f);
    EXPECT_FLOAT_EQ (store.convertTo01 (lfo1Range, 0.0f), -1.0f); // the conversion itself does not clamp
    EXPECT_FLOAT_EQ (store.convertFrom01 (lfo1Range, 0.5f), 1.5f);
    // No limiting in this direction either: 2 * 16383 = 32766. Callers that need a bounded value
    // must limit it themselves.
    EXPECT_FLOAT_EQ (store.convertFrom01 (filterCutoff, 2.0f), 32766.0f);
    // This overload takes the range from its arguments, so the index -7 does not matter: (5 - 0) /
    // (10 - 0) = 0.5.
    EXPECT_FLOAT_EQ (ParametersManager::convertTo01 (-7, 5.0f, 0.0f, 10.0f), 0.5f);
#if ! JUCE_DEBUG
    // Compiled out when JUCE_DEBUG is set, so a debug run does not cover out-of-table conversions.
    EXPECT_EQ (store.convertTo01 (196, 5.0f), 0.0f); // a name that maps to -1 must not read outside the table
    EXPECT_EQ (store.convertFrom01 (-1, 0.5f), 0.0f);
#endif
    EXPECT_FLOAT_EQ (ParametersManager::convertFrom01 (-7, 0.5f, 10.0f, 20.0f), 15.0f);

    // Every native value of every whole-numbered row survives the trip through the host's range.
    for (int i = 0; i < store.getNumParameters(); ++i)
    {
        const auto row = store.getParameterTree().getChild (i);
        const auto min = (int) row["Min"], max = (int) row["Max"];

        // Wide ranges are sampled in steps of 97 to keep the loop short: a 0..16383 row is tried
        // at 169 values, the last being 16296. Narrow rows are tried at each whole value.
        for (int v = min; v <= max; v += (max - min > 100 ? 97 : 1))
        {
            ASSERT_TRUE (store.setHostValue (i, store.convertTo01 (i, (float) v)));
            // Rounded, because the float trip can land just below the whole number and a plain
            // cast would then lose one.
            EXPECT_EQ ((int) std::lround (store.getValue (i)), v) << i;
        }
    }
}

TEST_F (ParametersManagerTest, DisplayTexts)
{
    struct Case
    {
        const char* name;
        int index;
        float native;
        const char* text;
    };

    // Items are spread evenly over the range and the nearest is taken. Row 84 has three items for
    // 0..3, so 1 falls at 0.67 and 2 at 1.33, and both show the middle item. Row 29 has 201 items,
    // and 8192 lands at about 100.006, which is "100%". Blanks inside the bars belong to the item,
    // as in "      UP".
    const Case cases[] = {
        { "p_Arp_Sync", 3, 1.0f, "On" },
        { "p_Arp_Sync", 3, 0.0f, "Off" },
        { "p_Arp_Sync", 3, 0.6f, "On" },
        { "p_Arp_Pattern", 8, 0.0f, "      UP" },
        { "p_Arp_Pattern", 8, 5.0f, "  RECORD" },
        { "p_Filter_Cutoff", 98, 16383.0f, "16383 " },
        { "p_Filter_Cutoff", 98, 8191.5f, "8192 " }, // nearest, halves to even
        { "p_LFO1_KB_Track", 29, 8192.0f, "100%" },
        { "p_LFO1_KB_Track", 29, 16383.0f, "200%" },
        { "p_LFO1_KB_Track", 29, 0.0f, "0%" },
        { "p_Mod3_Src", 72, 0.0f, "not defined yet" },
        { "p_Mod3_Src", 72, 3.0f, "not defined yet" },
        { "p_Mod3_Src", 72, 5.0f, "not defined yet" },
        { "p_Osc2_KB_Ctrl", 84, 0.0f, "Off" },
        { "p_Osc2_KB_Ctrl", 84, 1.0f, "Low Note" },
        { "p_Osc2_KB_Ctrl", 84, 2.0f, "Low Note" },
        { "p_Osc2_KB_Ctrl", 84, 3.0f, "High Note" },
        { "p_Bend_Up_Amt", 153, 24.0f, "24" },
        { "p_Bend_Up_Amt", 153, 13.0f, "13" },
        { "SequenceFirstStep", 191, 5.0f, "5 " },
        { "p_LFO1_Range", 23, 2.0f, "High" },
        { "p_Arp_Range", 4, 0.0f, "-2.1" },
        { "p_Arp_Range", 4, 6.0f, "2.1" },
        { "p_Arp_Range", 4, 2.4f, "-1" },
        { "p_KB_Transpose", 156, 12.0f, "OFF" },
        { "p_Seq_Mod_Dest", 159, 94.0f, "MODWHEEL" },
        { "p_CVOut_1_Scale", 169, 16383.0f, "100%" },
        { "p_CVOut_1_Scale", 169, 0.0f, "-100%" },
        { "p_Filter_Slope", 101, 3.0f, "24 dB/Oct" },
    };

    for (auto& c : cases)
    {
        // Ties each index to its row's identifier, so a moved row stops the test here instead of
        // giving confusing text differences.
        ASSERT_EQ (store.getParameterTree().getChild (c.index).getType().toString(), c.name);
        store.setValue (c.index, c.native);
        EXPECT_EQ (store.getParameterText (c.index), juce::String (c.text)) << c.name << " at " << c.native;
    }
}

TEST_F (ParametersManagerTest, TextOutsideTheTable)
{
    // Without a row there is no Decimal cell and no unit, so 0 is written with two digits and the
    // separating blank.
    EXPECT_EQ (store.getParameterText (196), "0.00 ");
    EXPECT_EQ (store.getParameterText (-1), "0.00 ");
}

TEST (ParametersManagerText, RowsWithoutAColumnOrWithASmallRange)
{
    // A table without "Decimal" writes two digits; a range inside 0..1 writes the host value itself.
    const std::string text = "\"ID\";\"Name\";\"Min\";\"Max\";\"Type\";\"Label\";\"Unit\"\n"
                             "0;\"a\";0;1;\"float\";;\"V\"\n"
                             "1;\"b\";-10;10;\"float\";;\"dB\"\n"
                             "2;\"c\";0;1;\"stepped\";\"one two three\";\n"
                             "3;\"d\";0;2;\"stepped\";x \"first item\" third;\n";
    // The text is declared before the store and so outlives it. Its header has no Decimal column,
    // which is what selects two digits below.
    ParametersManager store (text.data(), (int) text.size());

    store.setValue (0, 0.25f);
    EXPECT_EQ (store.getParameterText (0), "0.25 V");
    store.setValue (1, 2.5f);
    // Outside a 0..1 range the native value is written; the host value would be (2.5 + 10) / 20 =
    // 0.625.
    EXPECT_EQ (store.getParameterText (1), "2.50 dB");
    store.setValue (2, 1.0f);
    // Without bars the label is cut at blanks, giving three items for the two values 0 and 1, so
    // the maximum picks the last.
    EXPECT_EQ (store.getParameterText (2), "three"); // split at whitespace
    store.setValue (3, 1.0f);
    // A quoted part stays one item despite its blank and keeps its quotes. The native value 1 is
    // the middle of 0..2 and picks the second of three items.
    EXPECT_EQ (store.getParameterText (3), "\"first item\"");
}

TEST (ParametersManagerText, ZeroDecimalsInsideZeroToOneUseTheShortForm)
{
    const std::string text = "\"ID\";\"Name\";\"Min\";\"Max\";\"Decimal\"\n0;\"a\";0;1;0\n";
    ParametersManager store (text.data(), (int) text.size());

    // Rounding to zero decimals would leave just 0 or 1 on such a row, so up to six significant
    // digits are written instead, without trailing zeros.
    store.setValue (0, 0.125f);
    EXPECT_EQ (store.getParameterText (0), "0.125 ");
    store.setValue (0, 1.0f / 3.0f);
    EXPECT_EQ (store.getParameterText (0), "0.333333 ");
}

TEST_F (ParametersManagerTest, NamesAndDefaults)
{
    // Names come from the Description column, not from the identifier, which for this row is
    // "p_Filter_Cutoff".
    EXPECT_EQ (store.getParameterName (98), "Filter Cutoff");
    EXPECT_EQ (store.getParameterName (9), "Arp On");
    EXPECT_EQ (store.getParameterName (196), "");
    EXPECT_EQ (store.getParameterName (-1), "");

    // Defaults are given in native units here; the program tree holds the same defaults as host
    // values.
    EXPECT_EQ (store.getDefaultValue (98), 16383.0f);
    EXPECT_EQ (store.getDefaultValue (22), 9984.0f);
    EXPECT_EQ (store.getDefaultValue (23), 1.0f);
    EXPECT_EQ (store.getDefaultValue (196), 0.0f);
    EXPECT_EQ (store.getDefaultValue (-1), 0.0f);
}

TEST_F (ParametersManagerTest, ProgramTreeHoldsTheDefaultsThreeTimes)
{
    const auto programs = store.getProgramBankTree();
    EXPECT_EQ (programs.getType().toString(), "PROGRAMS");
    ASSERT_EQ (programs.getNumChildren(), 1);

    const auto defaults = programs.getChild (0);
    EXPECT_EQ (defaults.getType().toString(), "Default");
    ASSERT_EQ (defaults.getNumChildren(), 2);
    EXPECT_EQ (defaults.getChild (0).getType().toString(), "SETUPA");
    EXPECT_EQ (defaults.getChild (1).getType().toString(), "SETUPB");

    // The program node itself and both setups carry the full set. 196 properties are possible only
    // because the table's descriptions are unique, as they serve as property names.
    for (auto tree : { defaults, defaults.getChild (0), defaults.getChild (1) })
    {
        EXPECT_EQ (tree.getNumProperties(), 196);
        EXPECT_DOUBLE_EQ ((double) tree["Filter Cutoff"], 1.0);
        // The division is done in float and then widened, as the stored value was; a double
        // division would differ by more than this comparison allows.
        EXPECT_DOUBLE_EQ ((double) tree["Pitch Wheel"], (double) (8192.0f / 16383.0f));
        // The default is 1, the lower end of 1..2, so the host value is 0.
        EXPECT_DOUBLE_EQ ((double) tree["LFO1 Range"], 0.0);
        EXPECT_TRUE (tree["Arp On"].isDouble());
    }
}

TEST_F (ParametersManagerTest, TreeHandleIsTheStoresOwnTree)
{
    {
        // The lock is held while the row is changed through the tree, and the inner scope releases
        // it before the store is read.
        const juce::ScopedLock sl (store.getLock());
        store.getParameterTree().getChild (filterCutoff).setProperty ("Value", 4096.0, nullptr);
    }
    EXPECT_EQ (store.getValue (filterCutoff), 4096.0f);

    store.setValue (filterCutoff, 100.0f);
    // This runs on the message thread, so the new value is in the tree without a call to
    // publishToTree.
    EXPECT_EQ ((double) store.getParameterTree().getChild (filterCutoff)["Value"], 100.0);
    EXPECT_TRUE (store.getParameterTree().getChild (filterCutoff)["Value"].isDouble());
}

// The tree is copied when it is first asked for: what was stored before then, on the message thread (published at
// once) or on another thread (not yet published), is in it from the start, unstored rows keep the table's text, and
// the tree then stays the store's own tree both ways.
TEST (ParametersManagerTree, ATreeAskedForLateHoldsEveryValueStoredBefore)
{
    // Never written to, this store supplies the rows that the late tree's untouched rows are
    // compared with.
    const ParametersManager table (BinaryData::PARAMETERS_csv, BinaryData::PARAMETERS_csvSize);
    const auto untouched = table.getParameterTree();
    ParametersManager store (BinaryData::PARAMETERS_csv, BinaryData::PARAMETERS_csvSize, ParametersManager::ReadOnce {});

    store.setValue (filterCutoff, 1234.0f); // the message thread
    // Joined at once, so the write is finished before the next line, yet it came from a thread
    // that may not touch the tree itself.
    std::thread ([&] { store.setHostValue (lfo1Range, 1.0f); }).join(); // another thread, not published
    // Read before the tree exists, so the comparison below shows that making the tree did not
    // alter the stored value.
    const auto lfo1Value = store.getValue (lfo1Range);

    const auto tree = store.getParameterTree();
    ASSERT_EQ (tree.getNumChildren(), 196);

    for (int i = 0; i < tree.getNumChildren(); ++i)
    {
        const auto row = tree.getChild (i);

        if (i == filterCutoff || i == lfo1Range)
        {
            // A stored value is a number in the tree, while an unstored row keeps the text that
            // came from the table.
            EXPECT_TRUE (row["Value"].isDouble()) << i;
            EXPECT_EQ ((float) (double) row["Value"], i == filterCutoff ? 1234.0f : lfo1Value) << i;
        }
        else
        {
            EXPECT_TRUE (row.isEquivalentTo (untouched.getChild (i))) << i;
        }
    }

    // The same tree every time, and still the store's own.
    EXPECT_EQ (store.getParameterTree(), tree);
    // 3 is above this row's maximum of 2 and is still kept: writing through the tree limits no
    // more than setValue does.
    store.getParameterTree().getChild (lfo2Range).setProperty ("Value", 3.0, nullptr);
    EXPECT_EQ (store.getValue (lfo2Range), 3.0f);
    store.setValue (filterCutoff, 10.0f);
    EXPECT_EQ ((double) tree.getChild (filterCutoff)["Value"], 10.0);
}

// Threads asking for the tree at once all get the one tree.
TEST (ParametersManagerTree, ThreadsAskingAtOnceGetOneTree)
{
    ParametersManager store (BinaryData::PARAMETERS_csv, BinaryData::PARAMETERS_csvSize, ParametersManager::ReadOnce {});
    constexpr int count = 6;
    // Sized before the threads start, so each writes its own element and nothing is reallocated
    // under them.
    std::vector<juce::ValueTree> seen ((size_t) count);
    std::atomic<int> ready { 0 };
    std::vector<std::thread> threads;

    for (int i = 0; i < count; ++i)
        threads.emplace_back ([&, i]
                              {
                                  // Each thread spins until all six have arrived, so that the
                                  // first requests for the tree overlap as much as possible.
                                  ++ready;
                                  while (ready.load() < count) {}
                                  seen[(size_t) i] = store.getParameterTree(); });

    for (auto& t : threads)
        t.join();

    // Equality of ValueTree handles means the same underlying node, so two separate copies with
    // equal content would fail here.
    for (const auto& tree : seen)
        EXPECT_EQ (tree, seen.front());

    EXPECT_EQ (seen.front().getNumChildren(), 196);
}

// The programs a host lists are the program tree's children, whether or not the store's own tree was made yet, and
// follow that tree once it is; each store's program tree stays its own.
TEST (ParametersManagerTree, ProgramsAreTheProgramTreesChildrenBeforeAndAfterItIsMade)
{
    ParametersManager store (BinaryData::PARAMETERS_csv, BinaryData::PARAMETERS_csvSize, ParametersManager::ReadOnce {});
    const ParametersManager other (BinaryData::PARAMETERS_csv, BinaryData::PARAMETERS_csvSize, ParametersManager::ReadOnce {});

    // Probes run from -1 to one past the last program, so both out-of-range ends must give an
    // empty name.
    auto expectPrograms = [] (const ParametersManager& s, const juce::StringArray& names)
    {
        EXPECT_EQ (s.getNumPrograms(), names.size());

        for (int i = -1; i <= names.size(); ++i)
            EXPECT_EQ (s.getProgramName (i), names[i]) << i; // names[] is empty outside
    };

    // Asked before getProgramBankTree has been called, so the answer cannot depend on that tree
    // having been requested.
    expectPrograms (store, { "Default" });

    auto programs = store.getProgramBankTree();
    EXPECT_EQ (store.getProgramBankTree(), programs);
    ASSERT_EQ (programs.getNumChildren(), 1);
    EXPECT_EQ (programs.getChild (0).getNumProperties(), 196);
    expectPrograms (store, { "Default" });

    // The handle refers to the store's own node, so the added child counts as a program without
    // being handed back.
    programs.appendChild (juce::ValueTree ("Second"), nullptr);
    expectPrograms (store, { "Default", "Second" });
    expectPrograms (other, { "Default" });
    EXPECT_EQ (other.getProgramBankTree().getNumChildren(), 1);
}

// A row's identifier (the host's parameter ID) is its child's type in the tree, read without making the tree.
TEST_F (ParametersManagerTest, IdentifiersAreTheTreesChildTypes)
{
    // The tree of this store is never requested, so its identifiers have to be found without one.
    const ParametersManager other (BinaryData::PARAMETERS_csv, BinaryData::PARAMETERS_csvSize, ParametersManager::ReadOnce {});
    const auto tree = store.getParameterTree();

    for (int i = 0; i < tree.getNumChildren(); ++i)
    {
        EXPECT_EQ (store.getParameterIdentifier (i), tree.getChild (i).getType().toString()) << i;
        EXPECT_EQ (other.getParameterIdentifier (i), tree.getChild (i).getType().toString()) << i;
    }

    EXPECT_EQ (store.getParameterIdentifier (filterCutoff), "p_Filter_Cutoff");

    for (int outside : { -1, 196, 100000 })
        EXPECT_EQ (store.getParameterIdentifier (outside), juce::String()) << outside;
}

TEST_F (ParametersManagerTest, EightBitPresetFieldsNeverWrap)
{
    // The CV outputs' scale and offset and the external maps are declared 0..16383, but their preset fields hold
    // 8 bits: a larger value is limited to 255 and reported, never wrapped into another value.
    const int eightBitRows[] = { 169, 170, 173, 174, 177, 178, 181, 182, 187, 188, 189 };

    for (auto i : eightBitRows)
    {
        EXPECT_EQ (store.getPresetFieldMaximum (i), 255) << i;

        // Starts as true, so the expected false proves that the call writes the flag even when
        // nothing was limited.
        bool clamped = true;
        store.setValue (i, 200.0f);
        const auto field = store.getPresetFieldValue (i, &clamped);
        EXPECT_EQ (field, 200) << i;
        EXPECT_FALSE (clamped);

        // Host 1 gives the native maximum of 16383, far above what the field holds.
        store.setHostValue (i, 1.0f);
        EXPECT_EQ (store.getPresetFieldValue (i, &clamped), 255) << i;
        EXPECT_TRUE (clamped);

        // The first value that does not fit: kept to its low 8 bits, 256 would turn into 0.
        store.setValue (i, 256.0f);
        EXPECT_EQ (store.getPresetFieldValue (i, &clamped), 255) << i;
        EXPECT_TRUE (clamped);
    }

    // Counting over the whole table shows that no row besides the eleven listed has an 8-bit
    // field.
    int eightBitCount = 0;

    for (int i = 0; i < store.getNumParameters(); ++i)
        if (store.getPresetFieldMaximum (i) == 255)
            ++eightBitCount;

    EXPECT_EQ (eightBitCount, 11);
}

TEST_F (ParametersManagerTest, PresetFieldValuesOfOtherRows)
{
    bool clamped = true;

    store.setHostValue (filterCutoff, 1.0f);
    EXPECT_EQ (store.getPresetFieldValue (filterCutoff, &clamped), 16383);
    EXPECT_FALSE (clamped);
    // The maximum is that of a 16-bit field, not the end of the row's own range, so 16383 passes
    // without being limited.
    EXPECT_EQ (store.getPresetFieldMaximum (filterCutoff), 65535);

    store.setValue (4, 2.5f); // stepped: halves away from zero
    EXPECT_EQ (store.getPresetFieldValue (4), 3);
    store.setValue (4, -1.0f);
    EXPECT_EQ (store.getPresetFieldValue (4, &clamped), 0);
    EXPECT_TRUE (clamped);

    // The previous call left the flag true, so a row outside the table must reset it as well as
    // return 0.
    EXPECT_EQ (store.getPresetFieldValue (196, &clamped), 0);
    EXPECT_FALSE (clamped);
}

TEST_F (ParametersManagerTest, HostMidiAndMessageThreadsMayShareTheStore)
{
    std::atomic<bool> stop { false };
    std::atomic<int> outside { 0 };

    auto writer = [&] (int seed)
    {
        // Each writer has its own generator and seed, so the threads share nothing but the store
        // and the stop flag.
        juce::Random random (seed);
        while (! stop)
        {
            const auto i = random.nextInt (196);
            // Half the writes are native values up to 16383, which lie far outside the range of
            // narrow rows, so the reader keeps meeting values that need limiting.
            if (random.nextBool())
                store.setHostValue (i, random.nextFloat());
            else
                store.setValue (i, random.nextFloat() * 16383.0f);
        }
    };

    auto reader = [&]
    {
        int n = 0;
        while (! stop)
        {
            const auto i = n++ % 196;
            const auto h = store.getHostValue (i);
            // The negated form also counts NaN, which would slip past a test for below 0 or above
            // 1.
            if (! (h >= 0.0f && h <= 1.0f))
                ++outside;
            (void) store.getParameterText (i);
        }
    };

    std::thread a (writer, 1), b (writer, 2), c (reader);
    std::this_thread::sleep_for (std::chrono::milliseconds (200));
    stop = true;
    a.join();
    b.join();
    c.join();

    EXPECT_EQ (outside.load(), 0);
}

TEST_F (ParametersManagerTest, TheTreeFollowsOnTheMessageThreadWithNoLockOfTheStoreHeld)
{
    // A page listening to the tree may take the engine's locks: its listener must run on the message thread, never
    // inside a value change on a host or MIDI thread. A listener here takes a lock that the writing threads hold
    // while they change values; a store that called listeners on the writing thread, or with a lock of its own held,
    // would deadlock or be seen off the message thread.
    struct Listener : juce::ValueTree::Listener
    {
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override
        {
            if (! juce::MessageManager::getInstance()->isThisTheMessageThread())
                ++offMessageThread;

            // If a writer called the listener while the message thread held a lock of the store
            // and waited here, neither could go on. That is the deadlock this test would expose.
            const juce::ScopedLock sl (*engineLock);
            ++calls;
        }

        // Not owned. It must be set before the listener is added, since each callback uses it.
        juce::CriticalSection* engineLock = nullptr;
        std::atomic<int> calls { 0 }, offMessageThread { 0 };
    };

    juce::CriticalSection engineLock;
    Listener listener;
    listener.engineLock = &engineLock;
    auto tree = store.getParameterTree();
    // JUCE keeps listeners on the handle they were added to, so this handle has to stay alive for
    // the whole test. Changes made through the store's other handles still reach it.
    tree.addListener (&listener);

    std::atomic<int> running { 2 };
    auto writer = [&] (int seed)
    {
        juce::Random random (seed);

        for (int n = 0; n < 20000; ++n)
        {
            const juce::ScopedLock sl (engineLock);
            store.setHostValue (random.nextInt (196), random.nextFloat());
            // Called with the engine lock held and off the message thread, so this may only
            // arrange for the tree to be updated later, not update it here.
            store.publishToTree();
        }

        --running;
    };

    std::thread a (writer, 1), b (writer, 2);

    // The message thread takes the updates meanwhile.
    const auto deadline = juce::Time::getMillisecondCounter() + 20000;
    // The time limit of 20 seconds turns a deadlock into a reported failure instead of a test that
    // never ends.
    while (running > 0 && juce::Time::getMillisecondCounter() < deadline)
        dizoda::test::pumpMessages (5);

    if (running > 0)
    {
        ADD_FAILURE() << "the writers are stuck";
        // Stuck threads cannot be joined, and leaving the function would destroy joinable
        // std::thread objects, which ends the process anyway.
        std::abort();
    }

    a.join();
    b.join();

    // The last values reach the tree once the message thread has run.
    store.setHostValue (filterCutoff, 0.5f);
    // On the message thread this updates the tree before it returns, so the next line can compare
    // without pumping messages.
    store.publishToTree();
    EXPECT_EQ ((float) (double) tree.getChild (filterCutoff)["Value"], store.getValue (filterCutoff));

    // Without this the check for calls off the message thread could pass simply because no
    // listener ever ran.
    EXPECT_GT (listener.calls.load(), 0);
    EXPECT_EQ (listener.offMessageThread.load(), 0);
    tree.removeListener (&listener);
}

// Stores built from the table read once per process start as a store that reads it itself, on threads of their own
// too, and each owns its trees: a value, a tree property or a program changed in one is not seen by the others.
TEST (ParametersManagerReadOnce, StoresStartAlikeAndChangeAlone)
{
    const ParametersManager readAlone (BinaryData::PARAMETERS_csv, BinaryData::PARAMETERS_csvSize);
    std::unique_ptr<ParametersManager> fromThread;
    // This thread and the construction of the first store below may overlap, so either of them can
    // be the one that reads the table.
    std::thread maker ([&] { fromThread = std::make_unique<ParametersManager> (BinaryData::PARAMETERS_csv, BinaryData::PARAMETERS_csvSize, ParametersManager::ReadOnce {}); });
    ParametersManager first (BinaryData::PARAMETERS_csv, BinaryData::PARAMETERS_csvSize, ParametersManager::ReadOnce {});
    // The join comes before any use of fromThread, which the other thread assigns.
    maker.join();
    ParametersManager second (BinaryData::PARAMETERS_csv, BinaryData::PARAMETERS_csvSize, ParametersManager::ReadOnce {});

    for (const auto* store : { &first, &second, fromThread.get() })
    {
        EXPECT_TRUE (store->getParameterTree().isEquivalentTo (readAlone.getParameterTree()));
        EXPECT_TRUE (store->getProgramBankTree().isEquivalentTo (readAlone.getProgramBankTree()));

        for (int i = 0; i < readAlone.getNumParameters(); ++i)
        {
            EXPECT_EQ (store->getParameterText (i), readAlone.getParameterText (i)) << i;
            EXPECT_EQ (store->getDefaultHostValue (i), readAlone.getDefaultHostValue (i)) << i;
        }
    }

    // One change for each way in: the value, a row of the parameter tree and a program. A node
    // shared between stores would show it in the comparisons below.
    first.setValue (filterCutoff, 77.0f);
    first.getParameterTree().getChild (lfo1Range).setProperty ("Value", 2.0, nullptr);
    first.getProgramBankTree().getChild (0).setProperty ("Default", 0.5, nullptr);

    EXPECT_EQ (first.getValue (filterCutoff), 77.0f);
    EXPECT_EQ (first.getValue (lfo1Range), 2.0f);

    for (const auto* store : { &second, fromThread.get() })
    {
        EXPECT_EQ (store->getValue (filterCutoff), readAlone.getValue (filterCutoff));
        EXPECT_EQ (store->getValue (lfo1Range), readAlone.getValue (lfo1Range));
        EXPECT_TRUE (store->getParameterTree().isEquivalentTo (readAlone.getParameterTree()));
        EXPECT_TRUE (store->getProgramBankTree().isEquivalentTo (readAlone.getProgramBankTree()));
    }

    // A store made after the changes starts from the table again.
    const ParametersManager third (BinaryData::PARAMETERS_csv, BinaryData::PARAMETERS_csvSize, ParametersManager::ReadOnce {});
    // Shows that the copy of the table kept for later stores was not altered through the first
    // store's trees.
    EXPECT_EQ (third.getValue (filterCutoff), readAlone.getValue (filterCutoff));
}
