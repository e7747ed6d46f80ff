/*
 * Pins down what the engine relies on in a MIDI service, first on the virtual one and then on the
 * ALSA one. The virtual tests move a simulated clock and compare exact bytes and milliseconds. The
 * ALSA tests run on real time and real threads, so they wait on promises with a timeout, and what
 * they expect of ports depends on whether the machine has a sequencer.
 */
#include <future>
#include <set>

#include "TransferFixture.h"
#include "midi/AlsaMidiService.h"

using namespace dizoda::transfer;
using namespace dizoda::transfer::test;

namespace
{
// Both vectors grow together, so times[i] is the virtual time at which chunks[i] arrived.
struct WireLog
{
    std::vector<Bytes> chunks;
    std::vector<int64_t> times;
};

// The callback keeps a reference to completions, so the counter must outlive the request.
// Counting, instead of setting a flag, lets a test notice a second completion.
std::shared_ptr<SysExSendRequest> request (const Bytes& bytes, int& completions)
{
    return std::make_shared<SysExSendRequest> (bytes.data(), bytes.size(), [&completions] (SysExSendRequest&)
                                               { ++completions; });
}
} // namespace

TEST (VirtualMidiService, PacesSysExAtTheDestinationSpeedAndCompletesOnce)
{
    VirtualMidiService midi;
    WireLog wire;
    const auto dest = midi.addDestination ("In", [&] (const uint8_t* b, size_t n)
                                           {
        wire.chunks.emplace_back (b, b + n);
        wire.times.push_back (midi.getMillisecondCounter()); });
    ASSERT_TRUE (midi.setup ("Zq", {}));

    Bytes message (4096, 0x11);
    message.front() = 0xf0;
    message.back() = 0xf7;
    int completions = 0;
    ASSERT_TRUE (midi.sendSysEx (dest, request (message, completions)));

    // Stops one millisecond short of the end, so that a completion reported too early is caught.
    midi.advance (1310);
    EXPECT_EQ (completions, 0); // 4096 bytes at 3125 bytes a second take 1310.72 ms
    midi.advance (1);
    EXPECT_EQ (completions, 1);
    // Long after the end, the count must still be 1.
    midi.advance (5000);
    EXPECT_EQ (completions, 1);

    Bytes joined;
    for (auto& c : wire.chunks)
        joined.insert (joined.end(), c.begin(), c.end());
    EXPECT_EQ (joined, message);
    // The first chunk arrives when its last byte would have left the cable: 256 / 3125 s = 81.92
    // ms, rounded up to 82.
    EXPECT_EQ (wire.times.front(), 82); // 256 bytes
    EXPECT_EQ (wire.times.back(), 1311);

    // Faster pacing for the same destination.
    ASSERT_TRUE (midi.setMaxSysExSpeed (dest, 62500));
    const auto start = midi.getMillisecondCounter();
    ASSERT_TRUE (midi.sendSysEx (dest, request (message, completions)));
    // The counter is shared with the first message and already stands at 1, so 2 marks the end of
    // this one. 4096 bytes at 62500 bytes a second take 65.536 ms, seen as 66.
    midi.advanceUntil ([&]
                       { return completions == 2; },
                       5000);
    EXPECT_EQ (midi.getMillisecondCounter() - start, 66);
}

TEST (VirtualMidiService, AbandonedSendStopsAndStillCompletesOnce)
{
    VirtualMidiService midi;
    size_t bytesOnWire = 0;
    const auto dest = midi.addDestination ("In", [&] (const uint8_t*, size_t n)
                                           { bytesOnWire += n; });
    ASSERT_TRUE (midi.setup ("Zq", {}));

    // There is no F0 or F7 in here: the service takes the bytes as they come and doesn't ask for a
    // framed message.
    Bytes message (4096, 0x22);
    int completions = 0;
    auto r = request (message, completions);
    ASSERT_TRUE (midi.sendSysEx (dest, r));
    // At 3125 bytes a second 625 bytes are due after 200 ms, which is two full chunks of 256, so
    // the send is caught in the middle.
    midi.advance (200);
    // Setting complete from outside is how a sender gives up. The service must stop feeding the
    // wire and still run the completion callback, since its owner may be waiting for it.
    r->complete = true;
    midi.advance (5000);

    EXPECT_EQ (completions, 1);
    EXPECT_LT (bytesOnWire, 1024u);
    // bytesSent has to match what really went out, even for a send that was cut off. The test
    // keeps its own pointer to the request so that it can read this at the end.
    EXPECT_EQ (bytesOnWire, r->bytesSent.load());
}

TEST (VirtualMidiService, ContinuationPiecesReachTheWireUnchanged)
{
    VirtualMidiService midi;
    Bytes wire;
    const auto dest = midi.addDestination ("In", [&] (const uint8_t* b, size_t n)
                                           { wire.insert (wire.end(), b, b + n); });
    ASSERT_TRUE (midi.setup ("Zq", {}));

    // Long messages are sent in pieces, so a piece may lack the F0, the F7 or both. The service
    // must neither add nor reject anything.
    const Bytes first { 0xf0, 0x7e, 0x00, 0x01, 0x02 }, middle { 0x03, 0x04 }, last { 0xf7 };
    int completions = 0;
    // All three are queued before the clock moves, so the wire order depends on the service
    // keeping the order of the calls.
    for (auto* piece : { &first, &middle, &last })
        ASSERT_TRUE (midi.sendSysEx (dest, request (*piece, completions)));
    midi.advance (100);

    EXPECT_EQ (completions, 3);
    EXPECT_EQ (wire, (Bytes { 0xf0, 0x7e, 0x00, 0x01, 0x02, 0x03, 0x04, 0xf7 }));
}

TEST (VirtualMidiService, InputReachesTheClientOnlyFromTheConnectedSource)
{
    VirtualMidiService midi;
    const auto a = midi.addSource ("A", "Box");
    const auto b = midi.addSource ("B");
    std::vector<Bytes> got;
    ASSERT_TRUE (midi.setup ("Zq", [&] (const uint8_t* d, int n)
                             { got.emplace_back (d, d + n); }));

    // The display name is the device, a dash and the port. Without a device the dash stays in
    // front.
    EXPECT_EQ (midi.getSources()[0].getDisplayName(), "Box - A");
    EXPECT_EQ (midi.getSources()[1].getDisplayName(), "- B");

    // The client exists but has no source connected yet, so this message must be dropped and not
    // kept for later.
    midi.sendFromSource (a, { 0xf0, 0xf7 });
    midi.advance (1);
    EXPECT_TRUE (got.empty());

    ASSERT_TRUE (midi.connectSource (b));
    // The unconnected source sends first; a single message whose second byte is 0x02 proves that
    // only b came through.
    midi.sendFromSource (a, { 0xf0, 0x01, 0xf7 });
    midi.sendFromSource (b, { 0xf0, 0x02, 0xf7 });
    midi.advance (1);
    ASSERT_EQ (got.size(), 1u);
    EXPECT_EQ (got[0][1], 0x02);

    // A new client has no source connected.
    ASSERT_TRUE (midi.setup ("Zq", [&] (const uint8_t* d, int n)
                             { got.emplace_back (d, d + n); }));
    midi.sendFromSource (b, { 0xf0, 0x03, 0xf7 });
    midi.advance (1);
    EXPECT_EQ (got.size(), 1u);
}

TEST (AlsaMidiService, StartsWithoutASequencerAndReportsNoPorts)
{
    AlsaMidiService midi;
    // The outcome depends on the machine, so the device node decides what is expected and the test
    // can run with or without a sequencer.
    const bool sequencerPresent = juce::File ("/dev/snd/seq").exists();
    const auto made = midi.setup ("Zq", [] (const uint8_t*, int) {});

    EXPECT_EQ (made, sequencerPresent);
    EXPECT_EQ (midi.isAvailable(), sequencerPresent);

    if (! sequencerPresent)
    {
        EXPECT_TRUE (midi.getSources().empty());
        EXPECT_TRUE (midi.getDestinations().empty());
        EXPECT_TRUE (midi.getProblem().contains ("ALSA sequencer"));
        EXPECT_FALSE (midi.connectSource (0));
        EXPECT_FALSE (midi.createPrivateDestination ("Troll"));
        const Bytes message { 0xf0, 0xf7 };
        EXPECT_FALSE (midi.sendSysEx (0, std::make_shared<SysExSendRequest> (message.data(), message.size(), nullptr)));
        EXPECT_FALSE (midi.setup ("Zq", {})); // asking again is harmless
    }

    // Timed calls run on the service's own thread, MIDI or not.
    std::promise<std::thread::id> ran;
    midi.callAfter (5, [&ran]
                    { ran.set_value (std::this_thread::get_id()); });
    auto future = ran.get_future();
    // Waits with a limit before get(), which would block forever if the call never ran.
    ASSERT_EQ (future.wait_for (std::chrono::seconds (5)), std::future_status::ready);
    EXPECT_NE (future.get(), std::this_thread::get_id());
}

// The calls are registered as 60, 20, 40, 0, so registration order and due order differ and only
// sorting by due time passes.
TEST (AlsaMidiService, TimedCallsRunInTheirOrderOnOneThread)
{
    AlsaMidiService midi;
    std::mutex lock;
    std::vector<int> order;
    std::set<std::thread::id> threads;
    std::promise<void> done;

    const auto record = [&] (int n)
    {
        const std::scoped_lock sl (lock);
        order.push_back (n);
        threads.insert (std::this_thread::get_id());
        // The size passes 4 once, so the promise is set once; setting it again would throw.
        if (order.size() == 4)
            done.set_value();
    };
    midi.callAfter (60, [&]
                    { record (60); });
    midi.callAfter (20, [&]
                    { record (20); });
    midi.callAfter (40, [&]
                    { record (40); });
    midi.callAfter (0, [&]
                    { record (0); });

    ASSERT_EQ (done.get_future().wait_for (std::chrono::seconds (5)), std::future_status::ready);
    // The last call sets the promise while it still holds the lock. Taking the lock here waits
    // until that call has let go.
    const std::scoped_lock sl (lock);
    EXPECT_EQ (order, (std::vector<int> { 0, 20, 40, 60 }));
    EXPECT_EQ (threads.size(), 1u);
}

TEST (AlsaMidiService, EngineStartsWithoutMidiAndSaysSo)
{
    // The expectations below hold only without a sequencer, so a machine that has one skips them.
    if (juce::File ("/dev/snd/seq").exists())
        GTEST_SKIP() << "this machine has a sequencer";

    AlsaMidiService midi;
    RecordingView view;
    TransferEngine engine (midi, view, [] (std::function<void()> f)
                           { f(); });

    EXPECT_FALSE (engine.startMidi());
    EXPECT_FALSE (engine.isMidiAvailable());
    ASSERT_FALSE (view.statuses.isEmpty());
    // Only the start of the text is fixed; the reason after it comes from the service.
    EXPECT_TRUE (view.statuses[0].startsWith ("No MIDI available: "));
    EXPECT_TRUE (engine.getDestinationNames().isEmpty());
    EXPECT_FALSE (engine.chooseOutput (1));
    EXPECT_FALSE (engine.startReceive());

    auto data = share ("\xf0\x01\xf7", 3);
    EXPECT_FALSE (engine.startSend ({ { "a.syx", data } }, 0));
    // A refused send must not leave the engine believing that one is running.
    EXPECT_FALSE (engine.isSending());
}
