// Writes the factory preset library: a few folders of presets, each made from the parameter table's defaults with a
// handful of parameters set. Usage: make_factory_presets <PARAMETERS.csv> <output folder "Zelk Music">
#include <ParametersManager.h>
#include <SysexReader.h>

#include <iostream>

namespace
{
struct Setting
{
    const char* name;
    double value; // 0..1 for continuous parameters, the step number for the others
};

struct PresetDefinition
{
    const char* folder;
    const char* name;
    int category; // index into PresetCategories.xml, counted from 0
    std::vector<Setting> settings;
    int sequenceLength = 0; // > 0: a step sequence of that many steps from sequenceNotes
    std::vector<int> sequenceNotes {};
};

// Categories, counted from 0 as the preset stores them.
enum Category
{
    classic = 1,
    duo = 2,
    drone = 3,
    noise = 4,
    bass = 5,
    lead = 6,
    brass = 7,
    woodwind = 8,
    soundFx = 9,
    keys = 10,
    organs = 11,
    sync = 12,
    strings = 13,
    pads = 14,
    evolving = 15,
    distorted = 16,
    arp = 18,
    sequence = 19,
    percussion = 20
};

const std::vector<PresetDefinition>& definitions()
{
    static const std::vector<PresetDefinition> presets = {
        // Basses: short filter envelopes, sub oscillator, little release.
        { "Basses", "Deep Sub", bass, { { "p_Osc1_Octave", 0 }, { "p_Osc1_Wave", 0.10 }, { "p_SubOsc_Level", 0.80 }, { "p_Osc1_Level", 0.55 }, { "p_Filter_Cutoff", 0.28 }, { "p_Filter_Resonance", 0.10 }, { "p_Filter_EG_Amt", 0.62 }, { "p_F_EG_Decay", 0.30 }, { "p_A_EG_Release", 0.08 } } },
        { "Basses", "Acid Squelch", bass, { { "p_Osc1_Octave", 0 }, { "p_Osc1_Wave", 0.55 }, { "p_Filter_Cutoff", 0.18 }, { "p_Filter_Resonance", 0.78 }, { "p_Filter_Drive", 0.35 }, { "p_Filter_EG_Amt", 0.82 }, { "p_F_EG_Decay", 0.22 }, { "p_F_EG_Sustain", 0.0 }, { "p_Glide_On", 1 }, { "p_Glide_Time", 0.18 }, { "p_Glide_Legato", 1 } } },
        { "Basses", "Round Pluck", bass, { { "p_Osc1_Octave", 0 }, { "p_Osc1_Wave", 0.30 }, { "p_Filter_Cutoff", 0.22 }, { "p_Filter_EG_Amt", 0.75 }, { "p_F_EG_Decay", 0.18 }, { "p_A_EG_Decay", 0.35 }, { "p_A_EG_Sustain", 0.0 }, { "p_A_EG_Release", 0.12 } } },
        { "Basses", "Detuned Growl", bass, { { "p_Osc1_Octave", 0 }, { "p_Osc2_Octave", 0 }, { "p_Osc2_Level", 0.50 }, { "p_Osc2_Beat", 0.56 }, { "p_Osc1_Wave", 0.60 }, { "p_Osc2_Wave", 0.60 }, { "p_Filter_Cutoff", 0.35 }, { "p_Filter_Drive", 0.60 }, { "p_Filter_EG_Amt", 0.65 } } },
        { "Basses", "Sync Bass", sync, { { "p_Osc1_Octave", 0 }, { "p_Osc2_Hard_Sync", 1 }, { "p_Osc2_Level", 0.60 }, { "p_Osc2_Frequency", 0.70 }, { "p_Filter_Cutoff", 0.40 }, { "p_Filter_EG_Amt", 0.60 }, { "p_F_EG_Decay", 0.25 } } },
        { "Basses", "Drive Bass", distorted, { { "p_Osc1_Octave", 0 }, { "p_SubOsc_Level", 0.60 }, { "p_Filter_Cutoff", 0.30 }, { "p_Filter_Drive", 0.95 }, { "p_Filter_Resonance", 0.30 }, { "p_Filter_EG_Amt", 0.70 } } },

        // Leads: brighter, glide and vibrato.
        { "Leads", "Singing Lead", lead, { { "p_Osc1_Wave", 0.50 }, { "p_Osc2_Level", 0.45 }, { "p_Osc2_Beat", 0.53 }, { "p_Filter_Cutoff", 0.55 }, { "p_Filter_Resonance", 0.35 }, { "p_Glide_On", 1 }, { "p_Glide_Time", 0.12 }, { "p_LFO1_Rate", 0.55 }, { "p_Mod1_Pitch_Amt", 0.53 } } },
        { "Leads", "Screamer", lead, { { "p_Osc1_Wave", 0.65 }, { "p_Osc2_Hard_Sync", 1 }, { "p_Osc2_Level", 0.70 }, { "p_Osc2_Frequency", 0.80 }, { "p_Filter_Cutoff", 0.70 }, { "p_Filter_Drive", 0.80 }, { "p_A_EG_Release", 0.25 } } },
        { "Leads", "Soft Square", lead, { { "p_Osc1_Wave", 0.90 }, { "p_Filter_Cutoff", 0.45 }, { "p_Filter_Slope", 1 }, { "p_A_EG_Attack", 0.10 }, { "p_A_EG_Release", 0.30 } } },
        { "Leads", "Duo Fifths", duo, { { "p_Osc2_Duo_Mode", 1 }, { "p_Osc2_Level", 0.60 }, { "p_Osc2_Frequency", 0.58 }, { "p_Filter_Cutoff", 0.60 }, { "p_Glide_On", 1 }, { "p_Glide_Time", 0.08 } } },
        { "Leads", "Whistle", woodwind, { { "p_Osc1_Wave", 0.0 }, { "p_Noise_Level", 0.12 }, { "p_Filter_Cutoff", 0.50 }, { "p_Filter_Resonance", 0.55 }, { "p_A_EG_Attack", 0.20 }, { "p_LFO1_Rate", 0.50 }, { "p_Mod1_Pitch_Amt", 0.52 } } },
        { "Leads", "Classic Mono", classic, { { "p_Osc1_Wave", 0.55 }, { "p_Osc2_Level", 0.55 }, { "p_Osc2_Beat", 0.52 }, { "p_SubOsc_Level", 0.30 }, { "p_Filter_Cutoff", 0.42 }, { "p_Filter_EG_Amt", 0.68 }, { "p_F_EG_Decay", 0.40 }, { "p_F_EG_Sustain", 0.35 } } },

        // Pads and drones: slow envelopes, open filter, movement.
        { "Pads and Drones", "Warm Pad", pads, { { "p_Osc2_Level", 0.55 }, { "p_Osc2_Beat", 0.54 }, { "p_Filter_Cutoff", 0.45 }, { "p_A_EG_Attack", 0.55 }, { "p_A_EG_Release", 0.60 }, { "p_F_EG_Attack", 0.50 }, { "p_Filter_EG_Amt", 0.58 } } },
        { "Pads and Drones", "Slow Strings", strings, { { "p_Osc1_Wave", 0.55 }, { "p_Osc2_Level", 0.60 }, { "p_Osc2_Beat", 0.55 }, { "p_Filter_Cutoff", 0.60 }, { "p_A_EG_Attack", 0.45 }, { "p_A_EG_Release", 0.55 }, { "p_LFO1_Rate", 0.35 }, { "p_Mod1_Pitch_Amt", 0.51 } } },
        { "Pads and Drones", "Evolving Sweep", evolving, { { "p_Osc2_Level", 0.50 }, { "p_Filter_Cutoff", 0.30 }, { "p_Filter_Resonance", 0.45 }, { "p_LFO2_Rate", 0.15 }, { "p_Mod2_Filter_Amt", 0.70 }, { "p_A_EG_Attack", 0.60 }, { "p_A_EG_Release", 0.70 } } },
        { "Pads and Drones", "Low Drone", drone, { { "p_Osc1_Octave", 0 }, { "p_Osc2_Octave", 0 }, { "p_Osc2_Level", 0.60 }, { "p_Osc2_Beat", 0.505 }, { "p_SubOsc_Level", 0.50 }, { "p_Filter_Cutoff", 0.25 }, { "p_A_EG_Attack", 0.70 }, { "p_A_EG_Release", 0.85 } } },
        { "Pads and Drones", "Choir Haze", pads, { { "p_Osc1_Wave", 0.35 }, { "p_Osc2_Level", 0.45 }, { "p_Noise_Level", 0.10 }, { "p_Filter_Cutoff", 0.40 }, { "p_Filter_Resonance", 0.40 }, { "p_A_EG_Attack", 0.50 }, { "p_A_EG_Release", 0.65 } } },
        { "Pads and Drones", "Wind Noise", noise, { { "p_Osc1_Level", 0.0 }, { "p_Noise_Level", 0.70 }, { "p_Filter_Cutoff", 0.35 }, { "p_Filter_Resonance", 0.65 }, { "p_LFO2_Rate", 0.10 }, { "p_Mod2_Filter_Amt", 0.75 }, { "p_A_EG_Attack", 0.65 }, { "p_A_EG_Release", 0.80 } } },

        // Keys and brass: velocity and envelope driven.
        { "Keys and Brass", "Brass Section", brass, { { "p_Osc1_Wave", 0.60 }, { "p_Osc2_Level", 0.55 }, { "p_Osc2_Beat", 0.53 }, { "p_Filter_Cutoff", 0.35 }, { "p_Filter_EG_Amt", 0.72 }, { "p_F_EG_Attack", 0.15 }, { "p_F_EG_Decay", 0.45 }, { "p_F_EG_Sustain", 0.50 }, { "p_A_EG_Release", 0.20 } } },
        { "Keys and Brass", "Stab Brass", brass, { { "p_Osc1_Wave", 0.65 }, { "p_Osc2_Level", 0.60 }, { "p_Filter_Cutoff", 0.30 }, { "p_Filter_EG_Amt", 0.80 }, { "p_F_EG_Decay", 0.20 }, { "p_A_EG_Decay", 0.30 }, { "p_A_EG_Sustain", 0.20 } } },
        { "Keys and Brass", "Electric Keys", keys, { { "p_Osc1_Wave", 0.20 }, { "p_Filter_Cutoff", 0.50 }, { "p_F_EG_Vel_Amt", 0.50 }, { "p_A_EG_Vel_Amt", 0.60 }, { "p_A_EG_Decay", 0.55 }, { "p_A_EG_Sustain", 0.25 }, { "p_A_EG_Release", 0.30 } } },
        { "Keys and Brass", "Drawbar Organ", organs, { { "p_Osc1_Wave", 0.0 }, { "p_Osc2_Level", 0.50 }, { "p_Osc2_Octave", 2 }, { "p_SubOsc_Level", 0.40 }, { "p_Filter_Cutoff", 0.85 }, { "p_A_EG_Release", 0.05 } } },
        { "Keys and Brass", "Clav Pluck", keys, { { "p_Osc1_Wave", 0.85 }, { "p_Filter_Cutoff", 0.40 }, { "p_Filter_Resonance", 0.25 }, { "p_Filter_EG_Amt", 0.78 }, { "p_F_EG_Decay", 0.15 }, { "p_A_EG_Decay", 0.25 }, { "p_A_EG_Sustain", 0.0 } } },
        { "Keys and Brass", "Reed", woodwind, { { "p_Osc1_Wave", 0.80 }, { "p_Filter_Cutoff", 0.38 }, { "p_Filter_Slope", 2 }, { "p_A_EG_Attack", 0.08 }, { "p_LFO1_Rate", 0.50 }, { "p_Mod1_Pitch_Amt", 0.51 } } },

        // Sequences and effects: the arpeggiator, the step sequencer, percussion and noise.
        { "Sequences and FX", "Rising Arp", arp, { { "p_Arp_Run", 1 }, { "p_Arp_Pattern", 0 }, { "p_Arp_Range", 5 }, { "p_Arp_Clk_Div", 16 }, { "p_Filter_Cutoff", 0.50 }, { "p_Filter_EG_Amt", 0.65 }, { "p_F_EG_Decay", 0.20 } } },
        { "Sequences and FX", "Random Arp", arp, { { "p_Arp_Run", 1 }, { "p_Arp_Pattern", 3 }, { "p_Arp_Range", 4 }, { "p_Arp_Clk_Div", 16 }, { "p_Arp_Gate_Len", 0.30 }, { "p_Filter_Cutoff", 0.45 }, { "p_Filter_Resonance", 0.50 } } },
        { "Sequences and FX", "Octave Sequence", sequence, { { "p_Arp_Run", 1 }, { "p_Arp_Pattern", 4 }, { "p_Osc1_Octave", 0 }, { "p_Filter_Cutoff", 0.30 }, { "p_Filter_EG_Amt", 0.75 }, { "p_F_EG_Decay", 0.18 } }, 16, { 36, 48, 36, 43, 36, 48, 46, 43, 36, 48, 36, 43, 39, 41, 43, 46 } },
        { "Sequences and FX", "Minor Pulse", sequence, { { "p_Arp_Run", 1 }, { "p_Arp_Pattern", 4 }, { "p_Filter_Cutoff", 0.40 }, { "p_Filter_Resonance", 0.45 }, { "p_F_EG_Decay", 0.20 } }, 8, { 57, 60, 64, 60, 57, 55, 52, 55 } },
        { "Sequences and FX", "Kick Drum", percussion, { { "p_Osc1_Octave", 0 }, { "p_Osc1_Wave", 0.0 }, { "p_Filter_Cutoff", 0.20 }, { "p_Mod1_Pgm_Src", 0 }, { "p_A_EG_Decay", 0.20 }, { "p_A_EG_Sustain", 0.0 }, { "p_F_EG_Decay", 0.12 }, { "p_Filter_EG_Amt", 0.90 } } },
        { "Sequences and FX", "Noise Sweep", soundFx, { { "p_Osc1_Level", 0.0 }, { "p_Noise_Level", 0.80 }, { "p_Filter_Cutoff", 0.10 }, { "p_Filter_Resonance", 0.70 }, { "p_F_EG_Attack", 0.60 }, { "p_Filter_EG_Amt", 0.95 }, { "p_A_EG_Release", 0.50 } } },
    };

    return presets;
}

bool applySetting (const juce::ValueTree& table, SysexReader& reader, const Setting& setting, juce::String& error)
{
    const auto row = table.getChildWithName (setting.name);

    if (! row.isValid() || row["StructureID"].toString().isEmpty())
    {
        error = juce::String ("no preset field for ") + setting.name;
        return false;
    }

    const int field = row["StructureID"].toString().getIntValue();
    const double min = row["Min"].toString().getDoubleValue();
    const double max = row["Max"].toString().getDoubleValue();
    const bool continuous = row["Type"].toString() == "float";
    const double native = continuous ? min + setting.value * (max - min) : setting.value;

    if (native < min || native > max)
    {
        error = juce::String (setting.name) + " out of range";
        return false;
    }

    reader.preset[field] = (juce::uint16) juce::roundToInt (native);
    return true;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: make_factory_presets <PARAMETERS.csv> <output folder>\n";
        return 2;
    }

    juce::MemoryBlock csv;

    if (! juce::File (argv[1]).loadFileAsData (csv))
    {
        std::cerr << "cannot read the parameter table\n";
        return 1;
    }

    const auto table = ParametersManager::createValueTreeFromCsvBinary (csv.getData(), (int) csv.getSize());
    const juce::File output (argv[2]);
    output.deleteRecursively();

    for (const auto& definition : definitions())
    {
        // Every parameter that has a preset field starts at its default.
        SysexReader reader;
        reader.clearAllPresetParameters();

        for (const auto& row : table)
            if (row["StructureID"].toString().isNotEmpty())
                reader.preset[row["StructureID"].toString().getIntValue()] = (juce::uint16) row["Default"].toString().getIntValue();

        for (const auto& setting : definition.settings)
        {
            juce::String error;

            if (! applySetting (table, reader, setting, error))
            {
                std::cerr << definition.name << ": " << error << "\n";
                return 1;
            }
        }

        if (definition.sequenceLength > 0)
        {
            reader.arpeg.firstStep = 0;
            reader.arpeg.lastStep = (juce::uint16) (definition.sequenceLength - 1);

            for (int i = 0; i < definition.sequenceLength; ++i)
            {
                auto& step = reader.arpeg.steps[(size_t) i];
                step.note = (juce::uint16) definition.sequenceNotes[(size_t) i];
                step.note2 = step.note;
                step.vel = (juce::uint16) (i % 4 == 0 ? 126 : 96);
                step.mod = 128;
                step.rest = 0;
                step.tie = 0;
            }
        }

        reader.setPresetName (definition.name);
        reader.setPresetCategory (definition.category);
        reader.fillMemoryFromPreset();

        // Every file must read back as the same preset.
        SysexReader check;

        if (reader.sysexData.getSize() != SysexReader::presetMessageSize || ! check.fillPresetFromMemory (reader.sysexData)
            || check.getPresetName() != juce::String (definition.name))
        {
            std::cerr << definition.name << ": the written preset does not read back (" << reader.sysexData.getSize()
                      << " bytes, " << check.getLastError() << ", name \"" << check.getPresetName() << "\")\n";
            return 1;
        }

        const auto file = output.getChildFile (definition.folder).getChildFile (juce::String (definition.name) + ".syx");
        file.getParentDirectory().createDirectory();

        if (! file.replaceWithData (reader.sysexData.getData(), reader.sysexData.getSize()))
        {
            std::cerr << "cannot write " << file.getFullPathName() << "\n";
            return 1;
        }
    }

    std::cout << definitions().size() << " factory presets written to " << output.getFullPathName() << "\n";
    return 0;
}
