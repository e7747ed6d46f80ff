/*
 * Drives a sound page's controls without a window, a mouse or a keyboard. TestPage builds its
 * controls, registers itself as their listener and hands what they report to SoundPageBinding,
 * which acts on the parameters and works on the page's currentParamId, isDragging and valuePopup.
 * The counters let a test see which callbacks ran, however the binding answered them.
 * FakeScreenPointer and HeldKeys replace process-wide state for as long as they live, so they
 * belong in a scope that ends before the next test. The free functions call a component's mouse
 * handlers directly with made-up events.
 */
#pragma once

#include "DizodaPopValue.h"
#include "DizodaSlider.h"
#include "MouseSupport.h"
#include "ProcessorLinkSupport.h"
#include "SoundPageBinding.h"

namespace dizoda::test
{
// The screen pointer as a test sees it: reads give `position`, every move is recorded.
struct FakeScreenPointer : DizodaSlider::ScreenPointer
{
    // The destructor installs nullptr rather than the pointer that was there before, so of two
    // overlapping fakes the first to go unhooks the other.
    FakeScreenPointer() { DizodaSlider::setScreenPointer (this); }
    ~FakeScreenPointer() override { DizodaSlider::setScreenPointer (nullptr); }

    juce::Point<int> getPosition() override { return position; }
    void setPosition (juce::Point<int> p) override
    {
        position = p;
        moves.push_back (p);
    }

    juce::Point<int> position { 300, 200 };
    std::vector<juce::Point<int>> moves;
};

// Sets the modifier keys that the framework reports as held, for the lifetime of the object.
struct HeldKeys
{
    explicit HeldKeys (juce::ModifierKeys keys) { juce::ModifierKeys::currentModifiers = keys; }
    // Clears the modifiers instead of putting earlier ones back, so an inner HeldKeys also
    // releases the keys of an outer one.
    ~HeldKeys() { juce::ModifierKeys::currentModifiers = {}; }
};

// A small sound page: one control of each kind, bound by the shared road with the options under test, and a
// record of what the road told the page.
struct TestPage : juce::Component,
                  juce::Slider::Listener,
                  juce::Button::Listener,
                  juce::ComboBox::Listener,
                  juce::Label::Listener
{
    // The binding gets valuePopup while it is still null, which works because it takes the
    // unique_ptr itself by reference; the pop-up is created further down.
    TestPage (PluginAudioProcessor& p, SoundPageBinding::Options options)
        : processor (p), binding (p, *this, *this, { currentParamId, isDragging, valuePopup }, options)
    {
        cutoff = knob ("p_Filter_Cutoff", 0, 16383, { 10, 10, 72, 78 });
        lfoRate = knob ("p_LFO1_Rate", 0, 16383, { 100, 10, 72, 78 });
        octave = knob ("p_Osc1_Octave", 0, 3, { 190, 10, 76, 87 });
        stray = knob ("not a parameter", 0, 10, { 280, 10, 72, 78 });

        osc1On = std::make_unique<juce::ImageButton> ("p_Osc1_On");
        osc1On->setClickingTogglesState (true);
        osc1On->addListener (this);
        osc1On->setBounds (10, 110, 26, 26);
        addAndMakeVisible (*osc1On);

        clockDivision = std::make_unique<juce::ComboBox> ("p_Arp_Clk_Div");
        // Id 0 means nothing selected in a ComboBox, so ids run one above the native value: native
        // 10 is id 11.
        for (int id = 1; id <= 21; ++id)
            clockDivision->addItem (juce::String (id), id);
        clockDivision->addListener (this);
        clockDivision->setBounds (60, 110, 80, 20);
        addAndMakeVisible (*clockDivision);

        linear = std::make_unique<juce::Slider> ("p_Glide_Time");
        linear->setRange (0, 16383, 1);
        linear->setSliderStyle (juce::Slider::LinearHorizontal);
        linear->addListener (this);
        linear->setBounds (160, 110, 100, 20);
        addAndMakeVisible (*linear);

        valuePopup = std::make_unique<DizodaPopValue>();
        addChildComponent (*valuePopup);
        valuePopup->getLabel()->addListener (this);
        setSize (400, 200);
        setVisible (true);
    }

    DizodaSlider* knob (const char* name, int min, int max, juce::Rectangle<int> bounds)
    {
        // The vector owns the knob. A growing vector moves the unique_ptrs, not the knobs, so the
        // returned raw pointers stay valid.
        auto& k = *knobs.emplace_back (std::make_unique<DizodaSlider> (name));
        k.setRange (min, max, 1);
        k.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        k.setTextBoxStyle (juce::Slider::NoTextBox, false, 80, 20);
        // A name without a parameter, such as that of stray, gives a negative index, and the knob
        // then gets no double-click value.
        const int index = processor.getParameterIDFromName (name);
        if (index >= 0)
            k.setDoubleClickReturnValue (true, processor.parametersManager.getDefaultValue (index));
        k.addListener (this);
        k.setBounds (bounds);
        addAndMakeVisible (k);
        return &k;
    }

    void sliderValueChanged (juce::Slider* s) override
    {
        ++valueChanges;
        binding.sliderValueChanged (*s);
    }
    void sliderDragStarted (juce::Slider* s) override
    {
        ++dragStarts;
        binding.sliderDragStarted (*s);
    }
    void sliderDragEnded (juce::Slider* s) override
    {
        ++dragEnds;
        binding.sliderDragEnded (*s);
    }
    void buttonClicked (juce::Button* b) override { binding.buttonClicked (*b); }
    void comboBoxChanged (juce::ComboBox* c) override { binding.comboBoxChanged (*c); }
    void labelTextChanged (juce::Label* l) override { binding.labelTextChanged (*l); }
    void mouseDoubleClick (const juce::MouseEvent& e) override
    {
        ++doubleClicks;
        binding.openValueEditor (e.getPosition());
    }
    bool keyPressed (const juce::KeyPress& key) override { return binding.keyPressed (key); }

    PluginAudioProcessor& processor;
    int currentParamId = -1;
    bool isDragging = false;
    std::vector<std::unique_ptr<DizodaSlider>> knobs;
    DizodaSlider *cutoff, *lfoRate, *octave, *stray;
    std::unique_ptr<juce::ImageButton> osc1On;
    std::unique_ptr<juce::ComboBox> clockDivision;
    std::unique_ptr<juce::Slider> linear;
    std::unique_ptr<DizodaPopValue> valuePopup;
    // Declared after the members it refers to, so it is built after them and destroyed before
    // them.
    SoundPageBinding binding;
    int valueChanges = 0, dragStarts = 0, dragEnds = 0, doubleClicks = 0;
};

// A press, a drag to `to` and a release on a component, as the framework delivers them.
inline void pressAt (juce::Component& c, juce::Point<float> at, juce::ModifierKeys mods = {}, int clicks = 1)
{
    c.mouseDown (mouseEvent (c, at, at, mods.withFlags (juce::ModifierKeys::leftButtonModifier), clicks));
}
inline void dragTo (juce::Component& c, juce::Point<float> from, juce::Point<float> to, juce::ModifierKeys mods = {})
{
    c.mouseDrag (mouseEvent (c, to, from, mods.withFlags (juce::ModifierKeys::leftButtonModifier), 1, true));
}
inline void releaseAt (juce::Component& c, juce::Point<float> from, juce::Point<float> at, juce::ModifierKeys mods = {}, int clicks = 1)
{
    // Adds no left-button flag, unlike the press and the drag, and counts as dragged just when it
    // ends away from the press.
    c.mouseUp (mouseEvent (c, at, from, mods, clicks, from != at));
}
} // namespace dizoda::test
