/*
 * Each setter stores its argument in a public field, so a test can run a command and then read the
 * latest text, title or enabled state. listChanged counts its calls instead. The field number
 * works both ways: a test may preset it for sampleNumber, or read what setSampleNumber left there.
 */
#pragma once

#include <list/FileListView.h>

namespace zqtest
{
// A main window without a display: it records what the list and the commands show.
struct RecordingListView : zq::FileListView
{
    juce::String info, loopTitle, stereoTitle;
    bool loopEnabled = false, stereoEnabled = false, waveformEnabled = false;
    int listChanges = 0, revealed = 0, number = 0;

    void showInfo (const juce::String& text) override { info = text; }
    void setLoopTitle (const juce::String& t) override { loopTitle = t; }
    void setStereoTitle (const juce::String& t) override { stereoTitle = t; }
    void setLoopButtonEnabled (bool on) override { loopEnabled = on; }
    void setStereoButtonEnabled (bool on) override { stereoEnabled = on; }
    void setWaveformButtonEnabled (bool on) override { waveformEnabled = on; }
    void listChanged() override { ++listChanges; }
    void revealItem (int item) override { revealed = item; }
    int sampleNumber() const override { return number; }
    void setSampleNumber (int n) override { number = n; }
};
} // namespace zqtest
