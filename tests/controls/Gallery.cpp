/*
 * Builds five pages that show the program's controls in fixed states, and makePages returns them
 * in order with a name each. A page function creates a Panel, marks out titled sections and passes
 * finished controls to Panel::add with a position, a caption and a look-and-feel. The Panel owns
 * the controls and most of the look-and-feels they point to, so a page can be handed on as one
 * object. Panel::paint draws what lies behind the controls, and JUCE then draws the controls on
 * top.
 */
#include "Gallery.h"

#include "Arp_Range_k.h"
#include "CategorySelectorLookAndFeel.h"
#include "ComboboxQuartzMonoFontRed.h"
#include "ComboboxQuartzMonoFontSmall.h"
#include "DizodaPopValue.h"
#include "Dizoda_NumSlider.h"
#include "EditorLook.h"
#include "Editor_HighRange.h"
#include "EmbeddedFonts.h"
#include "Extended_Arp_BF_Mode.h"
#include "Extended_AttackCurve.h"
#include "Filter_Slope_k.h"
#include "Glide_Osc_k.h"
#include "Glide_Type_k.h"
#include "HorizontalScrollBarLookAndFeel.h"
#include "KeySlider.h"
#include "MidiLed.h"
#include "Mod_Dest_k.h"
#include "Mod_Pitch_Dest_k.h"
#include "NoConnectionWindow.h"
#include "Osc2_KB_Ctrl_k.h"
#include "PopupMenuLookAndFeel.h"
#include "PresetSelector.h"
#include "PresetSelectorLookAndFeel.h"
#include "ProgressWindow.h"
#include "SequenceStepComponent.h"
#include "SequencerModAmountSlider.h"
#include "SetupVarianceSlider.h"
#include "Setup_OutFiltersSwitch.h"
#include "Setup_UsbDinSwitch.h"
#include "Setup_arp_midi_output_mode.h"
#include "Setup_arp_transpose_main.h"
#include "Setup_keyboard_priority.h"
#include "Setup_knob_mode_k.h"
#include "Setup_send_clockSwitch.h"
#include "VerticalScrollBarLookAndFeel.h"

namespace dizoda::gallery
{
namespace
{
    const juce::Colour amber (200, 150, 50);
    const juce::Colour silkscreen (0xffcfd0d2);

    // A dark panel with silkscreen captions under its controls. Look-and-feels are declared before the controls
    // so that they outlive them.
    class Panel : public juce::Component
    {
    public:
        // The fonts are made once here and reused by each paint. The size is needed early as well,
        // because paint takes its gradient and title width from it.
        Panel (int w, int h, juce::String titleText)
            : title (std::move (titleText))
        {
            setSize (w, h);
            captionFont = dizoda::fonts::makeFont (dizoda::fonts::futura(), 11.0f);
            titleFont = dizoda::fonts::makeFont (dizoda::fonts::futura(), 16.0f);
            // These colours go to popupMenus alone. presetLook has the same class but draws the
            // selectors, and must not take on the menu colours.
            popupMenus.setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xff1d1e20));
            popupMenus.setColour (juce::PopupMenu::textColourId, amber);
            popupMenus.setColour (juce::PopupMenu::highlightedBackgroundColourId, amber.withAlpha (0.8f));
            popupMenus.setColour (juce::PopupMenu::highlightedTextColourId, juce::Colours::black);
            menuItems.setColour (juce::PopupMenu::textColourId, juce::Colours::black);
        }

        // The controls are detached and deleted while the look-and-feels still exist, because
        // members are destroyed only after this body has run. JUCE expects no component to use a
        // look-and-feel when that is deleted.
        ~Panel() override
        {
            for (auto* c : controls)
                c->setLookAndFeel (nullptr);
            controls.clear();
        }

        // Takes ownership of the control and returns it under its concrete type, so a caller can
        // go on setting it up after the unique_ptr has been moved away. The control needs its
        // final size beforehand: only the position is set here. lf is not owned and has to live as
        // long as the control.
        template <typename C>
        C& add (std::unique_ptr<C> control, int x, int y, juce::String caption = {}, juce::LookAndFeel* lf = nullptr)
        {
            auto& ref = *control;
            if (lf != nullptr)
                ref.setLookAndFeel (lf);
            ref.setTopLeftPosition (x, y);
            addAndMakeVisible (ref);
            // The caption keeps a copy of the bounds, so it stays in place if the control is moved
            // or resized later.
            if (caption.isNotEmpty())
                captions.push_back ({ caption, ref.getBounds() });
            // Ownership passes to the array only at this point; addAndMakeVisible by itself does
            // not take it.
            controls.add (control.release());
            return ref;
        }

        // Only records the frame for paint. Later sections are painted over earlier ones where
        // they overlap.
        void section (juce::String name, juce::Rectangle<int> area) { sections.push_back ({ name, area }); }

        // Unlit sequencer switches and display windows printed on the panel behind the controls.
        juce::Array<juce::Point<int>> keys;
        juce::Array<juce::Rectangle<int>> displays;

        // Works from back to front: background, title, section frames, display windows, unlit
        // switches, captions. Displays and switches have to follow the sections, whose dark fill
        // would otherwise dim them.
        void paint (juce::Graphics& g) override
        {
            // Both points have x 0, so the gradient runs straight down, from lighter at the top to
            // darker at the bottom.
            g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2a2c30), 0, 0, juce::Colour (0xff141517), 0, (float) getHeight(), false));
            g.fillAll();
            g.setFont (titleFont);
            g.setColour (amber);
            g.drawText (title, 20, 8, getWidth() - 40, 24, juce::Justification::centredLeft);

            for (auto& s : sections)
            {
                auto r = s.second.toFloat();
                g.setColour (juce::Colours::black.withAlpha (0.35f));
                g.fillRoundedRectangle (r, 6.0f);
                g.setColour (juce::Colours::white.withAlpha (0.06f));
                // The line is 1 pixel wide and centred on its path, so pulling the path in by half
                // a pixel keeps it sharp and inside the frame.
                g.drawRoundedRectangle (r.reduced (0.5f), 6.0f, 1.0f);
                g.setFont (captionFont);
                g.setColour (amber.withAlpha (0.9f));
                g.drawText (s.first.toUpperCase(), s.second.getX() + 10, s.second.getY() + 4, s.second.getWidth() - 20, 14, juce::Justification::centredLeft);
            }
            for (auto r : displays)
            {
                g.setColour (juce::Colour (0xff120d06));
                g.fillRoundedRectangle (r.toFloat(), 3.0f);
                g.setColour (juce::Colours::white.withAlpha (0.08f));
                g.drawRoundedRectangle (r.toFloat().reduced (0.5f), 3.0f, 1.0f);
            }
            // ImageCache keeps the decoded image, so the PNG is not decoded again for each
            // repaint.
            auto unlit = juce::ImageCache::getFromMemory (ChoiceWidget::pushbutton_rectangleOff_png,
                                                          ChoiceWidget::pushbutton_rectangleOff_pngSize);
            // Each key is the top left corner of a sequencer step, and the offsets place its four
            // switches in two rows of two. For the step at (40, 70) they land at (42, 220), (81,
            // 220), (42, 252) and (81, 252).
            for (auto k : keys)
                for (auto offset : { juce::Point<int> (2, 150), juce::Point<int> (41, 150), juce::Point<int> (2, 182), juce::Point<int> (41, 182) })
                    g.drawImage (unlit, k.x + offset.x, k.y + offset.y, 36, 29, 0, 0, unlit.getWidth(), unlit.getHeight());
            g.setFont (captionFont);
            g.setColour (silkscreen);
            for (auto& c : captions)
                g.drawText (c.first, c.second.getCentreX() - 70, c.second.getBottom() + 3, 140, 13, juce::Justification::centredTop);
        }

        EditorLook look;
        VerticalScrollBarLookAndFeel verticalBars;
        HorizontalScrollBarLookAndFeel horizontalBars;
        ComboboxQuartzMonoFontSmall monoSmall;
        ComboboxQuartzMonoFontRed monoRed;
        PresetSelectorLookAndFeel presetLook;
        CategorySelectorLookAndFeel categoryLook;
        PopupMenuLookAndFeel menuItems;
        // Serves the menu sample on the display page, with the colours set in the constructor.
        PresetSelectorLookAndFeel popupMenus;

    private:
        juce::String title;
        juce::Font captionFont, titleFont;
        // Both lists pair a text with a rectangle: for captions the bounds of the control, for
        // sections the area of the frame.
        std::vector<std::pair<juce::String, juce::Rectangle<int>>> captions, sections;
        juce::OwnedArray<juce::Component> controls;
    };

    // Makes a slider without a text box, so the whole size belongs to the knob, wheel or track.
    // The range is set before the value, because a slider limits a value to its current range, and
    // the step of 1 keeps values whole.
    std::unique_ptr<juce::Slider> slider (juce::Slider::SliderStyle style, double minimum, double maximum, double value, int w, int h)
    {
        auto s = std::make_unique<juce::Slider>();
        s->setSliderStyle (style);
        s->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        s->setRange (minimum, maximum, 1);
        s->setValue (value, juce::dontSendNotification);
        s->setSize (w, h);
        return s;
    }

    std::unique_ptr<juce::ImageButton> imageButton (bool on, int w, int h)
    {
        auto b = std::make_unique<juce::ImageButton>();
        // The look-and-feel draws its own strip; the button only needs an image of its own to paint at all.
        juce::Image own (juce::Image::ARGB, 1, 1, true);
        // The first argument stops the button from shrinking to the size of its image, which is a
        // single transparent pixel. The size set further down is therefore the one that counts.
        b->setImages (false, true, true, own, 1.0f, {}, {}, 1.0f, {}, own, 1.0f, {});
        b->setToggleState (on, juce::dontSendNotification);
        b->setSize (w, h);
        return b;
    }

    std::unique_ptr<juce::Component> knobsPage()
    {
        auto panel = std::make_unique<Panel> (1000, 640, "Knobs, wheels and buttons");
        // The reference stays valid when the unique_ptr is returned, since only the pointer moves
        // and not the Panel. For the same reason controls may keep pointers into p.look.
        auto& p = *panel;
        p.section ("Big knob", { 16, 40, 600, 190 });
        int x = 36;
        // Both ends of the range, a quarter and the middle. With knobs 126 wide and a step of 145,
        // the last one covers x 471 to 597 and stays inside the section, which ends at 616.
        for (double v : { 0.0, 4096.0, 8192.0, 16383.0 })
        {
            p.add (slider (juce::Slider::RotaryVerticalDrag, 0, 16383, v, 126, 126), x, 64, juce::String ((int) v), &p.look.knobBig);
            x += 145;
        }
        p.section ("Small knob", { 632, 40, 352, 190 });
        x = 650;
        for (double v : { 0.0, 8192.0, 16383.0 })
        {
            p.add (slider (juce::Slider::RotaryVerticalDrag, 0, 16383, v, 72, 78), x, 84, juce::String ((int) v), &p.look.knobSmall280);
            x += 110;
        }
        p.section ("Pointer knobs", { 16, 244, 600, 150 });
        x = 30;
        // First, a middle and last position. x runs on into the next loop, so the knobs with four
        // positions start at 300, right after those with six at 30, 120 and 210.
        for (int v : { 0, 2, 5 })
        {
            p.add (slider (juce::Slider::RotaryVerticalDrag, 0, 5, v, 76, 88), x, 266, "6 pos. " + juce::String (v), &p.look.chickenheadX6);
            x += 90;
        }
        for (int v : { 0, 1, 3 })
        {
            p.add (slider (juce::Slider::RotaryVerticalDrag, 0, 3, v, 76, 88), x, 266, "4 pos. " + juce::String (v), &p.look.chickenheadX4);
            x += 90;
        }
        p.section ("Wheels", { 632, 244, 352, 230 });
        x = 680;
        for (double v : { 0.0, 8192.0, 16383.0 })
        {
            p.add (slider (juce::Slider::LinearVertical, 0, 16383, v, 32, 165), x, 268, juce::String ((int) v), &p.look.wheel);
            x += 100;
        }
        p.section ("Slider thumb", { 16, 408, 600, 66 });
        // At a height of 25 the thumb is drawn at 25 by 25. The values 10 and 85 put it near
        // either end of the track.
        p.add (slider (juce::Slider::LinearHorizontal, 0, 100, 10, 260, 25), 40, 430, "10 %", &p.look.setupSliderThumb);
        p.add (slider (juce::Slider::LinearHorizontal, 0, 100, 85, 260, 25), 330, 430, "85 %", &p.look.setupSliderThumb);

        p.section ("Push buttons and scroll bars", { 16, 488, 968, 136 });
        x = 40;
        // Shows each button shape off and on. The round button is 26 high and starts at 519, the
        // rectangular one is 24 high and starts at 520, so both are centred on y 532.
        for (bool on : { false, true })
        {
            p.add (imageButton (on, 36, 24), x, 520, on ? "on" : "off", &p.look.pushbuttonRectangle);
            p.add (imageButton (on, 26, 26), x + 70, 519, on ? "on" : "off", &p.look.pushbuttonRound);
            x += 140;
        }
        auto vertical = std::make_unique<juce::ScrollBar> (true);
        // Limits come before the current range, which is held within them. The second number is a
        // length: 30, 30 covers 30 to 60. The visible part has to be shorter than the limits,
        // because a JUCE scroll bar hides itself by default when everything fits.
        vertical->setRangeLimits (0, 100);
        vertical->setCurrentRange (30, 30);
        vertical->setSize (14, 110);
        p.add (std::move (vertical), 340, 506, {}, &p.verticalBars);
        auto narrow = std::make_unique<juce::ScrollBar> (true);
        narrow->setRangeLimits (0, 100);
        narrow->setCurrentRange (0, 50);
        // A bar 9 wide gets a smaller thumb cap than one 14 wide, 6 pixels against 10, so both
        // sizes are on show.
        narrow->setSize (9, 110);
        p.add (std::move (narrow), 370, 506, {}, &p.verticalBars);
        auto horizontal = std::make_unique<juce::ScrollBar> (false);
        horizontal->setRangeLimits (0, 100);
        horizontal->setCurrentRange (20, 25);
        horizontal->setColour (juce::ScrollBar::backgroundColourId, juce::Colour (0xff1b1c1e));
        horizontal->setColour (juce::ScrollBar::thumbColourId, juce::Colour (0xff8a8d93));
        horizontal->setSize (400, 18);
        p.add (std::move (horizontal), 420, 540, "scroll bars", &p.horizontalBars);
        return panel;
    }

    std::unique_ptr<juce::Component> choicesPage()
    {
        auto panel = std::make_unique<Panel> (1000, 760, "Choice widgets");
        auto& p = *panel;
        // Holds a factory instead of a widget, because a new one is built for each entry in
        // values.
        struct Entry
        {
            std::function<std::unique_ptr<ChoiceWidget>()> make;
            const char* name;
            int minimum, maximum;
            std::vector<int> values;
        };
        // The chosen values light different LEDs. Mod_Dest_k at 3 lights two at once and at 5 only
        // one; Setup_send_clockSwitch at 1 lights its LED and at 2 its push button.
        const std::vector<Entry> entries {
            { []
              { return std::make_unique<Arp_Range_k> ("p_Arp_Range"); },
              "Arp_Range_k",
              0,
              6,
              { 0, 6 } },
            { []
              { return std::make_unique<Editor_HighRange> ("p_LFO1_Range"); },
              "Editor_HighRange",
              1,
              2,
              { 1, 2 } },
            { []
              { return std::make_unique<Arp_BF_Mode> ("p_Arp_BF_Mode"); },
              "Arp_BF_Mode",
              0,
              10,
              { 0, 1 } },
            { []
              { return std::make_unique<Extended_AttackCurve> ("p_F_EG_Attk_Exp"); },
              "Extended_AttackCurve",
              0,
              10,
              { 0, 1 } },
            { []
              { return std::make_unique<Filter_Slope_k> ("p_Filter_Slope"); },
              "Filter_Slope_k",
              0,
              3,
              { 0, 2 } },
            { []
              { return std::make_unique<Glide_Osc_k> ("p_Glide_Osc"); },
              "Glide_Osc_k",
              0,
              2,
              { 0, 2 } },
            { []
              { return std::make_unique<Glide_Type_k> ("p_Glide_Type"); },
              "Glide_Type_k",
              0,
              2,
              { 0, 1 } },
            { []
              { return std::make_unique<Mod_Dest_k> ("p_Mod1_Dest"); },
              "Mod_Dest_k",
              0,
              6,
              { 3, 5 } },
            { []
              { return std::make_unique<Mod_Pitch_Dest_k> ("p_Mod1_Pitch_Dest"); },
              "Mod_Pitch_Dest_k",
              0,
              2,
              { 0, 2 } },
            { []
              { return std::make_unique<Osc2_KB_Ctrl_k> ("p_Osc2_KB_Ctrl"); },
              "Osc2_KB_Ctrl_k",
              0,
              3,
              { 0, 1 } },
            { []
              { return std::make_unique<Setup_arp_midi_output_mode> ("arp_midi_output_mode"); },
              "arp_midi_output_mode",
              0,
              1,
              { 0, 1 } },
            { []
              { return std::make_unique<Setup_arp_transpose_main> ("arp_transpose_main"); },
              "arp_transpose_main",
              0,
              1,
              { 0, 1 } },
            { []
              { return std::make_unique<Setup_keyboard_priority> ("keyboard_priority"); },
              "keyboard_priority",
              0,
              3,
              { 0, 3 } },
            { []
              { return std::make_unique<Setup_knob_mode> ("knob_mode"); },
              "knob_mode",
              0,
              2,
              { 0, 2 } },
            { []
              { return std::make_unique<Setup_OutFiltersSwitch> ("midi_out_nrpn"); },
              "OutFiltersSwitch",
              0,
              1,
              { 0, 1 } },
            { []
              { return std::make_unique<Setup_send_clockSwitch> ("send_clock"); },
              "send_clockSwitch",
              0,
              2,
              { 1, 2 } },
            { []
              { return std::make_unique<Setup_UsbDinSwitch> ("MidiPathIn"); },
              "UsbDinSwitch",
              0,
              3,
              { 1, 3 } },
        };
        p.section ("Every widget at two values", { 16, 40, 968, 704 });
        // x and y are the place for the next widget, and rowHeight is the tallest widget so far in
        // the current row.
        int x = 80, y = 70, rowHeight = 0;
        for (const auto& e : entries)
        {
            for (auto v : e.values)
            {
                auto widget = e.make();
                widget->setRange (e.minimum, e.maximum, 1);
                widget->setValue (v, juce::dontSendNotification);
                // The value was set without notification, so the LEDs would change only when the
                // message loop next runs. This direct call makes them right before the page is
                // ever painted.
                widget->valueChanged (widget->getValueObject());
                // Tested before the widget is placed, so one that would pass x 960 opens the next
                // row. The 34 pixels between rows leave space for the captions, which reach 16
                // pixels below a widget.
                if (x + widget->getWidth() > 960)
                {
                    x = 80;
                    y += rowHeight + 34;
                    rowHeight = 0;
                }
                // Follows the row break on purpose: the widget that opens a new row must count
                // towards that row and not the finished one.
                rowHeight = juce::jmax (rowHeight, widget->getHeight());
                // Read before std::move empties the pointer, because the step to the next column
                // still needs it.
                auto w = widget->getWidth();
                p.add (std::move (widget), x, y, juce::String (e.name) + " = " + juce::String (v), &p.look.setupSliderThumb);
                // A narrow widget still takes 150 pixels, as its caption box is 140 wide. An
                // Arp_Range_k, 117 wide, moves x from 80 to 250.
                x += juce::jmax (w, 150) + 20;
            }
        }
        return panel;
    }

    // Draws a selector's menu with the look-and-feel's own popup operations.
    class MenuSample : public juce::Component
    {
    public:
        // Keeps only a reference to the look-and-feel. In the gallery it belongs to the Panel,
        // which deletes this sample first. selectorSizes chooses between the row heights of the
        // selectors and those of ordinary menus.
        MenuSample (juce::LookAndFeel& lf, bool selectorSizes)
            : look (lf), selector (selectorSizes) { setSize (180, 120); }

        void paint (juce::Graphics& g) override
        {
            look.drawPopupMenuBackground (g, getWidth(), getHeight());
            struct Item
            {
                const char* text;
                bool separator, active, highlighted, ticked, submenu;
            };
            int y = 4;
            // The rows show a ticked, a highlighted, an inactive and a submenu item. The empty
            // Item {} is the separator: its text is null, and that is what the code below tests
            // for.
            for (auto item : { Item { "Init Bass", false, true, false, true, false },
                               Item { "Hollow Lead", false, true, true, false, false },
                               Item {},
                               Item { "Locked Slot", false, false, false, false, false },
                               Item { "Factory", false, true, false, false, true } })
            {
                // 17 and 14 are the sizes the selector look-and-feels report for items and
                // separators. These calls draw directly, without a real menu to ask for sizes, so
                // the heights have to be given here. With selector sizes the rows start at y 4,
                // 21, 38, 52 and 69.
                const auto h = item.separator || item.text == nullptr ? 14 : (selector ? 17 : 22);
                look.drawPopupMenuItem (g, { 0, y, getWidth(), h }, item.text == nullptr, item.active, item.highlighted, item.ticked, item.submenu, item.text == nullptr ? "" : item.text, {}, nullptr, nullptr);
                y += h;
            }
        }

    private:
        juce::LookAndFeel& look;
        bool selector;
    };

    // Makes a box with a single selected entry. The id is 1 because JUCE reserves 0 for "nothing
    // selected". Colours set on the box itself take precedence over those of the look-and-feel.
    std::unique_ptr<juce::ComboBox> combo (const juce::String& text, int w, int h, bool enabled = true)
    {
        auto c = std::make_unique<juce::ComboBox>();
        c->addItem (text, 1);
        c->setSelectedId (1, juce::dontSendNotification);
        c->setSize (w, h);
        c->setEnabled (enabled);
        c->setColour (juce::ComboBox::textColourId, juce::Colour (200, 150, 50));
        c->setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xff101112));
        c->setColour (juce::ComboBox::outlineColourId, juce::Colour (0xff3a3c40));
        c->setColour (juce::ComboBox::arrowColourId, juce::Colour (200, 150, 50));
        return c;
    }

    // A display window of the given height holding one selector combo box, as the editor places them.
    class SelectorWindow : public juce::Component
    {
    public:
        // The look-and-feel is set on the inner box, not on the window, so Panel::add gets none
        // for this control.
        SelectorWindow (juce::LookAndFeel& lf, const juce::String& text, int w, int h)
        {
            setSize (w, h);
            box.addItem (text, 1);
            box.setSelectedId (1, juce::dontSendNotification);
            // Transparent parts let the dark window painted behind the box show through.
            for (auto id : { juce::ComboBox::backgroundColourId, juce::ComboBox::outlineColourId, juce::ComboBox::buttonColourId })
                box.setColour (id, juce::Colours::transparentBlack);
            box.setColour (juce::ComboBox::arrowColourId, juce::Colour (200, 150, 50));
            box.setColour (juce::ComboBox::textColourId, juce::Colour (200, 150, 50));
            box.setLookAndFeel (&lf);
            // The box fills the window. The selector look-and-feels scale their text by the
            // parent's height, so the height given to the window decides the text size.
            box.setBounds (getLocalBounds());
            addAndMakeVisible (box);
        }
        // Panel detaches only the controls it was given, which is the window. The inner box has to
        // be detached here, before it is destroyed.
        ~SelectorWindow() override { box.setLookAndFeel (nullptr); }

        void paint (juce::Graphics& g) override
        {
            g.setColour (juce::Colour (0xff120d06));
            g.fillRoundedRectangle (getLocalBounds().toFloat(), 3.0f);
        }

    private:
        juce::ComboBox box;
    };

    std::unique_ptr<juce::Component> displayPage()
    {
        auto panel = std::make_unique<Panel> (1000, 470, "Display faces, selectors and menus");
        auto& p = *panel;
        p.section ("Combo-box faces", { 16, 40, 968, 180 });
        p.add (combo ("Sawtooth", 150, 22), 36, 70, "geometric face", &p.look.comboboxFuturaFont);
        p.add (combo ("120 BPM", 150, 22), 206, 70, "segment, bold", &p.look.comboboxDigitalFontBig);
        p.add (combo ("LFO 2", 150, 22), 376, 70, "segment", &p.look.comboboxDigitalFont);
        p.add (combo ("Bass / Lead", 150, 22), 546, 70, "book face", &p.look.comboboxGothamBookFont);
        p.add (combo ("Square Wave", 150, 20), 36, 130, "display face", &p.look.comboboxQuartzMonoFont);
        // The same face and text as the box before it, but disabled, so the weaker text and
        // missing arrow can be compared side by side.
        p.add (combo ("Square Wave", 150, 20, false), 206, 130, "display, disabled", &p.look.comboboxQuartzMonoFont);
        p.add (combo ("Mod Wheel", 150, 16), 376, 130, "display, small", &p.monoSmall);
        p.add (combo ("No MIDI port", 150, 20), 546, 130, "display, red", &p.monoRed);
        // The box is wide, so the text ends because of the limit of 24 characters and not for lack
        // of space: "A name longer than twent" remains.
        p.add (combo ("A name longer than twenty-four letters", 260, 20), 716, 130, "cut at 24", &p.look.comboboxQuartzMonoFont);

        p.section ("Selectors", { 16, 234, 460, 220 });
        // The first twelve characters, "Warm Analog ", make up the first line, and "Brass Pad" the
        // second.
        p.add (std::make_unique<SelectorWindow> (p.presetLook, "Warm Analog Brass Pad", 208, 40), 36, 264, "preset, two lines");
        p.add (std::make_unique<SelectorWindow> (p.presetLook, "Init", 208, 40), 256, 264, "preset, one line");
        // The two category windows are 20 and 40 high, so the same look-and-feel draws text 14 and
        // 28 high. Their y positions differ by 10 to keep both centred on y 350.
        p.add (std::make_unique<SelectorWindow> (p.categoryLook, "Pads and Strings", 200, 20), 36, 340, "category");
        p.add (std::make_unique<SelectorWindow> (p.categoryLook, "Bass", 200, 40), 256, 330, "category, taller");

        p.section ("Menus", { 492, 234, 492, 220 });
        p.add (std::make_unique<MenuSample> (p.popupMenus, true), 510, 262, "selector menu");
        auto menu = std::make_unique<MenuSample> (p.menuItems, false);
        menu->setSize (180, 140);
        p.add (std::move (menu), 720, 262, "menu items");
        return panel;
    }

    // A page with one sequencer step, a bubble, the logo and number readouts.
    std::unique_ptr<juce::Component> sequencerPage()
    {
        auto panel = std::make_unique<Panel> (1000, 560, "Sequencer, numbers, selector and indicators");
        auto& p = *panel;
        p.section ("Sequencer steps (enabled, enabled with switches, outside the sequence)", { 16, 40, 560, 290 });
        int x = 40;
        for (int i = 0; i < 4; ++i)
        {
            // The cast passes a typed null pointer through make_unique instead of a bare nullptr.
            // The steps stand here without a processor link and show just the values set below.
            auto step = std::make_unique<SequenceStepComponent> (static_cast<ProcessorLink*> (nullptr));
            step->setSize (79, 213);
            step->stepLabel->setText (juce::String (i + 1), juce::dontSendNotification);
            // Pitches rise from step to step, 48, 53, 58, 63 and 60, 63, 66, 69, and the
            // velocities are 30, 60, 90 and 120, so no two steps look alike.
            step->pitch1Slider->setValue (48 + i * 5);
            step->pitch2Slider->setValue (60 + i * 3);
            step->velocitySlider->setValue (30 + i * 30, juce::dontSendNotification);
            step->modulationSlider->setValue (i == 0 ? 128 : (i == 1 ? 200 : (i == 2 ? 40 : 255)), juce::dontSendNotification);
            // Step 1 has no switch set, step 2 has rest, tie and ratchet, step 3 only skip, and
            // the last one tie and ratchet. Between them each switch appears both set and unset.
            step->restButton->setToggleState (i == 1, juce::dontSendNotification);
            step->tieButton->setToggleState (i == 1 || i == 3, juce::dontSendNotification);
            step->skipButton->setToggleState (i == 2, juce::dontSendNotification);
            step->ratchetButton->setToggleState (i == 1 || i == 3, juce::dontSendNotification);
            // Only the fourth step gets false, which shows the colours of a step outside the
            // sequence.
            step->setEnabledColours (i < 3);
            // Unset switches show the page's own unlit keys through them.
            p.add (std::move (step), x, 70, i < 3 ? "step " + juce::String (i + 1) : "outside");
            x += 130;
        }
        // Must use the same origins as the steps, x 40 + i * 130 and y 70. If the steps move,
        // these have to move as well, or the unlit keys no longer lie behind the switches.
        for (int i = 0; i < 4; ++i)
            p.keys.add ({ 40 + i * 130, 70 });

        p.section ("Numbers", { 592, 40, 392, 130 });
        auto first = std::make_unique<Dizoda_NumSlider> ("SequenceFirstStep");
        first->setRange (1, 64, 1);
        first->setValue (16, juce::dontSendNotification);
        first->setDisplayBar (true, false);
        p.add (std::move (first), 612, 76, "first step");
        auto cv = std::make_unique<Dizoda_NumSlider> ("cv");
        cv->setRange (0, 200, 1);
        cv->setOffset (-100);
        cv->setValue (160, juce::dontSendNotification);
        p.add (std::move (cv), 690, 76, "CV offset");
        auto variance = std::make_unique<SetupVarianceSlider> ("pitch_variance_int");
        variance->setRange (0, 400, 1);
        variance->setValue (220, juce::dontSendNotification);
        p.add (std::move (variance), 770, 76, "variance");
        auto amount = std::make_unique<SequencerModAmountSlider> ("p_Seq_Mod_Amt");
        amount->setRange (0, 16383, 1);
        amount->setValue (8192, juce::dontSendNotification);
        p.add (std::move (amount), 860, 76, "mod amount");
        // Neither range nor value is set, so this one shows the state in which it is constructed.
        auto off = std::make_unique<SequencerModAmountSlider> ("p_Seq_Mod_Amt");
        p.add (std::move (off), 920, 76, "zero");
        auto key = std::make_unique<KeySlider> (nullptr, 0, 127, juce::String(), juce::Colour (200, 150, 50), juce::Colours::black);
        key->setSize (75, 29);
        key->setValue (61);
        p.add (std::move (key), 612, 120, "note");

        p.section ("Preset selector", { 592, 184, 392, 146 });
        auto selector = std::make_unique<PresetSelector> ("presetSelector_k");
        selector->addItem ("Warm Analog Brass Pad", 1, true);
        selector->addItem ("Init", 2, false);
        p.add (std::move (selector), 612, 214, "two lines");
        auto selectorShort = std::make_unique<PresetSelector> ("presetSelector_k");
        selectorShort->addItem ("Init", 2, true);
        p.add (std::move (selectorShort), 612, 270, "one line");
        // Each window starts 2 pixels to the left of and above its selector. The Panel paints it,
        // so it lies behind the selector.
        for (auto r : { juce::Rectangle<int> (610, 212, 212, 48), juce::Rectangle<int> (610, 268, 212, 48) })
            p.displays.add (r);

        p.section ("Value bubble and MIDI logo", { 16, 344, 968, 200 });
        auto knobRight = std::make_unique<juce::Slider>();
        knobRight->setSliderStyle (juce::Slider::RotaryVerticalDrag);
        knobRight->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        knobRight->setRange (0, 16383, 1);
        knobRight->setValue (9000, juce::dontSendNotification);
        knobRight->setSize (72, 78);
        // add returns a reference to the knob now owned by the Panel. It is needed below, as
        // knobRight is empty after the move.
        auto& right = p.add (std::move (knobRight), 80, 400, {}, &p.look.knobSmall280);
        auto bubble = std::make_unique<DizodaPopValue>();
        // The bubble joins the Panel before it is shown, so it already shares a parent with its
        // knob when showAt is called. It starts at (0, 0) and has no caption, since a caption
        // would stay at that first position.
        auto& b = p.add (std::move (bubble), 0, 0);
        b.setText ("55.1 %", 3);
        b.showAt (&right);
        // A page is a still picture, so the bubble is made fully opaque outright.
        b.setAlpha (1.0f);
        auto knobLeft = std::make_unique<juce::Slider>();
        knobLeft->setSliderStyle (juce::Slider::RotaryVerticalDrag);
        knobLeft->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        knobLeft->setRange (0, 16383, 1);
        knobLeft->setValue (2000, juce::dontSendNotification);
        knobLeft->setSize (72, 78);
        // This knob stands in the right half of the page and the other one in the left half, so a
        // bubble can be seen on either side.
        auto& left = p.add (std::move (knobLeft), 600, 400, {}, &p.look.knobSmall280);
        auto bubble2 = std::make_unique<DizodaPopValue>();
        auto& b2 = p.add (std::move (bubble2), 0, 0);
        b2.setText ("Saw", 4);
        b2.showAt (&left);
        b2.setAlpha (1.0f);
        p.add (std::make_unique<MidiLed>(), 760, 420, "MIDI idle");
        auto lit = std::make_unique<MidiLed>();
        // No MIDI arrives in the gallery, so the lit state is set directly on the button inside.
        lit->ledButton->setToggleState (true, juce::dontSendNotification);
        p.add (std::move (lit), 860, 420, "MIDI activity");
        return panel;
    }

    std::unique_ptr<juce::Component> overlaysPage()
    {
        auto panel = std::make_unique<Panel> (720, 426, "Overlays");
        auto& p = *panel;
        p.section ("Editor underneath", { 16, 40, 688, 370 });
        // Added before the overlays, because later children are drawn on top. The knobs cover y
        // 120 to 198 and so lie beneath the upper window.
        for (int i = 0; i < 5; ++i)
            p.add (slider (juce::Slider::RotaryVerticalDrag, 0, 16383, i * 4000, 72, 78), 60 + i * 130, 120, "knob", &p.look.knobSmall280);
        // The window gets a plain pointer to the Panel. That holds because the Panel owns the
        // window and deletes it before it goes itself.
        auto noConnection = std::make_unique<NoConnectionWindow> (&p);
        noConnection->setBounds (0, 0, 720, 213);
        p.add (std::move (noConnection), 0, 0);
        auto progress = std::make_unique<ProgressWindow> (static_cast<ProcessorLink*> (nullptr));
        // Two windows 213 high fill the page height of 426 exactly. add sets the position again,
        // so both places have to name the same y.
        progress->setBounds (0, 213, 720, 213);
        // No transfer runs here; the values are written straight into the window to show it at 40
        // percent.
        progress->progress = 0.4;
        progress->messageLabel->setText ("Receiving the hardware bank", juce::dontSendNotification);
        p.add (std::move (progress), 0, 213);
        return panel;
    }
} // namespace

// Each call builds a new set of pages, and the caller owns them. JUCE components are created along
// the way, so JUCE's GUI must be initialised and the call belongs on the message thread.
std::vector<Page> makePages()
{
    std::vector<Page> pages;
    pages.push_back ({ "knobs", knobsPage() });
    pages.push_back ({ "choice_widgets", choicesPage() });
    pages.push_back ({ "display_faces", displayPage() });
    pages.push_back ({ "sequencer_and_indicators", sequencerPage() });
    pages.push_back ({ "overlays", overlaysPage() });
    return pages;
}
} // namespace dizoda::gallery
