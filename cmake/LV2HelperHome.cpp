// Linked into JUCE's LV2 manifest tool: before the plug-in is loaded, HOME points at a folder below the build
// folder, so the processor the tool creates lays out its data folder there.
#include <cstdlib>

namespace
{
struct HelperHome
{
    HelperHome() { setenv ("HOME", DIZODA_LV2_HELPER_HOME, 1); }
};

const HelperHome helperHome;
} // namespace

// The tool's plug-in may carry the sanitizers; the tool itself leaks nothing worth failing a build for.
extern "C" const char* __asan_default_options();
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
