// Cold start of "Dizoda Editor Standalone" to its first paint with a warm data folder (a first run has laid it out
// and extracted the factory presets), and its resident memory at that moment, next to a bare JUCE application with
// one window, both on an Xvfb server of this program's own (no window manager). Each iteration starts a fresh
// process, and closes its window with the close request a window manager sends (again every two seconds until it
// ends); a program that does not end within thirty seconds fails the benchmark.
//
// The standalone editor draws through OpenGL where the display offers it (Xvfb does, through Mesa's software
// GL), so the bare window is timed both ways: painted by JUCE's software renderer, and through an OpenGL context
// attached as the standalone attaches its own ("--opengl"; that run fails when the bare window was never painted
// through OpenGL). BM_StandaloneVsBare starts the three in turns and reports the standalone's first paint over
// each bare one's: "ratio_opengl" compares like with like (aim: at most 2), "ratio" is against the software window.
//
//   build-run/bench/standalone/standalone_bench
//
// DIZODA_STANDALONE_PROGRAM in the environment names another build's standalone editor to time in place of this
// build's, so that two builds can be run in turns on the same load.
#include "XSession.h"

#include <benchmark/benchmark.h>

#include <sys/stat.h>

using namespace dizoda::test;

namespace
{
struct Session
{
    Session()
    {
        prepareXlibForTests();
        home.createDirectory();
        runtime.createDirectory();
        ::chmod (runtime.getFullPathName().toRawUTF8(), 0700);
    }

    ~Session()
    {
        home.deleteRecursively();
        runtime.deleteRecursively();
    }

    juce::StringArray environment() const
    {
        return environmentWith ({ "HOME=" + home.getFullPathName(), "XDG_RUNTIME_DIR=" + runtime.getFullPathName(),
                                  "DISPLAY=" + server.getDisplayName(), "ASAN_OPTIONS=detect_leaks=0" });
    }

    XvfbServer server;
    juce::File home { juce::File::createTempFile ("standalone-bench-home") };
    juce::File runtime { juce::File::createTempFile ("standalone-bench-runtime") };
};

Session& session()
{
    static Session s;
    return s;
}

bool isPainted (const juce::Image& image)
{
    if (! image.isValid())
        return false;

    const auto first = image.getPixelAt (0, 0);
    for (int y = 0; y < image.getHeight(); y += 7)
        for (int x = 0; x < image.getWidth(); x += 7)
            if (image.getPixelAt (x, y) != first)
                return true;
    return false;
}

long residentKilobytes (pid_t pid)
{
    const auto status = juce::File ("/proc/" + juce::String (pid) + "/status").loadFileAsString();
    for (const auto& line : juce::StringArray::fromLines (status))
        if (line.startsWith ("VmRSS:"))
            return line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue();
    return 0;
}

struct StartResult
{
    double seconds = 0;
    long rssKb = 0;
    bool ok = false;
    juce::String problem;
};

// Starts the program, waits for its window to be painted, notes the time and the memory, and closes it.
StartResult startOnce (const juce::StringArray& command, const juce::String& title)
{
    auto& s = session();
    StartResult result;
    const auto start = juce::Time::getMillisecondCounterHiRes();
    Process process (command, s.environment());

    while (process.isRunning() && juce::Time::getMillisecondCounterHiRes() - start < 120000)
    {
        const auto windows = findWindows (s.server.getDisplayName(), title);
        if (! windows.isEmpty() && isPainted (grabWindow (s.server.getDisplayName(), windows.getFirst().id)))
        {
            result.seconds = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
            result.rssKb = residentKilobytes (process.getPid());
            result.ok = true;
            requestClose (s.server.getDisplayName(), windows.getFirst().id);
            break;
        }
        juce::Thread::sleep (1);
    }

    if (! result.ok)
        result.problem = "the window was not painted";

    // A request that reaches a native window JUCE has just replaced is lost (the standalone's tests saw it), so the
    // request goes again every two seconds to whichever window holds the title then.
    int code = 0;
    bool ended = false;
    for (int wait = 0; wait < 15 && ! ended; ++wait)
    {
        ended = process.waitForExit (2000, code);
        if (! ended)
            for (const auto& window : findWindows (s.server.getDisplayName(), title))
                requestClose (s.server.getDisplayName(), window.id);
    }

    if (! ended)
    {
        process.terminate();
        result.ok = false;
        result.problem = "the program did not end on its window's close request";
    }
    else if (result.ok && code != 0)
    {
        result.ok = false;
        result.problem = "the program ended with code " + juce::String (code);
    }
    return result;
}

void runStarts (benchmark::State& state, const juce::StringArray& command, const juce::String& title)
{
    double rssTotal = 0;
    int runs = 0;

    for (auto _ : state)
    {
        const auto r = startOnce (command, title);
        if (! r.ok)
        {
            state.SkipWithError (r.problem.toRawUTF8());
            return;
        }
        state.SetIterationTime (r.seconds);
        rssTotal += (double) r.rssKb;
        ++runs;
    }

    state.counters["rss_MiB"] = runs > 0 ? rssTotal / runs / 1024.0 : 0.0;
}

// The standalone editor to time: this build's, unless the environment names another.
juce::String standaloneProgram()
{
    const auto chosen = juce::SystemStats::getEnvironmentVariable ("DIZODA_STANDALONE_PROGRAM", {});
    return chosen.isNotEmpty() ? chosen : juce::String (DIZODA_STANDALONE_PROGRAM);
}

// Warms the data folder: the first start lays it out and extracts the factory presets.
bool warmDataFolder (benchmark::State& state)
{
    static const auto warmed = startOnce ({ standaloneProgram() }, "Dizoda Editor");
    if (! warmed.ok)
        state.SkipWithError (("the standalone editor's first start failed: " + warmed.problem).toRawUTF8());
    return warmed.ok;
}

void BM_StandaloneEditorFirstPaint (benchmark::State& state)
{
    if (warmDataFolder (state))
        runStarts (state, { standaloneProgram() }, "Dizoda Editor");
}

const juce::StringArray bareWindow { DIZODA_BARE_WINDOW_PROGRAM };
const juce::StringArray bareOpenGLWindow { DIZODA_BARE_WINDOW_PROGRAM, "--opengl" };

void BM_BareJuceWindowFirstPaint (benchmark::State& state)
{
    runStarts (state, bareWindow, "Bare JUCE Window");
}

void BM_BareJuceOpenGLWindowFirstPaint (benchmark::State& state)
{
    runStarts (state, bareOpenGLWindow, "Bare JUCE Window");
}

// The three programs in turns, so that all see the same load; the ratios are the standalone's first paint over
// each bare one's.
void BM_StandaloneVsBare (benchmark::State& state)
{
    if (! warmDataFolder (state))
        return;

    double standalone = 0, bare = 0, bareOpenGL = 0;
    int runs = 0;
    for (auto _ : state)
    {
        const StartResult results[] = { startOnce ({ standaloneProgram() }, "Dizoda Editor"),
                                        startOnce (bareWindow, "Bare JUCE Window"),
                                        startOnce (bareOpenGLWindow, "Bare JUCE Window") };
        for (const auto& r : results)
            if (! r.ok)
            {
                state.SkipWithError (r.problem.toRawUTF8());
                return;
            }
        state.SetIterationTime (results[0].seconds + results[1].seconds + results[2].seconds);
        standalone += results[0].seconds;
        bare += results[1].seconds;
        bareOpenGL += results[2].seconds;
        ++runs;
    }

    runs = juce::jmax (1, runs);
    state.counters["standalone_ms"] = standalone * 1000.0 / runs;
    state.counters["bare_ms"] = bare * 1000.0 / runs;
    state.counters["bare_opengl_ms"] = bareOpenGL * 1000.0 / runs;
    state.counters["ratio"] = standalone / juce::jmax (1.0e-9, bare);
    state.counters["ratio_opengl"] = standalone / juce::jmax (1.0e-9, bareOpenGL);
}
} // namespace

BENCHMARK (BM_StandaloneEditorFirstPaint)->UseManualTime()->Iterations (5)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_BareJuceWindowFirstPaint)->UseManualTime()->Iterations (5)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_BareJuceOpenGLWindowFirstPaint)->UseManualTime()->Iterations (5)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_StandaloneVsBare)->UseManualTime()->Iterations (5)->Unit (benchmark::kMillisecond);
