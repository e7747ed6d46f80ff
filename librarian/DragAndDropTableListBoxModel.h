#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A table model that hears drops row by row. DragAndDropTableListBox sets its drag-over flag and the row under
    an in-app drag, and calls these with the row under the pointer (-1 below the last row). */
class DragAndDropTableListBoxModel : public juce::TableListBoxModel
{
public:
    ~DragAndDropTableListBoxModel() override = default;

    virtual void itemDropped (const juce::DragAndDropTarget::SourceDetails& details, int row) = 0;
    virtual void itemDragEnter (const juce::DragAndDropTarget::SourceDetails& details, int row) { juce::ignoreUnused (details, row); }
    virtual void itemDragMove (const juce::DragAndDropTarget::SourceDetails& details, int row) { juce::ignoreUnused (details, row); }
    virtual void itemDragExit (const juce::DragAndDropTarget::SourceDetails& details, int row) { juce::ignoreUnused (details, row); }
    virtual void fileDragEnter (const juce::StringArray& files, int x, int y) { juce::ignoreUnused (files, x, y); }
    virtual void fileDragMove (const juce::StringArray& files, int x, int y) { juce::ignoreUnused (files, x, y); }
    virtual void fileDragExit (const juce::StringArray& files) { juce::ignoreUnused (files); }
    virtual void filesDropped (const juce::StringArray& files, int x, int y) { juce::ignoreUnused (files, x, y); }

    bool isDragOver() const noexcept { return dragOver; }
    int getRowUnderDrag() const noexcept { return rowUnderDrag; }

private:
    friend class DragAndDropTableListBox;
    bool dragOver = false;
    int rowUnderDrag = -1;
};
