/*
 * Tables without logic, linked by text: collections name rules, and rules name parameters and a
 * category. These links are resolved when buildLibrary runs, so a misspelled name compiles and
 * then stops the generator with a message. The data is read from the outside in: a collection's
 * mix is worked through share by share, each share fetches its rule, and the rule supplies words,
 * ranges and motion for as many presets as the share asks for. The sequence constants at the end
 * serve the rules whose motion is Motion::sequence. The order of mixes, spans and words is part of
 * the result, because each draw takes the next random number.
 */
#pragma once

// The sound design of the factory library, as data. Tune the library here: every preset is drawn from one sound
// rule (its parameter ranges, its category and the words its name is made of), and every collection is a mix of
// rules. The generator starts each preset from the parameter table's defaults, applies the base rule and then the
// preset's own rule, drawing each value inside its range with a fixed seed per collection, so the archive is the
// same on every build and changing one collection leaves the others as they are.

#include <vector>

namespace factory
{
/** One parameter's range in a rule. Continuous ("float") parameters take fractions of their table range
    (0 = Min, 1 = Max, 0.5 = the centre of a bipolar amount); stepped and on/off parameters take whole steps.
    Both ends are inclusive; low == high sets a fixed value. */
struct Span
{
    // Must equal the Name of a table row that has a StructureID, since only such rows have a field
    // in a preset. The table also decides whether the two ends are read as fractions or as steps;
    // nothing in the span itself tells them apart.
    const char* parameter;
    // Whole steps are kept as doubles too, and checkSpans demands that they have no fractional
    // part. { "p_Filter_Slope", 2, 3 } therefore draws 2 or 3 with equal chance, while {
    // "p_Filter_Cutoff", 0.12, 0.35 } lands between 12 and 35 percent of the way from Min to Max.
    double low;
    // Must not be below low, or the library is not built. The drawn fraction stays just under this
    // end, but rounding to the nearest table value still reaches it: over a table range of 0 to
    // 200, 0.12 to 0.35 gives 24 to 70.
    double high;
};

/** What the arpeggiator and the step sequencer do in a preset. */
enum class Motion
{
    // The generator adds nothing after the spans, so p_Arp_Run keeps the 0 of the base rule unless
    // the rule's own spans change it.
    none,
    // The generator sets only p_Arp_Run and leaves the pattern to the rule. The rule "Arp" limits
    // p_Arp_Pattern to 0..3 because 4 is the pattern that plays the preset's own steps, and this
    // motion writes none.
    arpeggio, // the arpeggiator runs, in one of the patterns the rule allows
    // The generator sets p_Arp_Run to 1 and p_Arp_Pattern to 4 after the spans are applied, so a
    // span for either in such a rule would have no effect on the preset. The steps are drawn last,
    // after every parameter value.
    sequence // the arpeggiator runs in its sequence pattern and plays the preset's own steps, written by the generator
};

// The recipe for one kind of sound. The table below fills it by position, so a member added or
// moved here must be added or moved in every rule as well. The text pointers refer to string
// literals, which live as long as the program; a pointer to a temporary string would dangle.
struct SoundRule
{
    // Has to be unique, as findRule returns the first match and would never reach a second rule of
    // the same name. It takes no part in the random draws, so renaming a rule together with its
    // shares leaves the presets unchanged.
    const char* name; // how collections refer to the rule
    // Compared with case, and buildLibrary refuses a rule whose category is not in the file. A
    // preset stores the position of the name and not its text, so a changed order in the category
    // file changes the number in the presets.
    const char* category; // a name of PresetCategories.xml
    // Carried out after the spans, so it has the last word on the arpeggiator switches it sets.
    // Changing it to or from Motion::sequence also changes how many random numbers a preset uses,
    // and with that all later presets of the same collection.
    Motion motion;
    // Applied from first to last with one random number each. Changing the ends of a span affects
    // that parameter alone, whereas adding, removing or moving a span shifts the numbers for
    // everything drawn after it in the collection. If a parameter is listed twice, the later span
    // wins.
    std::vector<Span> spans;
    // Must not be empty. The number of pairs with the second words limits how many presets the
    // rule can supply across the whole library: "Bass" has 12 * 12 = 144 pairs, and the
    // collections ask for 12 + 14 + 4 + 4 + 6 = 40. Leave plenty of room, because drawName gives
    // up after 1000 tries. Adding a word also changes which word a given random number selects.
    std::vector<const char*> firstWords; // preset names are "<first word> <second word>", two words of different stems
    // A pair whose first four letters agree is drawn again, so "Kick Kick" never appears. A pair
    // that is too long is not drawn again but stops the build: both words and the space must fit
    // into SysexReader::nameLength, as in "Machine Transmission" with its 20 characters. Slashes,
    // backslashes and dots are refused too, because the name becomes part of a file path.
    std::vector<const char*> secondWords;
};

// One ingredient of a collection. All shares of a mix draw from the same random sequence one after
// the other, so a changed count leaves the shares before it alone and gives the shares after it
// new values. The files do not show the order of the shares, since they are sorted by name.
struct Share
{
    // The name of a SoundRule, spelled exactly the same. It is looked up only when its turn comes,
    // so an unknown name stops the build after earlier collections have already been laid out.
    const char* rule;
    // How many presets to draw from the rule; zero gives none. Names are unique over the whole
    // library, so the counts of one rule in all collections add up against its word pairs. Rules
    // with common words compete as well: "Acid Bass" and "Sequence" can both form "Neon Loop", but
    // only the first to draw it gets it.
    int count;
};

/** A folder of the library below "Zelk Music"; a "/" in the path makes a sub-folder. */
struct Collection
{
    // Serves as the path and also as the source of the collection's random seed. Renaming or
    // moving the folder therefore redraws all its presets, even when the mix stays the same. The
    // whole path counts, so "Style Packs/Techno" would sound different as "Techno".
    const char* folder;
    // Worked through in this order. Swapping two shares changes the presets of both, because each
    // then starts at another place in the random sequence.
    std::vector<Share> mix;
};

/** The scales step sequences are written in (semitones above the root). */
struct Scale
{
    const char* name;
    // Must not be empty, and each value must lie in 0..11, as the octave is added separately.
    // Start with 0 and go upwards: the walk counts in positions of this list, position 0 is where
    // it returns to the root, and neighbouring positions should be neighbouring notes. The size
    // sets the reach of the walk, so five steps give positions 0 to 9 and seven give 0 to 13.
    std::vector<int> steps;
};

// Combined by exclusive or with the hash of each collection's folder, so a new value redraws the
// whole library at once. To redraw a single collection, leave this as it is and change that
// collection.
constexpr unsigned int seed = 0x5EED2026u;
// Put in front of every path, without a trailing slash, which the generator adds. It is not part
// of the hash that seeds a collection, so renaming it moves the presets but does not alter their
// sound.
constexpr const char* topFolder = "Zelk Music";

// clang-format off

/** Applied to every preset before its own rule: a dry single-oscillator start with the glide switched off. */
inline const std::vector<Span> baseRule = {
    { "p_Glide_On", 0, 0 },
    { "p_Arp_Run", 0, 0 },
    { "p_Osc2_Level", 0, 0 },
    { "p_Osc1_Level", 0.55, 0.7 },
};

// Found by name, so the order of the rules has no effect on the presets. A rule lists only what
// differs from the defaults and the base rule. "Acid Bass" has no p_Osc2_Level and so keeps the
// second oscillator at 0, while "Noise" and "Hat" must set p_Osc1_Level to 0 because the base rule
// gives it 0.55 to 0.7. For bipolar amounts the distance from 0.5 counts: a p_Filter_EG_Amt of
// 0.62 to 0.8 is positive, and the 0.5 in "Organ" means no amount at all.
inline const std::vector<SoundRule> soundRules = {
    // Basses: low cutoffs, short filter envelopes, quick releases, a sub oscillator underneath.
    { "Bass", "BASS", Motion::none,
      { { "p_Osc1_Octave", 0, 0 }, { "p_Osc2_Octave", 0, 1 }, { "p_Osc1_Wave", 0.05, 0.7 }, { "p_Osc2_Wave", 0.2, 0.8 },
        { "p_Osc2_Level", 0.0, 0.45 }, { "p_Osc2_Beat", 0.5, 0.53 }, { "p_SubOsc_Level", 0.3, 0.8 },
        { "p_Filter_Cutoff", 0.12, 0.35 }, { "p_Filter_Resonance", 0.0, 0.35 }, { "p_Filter_Drive", 0.0, 0.3 },
        { "p_Filter_Slope", 2, 3 }, { "p_Filter_EG_Amt", 0.62, 0.8 }, { "p_Filter_KB_Amt", 0.2, 0.4 },
        { "p_F_EG_Attack", 0.0, 0.02 }, { "p_F_EG_Decay", 0.12, 0.35 }, { "p_F_EG_Sustain", 0.0, 0.25 },
        { "p_F_EG_Release", 0.02, 0.12 }, { "p_F_EG_Vel_Amt", 0.1, 0.35 },
        { "p_A_EG_Attack", 0.0, 0.01 }, { "p_A_EG_Decay", 0.25, 0.5 }, { "p_A_EG_Sustain", 0.55, 1.0 },
        { "p_A_EG_Release", 0.02, 0.12 }, { "p_Glide_On", 0, 1 }, { "p_Glide_Time", 0.02, 0.12 }, { "p_Glide_Legato", 1, 1 } },
      { "Deep", "Round", "Rubber", "Low", "Fat", "Warm", "Dark", "Thick", "Solid", "Heavy", "Velvet", "Dusty" },
      { "Sub", "Bass", "Bottom", "Floor", "Pulse", "Thump", "Depth", "Boom", "Root", "Cellar", "Engine", "Tank" } },

    { "Acid Bass", "BASS", Motion::none,
      { { "p_Osc1_Octave", 0, 1 }, { "p_Osc1_Wave", 0.4, 0.95 }, { "p_SubOsc_Level", 0.0, 0.3 },
        { "p_Filter_Cutoff", 0.06, 0.22 }, { "p_Filter_Resonance", 0.6, 0.88 }, { "p_Filter_Drive", 0.2, 0.5 },
        { "p_Filter_Slope", 3, 3 }, { "p_Filter_EG_Amt", 0.72, 0.95 }, { "p_F_EG_Attack", 0.0, 0.0 },
        { "p_F_EG_Decay", 0.1, 0.28 }, { "p_F_EG_Sustain", 0.0, 0.1 }, { "p_F_EG_Vel_Amt", 0.3, 0.6 },
        { "p_A_EG_Attack", 0.0, 0.0 }, { "p_A_EG_Decay", 0.3, 0.5 }, { "p_A_EG_Sustain", 0.6, 1.0 },
        { "p_A_EG_Release", 0.02, 0.1 }, { "p_Glide_On", 1, 1 }, { "p_Glide_Time", 0.08, 0.2 }, { "p_Glide_Legato", 1, 1 } },
      { "Acid", "Squelch", "Liquid", "Rave", "Chemical", "Toxic", "Wobbly", "Citrus", "Neon", "Slippery" },
      { "Line", "Worm", "Snake", "Squirt", "Bubble", "Loop", "Twist", "Drip", "Spiral", "Slide" } },

    { "Distorted Bass", "DISTORTED", Motion::none,
      { { "p_Osc1_Octave", 0, 0 }, { "p_Osc2_Octave", 0, 1 }, { "p_Osc1_Wave", 0.4, 0.9 }, { "p_Osc2_Wave", 0.4, 0.9 },
        { "p_Osc2_Level", 0.3, 0.6 }, { "p_Osc2_Beat", 0.51, 0.55 }, { "p_SubOsc_Level", 0.2, 0.5 },
        { "p_Filter_Cutoff", 0.18, 0.4 }, { "p_Filter_Resonance", 0.1, 0.45 }, { "p_Filter_Drive", 0.7, 1.0 },
        { "p_Filter_EG_Amt", 0.6, 0.8 }, { "p_F_EG_Decay", 0.15, 0.4 }, { "p_F_EG_Sustain", 0.1, 0.3 },
        { "p_A_EG_Attack", 0.0, 0.0 }, { "p_A_EG_Decay", 0.3, 0.5 }, { "p_A_EG_Sustain", 0.6, 1.0 },
        { "p_A_EG_Release", 0.03, 0.15 } },
      { "Broken", "Burnt", "Fuzz", "Grit", "Rusty", "Savage", "Crushed", "Molten", "Angry", "Scorched" },
      { "Bass", "Growl", "Amp", "Saw", "Roar", "Crunch", "Blade", "Grinder", "Furnace", "Brute" } },

    // Leads: open filters with resonance, glide, last-note priority and a delayed vibrato on the mod wheel.
    { "Lead", "LEAD", Motion::none,
      { { "p_Osc1_Octave", 1, 2 }, { "p_Osc2_Octave", 1, 2 }, { "p_Osc1_Wave", 0.3, 0.9 }, { "p_Osc1_Level", 0.5, 0.75 },
        { "p_Osc2_Level", 0.3, 0.6 }, { "p_Osc2_Beat", 0.51, 0.55 },
        { "p_Filter_Cutoff", 0.45, 0.75 }, { "p_Filter_Resonance", 0.2, 0.55 }, { "p_Filter_Drive", 0.1, 0.45 },
        { "p_Filter_Slope", 1, 3 }, { "p_Filter_EG_Amt", 0.55, 0.72 }, { "p_F_EG_Decay", 0.3, 0.55 },
        { "p_F_EG_Sustain", 0.3, 0.6 }, { "p_A_EG_Attack", 0.0, 0.05 }, { "p_A_EG_Sustain", 0.8, 1.0 },
        { "p_A_EG_Release", 0.15, 0.35 }, { "p_Glide_On", 1, 1 }, { "p_Glide_Time", 0.06, 0.25 }, { "p_Glide_Legato", 0, 1 },
        { "p_Note_Priority", 2, 2 }, { "p_LFO1_Sync", 0, 0 }, { "p_LFO1_Rate", 0.5, 0.62 }, { "p_LFO1_Delay", 0.2, 0.45 },
        { "p_Mod1_Source", 0, 0 }, { "p_Mod1_Pitch_Amt", 0.51, 0.535 }, { "p_Mod1_Pitch_Dest", 2, 2 } },
      { "Solo", "Bright", "Soaring", "Silver", "Laser", "Golden", "Hero", "Wild", "Lucid", "Sharp", "Glass", "Comet" },
      { "Lead", "Line", "Voice", "Cry", "Whistle", "Beam", "Flight", "Arc", "Song", "Call", "Streak", "Spire" } },

    { "Sync Lead", "SYNC", Motion::none,
      { { "p_Osc1_Octave", 1, 2 }, { "p_Osc2_Octave", 1, 2 }, { "p_Osc2_Hard_Sync", 1, 1 }, { "p_Osc1_Level", 0.0, 0.3 },
        { "p_Osc2_Level", 0.6, 0.85 }, { "p_Osc2_Frequency", 0.6, 0.9 }, { "p_Osc2_Wave", 0.4, 0.9 },
        { "p_Mod1_Source", 5, 5 }, { "p_Mod1_Pgm_Src", 0, 0 }, { "p_Mod1_Pitch_Dest", 1, 1 }, { "p_Mod1_Pitch_Amt", 0.56, 0.7 },
        { "p_Filter_Cutoff", 0.5, 0.8 }, { "p_Filter_Resonance", 0.1, 0.35 }, { "p_Filter_EG_Amt", 0.55, 0.7 },
        { "p_F_EG_Decay", 0.3, 0.6 }, { "p_F_EG_Sustain", 0.2, 0.5 }, { "p_A_EG_Sustain", 0.8, 1.0 },
        { "p_A_EG_Release", 0.12, 0.3 }, { "p_Glide_On", 1, 1 }, { "p_Glide_Time", 0.03, 0.15 }, { "p_Note_Priority", 2, 2 } },
      { "Sync", "Tearing", "Hard", "Ripping", "Locked", "Chrome", "Jagged", "Biting" },
      { "Sweep", "Lead", "Edge", "Rip", "Tear", "Scream", "Hook", "Saw" } },

    { "Duo", "DUO", Motion::none,
      { { "p_Osc2_Duo_Mode", 1, 1 }, { "p_Osc2_KB_Ctrl", 1, 2 }, { "p_Osc1_Octave", 1, 1 }, { "p_Osc2_Octave", 1, 2 },
        { "p_Osc1_Level", 0.5, 0.7 }, { "p_Osc2_Level", 0.5, 0.7 }, { "p_Osc1_Wave", 0.3, 0.8 }, { "p_Osc2_Wave", 0.3, 0.8 },
        { "p_Filter_Cutoff", 0.4, 0.7 }, { "p_Filter_Resonance", 0.15, 0.45 }, { "p_Filter_EG_Amt", 0.55, 0.7 },
        { "p_F_EG_Decay", 0.3, 0.5 }, { "p_F_EG_Sustain", 0.3, 0.6 }, { "p_A_EG_Sustain", 0.8, 1.0 },
        { "p_A_EG_Release", 0.1, 0.3 }, { "p_Glide_On", 1, 1 }, { "p_Glide_Time", 0.04, 0.15 }, { "p_Glide_Osc", 0, 2 } },
      { "Twin", "Double", "Split", "Paired", "Dual", "Mirror", "Sister", "Tandem" },
      { "Duet", "Voices", "Harmony", "Couple", "Lines", "Fifths", "Pair", "Echo" } },

    { "Classic", "CLASSIC", Motion::none,
      { { "p_Osc1_Octave", 0, 1 }, { "p_Osc2_Octave", 0, 1 }, { "p_Osc1_Wave", 0.5, 0.7 }, { "p_Osc2_Wave", 0.5, 0.7 },
        { "p_Osc2_Level", 0.45, 0.65 }, { "p_Osc2_Beat", 0.515, 0.545 }, { "p_SubOsc_Level", 0.1, 0.4 },
        { "p_Filter_Cutoff", 0.3, 0.55 }, { "p_Filter_Resonance", 0.15, 0.5 }, { "p_Filter_Slope", 3, 3 },
        { "p_Filter_EG_Amt", 0.6, 0.78 }, { "p_F_EG_Decay", 0.3, 0.55 }, { "p_F_EG_Sustain", 0.2, 0.45 },
        { "p_A_EG_Sustain", 0.7, 1.0 }, { "p_A_EG_Release", 0.08, 0.25 } },
      { "Vintage", "Classic", "Seventies", "Studio", "Analog", "Retro", "Tape", "Patch" },
      { "Mono", "Saws", "Brass", "Synth", "Ladder", "Sweep", "Stack", "Tone" } },

    // Pads, strings, drones and evolving sounds: slow attacks, long releases, slow movement.
    { "Pad", "PADS", Motion::none,
      { { "p_Osc1_Octave", 1, 1 }, { "p_Osc2_Octave", 1, 2 }, { "p_Osc1_Wave", 0.3, 0.7 }, { "p_Osc2_Level", 0.45, 0.65 },
        { "p_Osc2_Beat", 0.52, 0.56 }, { "p_Filter_Cutoff", 0.3, 0.55 }, { "p_Filter_Resonance", 0.1, 0.4 },
        { "p_Filter_Slope", 1, 3 }, { "p_Filter_EG_Amt", 0.55, 0.68 }, { "p_F_EG_Attack", 0.35, 0.6 },
        { "p_F_EG_Decay", 0.5, 0.7 }, { "p_F_EG_Sustain", 0.4, 0.7 }, { "p_F_EG_Release", 0.5, 0.8 },
        { "p_A_EG_Attack", 0.45, 0.7 }, { "p_A_EG_Decay", 0.5, 0.7 }, { "p_A_EG_Sustain", 0.8, 1.0 },
        { "p_A_EG_Release", 0.55, 0.85 }, { "p_LFO2_Rate", 0.1, 0.25 }, { "p_Mod2_Source", 0, 0 },
        { "p_Mod2_Filter_Amt", 0.52, 0.6 } },
      { "Warm", "Soft", "Velvet", "Hazy", "Floating", "Silk", "Amber", "Misty", "Gentle", "Dreamy", "Cloud", "Quiet" },
      { "Pad", "Haze", "Blanket", "Glow", "Horizon", "Dawn", "Layers", "Mist", "Drift", "Aura", "Canopy", "Halo" } },

    { "Strings", "STRINGS", Motion::none,
      { { "p_Osc1_Octave", 1, 2 }, { "p_Osc2_Octave", 1, 2 }, { "p_Osc1_Wave", 0.5, 0.7 }, { "p_Osc2_Wave", 0.5, 0.7 },
        { "p_Osc2_Level", 0.5, 0.65 }, { "p_Osc2_Beat", 0.53, 0.56 }, { "p_Filter_Cutoff", 0.45, 0.7 },
        { "p_Filter_Resonance", 0.0, 0.25 }, { "p_Filter_Slope", 1, 2 }, { "p_Filter_EG_Amt", 0.52, 0.6 },
        { "p_F_EG_Attack", 0.25, 0.45 }, { "p_A_EG_Attack", 0.3, 0.5 }, { "p_A_EG_Sustain", 0.85, 1.0 },
        { "p_A_EG_Release", 0.45, 0.65 }, { "p_LFO1_Sync", 0, 0 }, { "p_LFO1_Rate", 0.5, 0.58 },
        { "p_LFO1_Delay", 0.3, 0.5 }, { "p_Mod1_Source", 0, 0 }, { "p_Mod1_Pitch_Amt", 0.505, 0.52 } },
      { "Chamber", "Bowed", "Slow", "Orchestral", "Legato", "Silken", "Grand", "Tender" },
      { "Strings", "Ensemble", "Violins", "Section", "Cellos", "Quartet", "Bows", "Tutti" } },

    { "Drone", "DRONE", Motion::none,
      { { "p_Osc1_Octave", 0, 0 }, { "p_Osc2_Octave", 0, 1 }, { "p_Osc2_Level", 0.5, 0.7 }, { "p_Osc2_Beat", 0.502, 0.51 },
        { "p_SubOsc_Level", 0.3, 0.7 }, { "p_Filter_Cutoff", 0.2, 0.4 }, { "p_Filter_Resonance", 0.2, 0.55 },
        { "p_Filter_Drive", 0.1, 0.4 }, { "p_A_EG_Attack", 0.6, 0.85 }, { "p_A_EG_Sustain", 1.0, 1.0 },
        { "p_A_EG_Release", 0.8, 1.0 }, { "p_LFO2_Rate", 0.05, 0.15 }, { "p_Mod2_Source", 0, 0 },
        { "p_Mod2_Filter_Amt", 0.53, 0.62 } },
      { "Endless", "Monolith", "Abyss", "Cavern", "Temple", "Tidal", "Ancient", "Distant" },
      { "Drone", "Hum", "Rumble", "Chant", "Resonance", "Undertow", "Hall", "Current" } },

    { "Evolving", "EVOLVING", Motion::none,
      { { "p_Osc1_Octave", 1, 1 }, { "p_Osc2_Octave", 1, 2 }, { "p_Osc2_Level", 0.4, 0.6 }, { "p_Osc2_Beat", 0.51, 0.54 },
        { "p_Filter_Cutoff", 0.25, 0.5 }, { "p_Filter_Resonance", 0.25, 0.55 }, { "p_Filter_EG_Amt", 0.55, 0.65 },
        { "p_F_EG_Attack", 0.4, 0.7 }, { "p_A_EG_Attack", 0.5, 0.75 }, { "p_A_EG_Sustain", 0.85, 1.0 },
        { "p_A_EG_Release", 0.6, 0.9 }, { "p_LFO2_Rate", 0.05, 0.2 }, { "p_Mod2_Source", 0, 3 },
        { "p_Mod2_Filter_Amt", 0.56, 0.7 }, { "p_LFO1_Sync", 0, 0 }, { "p_LFO1_Rate", 0.3, 0.45 },
        { "p_Mod1_Source", 0, 0 }, { "p_Mod1_Dest", 3, 3 }, { "p_Mod1_Pgm_Amt", 0.55, 0.7 }, { "p_Mod_Wheel", 0.5, 0.9 } },
      { "Shifting", "Morphing", "Turning", "Breathing", "Rising", "Wandering", "Slow", "Orbital" },
      { "Tides", "Motion", "Seasons", "Spectrum", "Weather", "Nebula", "Bloom", "Current" } },

    { "Vox", "VOX", Motion::none,
      { { "p_Osc1_Octave", 1, 2 }, { "p_Osc1_Wave", 0.3, 0.6 }, { "p_Osc2_Level", 0.3, 0.5 }, { "p_Osc2_Beat", 0.51, 0.53 },
        { "p_Noise_Level", 0.02, 0.08 }, { "p_Filter_Cutoff", 0.35, 0.5 }, { "p_Filter_Resonance", 0.5, 0.72 },
        { "p_Filter_Slope", 1, 1 }, { "p_A_EG_Attack", 0.15, 0.35 }, { "p_A_EG_Sustain", 0.85, 1.0 },
        { "p_A_EG_Release", 0.35, 0.55 }, { "p_LFO1_Sync", 0, 0 }, { "p_LFO1_Rate", 0.5, 0.58 },
        { "p_Mod1_Source", 0, 0 }, { "p_Mod1_Pitch_Amt", 0.505, 0.515 }, { "p_LFO2_Rate", 0.2, 0.35 },
        { "p_Mod2_Filter_Amt", 0.53, 0.58 } },
      { "Choir", "Human", "Hollow", "Whisper", "Vowel", "Angel", "Ghost", "Monk" },
      { "Voices", "Aah", "Ooh", "Vox", "Hymn", "Breath", "Chorus", "Chant" } },

    // Brass and woodwinds: filter envelope swells, short attacks, breath noise and vibrato.
    { "Brass", "BRASS", Motion::none,
      { { "p_Osc1_Octave", 1, 1 }, { "p_Osc2_Octave", 1, 1 }, { "p_Osc1_Wave", 0.55, 0.75 }, { "p_Osc2_Wave", 0.55, 0.75 },
        { "p_Osc2_Level", 0.5, 0.65 }, { "p_Osc2_Beat", 0.515, 0.54 }, { "p_Filter_Cutoff", 0.25, 0.45 },
        { "p_Filter_Resonance", 0.05, 0.3 }, { "p_Filter_Slope", 2, 3 }, { "p_Filter_EG_Amt", 0.68, 0.82 },
        { "p_F_EG_Attack", 0.1, 0.25 }, { "p_F_EG_Decay", 0.35, 0.55 }, { "p_F_EG_Sustain", 0.4, 0.6 },
        { "p_F_EG_Vel_Amt", 0.3, 0.6 }, { "p_A_EG_Attack", 0.04, 0.12 }, { "p_A_EG_Sustain", 0.8, 1.0 },
        { "p_A_EG_Release", 0.15, 0.3 } },
      { "Brass", "Horn", "Fanfare", "Bold", "Royal", "Stab", "Proud", "Power" },
      { "Section", "Swell", "Blast", "Stabs", "Horns", "Brass", "Salute", "Call" } },

    { "Woodwind", "WOODWIND", Motion::none,
      { { "p_Osc1_Octave", 1, 2 }, { "p_Osc1_Wave", 0.75, 0.95 }, { "p_Osc2_Level", 0.0, 0.15 }, { "p_Noise_Level", 0.05, 0.15 },
        { "p_Filter_Cutoff", 0.35, 0.55 }, { "p_Filter_Resonance", 0.1, 0.35 }, { "p_Filter_Slope", 1, 1 },
        { "p_Filter_EG_Amt", 0.52, 0.6 }, { "p_A_EG_Attack", 0.08, 0.2 }, { "p_A_EG_Sustain", 0.85, 1.0 },
        { "p_A_EG_Release", 0.12, 0.25 }, { "p_LFO1_Sync", 0, 0 }, { "p_LFO1_Rate", 0.48, 0.56 },
        { "p_LFO1_Delay", 0.3, 0.5 }, { "p_Mod1_Source", 0, 0 }, { "p_Mod1_Pitch_Amt", 0.505, 0.515 },
        { "p_Glide_On", 1, 1 }, { "p_Glide_Time", 0.02, 0.06 } },
      { "Reed", "Wooden", "Bamboo", "Breathy", "Airy", "Pastoral", "Clay", "Mellow" },
      { "Flute", "Reed", "Pipe", "Oboe", "Whistle", "Ocarina", "Clarinet", "Shawm" } },

    // Keys, plucks and organs: velocity opens the filter, decaying amplitude, no glide.
    { "Keys", "KEYS", Motion::none,
      { { "p_Osc1_Octave", 1, 1 }, { "p_Osc2_Octave", 1, 2 }, { "p_Osc1_Wave", 0.1, 0.5 }, { "p_Osc2_Level", 0.2, 0.45 },
        { "p_Filter_Cutoff", 0.3, 0.5 }, { "p_Filter_Resonance", 0.05, 0.3 }, { "p_Filter_EG_Amt", 0.6, 0.78 },
        { "p_Filter_KB_Amt", 0.35, 0.6 }, { "p_F_EG_Decay", 0.35, 0.55 }, { "p_F_EG_Sustain", 0.1, 0.3 },
        { "p_F_EG_Vel_Amt", 0.55, 0.85 }, { "p_A_EG_Vel_Amt", 0.45, 0.8 }, { "p_A_EG_Attack", 0.0, 0.0 },
        { "p_A_EG_Decay", 0.45, 0.65 }, { "p_A_EG_Sustain", 0.1, 0.4 }, { "p_A_EG_Release", 0.2, 0.35 } },
      { "Electric", "Tine", "Suitcase", "Studio", "Mellow", "Bell", "Felt", "Upright" },
      { "Piano", "Keys", "Clav", "Tines", "Roads", "Hammer", "Chime", "Board" } },

    { "Pluck", "KEYS", Motion::none,
      { { "p_Osc1_Octave", 1, 2 }, { "p_Osc1_Wave", 0.3, 0.8 }, { "p_Osc2_Level", 0.2, 0.5 }, { "p_Osc2_Beat", 0.51, 0.53 },
        { "p_Filter_Cutoff", 0.2, 0.4 }, { "p_Filter_Resonance", 0.2, 0.5 }, { "p_Filter_EG_Amt", 0.7, 0.88 },
        { "p_F_EG_Decay", 0.12, 0.28 }, { "p_F_EG_Sustain", 0.0, 0.0 }, { "p_F_EG_Vel_Amt", 0.45, 0.8 },
        { "p_A_EG_Vel_Amt", 0.4, 0.7 }, { "p_A_EG_Attack", 0.0, 0.0 }, { "p_A_EG_Decay", 0.25, 0.45 },
        { "p_A_EG_Sustain", 0.0, 0.0 }, { "p_A_EG_Release", 0.15, 0.3 } },
      { "Plucked", "Snappy", "Glassy", "Short", "Harp", "Koto", "Crisp", "Tiny" },
      { "Pluck", "String", "Drop", "Pick", "Snap", "Twang", "Kalimba", "Pizz" } },

    { "Organ", "ORGANS", Motion::none,
      { { "p_Osc1_Octave", 1, 1 }, { "p_Osc2_Octave", 2, 2 }, { "p_Osc1_Wave", 0.0, 0.15 }, { "p_Osc2_Wave", 0.0, 0.2 },
        { "p_Osc2_Level", 0.4, 0.6 }, { "p_SubOsc_Level", 0.3, 0.6 }, { "p_Filter_Cutoff", 0.6, 0.9 },
        { "p_Filter_Resonance", 0.0, 0.1 }, { "p_Filter_EG_Amt", 0.5, 0.5 }, { "p_A_EG_Attack", 0.0, 0.01 },
        { "p_A_EG_Sustain", 1.0, 1.0 }, { "p_A_EG_Release", 0.02, 0.08 }, { "p_LFO1_Sync", 0, 0 },
        { "p_LFO1_Rate", 0.55, 0.62 }, { "p_Mod1_Source", 0, 0 }, { "p_Mod1_Pitch_Amt", 0.502, 0.508 } },
      { "Church", "Gospel", "Drawbar", "Combo", "Chapel", "Rotary", "Cathedral", "Jazz" },
      { "Organ", "Pipes", "Bars", "Console", "Manual", "Stops", "Reeds", "Choir" } },

    // Noises and effects.
    { "Noise", "NOISE", Motion::none,
      { { "p_Osc1_Level", 0.0, 0.0 }, { "p_SubOsc_Level", 0.0, 0.0 }, { "p_Noise_Level", 0.6, 0.9 },
        { "p_Filter_Cutoff", 0.25, 0.55 }, { "p_Filter_Resonance", 0.45, 0.8 }, { "p_Filter_Slope", 1, 3 },
        { "p_A_EG_Attack", 0.2, 0.6 }, { "p_A_EG_Sustain", 0.8, 1.0 }, { "p_A_EG_Release", 0.4, 0.8 },
        { "p_LFO2_Rate", 0.1, 0.3 }, { "p_Mod2_Source", 0, 4 }, { "p_Mod2_Filter_Amt", 0.55, 0.7 } },
      { "White", "Ocean", "Desert", "Static", "Storm", "Steam", "Arctic", "Night" },
      { "Wind", "Surf", "Noise", "Hiss", "Gust", "Rain", "Breeze", "Waves" } },

    { "Sound FX", "SOUND FX", Motion::none,
      { { "p_Osc1_Level", 0.3, 0.6 }, { "p_Noise_Level", 0.0, 0.5 }, { "p_LFO1_Sync", 0, 0 }, { "p_LFO1_Rate", 0.4, 0.7 },
        { "p_Mod1_Source", 2, 4 }, { "p_Mod1_Pitch_Amt", 0.6, 0.8 }, { "p_Mod1_Pitch_Dest", 0, 2 },
        { "p_Mod1_Filter_Amt", 0.55, 0.75 }, { "p_Filter_Cutoff", 0.3, 0.6 }, { "p_Filter_Resonance", 0.4, 0.75 },
        { "p_F_EG_Loop", 0, 1 }, { "p_A_EG_Attack", 0.0, 0.2 }, { "p_A_EG_Release", 0.3, 0.6 }, { "p_Mod_Wheel", 1.0, 1.0 } },
      { "Alien", "Robot", "Radio", "Laser", "Orbit", "Signal", "Cosmic", "Machine" },
      { "Chatter", "Alarm", "Beacon", "Zap", "Probe", "Siren", "Blips", "Transmission" } },

    // Arpeggios and step sequences.
    { "Arp", "ARP", Motion::arpeggio,
      { { "p_Arp_Pattern", 0, 3 }, { "p_Arp_Range", 3, 6 }, { "p_Arp_Clk_Div", 13, 16 },
        { "p_Arp_Gate_Len", 0.3, 0.6 }, { "p_Arp_Latch", 0, 0 }, { "p_Arp_Swing", 0.5, 0.6 },
        { "p_Osc1_Octave", 1, 1 }, { "p_Osc2_Octave", 1, 2 }, { "p_Osc1_Wave", 0.3, 0.8 }, { "p_Osc2_Level", 0.2, 0.5 },
        { "p_Filter_Cutoff", 0.3, 0.55 }, { "p_Filter_Resonance", 0.25, 0.6 }, { "p_Filter_EG_Amt", 0.65, 0.85 },
        { "p_F_EG_Decay", 0.12, 0.3 }, { "p_F_EG_Sustain", 0.0, 0.15 }, { "p_A_EG_Decay", 0.25, 0.4 },
        { "p_A_EG_Sustain", 0.3, 0.7 }, { "p_A_EG_Release", 0.05, 0.18 } },
      { "Rising", "Falling", "Crystal", "Running", "Cascade", "Spinning", "Racing", "Sparkle" },
      { "Arp", "Steps", "Stairs", "Ladder", "Wheel", "Runner", "Ripple", "Spiral" } },

    { "Sequence", "SEQUENCE", Motion::sequence,
      { { "p_Arp_Clk_Div", 13, 16 }, { "p_Arp_Gate_Len", 0.35, 0.65 },
        { "p_Arp_Swing", 0.5, 0.58 }, { "p_Ratchet_Count", 1, 3 }, { "p_Seq_Mod_Amt", 0.2, 0.5 },
        { "p_Osc1_Octave", 0, 1 }, { "p_Osc1_Wave", 0.3, 0.8 }, { "p_SubOsc_Level", 0.2, 0.5 },
        { "p_Filter_Cutoff", 0.15, 0.4 }, { "p_Filter_Resonance", 0.3, 0.7 }, { "p_Filter_Drive", 0.1, 0.4 },
        { "p_Filter_EG_Amt", 0.68, 0.88 }, { "p_F_EG_Decay", 0.1, 0.3 }, { "p_F_EG_Sustain", 0.0, 0.1 },
        { "p_A_EG_Sustain", 0.5, 0.9 }, { "p_A_EG_Release", 0.04, 0.12 } },
      { "Midnight", "Machine", "Pulse", "Motor", "Circuit", "Neon", "Night", "Factory" },
      { "Sequence", "Pattern", "Groove", "Drive", "Loop", "Runner", "Engine", "Chase" } },

    // Drums and percussion: no sustain, short decays; the filter envelope drops the pitch of the drums.
    { "Kick", "PERCUSSION", Motion::none,
      { { "p_Osc1_Octave", 0, 0 }, { "p_Osc1_Wave", 0.0, 0.05 }, { "p_Osc1_Level", 0.8, 1.0 }, { "p_SubOsc_Level", 0.4, 0.7 },
        { "p_Noise_Level", 0.0, 0.05 }, { "p_Filter_Cutoff", 0.15, 0.3 }, { "p_Filter_Resonance", 0.0, 0.2 },
        { "p_Filter_EG_Amt", 0.7, 0.9 }, { "p_F_EG_Decay", 0.08, 0.16 }, { "p_F_EG_Sustain", 0.0, 0.0 },
        { "p_A_EG_Attack", 0.0, 0.0 }, { "p_A_EG_Decay", 0.18, 0.3 }, { "p_A_EG_Sustain", 0.0, 0.0 },
        { "p_A_EG_Release", 0.05, 0.15 }, { "p_Mod1_Source", 5, 5 }, { "p_Mod1_Pgm_Src", 0, 0 },
        { "p_Mod1_Pitch_Amt", 0.62, 0.75 }, { "p_Mod1_Pitch_Dest", 2, 2 }, { "p_Mod_Wheel", 1.0, 1.0 } },
      { "Kick", "Boom", "Punch", "Deep", "Club", "Round" },
      { "Drum", "Kick", "Thud", "Hit", "Boom", "Knock" } },

    { "Snare", "PERCUSSION", Motion::none,
      { { "p_Osc1_Octave", 1, 1 }, { "p_Osc1_Wave", 0.0, 0.2 }, { "p_Osc1_Level", 0.3, 0.5 }, { "p_Noise_Level", 0.6, 0.9 },
        { "p_Filter_Cutoff", 0.45, 0.7 }, { "p_Filter_Resonance", 0.1, 0.3 }, { "p_Filter_EG_Amt", 0.6, 0.75 },
        { "p_F_EG_Decay", 0.1, 0.2 }, { "p_F_EG_Sustain", 0.0, 0.0 }, { "p_A_EG_Attack", 0.0, 0.0 },
        { "p_A_EG_Decay", 0.15, 0.28 }, { "p_A_EG_Sustain", 0.0, 0.0 }, { "p_A_EG_Release", 0.05, 0.15 },
        { "p_Mod1_Source", 5, 5 }, { "p_Mod1_Pgm_Src", 0, 0 }, { "p_Mod1_Pitch_Amt", 0.55, 0.6 },
        { "p_Mod_Wheel", 1.0, 1.0 } },
      { "Snare", "Crack", "Tight", "Fat", "Rim", "Clap" },
      { "Snare", "Shot", "Hit", "Slap", "Crack", "Clap" } },

    { "Hat", "PERCUSSION", Motion::none,
      { { "p_Osc1_Level", 0.0, 0.0 }, { "p_SubOsc_Level", 0.0, 0.0 }, { "p_Noise_Level", 0.7, 1.0 },
        { "p_Filter_Cutoff", 0.75, 0.95 }, { "p_Filter_Resonance", 0.2, 0.5 }, { "p_Filter_Slope", 0, 1 },
        { "p_F_EG_Decay", 0.05, 0.1 }, { "p_A_EG_Attack", 0.0, 0.0 }, { "p_A_EG_Decay", 0.05, 0.16 },
        { "p_A_EG_Sustain", 0.0, 0.0 }, { "p_A_EG_Release", 0.03, 0.1 } },
      { "Closed", "Open", "Tick", "Metal", "Shaker", "Sizzle" },
      { "Hat", "Hats", "Tick", "Shaker", "Cymbal", "Chick" } },

    { "Perc", "PERCUSSION", Motion::none,
      { { "p_Osc1_Octave", 1, 2 }, { "p_Osc1_Wave", 0.0, 0.3 }, { "p_Osc1_Level", 0.6, 0.9 }, { "p_Noise_Level", 0.0, 0.25 },
        { "p_Filter_Cutoff", 0.3, 0.55 }, { "p_Filter_Resonance", 0.3, 0.7 }, { "p_Filter_EG_Amt", 0.65, 0.85 },
        { "p_F_EG_Decay", 0.08, 0.18 }, { "p_F_EG_Sustain", 0.0, 0.0 }, { "p_A_EG_Attack", 0.0, 0.0 },
        { "p_A_EG_Decay", 0.12, 0.28 }, { "p_A_EG_Sustain", 0.0, 0.0 }, { "p_A_EG_Release", 0.05, 0.15 },
        { "p_Mod1_Source", 5, 5 }, { "p_Mod1_Pgm_Src", 0, 0 }, { "p_Mod1_Pitch_Amt", 0.56, 0.66 },
        { "p_Mod_Wheel", 1.0, 1.0 } },
      { "Tom", "Conga", "Wood", "Metal", "Zap", "Log" },
      { "Tom", "Block", "Bongo", "Clave", "Cowbell", "Drum" } },
};

/** The library: "Factory Presets" with 144 presets, three collections of 32, 39 and 32, and "Style Packs" in four
    sub-folders of 31, 32, 32 and 35. */
inline const std::vector<Collection> collections = {
    { "Factory Presets",
      { { "Bass", 12 }, { "Acid Bass", 6 }, { "Distorted Bass", 5 }, { "Lead", 12 }, { "Sync Lead", 6 }, { "Duo", 6 },
        { "Classic", 8 }, { "Pad", 10 }, { "Strings", 7 }, { "Brass", 7 }, { "Woodwind", 5 }, { "Keys", 8 },
        { "Pluck", 7 }, { "Organ", 5 }, { "Drone", 4 }, { "Noise", 3 }, { "Sound FX", 5 }, { "Evolving", 5 },
        { "Vox", 4 }, { "Arp", 7 }, { "Sequence", 5 }, { "Kick", 2 }, { "Snare", 2 }, { "Hat", 2 }, { "Perc", 1 } } },
    { "Bass Foundations", { { "Bass", 14 }, { "Acid Bass", 9 }, { "Distorted Bass", 9 } } },
    { "Step Machines",
      { { "Arp", 14 }, { "Sequence", 17 }, { "Kick", 2 }, { "Snare", 2 }, { "Hat", 2 }, { "Perc", 2 } } },
    { "Soundscapes",
      { { "Pad", 7 }, { "Drone", 5 }, { "Evolving", 6 }, { "Noise", 4 }, { "Sound FX", 5 }, { "Vox", 3 }, { "Strings", 2 } } },
    { "Style Packs/Techno",
      { { "Acid Bass", 6 }, { "Bass", 4 }, { "Sequence", 6 }, { "Arp", 4 }, { "Kick", 3 }, { "Hat", 3 }, { "Snare", 2 },
        { "Sound FX", 3 } } },
    { "Style Packs/Synthwave",
      { { "Bass", 4 }, { "Lead", 6 }, { "Pad", 5 }, { "Brass", 5 }, { "Arp", 4 }, { "Pluck", 4 }, { "Sync Lead", 2 },
        { "Sequence", 2 } } },
    { "Style Packs/Ambient",
      { { "Pad", 6 }, { "Drone", 5 }, { "Evolving", 6 }, { "Strings", 4 }, { "Noise", 3 }, { "Vox", 3 }, { "Pluck", 3 },
        { "Woodwind", 2 } } },
    { "Style Packs/Electro Funk",
      { { "Bass", 6 }, { "Distorted Bass", 3 }, { "Lead", 5 }, { "Duo", 4 }, { "Keys", 5 }, { "Organ", 4 }, { "Classic", 4 },
        { "Brass", 2 }, { "Perc", 2 } } },
};

/** Step sequences: their lengths, their scales, how often a beat returns to the root and how often a step rests,
    ties, ratchets or jumps an octave. */
inline const std::vector<int> sequenceLengths = { 8, 12, 16, 16, 16, 32, 32, 64 };
// One is picked per sequence, each with a chance of 1 in 5; repeating an entry would favour it, as
// with the lengths above. Only the walk keeps to the scale. The second pitch sits a fixed interval
// above the first and can leave it: in natural minor, step 2 with a fifth on top gives 9, which
// the scale does not contain.
inline const std::vector<Scale> sequenceScales = {
    { "minor pentatonic", { 0, 3, 5, 7, 10 } },
    { "natural minor", { 0, 2, 3, 5, 7, 8, 10 } },
    { "dorian", { 0, 2, 3, 5, 7, 9, 10 } },
    { "phrygian", { 0, 1, 3, 5, 7, 8, 10 } },
    { "major", { 0, 2, 4, 5, 7, 9, 11 } },
};
// Both ends can be drawn, so with the highest root below there are ten possible roots. No step
// goes below the root, which makes this the lowest note a sequence can contain.
constexpr int sequenceLowestRoot = 36; // C2
// Check the top of the range before raising this. The highest note is 45 + 12 for the second
// octave + 11 for the last step of the major scale + 12 for an octave jump = 80, and a second
// pitch an octave above makes 92. The limit for a MIDI note is 127, and writeSequence does not
// clamp.
constexpr int sequenceHighestRoot = 45; // A2
// Rolled on every fourth step; a beat that misses simply continues the walk. The first step is the
// root whatever the roll says, because the walk starts there. In 16 steps that leaves the beats at
// 4, 8 and 12, so 1.5 forced returns on average.
constexpr double sequenceRootOnBeatChance = 0.5;
// Applies to every step but the first, so that a sequence starts with a sounding note. For 16
// steps that means 15 * 0.12 = 1.8 rests on average. Beats are not spared, so an accented step can
// be silent.
constexpr double sequenceRestChance = 0.12;
// Rolled only for a step that is neither a rest nor the last one. For the steps between the first
// and the last the real chance is 0.88 * 0.08, about 7 percent, and raising the rest chance lowers
// it further.
constexpr double sequenceTieChance = 0.08;
// Rolled for every step that is not a rest, the first and the last included, and independently of
// the tie, so one step can have both. The step holds only the mark; the rule "Sequence" draws
// p_Ratchet_Count once for the whole preset.
constexpr double sequenceRatchetChance = 0.06;
// Applies to every step but the first and lasts for that step alone. It is rolled after the note
// is chosen, so a beat that has returned to the root can still sound an octave higher. The second
// pitch is built on the raised note and moves along with it.
constexpr double sequenceOctaveJumpChance = 0.2;
// Given to steps 0, 4, 8 and so on. It lies above the highest drawn velocity so that the beats
// stand out. The value is written as it stands, without the rounding to even numbers that the
// drawn velocities get, and is even already.
constexpr int sequenceAccentVelocity = 126;
// Lower end for the steps between the beats. The drawn value is rounded down to an even number, so
// an odd limit here would let velocities fall one below it: 71 would allow 70.
constexpr int sequenceLowestVelocity = 70;
// Upper end for the steps between the beats, and itself a possible result. Only a draw of exactly
// 110 gives 110, while 108 comes from 108 and 109, so the top value is half as likely as the other
// even ones. Keep it below the accent, or the beats lose their emphasis.
constexpr int sequenceHighestVelocity = 110;

// clang-format on
} // namespace factory
