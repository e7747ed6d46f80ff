#pragma once

#include <juce_core/juce_core.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

/** How every program sends MIDI to a sequencer port: the editor's direct ports, the port handler's ports and the
    transfer tool. The sequencer takes one event at a time and refuses an event larger than the sending client's
    output pool (about 14 KB by default), so a SysEx message goes out as consecutive SysEx events of a few hundred
    bytes each: the first with its F0, continuation events as they are, the last with its F7. While the output is
    full the writer waits for room instead of dropping, and it keeps to the line's pace so the port can drain.
*/
namespace dizoda::seq
{
/** The most bytes one SysEx event carries. */
constexpr size_t maxSysexEventBytes = 256;

/** Bytes a second of a MIDI cable. */
constexpr int dinBytesPerSecond = 3125;

/** How long a write waits for room in an output that stays full before it gives up. */
constexpr int fullOutputTimeoutMs = 3000;

/** One destination as the sending client meets it: it takes events, or says it is full, or refuses. */
class EventPort
{
public:
    enum class Write
    {
        done,
        full, // no room now: wait for room and try again
        refused // the event will never be taken; `problem` says why
    };

    virtual ~EventPort() = default;

    /** One piece of a SysEx message as one variable-length event: bytes as they are, F0 and F7 included where the
        piece has them. */
    virtual Write writeSysexEvent (const std::uint8_t* bytes, size_t size, juce::String& problem) = 0;

    /** One message that is not SysEx (channel, system common or real-time) as its own event. */
    virtual Write writeShortEvent (const std::uint8_t* bytes, size_t size, juce::String& problem) = 0;

    /** Waits at most `milliseconds` for room in the output. */
    virtual void waitForRoom (int milliseconds) = 0;
};

/** The pace of a line: bytes may be written ahead of what the line has carried by at most `leadBytes`. */
class LinePace
{
public:
    using Clock = std::chrono::steady_clock;

    explicit LinePace (int bytesPerSecond = dinBytesPerSecond, size_t leadBytes = maxSysexEventBytes);

    /** When `size` more bytes may be written (now or later). */
    Clock::time_point whenMayWrite() const;

    /** `size` bytes were written now. */
    void wrote (size_t size);

    int getBytesPerSecond() const noexcept { return bytesPerSecond; }

private:
    Clock::duration timeOf (size_t size) const;

    const int bytesPerSecond;
    const Clock::duration lead;
    Clock::time_point lineFreeAt {};
};

struct WriteResult
{
    bool sent = true;
    juce::String problem;
};

/** Writes bytes of SysEx (a whole message, or a raw piece of one) as events of at most maxSysexEventBytes, each
    when the pace allows it (no pace: at once), waiting while the output is full. Gives up when the port refuses an
    event, when it stays full for fullTimeoutMs, or when shouldStop says so. */
WriteResult writeSysex (EventPort& port, const std::uint8_t* bytes, size_t size, LinePace* pace,
                        const std::function<bool()>& shouldStop = {}, int fullTimeoutMs = fullOutputTimeoutMs);

/** Writes one whole MIDI message: SysEx as above, anything else as one event. */
WriteResult writeMessage (EventPort& port, const std::uint8_t* bytes, size_t size, LinePace* pace,
                          const std::function<bool()>& shouldStop = {}, int fullTimeoutMs = fullOutputTimeoutMs);

/** An output whose sends return at once: the messages go out in order on a thread of the output's own, paced.
    Each send may say when its message has left or why it could not. */
class QueuedMidiOutput
{
public:
    /** Called once per send that asked for it, on the output's thread: sent, or not and why. */
    using Done = std::function<void (bool sent, const juce::String& problem)>;

    QueuedMidiOutput (std::unique_ptr<EventPort> port, int bytesPerSecond = dinBytesPerSecond, int fullTimeoutMs = fullOutputTimeoutMs);

    /** The message being written stops at its next event; what is still queued is dropped, its Done told so. */
    ~QueuedMidiOutput();

    void send (const std::uint8_t* bytes, size_t size, Done done = {});

    /** Waits until everything queued so far has been written (tests). */
    bool waitUntilIdle (int timeoutMs) const;

private:
    struct Item
    {
        std::vector<std::uint8_t> bytes;
        Done done;
    };

    void run();

    std::unique_ptr<EventPort> port;
    LinePace pace;
    const int fullTimeoutMs;

    mutable std::mutex lock;
    mutable std::condition_variable changed;
    std::deque<Item> queue;
    bool busy = false, stopping = false;
    std::thread worker;
};
} // namespace dizoda::seq
