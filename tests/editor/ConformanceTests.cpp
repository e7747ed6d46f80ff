// Every control bound to a parameter, on every page, in both directions: moving it reaches the instrument (the
// row's NRPN) and the host (the parameter's value); a value sent by the instrument moves it.
#include "ControlRoads.h"
#include "EditorFixture.h"
#include "InstrumentProtocol.h"
#include "ParameterRows.h"
#include "SettingsBinding.h"

using namespace dizoda;
using namespace dizoda::test;

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
struct BoundControl
{
    juce::Component* control;
    int index;
    juce::String page;
};

void collect (juce::Component& c, PluginAudioProcessor& p, const juce::String& page, std::vector<BoundControl>& out)
{
    for (auto* child : c.getChildren())
    {
        const auto index = p.getParameterIDFromName (child->getName());
        if (index >= 0 && (controlRoads().count (child->getName()) > 0 || dynamic_cast<juce::Slider*> (child) != nullptr
                           || dynamic_cast<juce::ComboBox*> (child) != nullptr || dynamic_cast<juce::Button*> (child) != nullptr))
            out.push_back ({ child, index, page });
        else
            collect (*child, p, page, out);
    }
}

std::vector<BoundControl> boundControls (PluginAudioProcessorEditor& e)
{
    std::vector<BoundControl> all;
    const std::pair<juce::Component*, const char*> pages[] = {
        { e.panelEditor.get(), "PanelEditor" },       { e.panelExtended.get(), "PanelExtended" },
        { e.panelSequencer.get(), "PanelSequencer" }, { e.panelSetup.get(), "PanelSetup" },
        { e.panelMapping.get(), "PanelMapping" },     { e.panelLibrarian.get(), "PanelLibrarian" },
    };
    for (const auto& [page, name] : pages)
        collect (*page, *e.processor, name, all);
    return all;
}

float nativeToHost (const ParameterRow& row, double native)
{
    return row.max > row.min ? (float) ((native - row.min) / (row.max - row.min)) : 0.0f;
}

float readControl (juce::Component& c, const ParameterRow& row)
{
    if (auto road = controlRoads().find (c.getName()); road != controlRoads().end() && road->second.read)
        return road->second.read (c);
    if (auto* s = dynamic_cast<juce::Slider*> (&c))
        return s->getMaximum() > s->getMinimum() ? (float) ((s->getValue() - s->getMinimum()) / (s->getMaximum() - s->getMinimum())) : 0.0f;
    if (auto* b = dynamic_cast<juce::ComboBox*> (&c))
        return nativeToHost (row, b->getSelectedId() - 1);
    if (auto* b = dynamic_cast<juce::Button*> (&c))
        return b->getToggleState() ? 1.0f : 0.0f;
    return -1.0f;
}

void moveControl (juce::Component& c, const ParameterRow& row, float target)
{
    if (auto road = controlRoads().find (c.getName()); road != controlRoads().end() && road->second.move)
        return road->second.move (c, target);
    if (auto* s = dynamic_cast<juce::Slider*> (&c))
        return s->setValue (s->getMinimum() + target * (s->getMaximum() - s->getMinimum()), juce::sendNotificationSync);
    if (auto* b = dynamic_cast<juce::ComboBox*> (&c))
        return b->setSelectedId (juce::roundToInt (row.min + target * (row.max - row.min)) + 1, juce::sendNotificationSync);
    if (auto* b = dynamic_cast<juce::Button*> (&c))
        return b->setToggleState (target >= 0.5f, juce::sendNotificationSync);
}

// The value a test moves a control to: the other end of its range from where it stands.
float otherEnd (float current)
{
    return current < 0.5f ? 1.0f : 0.0f;
}

protocol::DataBytes instrumentBytes (PluginAudioProcessor& p, const ParameterRow& row, float hostValue)
{
    switch (row.type)
    {
        case ParameterRow::Type::boolean: return protocol::dataForOnOff (hostValue);
        case ParameterRow::Type::stepped: return protocol::dataForStepped (p.parametersManager, row.id, hostValue, false);
        case ParameterRow::Type::floating:
        case ParameterRow::Type::other:
        default: return protocol::dataFor14Bits (hostValue);
    }
}

// A parameter change reaches the instrument as the parameter message "F0 04 0C 37 01 msb lsb data data F7" (or as
// NRPN control changes) carrying the row's NRPN numbers.
bool receivedNrpn (EditorRig& rig, size_t from, const ParameterRow& row)
{
    const auto messages = rig.received (from);
    for (size_t i = 0; i < messages.size(); ++i)
    {
        const auto& m = messages[i];
        if (m.size() == 10 && m[0] == 0xF0 && m[1] == 0x04 && m[2] == 0x0C && m[3] == 0x37 && m[5] == row.nrpnMsb && m[6] == row.nrpnLsb)
            return true;
        if (i + 1 < messages.size() && m.size() == 3 && (m[0] & 0xF0) == 0xB0 && m[1] == 99 && m[2] == row.nrpnMsb
            && messages[i + 1].size() == 3 && messages[i + 1][1] == 98 && messages[i + 1][2] == row.nrpnLsb)
            return true;
    }
    return false;
}
} // namespace

TEST (Conformance, EveryBoundControlReachesInstrumentAndHostAndFollowsTheInstrument)
{
    EditorRig rig;
    auto& editor = rig.openEditor();
    rig.settle();

    // The change poll runs from the ninth tick of the start-up timer on; the test fires it itself, so the
    // editor's own timer must not take the change first.
    editor.startupTick = 8;
    editor.stopTimer (PluginAudioProcessorEditor::startupTimer);
    const auto& rows = ParameterRows::get();

    for (const auto& bound : boundControls (editor))
    {
        const auto name = bound.control->getName();
        SCOPED_TRACE ((bound.page + " / " + name).toStdString());
        const auto* row = rows.find (bound.index);
        ASSERT_NE (row, nullptr);
        const bool sends = ! (controlRoads().count (name) > 0 && controlRoads()[name].sendsNothing);
        const bool tellsHost = ! (controlRoads().count (name) > 0 && controlRoads()[name].hostNotTold);

        // User to instrument and host.
        const auto target = otherEnd (readControl (*bound.control, *row));
        const auto from = rig.instrument().getReceived().size();
        rig.link.host_.clear();
        moveControl (*bound.control, *row, target);
        rig.settle();

        if (sends && row->hasNrpn)
        {
            EXPECT_TRUE (receivedNrpn (rig, from, *row)) << "the instrument got no NRPN " << row->nrpnMsb << "/" << row->nrpnLsb;
        }
        if (sends && tellsHost)
        {
            EXPECT_FALSE (rig.link.host_.changesOf (bound.index).empty()) << "the host heard nothing";
        }

        // Instrument to control.
        if (! row->hasNrpn)
            continue;

        const auto back = otherEnd (target);
        const auto data = instrumentBytes (rig.processor(), *row, back);
        rig.instrument().turnKnobNrpn (row->nrpnMsb, row->nrpnLsb, data.msb, data.lsb);
        rig.settle();
        ASSERT_TRUE (pumpUntil ([&] { return rig.processor().parametersChanged.load(); }, 3000));
        rig.fireTimer (PluginAudioProcessorEditor::startupTimer);

        EXPECT_NEAR (readControl (*bound.control, *row), rig.processor().getParameter (bound.index), 0.01f)
            << "the control did not follow the instrument";
    }
}


//==============================================================================
// The global settings: every control named after a sent setting of the global-settings table sends that
// setting's one-global message when moved.
namespace
{
struct BoundSetting
{
    juce::Component* control;
    const SettingRow* row;
    juce::String page;
};

void collectSettings (juce::Component& c, const SettingsBinding& binding, const juce::String& page, std::vector<BoundSetting>& out)
{
    for (auto* child : c.getChildren())
    {
        const auto* row = binding.rowFor (*child);
        if (row != nullptr && row->isSent() && SettingsBinding::kindOf (*child) != SettingsBinding::Kind::none)
            out.push_back ({ child, row, page });
        else
            collectSettings (*child, binding, page, out);
    }
}

// Moves a setting's control to another value as a user would; the value it now stands for.
int moveSetting (juce::Component& c)
{
    if (auto* s = dynamic_cast<juce::Slider*> (&c))
    {
        const auto target = s->getValue() > s->getMinimum() ? s->getMinimum() : s->getMaximum();
        s->setValue (target, juce::sendNotificationSync);
        return juce::roundToInt (s->getValue());
    }
    if (auto* b = dynamic_cast<juce::ComboBox*> (&c))
    {
        const int index = b->getSelectedItemIndex() == b->getNumItems() - 1 ? 0 : b->getNumItems() - 1;
        b->setSelectedItemIndex (index, juce::sendNotificationSync);
        return b->getSelectedId() - 1;
    }
    if (auto* b = dynamic_cast<juce::Button*> (&c))
    {
        b->setToggleState (! b->getToggleState(), juce::sendNotificationSync);
        return b->getToggleState() ? 1 : 0;
    }
    return -1;
}
} // namespace

TEST (Conformance, EveryGlobalSettingControlSendsItsSetting)
{
    EditorRig rig;
    auto& editor = rig.openEditor();
    rig.settle();
    const SettingsBinding binding;

    std::vector<BoundSetting> all;
    collectSettings (*editor.panelSetup, binding, "PanelSetup", all);
    collectSettings (*editor.panelMapping, binding, "PanelMapping", all);

    for (const auto& bound : all)
    {
        SCOPED_TRACE ((bound.page + " / " + bound.row->name).toStdString());
        const auto from = rig.instrument().getReceived().size();
        int value = moveSetting (*bound.control);
        if (auto road = controlRoads().find (bound.control->getName()); road != controlRoads().end() && road->second.settingValue)
            value = road->second.settingValue (*bound.control);
        rig.settle();
        EXPECT_EQ (rig.countReceived ({ 0xF0, 0x04, 0x0C, 0x23, bound.row->sysexId, value / 128, value % 128 }, from), 1)
            << "the instrument did not get the setting's message";

        // The way back (the instrument's change shown on the page) goes through the page's recall from the
        // preferences, which waits out the page's grace period after an edit; it is tested with each page.
    }
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
