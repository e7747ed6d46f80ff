// The editor's costs, each next to a yardstick measured in the same run:
// - opening and closing (container construction, first paint, destruction; wall and process CPU time) next to its
//   twin (TwinEditor: the same size, layout tables, widget kinds and background images, no engine) and, side by
//   side in one loop, the ratio of the two (aim: at most 1.5);
// - switching the lower page (the click and the repaint of what it uncovers) next to one full repaint of the editor
//   (aim: at most 1.5 times);
// - a knob turned on the instrument (an NRPN at the MIDI input) to its knob's repaint, next to the change poll's
//   period plus one repaint of the knob (aim: within), split at the poll's tick that showed it;
// - the heap one open editor holds, next to the twin's.
// Each benchmark fails when its work did not happen. Take figures from a build without sanitizers.
#include "EditorShell.h"
#include "HostKind.h"
#include "MidiPortLayer.h"
#include "PanelEditor.h"
#include "PanelExtended.h"
#include "PanelMapping.h"
#include "PanelSequencer.h"
#include "PanelSetup.h"
#include "ParameterRows.h"
#include "PluginAudioProcessorEditorContainer.h"
#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "PortHandlerClient.h"
#include "TwinEditor.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <malloc.h>
#include <new>

namespace juce
{
// Defined by juce_events on Linux: runs one message of the loop.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
std::atomic<long long> liveBytes { 0 };
} // namespace

// Counts the bytes the program holds on the heap, so a benchmark can read what an open editor keeps.
void* operator new (std::size_t size)
{
    if (auto* p = std::malloc (size == 0 ? 1 : size))
    {
        liveBytes += (long long) malloc_usable_size (p);
        return p;
    }
    throw std::bad_alloc();
}

void operator delete (void* p) noexcept
{
    if (p != nullptr)
        liveBytes -= (long long) malloc_usable_size (p);
    std::free (p);
}

// <new> declares the sized forms only where the compiler uses sized deallocation; they are replaced for every one.
void operator delete (void*, std::size_t) noexcept;
void operator delete (void* p, std::size_t) noexcept
{
    operator delete (p);
}

namespace
{
struct BenchProcessor
{
    BenchProcessor()
    {
        home.createDirectory();
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        juce::MessageManager::getInstance();
        dizoda::setHostKindForTesting (dizoda::HostKind::other, true);
        // The ports of the virtual layer straight from the processor, not through a port handler process.
        PortHandlerClient::setDirectTransportForTesting (true);
        input = layer->addInput ("Dizoda");
        layer->addOutput ("Dizoda", [] (const juce::MidiMessage&) {});
        dizoda::MidiPortLayer::setLayerForNewProcessorsForTesting (layer);
        dizoda::registerEditorShell();
        PluginAudioProcessorEditorContainer::setDisplayAreaProvider ([] (const juce::Component&) {
            return PluginAudioProcessorEditorContainer::DisplayAreas { { 0, 0, 1920, 1080 }, { 0, 0, 1920, 1080 } };
        });
        processor = std::make_unique<PluginAudioProcessor>();
    }

    ~BenchProcessor()
    {
        processor.reset();
        dizoda::MidiPortLayer::setLayerForNewProcessorsForTesting (nullptr);
        home.deleteRecursively();
    }

    juce::File home { juce::File::createTempFile ("dizoda-editor-bench") };
    std::shared_ptr<dizoda::VirtualMidiPortLayer> layer = std::make_shared<dizoda::VirtualMidiPortLayer>();
    juce::String input;
    std::unique_ptr<PluginAudioProcessor> processor;
};

BenchProcessor& bench()
{
    static BenchProcessor b;
    return b;
}

// A bare editor of the same size that paints one fill.
struct BareEditor : juce::AudioProcessorEditor
{
    explicit BareEditor (juce::AudioProcessor& p)
        : juce::AudioProcessorEditor (p)
    {
        setSize (1440, 851);
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::darkgrey); }
};

double nowMs()
{
    return juce::Time::getMillisecondCounterHiRes();
}

// The process's CPU time (every thread), in milliseconds.
double cpuMs()
{
    timespec t {};
    clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &t);
    return (double) t.tv_sec * 1000.0 + (double) t.tv_nsec / 1.0e6;
}

// True when the picture shows more than one colour (something was painted beyond a fill).
bool showsArtwork (const juce::Image& image)
{
    if (! image.isValid())
        return false;

    const auto first = image.getPixelAt (0, 0);
    for (int y = 0; y < image.getHeight(); y += 13)
        for (int x = 0; x < image.getWidth(); x += 13)
            if (image.getPixelAt (x, y) != first)
                return true;
    return false;
}

std::unique_ptr<juce::Component> openEditor()
{
    return std::unique_ptr<juce::Component> (bench().processor->createEditor());
}

std::unique_ptr<juce::Component> openTwin()
{
    return std::make_unique<TwinEditor>();
}

std::unique_ptr<juce::Component> openBare()
{
    return std::make_unique<BareEditor> (*bench().processor);
}

// Wall and CPU milliseconds of each phase of one open, first paint and close.
struct Phases
{
    double openMs = 0, paintMs = 0, closeMs = 0, cpu = 0;
    bool painted = false;

    double wallMs() const { return openMs + paintMs + closeMs; }

    Phases& operator+= (const Phases& o)
    {
        openMs += o.openMs;
        paintMs += o.paintMs;
        closeMs += o.closeMs;
        cpu += o.cpu;
        return *this;
    }
};

template <typename Open>
Phases openPaintCloseOnce (Open open, bool needsArtwork)
{
    Phases p;
    const auto cpu0 = cpuMs();
    const auto t0 = nowMs();
    auto editor = open();
    const auto t1 = nowMs();
    auto image = editor->createComponentSnapshot (editor->getLocalBounds());
    const auto t2 = nowMs();
    editor.reset();
    const auto t3 = nowMs();
    p.cpu = cpuMs() - cpu0;
    p.openMs = t1 - t0;
    p.paintMs = t2 - t1;
    p.closeMs = t3 - t2;
    p.painted = image.getWidth() >= 1440 && (! needsArtwork || showsArtwork (image));
    return p;
}

void report (benchmark::State& state, const Phases& total, int runs, const char* prefix = "")
{
    const juce::String p (prefix);
    state.counters[(p + "open_ms").toStdString()] = total.openMs / runs;
    state.counters[(p + "paint_ms").toStdString()] = total.paintMs / runs;
    state.counters[(p + "close_ms").toStdString()] = total.closeMs / runs;
    state.counters[(p + "wall_ms").toStdString()] = total.wallMs() / runs;
    state.counters[(p + "cpu_ms").toStdString()] = total.cpu / runs;
}

template <typename Open>
void openPaintClose (benchmark::State& state, Open open, bool needsArtwork)
{
    // The first open of the process decodes every image; it is reported on its own and kept out of the loop.
    state.counters["first_open_wall_ms"] = openPaintCloseOnce (open, needsArtwork).wallMs();

    Phases total;
    int runs = 0;
    for (auto _ : state)
    {
        const auto p = openPaintCloseOnce (open, needsArtwork);
        if (! p.painted)
        {
            state.SkipWithError ("the editor was not painted");
            return;
        }
        total += p;
        ++runs;
    }
    report (state, total, juce::jmax (1, runs));
}

void editorOpenPaintClose (benchmark::State& state)
{
    openPaintClose (state, openEditor, true);
}

void twinOpenPaintClose (benchmark::State& state)
{
    if (TwinEditor().countWidgets() < 1000)
    {
        state.SkipWithError ("the twin lacks its widgets");
        return;
    }
    openPaintClose (state, openTwin, true);
}

void bareEditorOpenPaintClose (benchmark::State& state)
{
    openPaintClose (state, openBare, false);
}

// The editor and its twin in turns within one loop, so both see the same machine load; the ratios are the
// editor's time over the twin's.
void editorVsTwin (benchmark::State& state)
{
    // Both warm: the first open of the process decodes every image.
    (void) openPaintCloseOnce (openEditor, true);
    (void) openPaintCloseOnce (openTwin, true);

    Phases editor, twin;
    int runs = 0;
    for (auto _ : state)
    {
        const bool editorFirst = (runs % 2) == 0;
        const auto a = openPaintCloseOnce (editorFirst ? openEditor : openTwin, true);
        const auto b = openPaintCloseOnce (editorFirst ? openTwin : openEditor, true);
        if (! a.painted || ! b.painted)
        {
            state.SkipWithError ("an editor was not painted");
            return;
        }
        editor += editorFirst ? a : b;
        twin += editorFirst ? b : a;
        ++runs;
    }

    runs = juce::jmax (1, runs);
    report (state, editor, runs, "editor_");
    report (state, twin, runs, "twin_");
    state.counters["ratio_wall"] = editor.wallMs() / juce::jmax (1.0e-9, twin.wallMs());
    state.counters["ratio_cpu"] = editor.cpu / juce::jmax (1.0e-9, twin.cpu);
}

//==============================================================================
// The main editor inside an open container.
PluginAudioProcessorEditor& mainEditorOf (juce::Component& container)
{
    return *dynamic_cast<PluginAudioProcessorEditorContainer&> (container).getEditor();
}

// Switching the lower page through its page buttons (editor, sequencer, setup, mapping in turn): the click, the
// recall of the settings that the click leaves to a timer, and the repaint of the lower page's area and of the
// page buttons, next to one full repaint of the editor measured in the same loop.
void pageSwitch (benchmark::State& state)
{
    auto container = openEditor();
    auto& editor = mainEditorOf (*container);
    (void) container->createComponentSnapshot (container->getLocalBounds());

    juce::ImageButton* const buttons[] = { editor.showSequencer_k.get(), editor.showSetup_k.get(), editor.showMapping_k.get(),
                                           editor.showEditor_k.get() };
    juce::Component* const pages[] = { editor.panelSequencer.get(), editor.panelSetup.get(), editor.panelMapping.get(),
                                       editor.panelExtended.get() };

    // Every page once, so that what only a first showing does is not counted in the loop.
    for (auto* button : buttons)
        button->setToggleState (true, juce::sendNotificationSync);

    double switchMs = 0, fullMs = 0;
    int runs = 0;
    for (auto _ : state)
    {
        const int i = runs % 4;
        auto* button = buttons[i];

        const auto t0 = nowMs();
        button->setToggleState (true, juce::sendNotificationSync);
        if (button == editor.showSetup_k.get())
            editor.panelSetup->recallSettingsFromPrefs();
        else if (button == editor.showMapping_k.get())
            editor.panelMapping->recallSettingsFromPrefs();
        auto uncovered = container->createComponentSnapshot (container->getLocalArea (pages[i], pages[i]->getLocalBounds()));
        for (auto* b : buttons)
            (void) container->createComponentSnapshot (container->getLocalArea (b, b->getLocalBounds()));
        const auto t1 = nowMs();
        auto full = container->createComponentSnapshot (container->getLocalBounds());
        const auto t2 = nowMs();

        if (! pages[i]->isVisible() || ! showsArtwork (uncovered) || ! showsArtwork (full))
        {
            state.SkipWithError ("the page did not switch");
            return;
        }

        switchMs += t1 - t0;
        fullMs += t2 - t1;
        ++runs;
    }

    runs = juce::jmax (1, runs);
    state.counters["switch_ms"] = switchMs / runs;
    state.counters["full_repaint_ms"] = fullMs / runs;
    state.counters["ratio"] = switchMs / juce::jmax (1.0e-9, fullMs);
}

// A knob turned on the instrument: the NRPN's four control changes at the editor's MIDI input, the message loop
// run until the knob shows the new value, then the knob's repaint. The aim: the change reaches its knob's repaint
// within one change poll (50 ms) plus one repaint.
//
// Each change is sent just after the tick that showed the one before, the worst moment for it: it waits a whole
// period for the next tick, so its latency is one poll period as the timer ran plus the repaint, whatever the
// editor does. What the editor decides is whether that next tick shows it; so the change poll's ticks are counted
// (the editor's tick counter) and each latency is split at the tick that showed it:
// - polls_to_show_max: ticks from the send to the tick that showed the change (1 = within one poll, the aim);
// - wait_for_poll_ms: from the send to that tick's start (one period as the timer ran; under load a late timer);
// - poll_to_screen_ms: from that tick's start to the end of the knob's repaint (the refresh and the repaint);
// - poll_period_ms / worst_poll_period_ms: the poll's period between consecutive ticks while the loop ran;
// - latency_ms / worst_ms next to aim_ms (50 ms plus one knob repaint).
// A tick is seen within about a millisecond of its start (the loop sleeps a millisecond when no message waits).
void knobToScreen (benchmark::State& state)
{
    auto& b = bench();
    auto container = openEditor();
    auto& editor = mainEditorOf (*container);
    (void) container->createComponentSnapshot (container->getLocalBounds());

    const int index = b.processor->getParameterIDFromName ("p_Filter_Cutoff");
    const auto* row = ParameterRows::get().find (index);
    juce::Slider* knob = nullptr;
    for (auto& control : editor.panelEditor->controls)
        if (control->getName() == "p_Filter_Cutoff")
            knob = dynamic_cast<juce::Slider*> (control.get());

    // The change poll's ticks as the message loop runs them: when the last one started, and the periods between.
    int lastTick = editor.startupTick;
    double lastTickAt = 0, periodTotalMs = 0, worstPeriodMs = 0;
    int periods = 0;
    const auto pumpUntil = [&] (const std::function<bool()>& condition, double timeoutMs) {
        const auto end = nowMs() + timeoutMs;
        while (! condition())
        {
            if (nowMs() >= end)
                return false;
            const auto before = nowMs();
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (1);
            if (editor.startupTick != lastTick)
            {
                if (editor.startupTick == lastTick + 1 && lastTickAt > 0)
                {
                    periodTotalMs += before - lastTickAt;
                    worstPeriodMs = juce::jmax (worstPeriodMs, before - lastTickAt);
                    ++periods;
                }
                lastTick = editor.startupTick;
                lastTickAt = before;
            }
        }
        return true;
    };

    // The editor's start-up sequence ends with the change poll running every 50 ms.
    if (row == nullptr || knob == nullptr || ! pumpUntil ([&] { return editor.startupTick >= 9; }, 10000))
    {
        state.SkipWithError ("the editor did not start its change poll");
        return;
    }
    periodTotalMs = worstPeriodMs = 0;
    periods = 0;

    double latencyMs = 0, worstMs = 0, repaintMs = 0, waitMs = 0, worstWaitMs = 0, pathMs = 0, worstPathMs = 0;
    int runs = 0, pollsToShowMax = 0;
    for (auto _ : state)
    {
        const int value = (runs % 2) == 0 ? 4096 : 12288;
        const int tickAtSend = editor.startupTick;
        const auto t0 = nowMs();
        bool delivered = true;
        for (auto [controller, data] : { std::pair { 99, row->nrpnMsb }, { 98, row->nrpnLsb }, { 6, value >> 7 }, { 38, value & 127 } })
            delivered = b.layer->inject (b.input, juce::MidiMessage::controllerEvent (1, controller, data)) && delivered;

        if (! delivered || ! pumpUntil ([&] { return juce::roundToInt (knob->getValue()) == value; }, 2000))
        {
            state.SkipWithError ((juce::String (delivered ? "the knob did not move: " : "the input port is not open: ")
                                  + juce::String (knob->getValue()) + " " + juce::String (b.processor->getParameter (index)))
                                     .toRawUTF8());
            return;
        }
        if (editor.startupTick == tickAtSend)
        {
            state.SkipWithError ("the knob moved without a tick of the change poll");
            return;
        }
        const auto shownByTickAt = lastTickAt;
        const int polls = editor.startupTick - tickAtSend;
        const auto t1 = nowMs();
        auto picture = container->createComponentSnapshot (container->getLocalArea (knob, knob->getLocalBounds()));
        const auto t2 = nowMs();
        benchmark::DoNotOptimize (picture.getWidth());

        latencyMs += t2 - t0;
        worstMs = juce::jmax (worstMs, t2 - t0);
        repaintMs += t2 - t1;
        waitMs += shownByTickAt - t0;
        worstWaitMs = juce::jmax (worstWaitMs, shownByTickAt - t0);
        pathMs += t2 - shownByTickAt;
        worstPathMs = juce::jmax (worstPathMs, t2 - shownByTickAt);
        pollsToShowMax = juce::jmax (pollsToShowMax, polls);
        ++runs;
    }

    runs = juce::jmax (1, runs);
    state.counters["polls_to_show_max"] = pollsToShowMax;
    state.counters["wait_for_poll_ms"] = waitMs / runs;
    state.counters["worst_wait_for_poll_ms"] = worstWaitMs;
    state.counters["poll_to_screen_ms"] = pathMs / runs;
    state.counters["worst_poll_to_screen_ms"] = worstPathMs;
    state.counters["poll_period_ms"] = periodTotalMs / juce::jmax (1, periods);
    state.counters["worst_poll_period_ms"] = worstPeriodMs;
    state.counters["latency_ms"] = latencyMs / runs;
    state.counters["worst_ms"] = worstMs;
    state.counters["knob_repaint_ms"] = repaintMs / runs;
    state.counters["aim_ms"] = 50.0 + repaintMs / runs;
}

//==============================================================================
// The heap an open editor holds (after its first paint), against the twin's.
template <typename Open>
void heapPerOpenEditor (benchmark::State& state, Open open)
{
    long long held = 0;
    for (auto _ : state)
    {
        const auto before = liveBytes.load();
        auto editor = open();
        auto image = editor->createComponentSnapshot (editor->getLocalBounds());
        image = {};
        held = liveBytes.load() - before;
        editor.reset();
    }
    if (held <= 0)
        state.SkipWithError ("the editor held no memory");
    state.counters["heapBytes"] = (double) held;
}

void editorHeap (benchmark::State& state)
{
    heapPerOpenEditor (state, openEditor);
}

void twinHeap (benchmark::State& state)
{
    heapPerOpenEditor (state, openTwin);
}
} // namespace

BENCHMARK (editorOpenPaintClose)->Unit (benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK (twinOpenPaintClose)->Unit (benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK (bareEditorOpenPaintClose)->Unit (benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK (editorVsTwin)->Unit (benchmark::kMillisecond)->MeasureProcessCPUTime()->MinTime (2.0);
BENCHMARK (pageSwitch)->Unit (benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK (knobToScreen)->Unit (benchmark::kMillisecond)->Iterations (40);
BENCHMARK (editorHeap)->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK (twinHeap)->Unit (benchmark::kMillisecond)->Iterations (5);
