/*
 * Shows three centred lines of text in a box of fixed size. The constructor creates the labels,
 * then sets the size, which makes JUCE call resized(); setVersion() fills in the version later.
 */
#include "AboutBox.h"
#include "MainComponent.h"

namespace
{
std::unique_ptr<juce::Label> makeLabel (juce::Component& parent, const juce::String& text, float height)
{
    auto label = std::make_unique<juce::Label> ("new label", text);
    label->setFont (MainComponent::getFont (height));
    label->setJustificationType (juce::Justification::centred);
    label->setEditable (false, false, false);
    label->setColour (juce::Label::textColourId, juce::Colours::black);
    parent.addAndMakeVisible (*label);
    return label;
}
} // namespace

AboutBox::AboutBox()
{
    title = makeLabel (*this, TRANS ("Zelk Firmware Updater"), 20.0f);
    notice = makeLabel (*this, TRANS ("Zelk Music Inc."), 15.0f);
    version = makeLabel (*this, {}, 15.0f);
    // Must come last, since resized() uses the three labels.
    setSize (320, 152);
}

AboutBox::~AboutBox() = default;

void AboutBox::paint (juce::Graphics& g) { g.fillAll (juce::Colour (0xFFD0D0D0)); }

void AboutBox::resized()
{
    // The labels share the centre x = 160, half the width: 56 + 208 / 2.
    title->setBounds (56, 24, 208, 24);
    notice->setBounds (76, 104, 168, 24);
    version->setBounds (132, 64, 56, 24);
}

void AboutBox::setVersion (const juce::String& text) { version->setText (text, juce::dontSendNotification); }
