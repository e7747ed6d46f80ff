#include "PanelSequencer.h"

#include "DizodaVersions.h"
#include "KnobGestures.h"
#include "PanelSequencerLayout.h"
#include "ParameterRoad.h"
#include "PluginProcessor.h"
#include "PluginProcessorLink.h"
#include "SendingSuppression.h"
#include "SequenceFile.h"
#include "SequencerEditing.h"

#include <BinaryData.h>

#include <cstring>

const char* const PanelSequencer::sequencer_background_png = BinaryData::sequencer_background_png;
const int PanelSequencer::sequencer_background_pngSize = BinaryData::sequencer_background_pngSize;
const char* const PanelSequencer::pushbutton_rectangleOff_png = BinaryData::pushbutton_rectangleOff_png;
const int PanelSequencer::pushbutton_rectangleOff_pngSize = BinaryData::pushbutton_rectangleOff_pngSize;
const char* const PanelSequencer::arrow_upOff_10px_png = BinaryData::arrow_upOff_10px_png;
const int PanelSequencer::arrow_upOff_10px_pngSize = BinaryData::arrow_upOff_10px_pngSize;
const char* const PanelSequencer::arrow_upOn_10px_png = BinaryData::arrow_upOn_10px_png;
const int PanelSequencer::arrow_upOn_10px_pngSize = BinaryData::arrow_upOn_10px_pngSize;
const char* const PanelSequencer::arrow_downOff_10px_png = BinaryData::arrow_downOff_10px_png;
const int PanelSequencer::arrow_downOff_10px_pngSize = BinaryData::arrow_downOff_10px_pngSize;
const char* const PanelSequencer::arrow_downOn_10px_png = BinaryData::arrow_downOn_10px_png;
const int PanelSequencer::arrow_downOn_10px_pngSize = BinaryData::arrow_downOn_10px_pngSize;

namespace
{
constexpr int firstStepParameter = 191, lastStepParameter = 192;
constexpr int modAmountArrowStep = 163;

juce::Image imageOf (const char* data, int size)
{
    return juce::ImageCache::getFromMemory (data, size);
}

std::unique_ptr<juce::ImageButton> makePushButton (const juce::String& name, bool toggles)
{
    auto button = std::make_unique<juce::ImageButton> (name);
    button->setImages (false, true, true,
                       imageOf (PanelSequencer::pushbutton_rectangleOff_png, PanelSequencer::pushbutton_rectangleOff_pngSize), 1.0f, juce::Colours::transparentBlack,
                       juce::Image(), 1.0f, juce::Colours::transparentBlack,
                       juce::Image(), 1.0f, juce::Colours::transparentBlack);
    button->setClickingTogglesState (toggles);
    return button;
}

std::unique_ptr<juce::ImageButton> makeArrow (bool up)
{
    auto button = std::make_unique<juce::ImageButton> (juce::String());
    const auto off = up ? imageOf (PanelSequencer::arrow_upOff_10px_png, PanelSequencer::arrow_upOff_10px_pngSize)
                        : imageOf (PanelSequencer::arrow_downOff_10px_png, PanelSequencer::arrow_downOff_10px_pngSize);
    const auto on = up ? imageOf (PanelSequencer::arrow_upOn_10px_png, PanelSequencer::arrow_upOn_10px_pngSize)
                       : imageOf (PanelSequencer::arrow_downOn_10px_png, PanelSequencer::arrow_downOn_10px_pngSize);
    button->setImages (false, true, true,
                       off, 0.8f, juce::Colours::transparentBlack,
                       juce::Image(), 1.0f, juce::Colour (0x30ffff00),
                       on, 1.0f, juce::Colours::transparentBlack);
    button->setTriggeredOnMouseDown (true);
    return button;
}

void setUpRotary (juce::Slider& slider, double minimum, double maximum)
{
    slider.setRange (minimum, maximum, 1);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 80, 20);
    slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
}
} // namespace

PanelSequencer::PanelSequencer (PluginAudioProcessor* p, PageContext c)
    : processor (p),
      context (std::move (c)),
      link (p != nullptr ? std::make_unique<PluginProcessorLink> (*p) : nullptr),
      sequenceSender ([this] {
          if (processor != nullptr)
              processor->sendActiveSequenceToHardware();
      })
{
    for (auto* step : { &stepComponent1, &stepComponent2, &stepComponent3, &stepComponent4, &stepComponent5, &stepComponent6,
                        &stepComponent7, &stepComponent8, &stepComponent9, &stepComponent10, &stepComponent11, &stepComponent12,
                        &stepComponent13, &stepComponent14, &stepComponent15, &stepComponent16 })
    {
        *step = std::make_unique<SequenceStepComponent> (processor);
        addAndMakeVisible (step->get());
    }

    modDestCombo = std::make_unique<juce::ComboBox> ("p_Seq_Mod_Dest");
    addAndMakeVisible (*modDestCombo);
    modDestCombo->setEditableText (false);
    modDestCombo->setJustificationType (juce::Justification::centredLeft);
    modDestCombo->setTextWhenNothingSelected (juce::String());
    modDestCombo->setTextWhenNoChoicesAvailable (TRANS ("(no choices)"));
    modDestCombo->addListener (this);

    for (auto* button : { &pageButton1, &pageButton2, &pageButton3, &pageButton4 })
    {
        *button = makePushButton ({}, true);
        (*button)->setRadioGroupId (1);
        addAndMakeVisible (button->get());
        (*button)->addListener (this);
    }

    modOnlyButton = makePushButton ("p_Seq_ModOnly", true);
    addAndMakeVisible (*modOnlyButton);
    modOnlyButton->addListener (this);

    for (auto* button : { &loadButton, &saveButton, &discardButton, &randomizeButton })
    {
        *button = makePushButton ({}, false);
        addAndMakeVisible (button->get());
        (*button)->addListener (this);
    }

    lastStepSlider = std::make_unique<Dizoda_NumSlider> (juce::String());
    firstStepSlider = std::make_unique<Dizoda_NumSlider> (juce::String());
    for (auto* slider : { lastStepSlider.get(), firstStepSlider.get() })
    {
        addAndMakeVisible (slider);
        setUpRotary (*slider, dizoda::sequencer::firstShownStep, dizoda::sequencer::lastShownStep);
        slider->addListener (this);
    }

    modAmountSlider = std::make_unique<SequencerModAmountSlider> ("p_Seq_Mod_Amt");
    addAndMakeVisible (*modAmountSlider);
    setUpRotary (*modAmountSlider, 0, 16383);
    modAmountSlider->addListener (this);

    firstStepUpButton = makeArrow (true);
    firstStepDownButton = makeArrow (false);
    lastStepUpButton = makeArrow (true);
    lastStepDownButton = makeArrow (false);
    modAmountUpButton = makeArrow (true);
    modAmountDownButton = makeArrow (false);
    for (auto* arrow : { firstStepUpButton.get(), firstStepDownButton.get(), lastStepUpButton.get(), lastStepDownButton.get(),
                         modAmountUpButton.get(), modAmountDownButton.get() })
    {
        addAndMakeVisible (arrow);
        arrow->addListener (this);
    }

    ratchetSlider = std::make_unique<Dizoda_NumSlider> ("p_Ratchet_Count");
    addAndMakeVisible (*ratchetSlider);
    setUpRotary (*ratchetSlider, 0, 7);
    ratchetSlider->addListener (this);

    ratchetUpButton = makeArrow (true);
    ratchetDownButton = makeArrow (false);
    for (auto* arrow : { ratchetUpButton.get(), ratchetDownButton.get() })
    {
        addAndMakeVisible (arrow);
        arrow->addListener (this);
    }

    backgroundImage = imageOf (sequencer_background_png, sequencer_background_pngSize);

    for (const auto& item : dizoda::sequencer::modDestinations)
        modDestCombo->addItem (TRANS (item.text), item.id);

    setSize (sequencer_layout::designWidth, sequencer_layout::designHeight);

    for (auto* step : { stepComponent1.get(), stepComponent2.get(), stepComponent3.get(), stepComponent4.get(),
                        stepComponent5.get(), stepComponent6.get(), stepComponent7.get(), stepComponent8.get(),
                        stepComponent9.get(), stepComponent10.get(), stepComponent11.get(), stepComponent12.get(),
                        stepComponent13.get(), stepComponent14.get(), stepComponent15.get(), stepComponent16.get() })
        stepComponents.add (step);

    pageButton1->setToggleState (true, juce::dontSendNotification);
    for (int i = 0; i < stepComponents.size(); ++i)
        stepComponents[i]->setStepID (currentPage * 16 + i);

    ratchetSlider->setOffset (1);

    struct Repeat
    {
        juce::Button* arrow;
        int interval, fastest;
    };
    for (const auto& r : { Repeat { firstStepUpButton.get(), 200, 100 }, Repeat { firstStepDownButton.get(), 200, 100 },
                           Repeat { lastStepUpButton.get(), 200, 100 }, Repeat { lastStepDownButton.get(), 200, 100 },
                           Repeat { modAmountUpButton.get(), 200, 50 }, Repeat { modAmountDownButton.get(), 200, 50 },
                           Repeat { ratchetUpButton.get(), 250, 200 }, Repeat { ratchetDownButton.get(), 200, 50 } })
        r.arrow->setRepeatSpeed (700, r.interval, r.fastest);
}

PanelSequencer::~PanelSequencer()
{
    // A send still waiting goes out before the controls go.
    sequenceSender.flush();
}

//==============================================================================
void PanelSequencer::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);
    g.drawImage (backgroundImage, 0, 0, getWidth(), getHeight(), 0, 0, backgroundImage.getWidth(), backgroundImage.getHeight());
}

juce::Component* PanelSequencer::findChildForLayout (const char* name)
{
    const std::pair<const char*, juce::Component*> named[] = {
        { "stepComponent1", stepComponent1.get() },
        { "stepComponent2", stepComponent2.get() },
        { "stepComponent3", stepComponent3.get() },
        { "stepComponent4", stepComponent4.get() },
        { "stepComponent5", stepComponent5.get() },
        { "stepComponent6", stepComponent6.get() },
        { "stepComponent7", stepComponent7.get() },
        { "stepComponent8", stepComponent8.get() },
        { "stepComponent9", stepComponent9.get() },
        { "stepComponent10", stepComponent10.get() },
        { "stepComponent11", stepComponent11.get() },
        { "stepComponent12", stepComponent12.get() },
        { "stepComponent13", stepComponent13.get() },
        { "stepComponent14", stepComponent14.get() },
        { "stepComponent15", stepComponent15.get() },
        { "stepComponent16", stepComponent16.get() },
        { "modDestCombo", modDestCombo.get() },
        { "pageButton1", pageButton1.get() },
        { "pageButton2", pageButton2.get() },
        { "pageButton3", pageButton3.get() },
        { "pageButton4", pageButton4.get() },
        { "modOnlyButton", modOnlyButton.get() },
        { "loadButton", loadButton.get() },
        { "saveButton", saveButton.get() },
        { "discardButton", discardButton.get() },
        { "randomizeButton", randomizeButton.get() },
        { "lastStepSlider", lastStepSlider.get() },
        { "firstStepSlider", firstStepSlider.get() },
        { "modAmountSlider", modAmountSlider.get() },
        { "firstStepUpButton", firstStepUpButton.get() },
        { "firstStepDownButton", firstStepDownButton.get() },
        { "lastStepUpButton", lastStepUpButton.get() },
        { "lastStepDownButton", lastStepDownButton.get() },
        { "modAmountUpButton", modAmountUpButton.get() },
        { "modAmountDownButton", modAmountDownButton.get() },
        { "ratchetSlider", ratchetSlider.get() },
        { "ratchetUpButton", ratchetUpButton.get() },
        { "ratchetDownButton", ratchetDownButton.get() },
    };
    for (const auto& [memberName, component] : named)
        if (std::strcmp (name, memberName) == 0)
            return component;
    return nullptr;
}

void PanelSequencer::resized()
{
    for (const auto& item : sequencer_layout::items)
        if (auto* child = findChildForLayout (item.name))
            child->setBounds (proportionOfWidth (item.x), proportionOfHeight (item.y), proportionOfWidth (item.w), proportionOfHeight (item.h));
}

void PanelSequencer::handleCommandMessage (int commandId)
{
    if (commandId == 1)
        updateSequencer();
}

//==============================================================================
void PanelSequencer::setParameter (int index, float nativeValue)
{
    ParameterRoad::hostOnly.setNative (*processor, index, nativeValue);
}

void PanelSequencer::setStepRangeParameter (int index, int stepIndex)
{
    // The host hears only a real change.
    const auto& parameters = processor->parametersManager;
    if (juce::roundToInt (parameters.convertFrom01 (index, parameters.getHostValue (index))) == stepIndex)
        return;

    // The record already holds the step; the page sends the sequence itself, once, through its coalesced send.
    const dizoda::ScopedSendingSuppressed pageSendsItself;
    setParameter (index, (float) stepIndex);
}

void PanelSequencer::sendAndRefresh()
{
    sequenceSender.requestSend();
    updateSequencer();
}

void PanelSequencer::comboBoxChanged (juce::ComboBox* combo)
{
    if (combo == nullptr || processor == nullptr)
        return;
    const auto index = processor->getParameterIDFromName (combo->getName());
    if (index < 0 || combo->getText() == "**Unused**" || combo->getSelectedId() == 0)
        return;
    setParameter (index, (float) (combo->getSelectedId() - 1));
}

void PanelSequencer::sliderValueChanged (juce::Slider* slider)
{
    if (slider == nullptr || processor == nullptr)
        return;

    if (slider == firstStepSlider.get() || slider == lastStepSlider.get())
    {
        changeStepRange (slider == firstStepSlider.get());
        return;
    }

    const auto index = processor->getParameterIDFromName (slider->getName());
    if (index >= 0)
    {
        KnobGestures::sequencerNumber.valueChanged (*slider, processor->parametersManager.getDefaultValue (index));
        setParameter (index, (float) slider->getValue());
    }

    sendAndRefresh();
}

void PanelSequencer::changeStepRange (bool first)
{
    auto& moved = first ? *firstStepSlider : *lastStepSlider;
    const auto value = (int) moved.getValue();
    const auto limited = first ? dizoda::sequencer::limitMovedFirstStep (value, (int) lastStepSlider->getValue())
                               : dizoda::sequencer::limitMovedLastStep ((int) firstStepSlider->getValue(), value);
    if (limited != value)
        moved.setValue (limited, juce::sendNotificationAsync);

    const auto stepIndex = (juce::uint16) (limited - 1);
    link->editCurrentPreset ([&] (SysexReader& preset) {
        (first ? preset.arpeg.firstStep : preset.arpeg.lastStep) = stepIndex;
    });
    setStepRangeParameter (first ? firstStepParameter : lastStepParameter, stepIndex);
    sendAndRefresh();
}

void PanelSequencer::buttonClicked (juce::Button* button)
{
    if (button == nullptr || processor == nullptr)
        return;

    if (const auto index = processor->getParameterIDFromName (button->getName()); index >= 0)
    {
        ParameterRoad::oneGestureHost.setNative (*processor, index, button->getToggleState() ? 1.0f : 0.0f);
    }
    else if (button == pageButton1.get() || button == pageButton2.get() || button == pageButton3.get() || button == pageButton4.get())
    {
        currentPage = button == pageButton1.get() ? 0 : button == pageButton2.get() ? 1 : button == pageButton3.get() ? 2 : 3;
        updateSequencer();
    }
    else if (button == randomizeButton.get())
        randomize();
    else if (button == discardButton.get())
        discard();
    else if (button == loadButton.get())
        loadSequenceFromPreset();
    else if (button == saveButton.get())
        saveSequenceToPreset();
    else
    {
        struct Arrow
        {
            juce::Button* arrow;
            juce::Slider* slider;
            int step;
        };
        for (const auto& a : { Arrow { firstStepUpButton.get(), firstStepSlider.get(), 1 }, Arrow { firstStepDownButton.get(), firstStepSlider.get(), -1 },
                               Arrow { lastStepUpButton.get(), lastStepSlider.get(), 1 }, Arrow { lastStepDownButton.get(), lastStepSlider.get(), -1 },
                               Arrow { modAmountUpButton.get(), modAmountSlider.get(), modAmountArrowStep },
                               Arrow { modAmountDownButton.get(), modAmountSlider.get(), -modAmountArrowStep },
                               Arrow { ratchetUpButton.get(), ratchetSlider.get(), 1 }, Arrow { ratchetDownButton.get(), ratchetSlider.get(), -1 } })
            if (button == a.arrow)
                a.slider->setValue (dizoda::sequencer::arrowStep ((int) a.slider->getValue(), a.step, (int) a.slider->getMinimum(), (int) a.slider->getMaximum()),
                                    juce::sendNotificationAsync);
    }

    for (int i = 0; i < stepComponents.size(); ++i)
        stepComponents[i]->setStepID (currentPage * 16 + i);
}

void PanelSequencer::randomize()
{
    const auto first = (int) firstStepSlider->getValue() - 1;
    const auto last = (int) lastStepSlider->getValue() - 1;
    link->editCurrentPreset ([&] (SysexReader& preset) { dizoda::sequencer::randomizeSteps (preset.arpeg, first, last, randomizer); });
    sendAndRefresh();
}

void PanelSequencer::discard()
{
    int first = 0, last = 0;
    link->editCurrentPreset ([&] (SysexReader& preset) {
        preset.arpeg = processor->sequence;
        first = preset.arpeg.firstStep;
        last = preset.arpeg.lastStep;
    });
    setStepRangeParameter (firstStepParameter, first);
    setStepRangeParameter (lastStepParameter, last);
    sendAndRefresh();
}

//==============================================================================
void PanelSequencer::updateSequencer()
{
    if (processor == nullptr)
        return;

    const auto base = currentPage * 16;
    const auto& parameters = processor->parametersManager;
    const auto first = (int) parameters.convertFrom01 (firstStepParameter, parameters.getHostValue (firstStepParameter)) + 1;
    const auto last = (int) parameters.convertFrom01 (lastStepParameter, parameters.getHostValue (lastStepParameter)) + 1;
    firstStepSlider->setValue (first, juce::dontSendNotification);
    lastStepSlider->setValue (last, juce::dontSendNotification);

    SysexReader::CArpeg sequence;
    link->editCurrentPreset ([&] (SysexReader& preset) { sequence = preset.arpeg; });

    const auto shownFirst = (int) firstStepSlider->getValue(), shownLast = (int) lastStepSlider->getValue();
    for (int i = 0; i < stepComponents.size(); ++i)
    {
        auto& editor = *stepComponents[i];
        const auto s = base + i;
        const auto& step = sequence.steps[s];
        editor.stepLabel->setText (juce::String (s + 1), juce::dontSendNotification);
        editor.setEnabledColours (shownFirst - 1 <= s && s <= shownLast - 1);
        editor.pitch1Slider->setValue (step.note, false);
        editor.pitch2Slider->setValue (step.note2, false);
        editor.velocitySlider->setValue (step.vel, juce::dontSendNotification);
        editor.modulationSlider->setValue (step.mod, juce::dontSendNotification);
        editor.restButton->setToggleState ((step.rest & 1) != 0, juce::dontSendNotification);
        editor.tieButton->setToggleState ((step.tie & 1) != 0, juce::dontSendNotification);
        editor.skipButton->setToggleState (sequence.GetSkipBit ((unsigned short) s), juce::dontSendNotification);
        editor.ratchetButton->setToggleState (sequence.GetRatchetBit ((unsigned short) s), juce::dontSendNotification);
    }
}

void PanelSequencer::updateParametersFromFilter()
{
    if (processor == nullptr)
        return;

    const auto knobBehavior = processor->getPropertiesFile() != nullptr ? processor->getPropertiesFile()->getValue ("KnobBehavior") : juce::String();
    for (auto* child : getChildren())
    {
        const auto index = processor->getParameterIDFromName (child->getName());
        if (child->getName().isEmpty() || index < 0)
            continue;
        const auto v = processor->parametersManager.getValue (index);

        if (auto* slider = dynamic_cast<juce::Slider*> (child))
        {
            slider->setValue (v, juce::dontSendNotification);
            const auto style = slider->getSliderStyle();
            if (style == juce::Slider::Rotary || style == juce::Slider::RotaryHorizontalDrag || style == juce::Slider::RotaryVerticalDrag)
            {
                if (knobBehavior == "Rotary")
                    slider->setSliderStyle (juce::Slider::Rotary);
                else if (knobBehavior == "Vertical")
                    slider->setSliderStyle (juce::Slider::RotaryVerticalDrag);
                else if (knobBehavior == "Horizontal")
                    slider->setSliderStyle (juce::Slider::RotaryHorizontalDrag);
            }
        }
        else if (auto* button = dynamic_cast<juce::Button*> (child))
            button->setToggleState (juce::roundToInt (v) != 0, juce::dontSendNotification);
        else if (auto* combo = dynamic_cast<juce::ComboBox*> (child))
            combo->setSelectedId (juce::roundToInt (v) + 1, juce::dontSendNotification);
    }
}

//==============================================================================
// Sequence files.
juce::String PanelSequencer::editorVersion() const
{
    return processor != nullptr && processor->wrapperType == juce::AudioProcessor::wrapperType_Standalone ? dizoda::versions::standalone
                                                                                                           : dizoda::versions::editor;
}

dizoda::SequenceSettings PanelSequencer::shownSettings() const
{
    dizoda::SequenceSettings settings;
    settings.ratchetCount = (int) ratchetSlider->getValue();
    settings.firstStep = (int) firstStepSlider->getValue();
    settings.lastStep = (int) lastStepSlider->getValue();
    settings.modDestination = modDestCombo->getSelectedId() != 0 ? modDestCombo->getText() : juce::String();
    settings.modAmount = (int) modAmountSlider->getValue();
    settings.modOnly = modOnlyButton->getToggleState();
    return settings;
}

juce::File PanelSequencer::sequenceFolder() const
{
    auto* prefs = processor->getPropertiesFile();
    const auto path = prefs != nullptr ? prefs->getValue (sequenceFolderKey) : juce::String();
    return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
}

void PanelSequencer::rememberSequenceFolder (const juce::File& chosen)
{
    if (auto* prefs = processor->getPropertiesFile())
    {
        prefs->setValue (sequenceFolderKey, chosen.getParentDirectory().getFullPathName());
        prefs->saveIfNeeded();
    }
}

void PanelSequencer::saveSequenceToPreset()
{
    if (processor == nullptr)
        return;

    // What is saved is what the page shows when the button is pressed.
    const auto settings = shownSettings();
    SysexReader::CArpeg sequence;
    link->editCurrentPreset ([&] (SysexReader& preset) { sequence = preset.arpeg; });
    const auto version = editorVersion();

    juce::Component::SafePointer<PanelSequencer> page (this);
    dialogs().chooseFileToSave (TRANS ("Save Sequence as "), sequenceFolder().getChildFile ("Dizoda Sequence"), "*.seq",
                                [page, settings, sequence, version] (const juce::File& chosen) {
                                    if (page == nullptr || chosen == juce::File())
                                        return;
                                    page->rememberSequenceFolder (chosen);
                                    juce::String error;
                                    if (! dizoda::SequenceFile::save (chosen, sequence, settings, version, error))
                                        page->dialogs().showMessage (TRANS ("Save Sequence"), TRANS ("The sequence was not saved.") + "\n" + error, nullptr);
                                });
}

void PanelSequencer::loadSequenceFromPreset()
{
    if (processor == nullptr)
        return;

    juce::Component::SafePointer<PanelSequencer> page (this);
    dialogs().chooseFileToOpen (TRANS ("Load Sequence "), sequenceFolder(), "*.seq", [page] (const juce::File& chosen) {
        if (page == nullptr || ! chosen.existsAsFile())
            return;
        page->rememberSequenceFolder (chosen);
        dizoda::SequenceFile::Content content;
        juce::String error;
        if (! dizoda::SequenceFile::load (chosen, content, error))
        {
            page->dialogs().showMessage (TRANS ("Load Sequence"), TRANS ("The sequence was not loaded; nothing has changed.") + "\n" + error, nullptr);
            return;
        }
        page->applyLoadedSequence (content);
    });
}

void PanelSequencer::applyLoadedSequence (const dizoda::SequenceFile::Content& content)
{
    const auto& settings = content.settings;
    ratchetSlider->setValue (settings.ratchetCount, juce::sendNotificationAsync);
    modDestCombo->setText (settings.modDestination, juce::sendNotificationAsync);
    modAmountSlider->setValue (settings.modAmount, juce::sendNotificationAsync);
    modOnlyButton->setToggleState (settings.modOnly, juce::sendNotificationSync);

    link->editCurrentPreset ([&] (SysexReader& preset) { dizoda::SequenceFile::applyTo (content, preset.arpeg); });
    setStepRangeParameter (firstStepParameter, settings.firstStep - 1);
    setStepRangeParameter (lastStepParameter, settings.lastStep - 1);
    sendAndRefresh();
}
