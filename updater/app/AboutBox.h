#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The about box: the program's title, a line of the maker and the version.
class AboutBox : public juce::Component
{
public:
    AboutBox();
    ~AboutBox() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    void setVersion (const juce::String& version);
    juce::String getVersion() const { return version->getText(); }

private:
    std::unique_ptr<juce::Label> title, notice, version;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutBox)
};
