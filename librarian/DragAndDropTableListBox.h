#pragma once

#include "DragAndDropTableListBoxModel.h"

/** A table list box that takes drags from the librarian page's other tables and ".syx" files from the operating
    system, and hands each drop to its model with the row it landed on. A list box whose model is not a
    DragAndDropTableListBoxModel ignores drags. */
class DragAndDropTableListBox : public juce::TableListBox, public juce::DragAndDropTarget, public juce::FileDragAndDropTarget
{
public:
    DragAndDropTableListBox();

    bool isInterestedInDragSource (const SourceDetails& details) override;
    bool shouldDrawDragImageWhenOver() override { return true; }
    void itemDragEnter (const SourceDetails& details) override;
    void itemDragMove (const SourceDetails& details) override;
    void itemDragExit (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;

    /** True when the first file is a ".syx" file (either case); the others are not looked at. */
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragMove (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

private:
    DragAndDropTableListBoxModel* dragModel() const;
    int rowAt (const SourceDetails& details) const;
};
