#pragma once

#include <juce_core/juce_core.h>

namespace zq
{
// What the file list needs of the main window. The window implements it; tests use a recording one.
class FileListView
{
public:
    virtual ~FileListView() = default;

    virtual void showInfo (const juce::String& utf8Text) = 0;
    virtual void setLoopTitle (const juce::String& title) = 0;
    virtual void setStereoTitle (const juce::String& title) = 0;
    virtual void setLoopButtonEnabled (bool on) = 0;
    virtual void setStereoButtonEnabled (bool on) = 0;
    virtual void setWaveformButtonEnabled (bool on) = 0;

    // The entries, their order or their count changed: refill the list control.
    virtual void listChanged() = 0;
    // Scroll an item (1-based) into view.
    virtual void revealItem (int item) = 0;

    // The main window's sample-number field.
    virtual int sampleNumber() const = 0;
    virtual void setSampleNumber (int number) = 0;
};
} // namespace zq
