#include "DragAndDropTableListBox.h"

#include <gtest/gtest.h>

namespace
{
// A model that records what the list box hands it.
struct RecordingModel : DragAndDropTableListBoxModel
{
    int getNumRows() override { return 10; }
    void paintRowBackground (juce::Graphics&, int, int, int, bool) override {}
    void paintCell (juce::Graphics&, int, int, int, int, bool) override {}

    void itemDropped (const juce::DragAndDropTarget::SourceDetails& d, int row) override
    {
        events.add ("drop " + d.description.toString() + " " + juce::String (row) + (isDragOver() ? " over" : "") + " " + juce::String (getRowUnderDrag()));
    }
    void itemDragEnter (const juce::DragAndDropTarget::SourceDetails&, int row) override { events.add ("enter " + juce::String (row)); }
    void filesDropped (const juce::StringArray& files, int, int) override { events.add ("files " + files.joinIntoString (",")); }

    juce::StringArray events;
};

struct DragTable : ::testing::Test
{
    void SetUp() override
    {
        list.setModel (&model);
        list.setRowHeight (20);
        list.setHeaderHeight (0);
        list.getHeader().addColumn ("name", 1, 200);
        list.setBounds (0, 0, 200, 400); // ten rows of 20, then empty space
        list.updateContent();
    }

    juce::DragAndDropTarget::SourceDetails at (int y, const juce::String& description)
    {
        return { description, nullptr, { 10, y } };
    }

    RecordingModel model;
    DragAndDropTableListBox list;
};
} // namespace

TEST_F (DragTable, DropsReachTheModelWithTheirRow)
{
    list.itemDragEnter (at (45, "HardwareBank1"));
    EXPECT_TRUE (model.isDragOver());
    EXPECT_EQ (model.getRowUnderDrag(), 2);
    list.itemDragMove (at (65, "HardwareBank1"));
    EXPECT_EQ (model.getRowUnderDrag(), 3);

    // The flags are down before the model sees the drop; below the last row the drop lands on row -1.
    list.itemDropped (at (65, "HardwareBank1"));
    list.itemDropped (at (300, "HardwareBank1"));
    EXPECT_EQ (model.events, juce::StringArray ({ "enter 2", "drop HardwareBank1 3 -1", "drop HardwareBank1 -1 -1" }));
    EXPECT_FALSE (model.isDragOver());
}

TEST_F (DragTable, FileDragsAreJudgedByTheirFirstFile)
{
    EXPECT_FALSE (list.isInterestedInFileDrag ({ "/home/me/notes.txt", "/home/me/a.syx" }));
    EXPECT_TRUE (list.isInterestedInFileDrag ({ "/home/me/A.SYX", "/home/me/notes.txt" }));
    EXPECT_FALSE (list.isInterestedInFileDrag ({}));

    // A list box with another kind of model takes no drags at all.
    struct PlainModel : juce::TableListBoxModel
    {
        int getNumRows() override { return 0; }
        void paintRowBackground (juce::Graphics&, int, int, int, bool) override {}
        void paintCell (juce::Graphics&, int, int, int, int, bool) override {}
    } plain;
    DragAndDropTableListBox other;
    other.setModel (&plain);
    EXPECT_FALSE (other.isInterestedInFileDrag ({ "/a.syx" }));
    other.itemDropped (at (5, "HardwareBank1")); // nothing to hand it to, nothing breaks
}
