// The bare plug-in the VST3 host benchmark compares with: the effect plug-in's 196 host parameters and nothing else.
#include "BareProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new dizoda::bench::BareProcessor ("Dizoda Bench Bare"); }
