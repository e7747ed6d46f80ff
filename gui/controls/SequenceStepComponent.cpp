/*
 * Edits one step of the current preset's sequence: two pitches, velocity, modulation and the tie,
 * rest, skip and ratchet switches. Each control's callback turns its value into a small write and
 * hands it to writeStep(), which runs it through the ProcessorLink on the step chosen by
 * setStepID(). If the record really changed, the callback then calls send(), which has the whole
 * sequence sent to the instrument. Nothing here carries values the other way, from the preset into
 * the controls.
 */
#include "SequenceStepComponent.h"

#include "ControlFactories.h"
#include "KnobGestures.h"
#include "PluginProcessorLink.h"
#include "SysexReader.h"
#include <BinaryData.h>

const char* const SequenceStepComponent::sequencerTieButtonOn_png = BinaryData::sequencerTieButtonOn_png;
const int SequenceStepComponent::sequencerTieButtonOn_pngSize = BinaryData::sequencerTieButtonOn_pngSize;
const char* const SequenceStepComponent::sequencerRestButtonOn_png = BinaryData::sequencerRestButtonOn_png;
const int SequenceStepComponent::sequencerRestButtonOn_pngSize = BinaryData::sequencerRestButtonOn_pngSize;
const char* const SequenceStepComponent::sequencerSkipButtonOn_png = BinaryData::sequencerSkipButtonOn_png;
const int SequenceStepComponent::sequencerSkipButtonOn_pngSize = BinaryData::sequencerSkipButtonOn_pngSize;
const char* const SequenceStepComponent::sequencerRatchetButtonOn_png = BinaryData::sequencerRatchetButtonOn_png;
const int SequenceStepComponent::sequencerRatchetButtonOn_pngSize = BinaryData::sequencerRatchetButtonOn_pngSize;

namespace
{
// Only the down image is given. ImageButton shows it while pressed or toggled on, so a switch that
// is off draws nothing. The alpha threshold of 0 keeps the whole area clickable even then.
std::unique_ptr<juce::ImageButton> makeSwitch (const juce::String& name, const char* data, int size)
{
    auto button = std::make_unique<juce::ImageButton> (name);
    auto lit = juce::ImageCache::getFromMemory (data, size);
    button->setImages (false, true, false, juce::Image(), 1.0f, juce::Colours::transparentBlack, juce::Image(), 1.0f, juce::Colours::transparentBlack, lit, 1.0f, juce::Colours::transparentBlack, 0.0f);
    button->setClickingTogglesState (true);
    return button;
}

// The name matters: changeListenerCallback() tells the two pitches apart by it, so a renamed
// slider would no longer write to the step.
std::unique_ptr<KeySlider> makePitch (const juce::String& name)
{
    auto slider = std::make_unique<KeySlider> (nullptr, -1, 127, juce::String(), juce::Colours::black, juce::Colours::black);
    slider->setName (name);
    slider->setRange (0, 127);
    return slider;
}

std::unique_ptr<juce::Label> makeStepLabel()
{
    auto label = std::make_unique<juce::Label> ("step", juce::String());
    label->setFont (juce::Font (13.0f, juce::Font::plain));
    label->setColour (juce::Label::backgroundColourId, juce::Colour (0x00ff1f1f));
    dizoda::controls::setUpFixedLabel (*label, juce::Justification::centred, juce::Colour (0xffebebeb), {});
    return label;
}

// A number over its bar; `fromCentre` for a signed amount, whose bar grows from the middle.
std::unique_ptr<Dizoda_NumSlider> makeNumber (const juce::String& name, double maximum, double sensitivity, bool fromCentre)
{
    auto slider = std::make_unique<Dizoda_NumSlider> (name);
    dizoda::controls::setUpSliderWithoutBox (*slider, 0, maximum, juce::Slider::RotaryVerticalDrag, 0, 0);
    slider->setMouseDragSensitivity ((int) sensitivity);
    // Listeners hear of a drag once, when it ends; otherwise each movement of the mouse could
    // change the step and send the whole sequence again.
    slider->setChangeNotificationOnlyOnRelease (true);
    slider->setDisplayBar (true, fromCentre);
    return slider;
}
} // namespace

SequenceStepComponent::SequenceStepComponent (PluginAudioProcessor* processorToUse)
    : SequenceStepComponent (static_cast<ProcessorLink*> (nullptr))
{
    // The delegated constructor only stores the link and never calls it, so the real one can be
    // put in place afterwards. With a null processor the controls still work on screen, but
    // writeStep() and send() do nothing.
    if (processorToUse != nullptr)
    {
        ownLink = std::make_unique<PluginProcessorLink> (*processorToUse);
        processor = ownLink.get();
    }
}

// The link is borrowed, not owned, so it must outlive this component.
SequenceStepComponent::SequenceStepComponent (ProcessorLink* processorToUse)
    : processor (processorToUse)
{
    // Made in stacking order.
    pitch1Slider = makePitch ("Pitch1");
    pitch2Slider = makePitch ("Pitch2");
    stepLabel = makeStepLabel();
    tieButton = makeSwitch ("Tie", sequencerTieButtonOn_png, sequencerTieButtonOn_pngSize);
    restButton = makeSwitch ("Rest", sequencerRestButtonOn_png, sequencerRestButtonOn_pngSize);
    skipButton = makeSwitch ("Skip", sequencerSkipButtonOn_png, sequencerSkipButtonOn_pngSize);
    ratchetButton = makeSwitch ("Ratchet", sequencerRatchetButtonOn_png, sequencerRatchetButtonOn_pngSize);
    velocitySlider = makeNumber ("Velocity", 127, 100, false);
    modulationSlider = makeNumber ("Modulation", 255, 200, true);
    // sliderValueChanged() does not apply this offset: it stores the slider's value, held to 0 to
    // 255, so the step's modulation stays unsigned.
    modulationSlider->setOffset (-128);

    for (auto* pitch : { pitch1Slider.get(), pitch2Slider.get() })
    {
        addAndMakeVisible (*pitch);
        pitch->addChangeListener (this);
    }
    addAndMakeVisible (*stepLabel);
    for (auto* button : { tieButton.get(), restButton.get(), skipButton.get(), ratchetButton.get() })
    {
        addAndMakeVisible (*button);
        button->addListener (this);
    }
    for (auto* number : { velocitySlider.get(), modulationSlider.get() })
    {
        addAndMakeVisible (*number);
        number->addListener (this);
    }

    setEnabledColours (true);
    // setSize() leads to resized(), which dereferences every child, so it has to come after they
    // are all made.
    setSize (79, 213);
}

SequenceStepComponent::~SequenceStepComponent()
{
    pitch1Slider->removeChangeListener (this);
    pitch2Slider->removeChangeListener (this);
}

bool SequenceStepComponent::setStepID (int newStepID)
{
    // An id outside 0 to numSteps - 1 is refused and the previous one stays in force.
    if (! juce::isPositiveAndBelow (newStepID, SysexReader::numSteps))
        return false;
    stepID = newStepID;
    return true;
}

// Changes colours and opacity only. It does not call setEnabled(), so the dimmed controls go on
// taking clicks and drags.
void SequenceStepComponent::setEnabledColours (bool enabled)
{
    stepLabel->setColour (juce::Label::textColourId, enabled ? juce::Colour (0xffebebeb) : juce::Colours::darkgrey);
    const auto pitchText = enabled ? juce::Colour (200, 150, 50) : juce::Colour (69, 55, 19);
    for (auto* pitch : { pitch1Slider.get(), pitch2Slider.get() })
        pitch->setColours (juce::Colours::transparentBlack, pitchText, juce::Colours::grey, juce::Colours::black, juce::Colours::black, juce::Colours::whitesmoke);
    const juce::Colour bar (0xc5605406);
    for (auto* number : { velocitySlider.get(), modulationSlider.get() })
    {
        number->getSliderBar()->setColour (juce::Slider::thumbColourId, enabled ? bar : bar.withAlpha (0.25f));
        number->getLabel()->setColour (juce::Label::textColourId,
                                       enabled ? juce::Colour (200, 150, 50) : juce::Colour (70, 55, 20));
    }
    for (auto* button : { tieButton.get(), restButton.get(), skipButton.get(), ratchetButton.get() })
        button->setAlpha (enabled ? 1.0f : 0.3f);
}

// Left empty so that whatever lies behind shows between the children.
void SequenceStepComponent::paint (juce::Graphics&)
{
}

void SequenceStepComponent::resized()
{
    // The fractions stand for whole pixels at the initial size of 79 x 213. There the six rows of
    // controls start at 22, 54, 86, 118, 150 and 182 and are 29 high, which leaves gaps of 3.
    // Other sizes scale the same fractions, each rounded on its own.
    auto place = [this] (juce::Component& c, float x, float y, float width, float height)
    {
        c.setBounds (proportionOfWidth (x), proportionOfHeight (y), proportionOfWidth (width), proportionOfHeight (height));
    };
    // Centred on a point just left of the middle: at a width of 79 that is 38 - 39 / 2 = 19, with
    // integer division.
    stepLabel->setBounds (proportionOfWidth (0.4873f) - (proportionOfWidth (0.4937f)) / 2, 0, proportionOfWidth (0.4937f), proportionOfHeight (0.0939f));
    place (*pitch1Slider, 0.0253f, 0.1033f, 0.9494f, 0.1362f);
    place (*pitch2Slider, 0.0253f, 0.2535f, 0.9494f, 0.1362f);
    place (*velocitySlider, 0.0253f, 0.4038f, 0.9494f, 0.1362f);
    place (*modulationSlider, 0.0253f, 0.554f, 0.9494f, 0.1362f);
    place (*restButton, 0.0253f, 0.7042f, 0.4557f, 0.1362f);
    place (*tieButton, 0.519f, 0.7042f, 0.4557f, 0.1362f);
    place (*skipButton, 0.0253f, 0.8545f, 0.4557f, 0.1362f);
    place (*ratchetButton, 0.519f, 0.8545f, 0.4557f, 0.1362f);
}

// Runs `write` on the current preset's sequence and tells whether that altered anything. False
// also covers a missing link, an unusable step id and the lack of a current preset, so callers
// need only this one result to decide about sending. The edit captures local variables by
// reference, so editCurrentPreset() must run it before returning and must not keep it.
template <typename Write>
bool SequenceStepComponent::writeStep (Write&& write)
{
    // Checked before the edit because steps[index] has no bounds check of its own here.
    if (processor == nullptr || ! juce::isPositiveAndBelow (stepID, SysexReader::numSteps))
        return false;
    bool changed = false;
    const auto index = stepID;
    processor->editCurrentPreset (
        [&] (SysexReader& preset)
        {
            auto& arpeg = preset.arpeg;
            // The whole record is copied and compared, not just the step, because the skip and
            // ratchet switches write to the record through SetSkipBit and SetRatchetBit. The copy
            // is taken inside the edit, so a dump arriving on the MIDI thread cannot slip in
            // between copy and comparison and pass for a change made here.
            const auto before = arpeg;
            write (arpeg, arpeg.steps[index]);
            changed = arpeg != before;
        });
    return changed;
}

// Called after writeStep() has returned, and so outside the guarded edit. One changed step sends
// the complete sequence.
void SequenceStepComponent::send()
{
    if (processor != nullptr)
        processor->sendActiveSequenceToHardware();
}

void SequenceStepComponent::changeListenerCallback (juce::ChangeBroadcaster* broadcaster)
{
    auto* slider = dynamic_cast<KeySlider*> (broadcaster);
    if (slider == nullptr)
        return;
    // Held to the range before the cast, since a negative value would wrap in an unsigned type: -5
    // becomes 0 instead of 65531.
    const auto note = (juce::uint16) juce::jlimit (0, 127, slider->getValue());
    bool changed = false;
    if (slider->getName() == "Pitch1")
        changed = writeStep ([note] (SysexReader::CArpeg&, SysexReader::CArpeg::Step& step)
                             { step.note = note; });
    else if (slider->getName() == "Pitch2")
        changed = writeStep ([note] (SysexReader::CArpeg&, SysexReader::CArpeg::Step& step)
                             { step.note2 = note; });
    // A click without movement, or a drag back to where it started, leaves the step as it was: nothing to send.
    if (changed)
        send();
}

void SequenceStepComponent::buttonClicked (juce::Button* button)
{
    if (button == nullptr)
        return;
    // The button has already flipped by the time this is called, so this is the new state.
    const auto on = button->getToggleState();
    // An id of -1 would wrap to 65535 here, but writeStep() tests stepID itself and returns before
    // the lambda can use the index.
    const auto index = (unsigned short) stepID;
    bool changed = false;
    if (button == tieButton.get())
        changed = writeStep ([on] (SysexReader::CArpeg&, SysexReader::CArpeg::Step& step)
                             { step.tie = on ? 1 : 0; });
    else if (button == restButton.get())
        changed = writeStep ([on] (SysexReader::CArpeg&, SysexReader::CArpeg::Step& step)
                             { step.rest = on ? 1 : 0; });
    else if (button == skipButton.get())
        changed = writeStep ([on, index] (SysexReader::CArpeg& arpeg, SysexReader::CArpeg::Step&)
                             { arpeg.SetSkipBit (index, on); });
    else if (button == ratchetButton.get())
        changed = writeStep ([on, index] (SysexReader::CArpeg& arpeg, SysexReader::CArpeg::Step&)
                             { arpeg.SetRatchetBit (index, on); });
    // A switch that already agreed with the record changes nothing, and nothing is sent.
    if (changed)
        send();
}

void SequenceStepComponent::sliderValueChanged (juce::Slider* slider)
{
    if (slider == nullptr)
        return;
    // Comes before the value is read, so the amount below reflects the slider as this call leaves
    // it.
    KnobGestures::stepNumber.valueChanged (*slider, slider->getDoubleClickReturnValue());

    // One clamp serves both numbers; velocity's tighter limit of 127 comes from the range set in
    // makeNumber(). The cast to int drops any fraction, so 99.7 is stored as 99.
    const auto amount = (juce::uint16) juce::jlimit (0, 255, (int) slider->getValue());
    bool changed = false;
    if (slider == velocitySlider.get())
        changed = writeStep ([amount] (SysexReader::CArpeg&, SysexReader::CArpeg::Step& step)
                             { step.vel = amount; });
    else if (slider == modulationSlider.get())
        changed = writeStep ([amount] (SysexReader::CArpeg&, SysexReader::CArpeg::Step& step)
                             { step.mod = amount; });
    if (changed)
        send();
}
