// The global-settings binding: which controls take part, the bytes an edit puts on the wire, and what a refresh
// from the preferences mirror does to each kind of control.
#include "Dizoda_NumSlider.h"
#include "ProcessorLinkSupport.h"
#include "SettingsBinding.h"
#include "SetupVarianceSlider.h"
#include "Setup_knob_mode_k.h"

#include <gtest/gtest.h>

using namespace dizoda;
using namespace dizoda::test;

namespace
{
// Selects the control class that makeControl builds. The settings row is chosen by the control's
// name, so a case in the tables below needs both.
enum class Make
{
    numeric,
    variance,
    linear,
    choice,
    list,
    toggle
};

// A control as the setup page builds it: its class, its name, its range or items.
std::unique_ptr<juce::Component> makeControl (Make kind, const juce::String& name, int max = 0)
{
    switch (kind)
    {
        case Make::numeric:
        {
            auto s = std::make_unique<Dizoda_NumSlider> (name);
            // 16383 is the largest value two seven-bit bytes can hold: 127 * 128 + 127.
            s->setRange (0, 16383, 1);
            return s;
        }
        case Make::variance:
        {
            auto s = std::make_unique<SetupVarianceSlider> (name);
            s->setRange (0, 400, 1);
            return s;
        }
        case Make::linear:
        {
            auto s = std::make_unique<juce::Slider> (name);
            s->setRange (0, max, 1);
            return s;
        }
        case Make::choice:
        {
            auto s = std::make_unique<Setup_knob_mode> (name);
            s->setRange (0, max, 1);
            return s;
        }
        case Make::list:
        {
            auto c = std::make_unique<juce::ComboBox> (name);
            // JUCE reserves item id 0 for "nothing selected", so ids start at 1 and the setting's
            // value is the id minus one: channel 16 has id 16 and value 15.
            for (int i = 1; i <= max; ++i)
                c->addItem (juce::String (i), i);
            // "ALL" follows the sixteen channels as id 17, value 16. Callers must pass a max of 16
            // for this name, or the ids would leave a gap or collide.
            if (name == "midi_channel_in")
                c->addItem ("ALL", 17);
            return c;
        }
        case Make::toggle:
        {
            auto b = std::make_unique<juce::ImageButton> (name);
            b->setClickingTogglesState (true);
            return b;
        }
    }
    return {};
}

// Puts a starting state into a control without telling its listeners. The numeric, variance,
// linear and choice kinds all go through juce::Slider. For a list, v is the item id and not the
// setting's value; for a button, anything but 0 means on.
void setValue (juce::Component& c, double v)
{
    if (auto* s = dynamic_cast<juce::Slider*> (&c))
        s->setValue (v, juce::dontSendNotification);
    else if (auto* list = dynamic_cast<juce::ComboBox*> (&c))
        list->setSelectedId ((int) v, juce::dontSendNotification);
    else if (auto* b = dynamic_cast<juce::Button*> (&c))
        b->setToggleState (v != 0, juce::dontSendNotification);
}

// Counts every notification a control gives, so a refresh can be shown to give none.
struct NotificationCounter : juce::Slider::Listener, juce::ComboBox::Listener, juce::Button::Listener
{
    void sliderValueChanged (juce::Slider*) override { ++count; }
    void comboBoxChanged (juce::ComboBox*) override { ++count; }
    void buttonClicked (juce::Button*) override { ++count; }
    // JUCE also reports hovering and pressing through this callback, so it stays out of the count.
    void buttonStateChanged (juce::Button*) override {}

    // Registers with the one listener list that fits the control's base class; a component of
    // another type is passed over and would leave the count at 0.
    void watch (juce::Component& c)
    {
        if (auto* s = dynamic_cast<juce::Slider*> (&c))
            s->addListener (this);
        else if (auto* list = dynamic_cast<juce::ComboBox*> (&c))
            list->addListener (this);
        else if (auto* b = dynamic_cast<juce::Button*> (&c))
            b->addListener (this);
    }

    int count = 0;
};

struct TempMirror
{
    TempMirror()
        : file (juce::File::createTempFile (".prefs")),
          mirror (file, juce::PropertiesFile::Options())
    {
    }
    ~TempMirror()
    {
        // The mirror saves itself when destroyed, after this body: it must not write the file again.
        mirror.setNeedsToBeSaved (false);
        file.deleteFile();
    }

    // Declared before mirror, because members are built in this order and the mirror's constructor
    // takes the file.
    juce::File file;
    juce::PropertiesFile mirror;
};
} // namespace

TEST (SettingsBinding, ReadsTheEmbeddedTableAndFindsRowsOnlyByRealNames)
{
    const SettingsBinding binding;

    // Fatal, because the following lines dereference the row.
    ASSERT_NE (binding.findRow ("knob_mode"), nullptr);
    EXPECT_EQ (binding.findRow ("knob_mode")->sysexId, 0) << "setting number 0 is a real number";
    EXPECT_TRUE (binding.findRow ("knob_mode")->isSent());

    ASSERT_NE (binding.findRow ("last_received_preset"), nullptr);
    EXPECT_FALSE (binding.findRow ("last_received_preset")->isSent()) << "no SysexID: never sent";
    EXPECT_TRUE (binding.findRow ("last_received_preset")->isMirrored());

    ASSERT_NE (binding.findRow ("lightshow_mode"), nullptr);
    // This row exists but is not mirrored, unlike the one above, which is mirrored but not sent:
    // the two properties are independent.
    EXPECT_FALSE (binding.findRow ("lightshow_mode")->isMirrored());

    EXPECT_EQ (binding.findRow ("lcd_contrast")->max, 100);
    EXPECT_EQ (binding.findRow ("tuning_scale")->max, 30);

    // Names the page's unbound controls bear, and the note-calibration rows the reader leaves out.
    for (auto* name : { "", "Midiinputs", "MidiOutputs", "new label", "&globals.noteCalStart", "KNOB_MODE" })
        EXPECT_EQ (binding.findRow (name), nullptr) << name;

    juce::ComboBox unnamed;
    EXPECT_EQ (binding.rowFor (unnamed), nullptr);
}

// After the fixed bytes F0 04 0C 23 come the setting number, the value's upper seven bits, its
// lower seven bits, then 00 and F7. Pressure 200 is 1 * 128 + 72, hence 01 48; pitch variance 400
// is 3 * 128 + 16, hence 03 10.
TEST (SettingsBinding, EditsReachTheInstrumentAsExactOneGlobalMessages)
{
    Link link;
    const SettingsBinding binding;

    struct Case
    {
        Make kind;
        const char* name;
        int max;
        // Given on the control's own scale: an item id for a list, 0 or 1 for a toggle.
        double value;
        const char* bytes;
    };

    const Case cases[] = {
        { Make::numeric, "pressure_min", 0, 200, "F0 04 0C 23 22 01 48 00 F7" },
        { Make::numeric, "pressure_max", 0, 16383, "F0 04 0C 23 23 7F 7F 00 F7" },
        { Make::variance, "pitch_variance_int", 0, 400, "F0 04 0C 23 35 03 10 00 F7" },
        { Make::linear, "led_brightness", 255, 255, "F0 04 0C 23 32 01 7F 00 F7" },
        { Make::linear, "lcd_contrast", 100, 100, "F0 04 0C 23 2A 00 64 00 F7" },
        { Make::choice, "knob_mode", 2, 2, "F0 04 0C 23 00 00 02 00 F7" },
        { Make::toggle, "menu_wrap", 0, 1, "F0 04 0C 23 09 00 01 00 F7" },
        { Make::toggle, "follow_spp", 0, 0, "F0 04 0C 23 3D 00 00 00 F7" },
        { Make::list, "midi_channel_out", 16, 16, "F0 04 0C 23 19 00 0F 00 F7" }, // channel 16
        { Make::list, "midi_channel_in", 16, 17, "F0 04 0C 23 18 00 10 00 F7" }, // "ALL"
        { Make::list, "poly_voice_max", 16, 1, "F0 04 0C 23 0F 00 00 00 F7" },
    };

    for (const auto& c : cases)
    {
        auto control = makeControl (c.kind, c.name, c.max);
        setValue (*control, c.value);

        // The cases share one link, so messages from the case before must be dropped before
        // counting.
        link.instrument->clearReceived();
        EXPECT_TRUE (binding.send (*link.processor, *control)) << c.name;
        ASSERT_TRUE (link.instrument->waitForReceived (1)) << c.name;
        // Waiting for one message would not reveal a second, so the link settles before the count
        // is read.
        link.settle();

        const auto got = link.receivedBytes();
        ASSERT_EQ (got.size(), 1u) << c.name;
        EXPECT_EQ (got[0], hexBytes (c.bytes)) << c.name;
    }

    // The instrument keeps what it was sent: the receive channel word now says "ALL".
    EXPECT_EQ (link.instrument->getGlobalWord (SimulatedInstrument::receiveChannelWord), 16);
}

// Each control here lacks something different: a selection, a sendable row, any row at all, or a
// name.
TEST (SettingsBinding, ControlsWithoutAValueOrARowSendNothing)
{
    Link link;
    const SettingsBinding binding;

    // Id 0 minus one would be value -1, which makeMessage limits to 0. That would silently send
    // channel 1, so an empty selection has to give no message at all.
    auto noSelection = makeControl (Make::list, "midi_channel_out", 16); // nothing chosen yet: shows "0"
    auto notSent = makeControl (Make::list, "last_received_preset", 16);
    setValue (*notSent, 3);
    auto portList = makeControl (Make::list, "MidiOutputs", 2);
    setValue (*portList, 1);
    auto unnamed = makeControl (Make::toggle, "");
    setValue (*unnamed, 1);

    link.instrument->clearReceived();

    for (auto* c : { noSelection.get(), notSent.get(), portList.get(), unnamed.get() })
    {
        EXPECT_FALSE (binding.messageFor (*c).has_value()) << c->getName();
        EXPECT_FALSE (binding.send (*link.processor, *c)) << c->getName();
    }

    // A message sent by mistake could still be on its way, so a count read at once would prove
    // nothing.
    link.settle();
    EXPECT_EQ (link.instrument->getNumReceived(), 0);
}

TEST (SettingsBinding, ValuesOutsideTheWireRangeNeverMakeIllegalDataBytes)
{
    // -1 is raised to 0 and 20000 is cut to 16383, which splits into 127 and 127. 128 is the first
    // value that carries into the upper byte: 1 and 0. MIDI data bytes must stay below 128.
    EXPECT_EQ (SettingsBinding::makeMessage (34, -1), (GlobalSettingMessage { 34, 0, 0 }));
    EXPECT_EQ (SettingsBinding::makeMessage (34, 20000), (GlobalSettingMessage { 34, 127, 127 }));
    EXPECT_EQ (SettingsBinding::makeMessage (34, 128), (GlobalSettingMessage { 34, 1, 0 }));
}

// Each case starts a control at one state, recalls it from a mirror holding at most one key, and
// checks the result, the silence of the listeners and that the mirror is unchanged in size.
TEST (SettingsBinding, RecallSetsEachKindFromTheMirrorWithoutNotifying)
{
    const SettingsBinding binding;

    struct Case
    {
        Make kind;
        const char* name;
        int max;
        // Differs from the expected state in each row that should change, so a recall that did
        // nothing would fail there.
        double before;
        const char* mirrored; // nullptr: the key is absent
        double expected; // slider value, list id, toggle 0/1
        const char* listText;
    };

    // For a list the stored number is the item id minus one: "2" selects id 3, "16" selects id 17,
    // and "40" would need id 41, which does not exist.
    const Case cases[] = {
        { Make::numeric, "pressure_max", 0, 500, "16383", 16383, nullptr },
        { Make::numeric, "pressure_max", 0, 500, nullptr, 0, nullptr },
        { Make::numeric, "pressure_max", 0, 500, "", 0, nullptr }, // an empty text counts as absent
        { Make::linear, "led_brightness", 255, 10, "300", 255, nullptr }, // out of range: the slider's limit
        { Make::choice, "knob_mode", 2, 0, "7", 2, nullptr },
        { Make::list, "poly_voice_max", 16, 5, "2", 3, "3" },
        { Make::list, "poly_voice_max", 16, 5, nullptr, 1, "1" },
        { Make::list, "midi_channel_in", 16, 1, "16", 17, "ALL" },
        { Make::list, "midi_channel_out", 16, 4, "40", 0, "" }, // no such item: nothing selected
        { Make::toggle, "menu_wrap", 0, 1, "0", 0, nullptr },
        { Make::toggle, "menu_wrap", 0, 0, "2", 1, nullptr },
        { Make::toggle, "menu_wrap", 0, 1, nullptr, 1, nullptr }, // absent: the toggle keeps its state
        { Make::toggle, "menu_wrap", 0, 0, nullptr, 0, nullptr },
    };

    for (const auto& c : cases)
    {
        // A new mirror for each case keeps a key from an earlier case from filling in for an
        // absent one.
        TempMirror m;
        // A null pointer leaves the key out altogether, while an empty string stores the key with
        // no text; both paths are tested.
        if (c.mirrored != nullptr)
            m.mirror.setValue (c.name, c.mirrored);

        auto control = makeControl (c.kind, c.name, c.max);
        setValue (*control, c.before);
        NotificationCounter counter;
        // Attached after the starting state is set, so the counter sees only what recall causes.
        counter.watch (*control);

        const auto what = juce::String (c.name) + " <- " + (c.mirrored != nullptr ? c.mirrored : "(absent)");
        EXPECT_TRUE (binding.recall (*control, m.mirror)) << what;

        if (auto* s = dynamic_cast<juce::Slider*> (control.get()))
        {
            EXPECT_EQ (s->getValue(), c.expected) << what;
        }
        else if (auto* list = dynamic_cast<juce::ComboBox*> (control.get()))
        {
            EXPECT_EQ (list->getSelectedId(), (int) c.expected) << what;
            EXPECT_EQ (list->getText(), c.listText) << what;
        }
        else if (auto* b = dynamic_cast<juce::Button*> (control.get()))
        {
            EXPECT_EQ (b->getToggleState(), c.expected != 0) << what;
        }

        // JUCE may deliver change messages later through the message loop, so the queue is emptied
        // before the count is judged.
        dizoda::test::drainMessages();
        EXPECT_EQ (counter.count, 0) << what;
        EXPECT_EQ (m.mirror.getAllProperties().size(), c.mirrored != nullptr ? 1 : 0) << what; // nothing written
    }
}

TEST (SettingsBinding, RecallLeavesUnboundControlsAlone)
{
    const SettingsBinding binding;
    TempMirror m;
    // The mirror holds a key with the port list's own name, so a recall that looked up names
    // without asking for a settings row would disturb the selection.
    m.mirror.setValue ("MidiOutputs", "3");

    juce::ComboBox unnamed, port ("MidiOutputs");
    for (auto* list : { &unnamed, &port })
    {
        list->addItem ("A", 1);
        list->addItem ("B", 2);
        list->setSelectedId (2, juce::dontSendNotification);
        EXPECT_FALSE (binding.recall (*list, m.mirror));
        EXPECT_EQ (list->getSelectedId(), 2);
    }

    // A component that is neither slider, list nor button must be refused as well.
    juce::Label label ("new label", "Disconnected");
    EXPECT_FALSE (binding.recall (label, m.mirror));
}
