/*
 * Builds the name map from the embedded parameter table and looks names up in it. An ID is the
 * position of the parameter's row in the tree, and -1 answers a name that is not known.
 */
#include "BinaryData.h"
#include "ParameterNameMap.h"
#include "ParametersManager.h"

#include <gtest/gtest.h>

class ParameterNameMapTest : public ::testing::Test
{
protected:
    ParametersManager store { BinaryData::PARAMETERS_csv, BinaryData::PARAMETERS_csvSize };
    // Must stay below store: members are initialised in the order of their declaration, and this
    // one reads the store's tree.
    ParameterNameMap names { store.getParameterTree() };
};

TEST_F (ParameterNameMapTest, HoldsEveryNameAndTheEmptyName)
{
    // The table's 196 names and the empty one, which counts as an entry although its lookup gives
    // -1.
    EXPECT_EQ (names.size(), 197);

    for (int i = 0; i < store.getNumParameters(); ++i)
        EXPECT_EQ (names.getParameterIDFromName (store.getParameterTree().getChild (i).getType().toString()), i);
}

TEST_F (ParameterNameMapTest, LooksNamesUpExactly)
{
    struct Case
    {
        const char* name;
        int id;
    };

    // Case and trailing blanks matter, and a displayed name such as Filter Cutoff is not a key.
    const Case cases[] = {
        { "p_Filter_Cutoff", 98 },
        { "Filter Cutoff", -1 },
        { "", -1 },
        { "p_filter_cutoff", -1 },
        { "p_Filter_Cutoff ", -1 },
        { "p_Pitch_Wheel", 0 },
        { "PanelOn", 195 },
        { "Ext_Gate_Invert", 190 },
        { "knob_mode", -1 },
    };

    for (auto& c : cases)
        EXPECT_EQ (names.getParameterIDFromName (c.name), c.id) << c.name;
}

TEST (ParameterNameMap, EmptyMapKnowsNoName)
{
    const ParameterNameMap names;
    EXPECT_EQ (names.getParameterIDFromName (""), -1);
    EXPECT_EQ (names.getParameterIDFromName ("p_Filter_Cutoff"), -1);
}
