/*
 * Makes a JUCE table a drop target for drags within the program and for files from outside, and
 * passes their events to its model. For inner drags it also works out the row under the pointer.
 * It keeps dragOver and rowUnderDrag in the model and repaints when they change, so that the drag
 * can be drawn. Without a model of the right type the events do nothing.
 */
#include "DragAndDropTableListBox.h"

DragAndDropTableListBox::DragAndDropTableListBox()
    : juce::TableListBox ({}, nullptr)
{
}

DragAndDropTableListBoxModel* DragAndDropTableListBox::dragModel() const
{
    // Null when there is no model or it is a plain table model; the callers test for that.
    return dynamic_cast<DragAndDropTableListBoxModel*> (getModel());
}

int DragAndDropTableListBox::rowAt (const SourceDetails& details) const
{
    // Gives -1 when the pointer is not over a row, for instance below the last one; models must
    // expect it.
    return getRowContainingPosition (details.localPosition.x, details.localPosition.y);
}

// Every inner drag is accepted here; the model's itemDropped() decides whether anything comes of
// it.
bool DragAndDropTableListBox::isInterestedInDragSource (const SourceDetails&) { return true; }

void DragAndDropTableListBox::itemDragEnter (const SourceDetails& details)
{
    if (auto* m = dragModel())
    {
        const int row = rowAt (details);
        m->itemDragEnter (details, row);
        m->dragOver = true;
        m->rowUnderDrag = row;
        repaint();
    }
}

void DragAndDropTableListBox::itemDragMove (const SourceDetails& details)
{
    if (auto* m = dragModel())
    {
        const int row = rowAt (details);
        m->itemDragMove (details, row);
        m->dragOver = true;

        // Moves arrive in quick succession, so the table is repainted only when the row changes.
        if (row != m->rowUnderDrag)
        {
            m->rowUnderDrag = row;
            repaint();
        }
    }
}

void DragAndDropTableListBox::itemDragExit (const SourceDetails& details)
{
    if (auto* m = dragModel())
    {
        // The 0 is a fixed argument, not the row the drag left.
        m->itemDragExit (details, 0);
        m->dragOver = false;
        m->rowUnderDrag = -1;
        repaint();
    }
}

void DragAndDropTableListBox::itemDropped (const SourceDetails& details)
{
    if (auto* m = dragModel())
    {
        const int row = rowAt (details);
        // The drag state is cleared first, so anything the model redraws while handling the drop
        // no longer shows a row under the drag.
        m->dragOver = false;
        m->rowUnderDrag = -1;
        m->itemDropped (details, row);
        repaint();
    }
}

bool DragAndDropTableListBox::isInterestedInFileDrag (const juce::StringArray& files)
{
    // Only the first file's extension counts: "a.syx" followed by "b.txt" is accepted, and the
    // model is given both.
    return dragModel() != nullptr && ! files.isEmpty() && juce::File (files[0]).hasFileExtension ("syx");
}

void DragAndDropTableListBox::fileDragEnter (const juce::StringArray& files, int x, int y)
{
    if (auto* m = dragModel())
    {
        m->fileDragEnter (files, x, y);
        m->dragOver = true;
        repaint();
    }
}

void DragAndDropTableListBox::fileDragMove (const juce::StringArray&, int, int) {}

void DragAndDropTableListBox::fileDragExit (const juce::StringArray& files)
{
    if (auto* m = dragModel())
    {
        m->fileDragExit (files);
        m->dragOver = false;
        repaint();
    }
}

void DragAndDropTableListBox::filesDropped (const juce::StringArray& files, int x, int y)
{
    if (auto* m = dragModel())
    {
        // File drags hand the model the raw position instead of a row, and rowUnderDrag is left
        // alone.
        m->filesDropped (files, x, y);
        m->dragOver = false;
        repaint();
    }
}
