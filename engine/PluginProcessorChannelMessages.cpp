// Knobs, bank select with program change and the pitch wheel from the instrument: NRPN and mapped control changes
// become host values, delivered without being echoed back.
#include "PluginProcessor.h"

#include "AbletonVSTAutomationLoopFixer.h"
#include "AutomationTimers.h"
#include "ParameterRows.h"
#include "SendingSuppression.h"

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
constexpr int numSlots = 256;

// Sources and octaves: an incoming 0 for them is the instrument's reset while the value is above 1, not a change.
bool ignoresZeroWhileAboveOne (int id)
{
    return id == 8 || id == 39 || id == 64 || id == 78 || id == 82;
}
} // namespace

void PluginAudioProcessor::handleChannelMessage (const juce::MidiMessage& message)
{
    if (message.isController())
        handleControlChange (message.getControllerNumber(), message.getControllerValue());
    else if (message.isProgramChange())
        handleProgramChange (message.getProgramChangeNumber());
    else if (message.isPitchWheel() && editor != nullptr)
    {
        pitchWheel = message.getPitchWheelValue();
        parametersChanged = true;
    }
}

void PluginAudioProcessor::handleControlChange (int controller, int value)
{
    const auto& rows = ParameterRows::get();

    switch (controller)
    {
        case 99:
        case 98:
            if (controller == 99)
            {
                nrpnMSB = value;
            }
            else
            {
                nrpnLSB = value;
                const int id = rows.findByNrpn (nrpnMSB, nrpnLSB);

                if (id >= 0)
                    currentNrpnID = id;
            }

            dataMSB = 0;
            dataLSB = 0;
            return;

        case 0:
            bankMSB = value;
            return;

        case 32:
            bankLSB = value;
            return;

        case 6:
        case 38:
        {
            const int id = currentNrpnID;
            const auto* row = rows.find (id);

            if (id == 0 || row == nullptr)
                return;

            const bool isFloat = row->type == ParameterRow::Type::floating;

            if (! isFloat)
            {
                // Stepped and on/off values arrive whole in CC 38; their CC 6 carries nothing for the host.
                if (controller == 6)
                {
                    dataMSB = value;
                    return;
                }

                const float v = (float) value - (row->hasOffset ? row->offset : 0.0f);

                if (ignoresZeroWhileAboveOne (id) && value == 0 && (int) parametersManager.getValue (id) > 1)
                    return;

                deliverFromInstrument (id, (v - row->min) / (row->max - row->min));

                if (id == bankNumIndex)
                {
                    currentPreset = -1;
                    setParameter (bankOnIndex, 0.0f);
                }

                return;
            }

            if (controller == 6)
            {
                dataMSB = value;
                return;
            }

            mapControllerToRow (controller, value, *row);
            return;
        }

        default:
            break;
    }

    // Any other controller: the CC map names the parameter it moves.
    juce::String description;
    {
        const juce::ScopedLock sl (ccMappingLock);
        const juce::Identifier name { juce::String (controller) };

        if (! ccMapping.hasProperty (name))
            return;

        description = ccMapping[name].toString();
    }

    if (const auto* row = rows.find (rows.findByDescription (description)))
        mapControllerToRow (controller, value, *row);
}

void PluginAudioProcessor::mapControllerToRow (int controller, int value, const ParameterRow& row)
{
    float x;

    if (row.hasStepSize)
    {
        const double step = row.stepSize;

        if (step <= 0.0)
            return;

        if (ignoresZeroWhileAboveOne (row.id) && value == 0 && (int) parametersManager.getValue (row.id) * step > step)
            return;

        x = parametersManager.convertTo01 (row.id, (float) (value / step + (row.hasOffset ? row.offset : 0.0f)));
    }
    else if (controller == 38)
    {
        dataLSB = value;
        x = (float) (dataMSB * 128 + dataLSB) / 16383.0f;
    }
    else
    {
        x = (float) value / 127.0f;
    }

    // A controller can reach past the parameter's range ("64" steps of a bool, the top of a ratio): the host
    // gets the nearest value it can take.
    deliverFromInstrument (row.id, juce::jlimit (0.0f, 1.0f, x));
}

void PluginAudioProcessor::deliverFromInstrument (int id, float x)
{
    x = juce::jlimit (0.0f, 1.0f, x);

    if (automationTimers != nullptr)
        automationTimers->startAutomation (id);

    if (hostKind == dizoda::HostKind::abletonLive)
    {
        if (automationLoopFixer != nullptr)
            automationLoopFixer->flagHasJustBeenChanged (id);

        if (messageHandler != nullptr)
            messageHandler->postMessage (new ParameterChangedMessage (id, x));

        return;
    }

    const dizoda::ScopedSendingSuppressed fromInstrument;
    setParameterNotifyingHost (id, x);
}

void PluginAudioProcessor::handleProgramChange (int program)
{
    const int slot = program + bankMSB * 16384 + bankLSB * 128;

    // A slot the instrument does not have is not followed.
    if (! juce::isPositiveAndBelow (slot, numSlots))
        return;

    currentPreset = slot;

    // Without the librarian page the hardware-bank mirror is not at hand: the slot is only remembered, and the
    // edit-buffer request of the next editor opening brings the preset.
    const juce::ScopedLock editorGuard (editorLock);

    if (editor != nullptr && panelLibrarian != nullptr)
    {
        panelLibrarian->setRowActive (slot, -1);
        panelLibrarian->loadHardwarePreset (slot);
    }
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
