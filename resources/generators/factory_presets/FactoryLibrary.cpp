/*
 * Draws presets from the tables in SoundDesign.h, packs each into a SysEx message and zips the
 * messages. buildLibrary first checks the rules, lengths and scales, because the later steps look
 * up parameters and index scales without checking again. Each collection then gets its own Dice,
 * and its names, values and sequence steps are taken from it in one fixed order, so a draw that is
 * added, dropped or moved changes what follows in that collection. The set of taken names is
 * shared by all collections, and writeArchive stores the finished entries in list order.
 */
#include "FactoryLibrary.h"

#include "SoundDesign.h"

#include <SysexReader.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <set>

namespace factory
{
namespace
{
/** The random draws of one collection. The engine's raw output is the same on every platform (the standard fixes
    it); the library's distributions are not, so the mapping to ranges is done here. */
class Dice
{
public:
    explicit Dice (unsigned int seedValue) : engine (seedValue) {}

    double unit() { return (double) engine() / 4294967296.0; } // [0, 1)
    double fraction (double low, double high) { return low + unit() * (high - low); }
    // Splits one draw into high - low + 1 equal bins: between (-2, 2) with unit() at 0.7 gives
    // (int) 3.5 = 3 and so 1. The jmin keeps the result at high should the product round up to the
    // number of bins.
    int between (int low, int high) { return low + juce::jmin ((int) (unit() * (high - low + 1)), high - low); }
    bool chance (double probability) { return unit() < probability; }

    // The list must hold at least one item, since an empty one would give index -1; buildLibrary
    // checks the word, length and scale lists before the first pick. An item listed twice comes up
    // twice as often.
    template <typename T>
    const T& pick (const std::vector<T>& items) { return items[(size_t) between (0, (int) items.size() - 1)]; }

private:
    std::mt19937 engine;
};

// Gives the same number for a folder path on every platform, which std::hash does not promise. The
// product wraps at 32 bits, as unsigned arithmetic defines.
unsigned int hashOf (const juce::String& text)
{
    unsigned int h = 2166136261u; // FNV-1a

    for (auto* p = text.toRawUTF8(); *p != 0; ++p)
        h = (h ^ (unsigned char) *p) * 16777619u;

    return h;
}

/** What the generator needs of a parameter table row. */
struct Parameter
{
    // Index into SysexReader::preset, read from the StructureID column.
    int field = -1;
    int min = 0, max = 0, defaultValue = 0;
    // Decides how a Span is read: as fractions of min..max when true, as whole steps when false.
    bool continuous = false;
};

using ParameterMap = std::map<juce::String, Parameter>;

ParameterMap readParameters (const juce::ValueTree& table)
{
    ParameterMap parameters;

    for (const auto& row : table)
    {
        const auto structureID = row["StructureID"].toString();

        // A row without a StructureID has no place in a preset. Leaving it out makes checkSpans
        // reject a rule that names it.
        if (structureID.isEmpty())
            continue;

        Parameter p;
        p.field = structureID.getIntValue();
        p.min = row["Min"].toString().getIntValue();
        p.max = row["Max"].toString().getIntValue();
        p.defaultValue = row["Default"].toString().getIntValue();
        p.continuous = row["Type"].toString() == "float";
        parameters[row["Name"].toString()] = p;
    }

    return parameters;
}

// Must pass before applySpans sees the same spans, as that uses parameters.at, which throws for an
// unknown name. Stops at the first bad span.
bool checkSpans (const std::vector<Span>& spans, const ParameterMap& parameters, const juce::String& where, juce::String& error)
{
    for (const auto& span : spans)
    {
        const auto found = parameters.find (span.parameter);

        if (found == parameters.end())
        {
            error = where + ": \"" + span.parameter + "\" is no parameter with a preset field";
            return false;
        }

        const auto& p = found->second;
        const bool ordered = span.low <= span.high;
        // A stepped range with a half in it, such as 2.5, fails even inside min..max, because
        // applySpans casts the ends to int and would drop the half.
        const bool inside = p.continuous ? (span.low >= 0.0 && span.high <= 1.0)
                                         : (span.low == std::floor (span.low) && span.high == std::floor (span.high)
                                            && span.low >= p.min && span.high <= p.max);

        if (! ordered || ! inside)
        {
            error = where + ": the range of \"" + span.parameter + "\" leaves the parameter's range";
            return false;
        }
    }

    return true;
}

// Takes one draw per span, even when low == high, so narrowing or fixing a range leaves the draws
// of the other spans as they were.
void applySpans (const std::vector<Span>& spans, const ParameterMap& parameters, Dice& dice, SysexReader& reader)
{
    for (const auto& span : spans)
    {
        const auto& p = parameters.at (span.parameter);
        // With min 20 and max 220, a drawn fraction of 0.25 gives 20 + 0.25 * 200 = 70.
        const int value = p.continuous ? juce::roundToInt (p.min + dice.fraction (span.low, span.high) * (p.max - p.min))
                                       : dice.between ((int) span.low, (int) span.high);
        reader.preset[p.field] = (juce::uint16) juce::jlimit (p.min, p.max, value);
    }
}

// Writes the value without a clamp, so the caller must pass one that fits. The name must be in the
// map: p_Arp_Run is checked through the base rule, p_Arp_Pattern through the spans of a sound
// rule.
void setSwitch (const ParameterMap& parameters, SysexReader& reader, const char* name, int value)
{
    reader.preset[parameters.at (name).field] = (juce::uint16) value;
}

/** Folds a value back into 0..top, as a ball bouncing between the two ends. */
int reflect (int value, int top)
{
    // One bounce is enough because the walk moves by at most 2: with top = 9, -2 becomes 2 and 11
    // becomes 7.
    if (value < 0)
        value = -value;

    return value > top ? 2 * top - value : value;
}

/** A step sequence in one scale: a walk over two octaves from the root that comes back to the root on some beats,
    accents on the beats, a few rests, ties, ratchets and octave jumps, a slowly moving modulation lane. */
void writeSequence (Dice& dice, SysexReader::CArpeg& sequence)
{
    // The list names 16 three times among its eight entries, so 16 steps come up in 3 of 8
    // sequences on average.
    const int length = dice.pick (sequenceLengths);
    const auto& scale = dice.pick (sequenceScales).steps;
    const int size = (int) scale.size();
    const int root = dice.between (sequenceLowestRoot, sequenceHighestRoot);
    int degree = 0;
    int mod = 128;

    // Resets every step, since the loop below fills only the first length of them.
    sequence = {};
    sequence.firstStep = 0;
    sequence.lastStep = (juce::uint16) (length - 1);

    for (int i = 0; i < length; ++i)
    {
        // Half the beats go back to the root; otherwise a step or two up or down, turning back at the ends of
        // the two octaves (so the line does not stick to the root).
        if (i % 4 == 0 && dice.chance (sequenceRootOnBeatChance))
            degree = 0;
        else if (i > 0)
            degree = reflect (degree + dice.between (-2, 2), 2 * size - 1);

        // The quotient picks the octave and the remainder the scale step: root 36 in minor
        // pentatonic (size 5) at degree 7 gives 36 + 12 + 5 = 53.
        int note = root + 12 * (degree / size) + scale[(size_t) (degree % size)];

        // Raises this step only; degree is untouched, so the walk goes on from where it was.
        if (i > 0 && dice.chance (sequenceOctaveJumpChance))
            note += 12;

        // Listing 0 twice makes the second pitch equal the first half of the time; a fifth or an
        // octave above get a quarter each.
        static const int secondPitchIntervals[] = { 0, 0, 7, 12 };
        auto& step = sequence.steps[i];
        step.note = (juce::uint16) note;
        step.note2 = (juce::uint16) (note + secondPitchIntervals[dice.between (0, 3)]);
        // The mask applies to the drawn velocity only and makes it even, so 109 becomes 108.
        step.vel = (juce::uint16) (i % 4 == 0 ? sequenceAccentVelocity
                                              : dice.between (sequenceLowestVelocity, sequenceHighestVelocity) & ~1);
        mod = juce::jlimit (0, 255, mod + dice.between (-24, 24));
        step.mod = (juce::uint16) mod;
        step.rest = (juce::uint8) (i > 0 && dice.chance (sequenceRestChance) ? 1 : 0);
        // A rest carries neither tie nor ratchet, and the last step has no later one to tie to. A
        // condition that fails early takes no draw, so a rest also shifts the draws after it.
        step.tie = (juce::uint8) (step.rest == 0 && i < length - 1 && dice.chance (sequenceTieChance) ? 1 : 0);
        step.ratchet = (juce::uint8) (step.rest == 0 && dice.chance (sequenceRatchetChance) ? 1 : 0);
        step.skip = 0;
    }
}

// Matches the name exactly, case included, and returns null when there is none. The pointer stays
// valid because soundRules is constant.
const SoundRule* findRule (const juce::String& name)
{
    for (const auto& rule : soundRules)
        if (name == rule.name)
            return &rule;

    return nullptr;
}

/** A name of the rule's words that no other preset of the library has (compared without case, so the files stay
    apart on every file system). */
juce::String drawName (const SoundRule& rule, Dice& dice, std::set<juce::String>& taken)
{
    for (int attempt = 0; attempt < 1000; ++attempt)
    {
        // The two declarations are evaluated in order, so the first word takes the earlier draw;
        // as arguments of one call their order would be open.
        const juce::String first (dice.pick (rule.firstWords)), second (dice.pick (rule.secondWords));

        if (first.substring (0, 4).equalsIgnoreCase (second.substring (0, 4))) // not "Misty Mist"
            continue;

        const auto name = first + " " + second;

        if (taken.insert (name.toLowerCase()).second)
            return name;
    }

    // Empty tells the caller that 1000 tries found no free pair.
    return {};
}
} // namespace

//==============================================================================
juce::StringArray readCategoryNames (const juce::File& categoryFile, juce::String& error)
{
    juce::StringArray names;
    const auto xml = juce::parseXML (categoryFile);

    if (xml == nullptr || ! xml->hasTagName ("CATEGORY") || xml->getNumChildElements() == 0)
    {
        error = "\"" + categoryFile.getFullPathName() + "\" is no category file";
        return {};
    }

    // A child without a Name still gets its place, because the position in the list is the
    // category number.
    for (auto* child : xml->getChildIterator())
        names.add (child->getStringAttribute ("Name"));

    return names;
}

bool buildLibrary (const juce::ValueTree& parameterTable, const juce::StringArray& categoryNames,
                   std::vector<ArchiveEntry>& entries, juce::String& error)
{
    const auto parameters = readParameters (parameterTable);

    // The checks down to entries.clear() leave the caller's list untouched when they fail; a later
    // failure leaves it partly filled.
    if (! checkSpans (baseRule, parameters, "the base rule", error))
        return false;

    for (const auto& rule : soundRules)
    {
        if (! checkSpans (rule.spans, parameters, rule.name, error))
            return false;

        if (! categoryNames.contains (rule.category))
        {
            error = juce::String (rule.name) + ": the category file has no category \"" + rule.category + "\"";
            return false;
        }

        if (rule.firstWords.empty() || rule.secondWords.empty())
        {
            error = juce::String (rule.name) + ": the rule has no words to name its presets";
            return false;
        }
    }

    const bool lengthsFit = ! sequenceLengths.empty()
                            && std::all_of (sequenceLengths.begin(), sequenceLengths.end(),
                                            [] (int length) { return length >= 1 && length <= SysexReader::numSteps; });
    const bool scalesFit = ! sequenceScales.empty()
                           && std::all_of (sequenceScales.begin(), sequenceScales.end(), [] (const Scale& scale) {
                                  // writeSequence divides by the number of steps, so an empty
                                  // scale would divide by zero.
                                  return ! scale.steps.empty()
                                         && std::all_of (scale.steps.begin(), scale.steps.end(), [] (int step) { return step >= 0 && step < 12; });
                              });

    if (! lengthsFit || ! scalesFit)
    {
        error = "the sequence lengths must lie in 1.." + juce::String (SysexReader::numSteps) + " and every scale must hold steps 0..11";
        return false;
    }

    entries.clear();
    entries.push_back ({ juce::String (topFolder) + "/", {} });
    // Shared by all collections: a name used by an earlier one forces a later one to draw again,
    // which moves its following draws.
    std::set<juce::String> takenNames;

    for (const auto& collection : collections)
    {
        // The collection's folder and any parent folder not yet listed.
        juce::String folder (topFolder);

        for (const auto& part : juce::StringArray::fromTokens (collection.folder, "/", ""))
        {
            folder += "/" + part;

            // "Style Packs/" is the parent of four collections but is listed once, ahead of the
            // first.
            if (std::none_of (entries.begin(), entries.end(), [&] (const ArchiveEntry& e) { return e.path == folder + "/"; }))
                entries.push_back ({ folder + "/", {} });
        }

        Dice dice (seed ^ hashOf (collection.folder));
        std::vector<ArchiveEntry> presets;

        for (const auto& share : collection.mix)
        {
            const auto* rule = findRule (share.rule);

            if (rule == nullptr)
            {
                error = juce::String (collection.folder) + ": no sound rule \"" + share.rule + "\"";
                return false;
            }

            for (int n = 0; n < share.count; ++n)
            {
                const auto name = drawName (*rule, dice, takenNames);

                if (name.isEmpty() || name.length() > SysexReader::nameLength || name.containsAnyOf ("/.\\"))
                {
                    error = juce::String (collection.folder) + ": the rule \"" + rule->name + "\" has no fitting name left";
                    return false;
                }

                // Every parameter with a preset field starts at its default; then the base rule and the sound's own.
                SysexReader reader;
                reader.clearAllPresetParameters();

                for (const auto& [parameterName, p] : parameters)
                    reader.preset[p.field] = (juce::uint16) p.defaultValue;

                // Later writes win: the base rule replaces defaults, and the sound's own spans
                // replace both, as when "Bass" turns p_Glide_On back to 1.
                applySpans (baseRule, parameters, dice, reader);
                applySpans (rule->spans, parameters, dice, reader);

                // Comes after the spans because the base rule sets p_Arp_Run to 0.
                if (rule->motion != Motion::none)
                    setSwitch (parameters, reader, "p_Arp_Run", 1);

                if (rule->motion == Motion::sequence)
                {
                    setSwitch (parameters, reader, "p_Arp_Pattern", 4); // play the preset's own sequence
                    writeSequence (dice, reader.arpeg);
                }

                reader.setPresetName (name);
                reader.setPresetCategory (categoryNames.indexOf (rule->category));
                reader.fillMemoryFromPreset();

                // The file must read back as exactly this preset.
                SysexReader check;
                // The values of check are compared only once fillPresetFromMemory has succeeded. A
                // field that had to be clamped while packing also fails the preset.
                bool same = reader.sysexData.getSize() == (size_t) SysexReader::presetMessageSize
                            && check.fillPresetFromMemory (reader.sysexData) && check.getPresetName() == name
                            && check.getPresetCategory() == categoryNames.indexOf (rule->category)
                            && check.arpeg == reader.arpeg && reader.getFieldsClampedByLastPack().isEmpty();

                for (int f = 0; same && f < SysexReader::numPresetFields; ++f)
                    same = check.preset[f] == reader.preset[f];

                if (! same)
                {
                    error = juce::String (collection.folder) + "/" + name + ": the preset does not read back as written "
                            + check.getLastError();
                    return false;
                }

                presets.push_back ({ folder + "/" + name + ".syx", reader.sysexData });
            }
        }

        // Names differ even without case, so no two paths tie and the order is the same with every
        // std::sort.
        std::sort (presets.begin(), presets.end(),
                   [] (const ArchiveEntry& a, const ArchiveEntry& b) { return a.path.compareIgnoreCase (b.path) < 0; });
        entries.insert (entries.end(), presets.begin(), presets.end());
    }

    return true;
}

juce::MemoryBlock writeArchive (const std::vector<ArchiveEntry>& entries)
{
    // Zip time stamps are local date and time fields: made from local fields, they read back the same in every
    // time zone.
    const juce::Time stamp (2026, 0, 1, 12, 0, 0, 0, true);
    juce::ZipFile::Builder builder;

    for (const auto& entry : entries)
    {
        // A folder entry has no bytes; JUCE's copy of an empty block would hand memcpy a null pointer.
        auto* stream = entry.bytes.isEmpty() ? new juce::MemoryInputStream (nullptr, 0, false)
                                             : new juce::MemoryInputStream (entry.bytes, true);
        // The builder owns the stream from here on and deletes it.
        builder.addEntry (stream, entry.isFolder() ? 0 : 9, entry.path, stamp);
    }

    juce::MemoryOutputStream out;
    builder.writeToStream (out, nullptr);
    return out.getMemoryBlock();
}
} // namespace factory
