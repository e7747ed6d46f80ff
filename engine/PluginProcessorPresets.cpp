// Loading a preset: it becomes the current preset and the host hears every value it holds.
#include "PluginProcessor.h"

#include "ParameterRows.h"
#include "SendingSuppression.h"

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

void PluginAudioProcessor::loadPreset (SysexReader reader, bool echo)
{
    log (" Loading preset " + reader.getPresetName());

    juce::uint16 fields[SysexReader::numPresetFields];
    int first = 0, last = 0;

    {
        const juce::ScopedLock sl (presetLock);

        // A message that does not decode leaves the current preset as it was.
        if (presetReader == nullptr || ! presetReader->fillPresetFromMemory (reader.sysexData))
            return;

        sequence = presetReader->arpeg;
        first = presetReader->arpeg.firstStep;
        last = presetReader->arpeg.lastStep;
        std::copy (std::begin (presetReader->preset.fields), std::end (presetReader->preset.fields), std::begin (fields));
    }

    // The host hears the values outside the lock: its listeners may call back into the processor.
    {
        const dizoda::ScopedSendingSuppressed fromPreset;
        setParameterNotifyingHost (191, parametersManager.convertTo01 (191, (float) first));
        setParameterNotifyingHost (192, parametersManager.convertTo01 (192, (float) last));
    }

    const auto& rows = ParameterRows::get();

    for (int field = 0; field < SysexReader::numPresetFields; ++field)
    {
        const auto* row = rows.find (rows.firstRowForField (field));

        if (row == nullptr)
            continue;

        const int w = fields[field];
        float x;

        if (row->hasStepSize)
            x = row->stepSize == 64.0 ? (w > 0 ? 1.0f : 0.0f) : parametersManager.convertTo01 (row->id, (float) w);
        else if (row->labelIsList || row->type == ParameterRow::Type::stepped)
            // A stepped row whose label lists no texts yet (the undefined modulation slots) still holds a
            // value of its own range: scaled as 14 bits it would come back as 0 and the preset would lose it.
            x = parametersManager.convertTo01 (row->id, (float) w);
        else
            x = (float) (w / 16383.0);

        const dizoda::ScopedSendingSuppressed sendOnlyWhenEchoing (! echo);
        setParameterNotifyingHost (row->id, x);
    }

    sendChangeMessage();
}

void PluginAudioProcessor::loadPreset (const juce::File& file, bool echo)
{
    if (! file.existsAsFile())
        return;

    // A file that is no preset changes nothing.
    SysexReader reader;
    reader.file = file;

    if (! reader.fillPresetFromFile())
        return;

    {
        const juce::ScopedLock editorGuard (editorLock);

        if (panelLibrarian != nullptr)
            panelLibrarian->setCurrentPresetFile (file);
    }

    propertiesFile->setValue ("PresetSelectorFolder", file.getParentDirectory().getFullPathName());
    loadPreset (reader, echo);
}

void PluginAudioProcessor::Messagehandler::handleMessage (const juce::Message& message)
{
    if (const auto* change = dynamic_cast<const ParameterChangedMessage*> (&message))
    {
        const dizoda::ScopedSendingSuppressed fromInstrument;
        processor->setParameterNotifyingHost (change->parameterIndex, change->parameterValue);
    }
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
