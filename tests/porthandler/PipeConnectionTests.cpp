#include "PipeConnection.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <future>
#include <thread>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace dizoda::pipe;

namespace
{
// One end that records what it gets, with its callbacks on the reader thread.
class RecordingEnd : public PipeConnection
{
public:
    explicit RecordingEnd (CallbackThread thread = CallbackThread::readerThread)
        : PipeConnection (thread) {}
    ~RecordingEnd() override { disconnect(); }

    void connectionMade() override { ++made; }
    void connectionLost() override { ++lost; }

    void messageReceived (const juce::MemoryBlock& message) override
    {
        const std::lock_guard<std::mutex> lock (mutex);
        messages.push_back (message);
        arrived.notify_all();
    }

    bool waitForMessages (size_t count, int timeoutMs = 3000)
    {
        std::unique_lock<std::mutex> lock (mutex);
        return arrived.wait_for (lock, std::chrono::milliseconds (timeoutMs), [&]
                                 { return messages.size() >= count; });
    }

    std::vector<juce::String> texts()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        std::vector<juce::String> result;

        for (auto& m : messages)
            result.push_back (splitPayload (m).getText());

        return result;
    }

    std::atomic<int> made { 0 }, lost { 0 };
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<juce::MemoryBlock> messages;
};

bool waitFor (const std::function<bool()>& condition, int timeoutMs = 3000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        juce::Thread::sleep (2);
    }

    return true;
}

int rawConnect (const juce::File& file)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strncpy (address.sun_path, file.getFullPathName().toRawUTF8(), sizeof (address.sun_path) - 1);
    const int fd = ::socket (AF_UNIX, SOCK_STREAM, 0);

    if (::connect (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0)
    {
        ::close (fd);
        return -1;
    }

    return fd;
}

void rawWrite (int fd, const juce::MemoryBlock& block)
{
    ASSERT_EQ (::write (fd, block.getData(), block.getSize()), (ssize_t) block.getSize());
}
} // namespace

TEST (PipeConnection, PrivateFolderAndUniqueNames)
{
    const auto folder = getPrivatePipeFolder();
    ASSERT_NE (folder, juce::File());
    struct stat info
    {
    };
    ASSERT_EQ (::lstat (folder.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_TRUE (S_ISDIR (info.st_mode));
    EXPECT_EQ (info.st_mode & 0777, 0700u);
    EXPECT_EQ (info.st_uid, ::geteuid());

    const auto a = makeUniquePipeName(), b = makeUniquePipeName();
    EXPECT_NE (a, b);
    EXPECT_TRUE (a.startsWith ("Zelk Dizoda MidiPorthandler pipe "));
    EXPECT_TRUE (isUsablePipeName (a));

    for (auto bad : { "", ".", "..", "../escape", "a/b" })
        EXPECT_FALSE (isUsablePipeName (bad)) << bad;
}

TEST (PipeConnection, ClientWaitsForTheServerAndBothDirectionsWork)
{
    const auto name = makeUniquePipeName();
    RecordingEnd client, server;

    // The client comes first: a send finds no server and fails after the time-out.
    ASSERT_TRUE (client.connectToPipe (name, 50));
    const auto start = juce::Time::getMillisecondCounter();
    EXPECT_FALSE (client.sendMessage (makeTextPayload ("init")));
    EXPECT_GE (juce::Time::getMillisecondCounter() - start, 40u);

    ASSERT_TRUE (server.createPipe (name, 50));
    EXPECT_EQ (server.made.load(), 1); // made as soon as the pipe exists
    // The reader attaches the peer, then tells of it: wait for both before counting.
    ASSERT_TRUE (waitFor ([&]
                          { return client.isPeerAttached() && client.made.load() > 0; }));
    EXPECT_EQ (client.made.load(), 1);

    EXPECT_TRUE (client.sendMessage (makeTextPayload ("init")));
    EXPECT_TRUE (server.waitForMessages (1));
    EXPECT_TRUE (server.sendMessage (makeTextPayload ("openMidiOut-OK")));
    EXPECT_TRUE (client.waitForMessages (1));
    EXPECT_EQ (client.texts(), std::vector<juce::String> { "openMidiOut-OK" });

    // An idle link does not time out.
    juce::Thread::sleep (300);
    EXPECT_TRUE (client.sendMessage (makeTextPayload ("quit")));
    EXPECT_TRUE (server.waitForMessages (2));
    EXPECT_EQ (server.texts(), (std::vector<juce::String> { "init", "quit" }));

    // The socket lives in the private folder, readable by its owner only.
    struct stat info
    {
    };
    ASSERT_EQ (::stat (server.getPipeFile().getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (server.getPipeFile().getParentDirectory(), getPrivatePipeFolder());
    EXPECT_EQ (info.st_mode & 077, 0u);
}

TEST (PipeConnection, ServerWaitsForTheNextClientWhenOneLeaves)
{
    const auto name = makeUniquePipeName();
    RecordingEnd server;
    ASSERT_TRUE (server.createPipe (name, 50));

    // Nobody attached: a send fails after the time-out, the pipe stays.
    EXPECT_FALSE (server.sendMessage (makeKeepAlivePayload()));
    EXPECT_TRUE (server.isConnected());

    {
        RecordingEnd first;
        ASSERT_TRUE (first.connectToPipe (name, 50));
        ASSERT_TRUE (waitFor ([&] { return first.isPeerAttached(); }));
        ASSERT_TRUE (first.sendMessage (makeTextPayload ("one")));
        ASSERT_TRUE (server.waitForMessages (1));
    }

    ASSERT_TRUE (waitFor ([&]
                          { return ! server.isPeerAttached(); }));
    EXPECT_FALSE (server.sendMessage (makeKeepAlivePayload()));
    EXPECT_EQ (server.lost.load(), 0);

    RecordingEnd second;
    ASSERT_TRUE (second.connectToPipe (name, 50));
    ASSERT_TRUE (waitFor ([&] { return second.isPeerAttached(); }));
    ASSERT_TRUE (second.sendMessage (makeTextPayload ("two")));
    ASSERT_TRUE (server.waitForMessages (2));
    EXPECT_TRUE (server.sendMessage (makeKeepAlivePayload()));
    ASSERT_TRUE (second.waitForMessages (1));
}

TEST (PipeConnection, ClientReportsLossWhenTheServerGoes)
{
    const auto name = makeUniquePipeName();
    RecordingEnd client;
    auto server = std::make_unique<RecordingEnd>();
    ASSERT_TRUE (server->createPipe (name, 50));
    ASSERT_TRUE (client.connectToPipe (name, 50));
    ASSERT_TRUE (waitFor ([&] { return client.isPeerAttached(); }));
    ASSERT_TRUE (client.sendMessage (makeTextPayload ("init")));

    server.reset();
    EXPECT_TRUE (waitFor ([&]
                          { return client.lost.load() == 1; }));
    EXPECT_FALSE (client.isConnected());
    EXPECT_FALSE (client.sendMessage (makeTextPayload ("init")));
    EXPECT_FALSE (getPrivatePipeFolder().getChildFile (name).exists()); // the server removed its socket
}

TEST (PipeConnection, LiveNameIsRefusedStaleSocketIsReplaced)
{
    const auto name = makeUniquePipeName();
    RecordingEnd first, second;
    ASSERT_TRUE (first.createPipe (name, 50));
    EXPECT_FALSE (second.createPipe (name, 50));

    // A socket file left by a dead server.
    const auto path = getPrivatePipeFolder().getChildFile (name);
    first.disconnect();
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strncpy (address.sun_path, path.getFullPathName().toRawUTF8(), sizeof (address.sun_path) - 1);
    const int stale = ::socket (AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ (::bind (stale, reinterpret_cast<sockaddr*> (&address), sizeof (address)), 0);
    ::close (stale);
    ASSERT_TRUE (path.exists());
    EXPECT_TRUE (second.createPipe (name, 50));

    // A name that is not a socket (a plain file) is never removed.
    const auto plainName = makeUniquePipeName();
    const auto plain = getPrivatePipeFolder().getChildFile (plainName);
    ASSERT_TRUE (plain.replaceWithText ("keep me"));
    RecordingEnd third;
    EXPECT_FALSE (third.createPipe (plainName, 50));
    EXPECT_EQ (plain.loadFileAsString(), "keep me");
    plain.deleteFile();
}

TEST (PipeConnection, GarbageFramesAreDroppedWithoutEndingTheLink)
{
    const auto name = makeUniquePipeName();
    RecordingEnd server;
    ASSERT_TRUE (server.createPipe (name, 50));
    const int fd = rawConnect (server.getPipeFile());
    ASSERT_GE (fd, 0);

    juce::MemoryBlock garbage;
    garbage.append ("\x01\x02\x03\x04\x05\x06\x07\x08", 8); // wrong magic
    garbage.append (encodeFrame (makeTextPayload ("x"), 0xdeadbeef).getData(), 8); // wrong magic, header only
    const std::uint8_t oversized[] = { 0x2c, 0x9e, 0xb4, 0xf2, 0xff, 0xff, 0x0f, 0x00 }; // ~1 MiB, skipped
    garbage.append (oversized, sizeof (oversized));
    garbage.setSize (garbage.getSize() + 0x0fffff, true);
    rawWrite (fd, garbage);
    rawWrite (fd, encodeFrame (makeTextPayload ("still here")));

    ASSERT_TRUE (server.waitForMessages (1));
    EXPECT_EQ (server.texts(), std::vector<juce::String> { "still here" });
    EXPECT_EQ (server.getNumDroppedFrames(), 3);
    EXPECT_TRUE (server.sendMessage (makeTextPayload ("openMidiIn-OK")));
    ::close (fd);
}

TEST (PipeConnection, WholeBankDumpTravelsAsOneFrame)
{
    const auto name = makeUniquePipeName();
    RecordingEnd server, client;
    ASSERT_TRUE (server.createPipe (name, 50));
    ASSERT_TRUE (client.connectToPipe (name, 50));
    ASSERT_TRUE (waitFor ([&] { return client.isPeerAttached(); }));
    ASSERT_TRUE (waitFor ([&] { return server.isPeerAttached(); }));

    std::vector<std::uint8_t> dump (largestMidiMessageSize);

    for (size_t i = 0; i < dump.size(); ++i)
        dump[i] = (std::uint8_t) (i & 0x7f);

    dump.front() = 0xf0;
    dump.back() = 0xf7;

    // Several threads send at once: frames never interleave.
    std::vector<std::thread> senders;

    for (int t = 0; t < 3; ++t)
        senders.emplace_back ([&]
                              { EXPECT_TRUE (server.sendMessage (makeMidiPayload (dump.data(), dump.size()))); });

    for (auto& s : senders)
        s.join();

    ASSERT_TRUE (client.waitForMessages (3));

    for (auto& m : client.messages)
    {
        const auto payload = splitPayload (m);
        EXPECT_EQ (payload.kind, midiKind);
        ASSERT_EQ (payload.body.getSize(), dump.size());
        EXPECT_EQ (std::memcmp (payload.body.getData(), dump.data(), dump.size()), 0);
    }
}

TEST (PipeConnection, TwoPairsNeverCross)
{
    RecordingEnd serverA, serverB, clientA, clientB;
    const auto nameA = makeUniquePipeName(), nameB = makeUniquePipeName();
    ASSERT_TRUE (serverA.createPipe (nameA, 50));
    ASSERT_TRUE (serverB.createPipe (nameB, 50));
    ASSERT_TRUE (clientB.connectToPipe (nameB, 50));
    ASSERT_TRUE (waitFor ([&] { return clientB.isPeerAttached(); }));
    ASSERT_TRUE (clientA.connectToPipe (nameA, 50));
    ASSERT_TRUE (waitFor ([&] { return clientA.isPeerAttached(); }));
    ASSERT_TRUE (clientA.sendMessage (makeTextPayload ("for A")));
    ASSERT_TRUE (clientB.sendMessage (makeTextPayload ("for B")));
    ASSERT_TRUE (serverA.waitForMessages (1));
    ASSERT_TRUE (serverB.waitForMessages (1));
    EXPECT_EQ (serverA.texts(), std::vector<juce::String> { "for A" });
    EXPECT_EQ (serverB.texts(), std::vector<juce::String> { "for B" });
}

TEST (PipeConnection, MessageThreadCallbacksStopWithTheConnection)
{
    const auto name = makeUniquePipeName();
    RecordingEnd client;
    auto server = std::make_unique<RecordingEnd> (PipeConnection::CallbackThread::messageThread);
    ASSERT_TRUE (server->createPipe (name, 50));
    ASSERT_TRUE (client.connectToPipe (name, 50));
    ASSERT_TRUE (waitFor ([&] { return client.isPeerAttached(); }));
    ASSERT_TRUE (client.sendMessage (makeTextPayload ("first")));
    EXPECT_TRUE (dizoda::test::pumpUntil ([&]
                                          { return server->texts().size() == 1; },
                                          3000));
    EXPECT_EQ (server->made.load(), 1);

    // Messages still queued for the message thread are not delivered to a destroyed end.
    ASSERT_TRUE (client.sendMessage (makeTextPayload ("second")));
    juce::Thread::sleep (50);
    server.reset();
    dizoda::test::pumpMessages (50);
}

namespace
{
// A server that listens under the name but never accepts, with its queue of clients full: a blocking connect to it
// waits until the server closes.
struct BusyServer
{
    explicit BusyServer (const juce::String& name)
        : path (getPrivatePipeFolder().getChildFile (name))
    {
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::strncpy (address.sun_path, path.getFullPathName().toRawUTF8(), sizeof (address.sun_path) - 1);
        listener = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);

        if (::bind (listener, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0 || ::listen (listener, 0) != 0)
            return;

        while (queued.size() < 64)
        {
            const int fd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);

            if (::connect (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0)
            {
                full = errno == EAGAIN;
                ::close (fd);
                break;
            }

            queued.push_back (fd);
        }
    }

    // Lets a connect that is stuck on it go (it is refused).
    void close()
    {
        for (auto& fd : queued)
            ::close (fd);

        queued.clear();

        if (listener >= 0)
            ::close (listener);

        listener = -1;
    }

    ~BusyServer()
    {
        close();
        path.deleteFile();
    }

    juce::File path;
    int listener = -1;
    std::vector<int> queued;
    bool full = false;
};

// Runs the call on a thread of its own; false when it has not returned within the time-out (the server is then
// closed, so the call ends and the test can go on).
bool returnsWhileTheServerIsBusy (BusyServer& busy, const std::function<void()>& call)
{
    auto done = std::async (std::launch::async, call);
    const bool returned = done.wait_for (std::chrono::seconds (20)) == std::future_status::ready;

    if (! returned)
        busy.close();

    done.get();
    return returned;
}
} // namespace

TEST (PipeConnection, NeitherEndWaitsForABusyServer)
{
    const auto name = makeUniquePipeName();
    BusyServer busy (name);
    ASSERT_TRUE (busy.full);

    // A second server of that name (a plug-in editor making its hand-over pipe on the message thread) is refused
    // at once: the name belongs to a live server.
    bool created = true;
    EXPECT_TRUE (returnsWhileTheServerIsBusy (busy, [&] {
        RecordingEnd second;
        created = second.createPipe (name, 50);
    }));
    EXPECT_FALSE (created);

    // A client keeps trying to reach it, and can be ended meanwhile (the standalone's probe is, on the message
    // thread). The pause gives its reader the time to try.
    EXPECT_TRUE (returnsWhileTheServerIsBusy (busy, [&] {
        RecordingEnd client;
        EXPECT_TRUE (client.connectToPipe (name, 50));
        std::this_thread::sleep_for (std::chrono::milliseconds (300));
        client.disconnect();
    }));

    // Once the server takes clients, the client reaches it.
    busy.close();
    busy.path.deleteFile();
    RecordingEnd server, client;
    ASSERT_TRUE (client.connectToPipe (name, 50));
    ASSERT_TRUE (server.createPipe (name, 50));
    ASSERT_TRUE (waitFor ([&] { return client.isPeerAttached() && server.isPeerAttached(); }, 10000));
    ASSERT_TRUE (client.sendMessage (makeTextPayload ("after")));
    ASSERT_TRUE (server.waitForMessages (1, 10000));
    EXPECT_EQ (server.texts(), std::vector<juce::String> { "after" });
}

TEST (PipeConnection, TrySendNeverWaitsAndNeverTearsTheStream)
{
    const auto name = makeUniquePipeName();
    RecordingEnd client;

    // No peer: refused at once, with or without a server to come.
    ASSERT_TRUE (client.connectToPipe (name, 60000));
    EXPECT_FALSE (client.trySendMessage (makeTextPayload ("nobody")));

    // A server that accepts and does not read yet: the pipe fills, and a try then fails without writing part of a frame.
    const auto path = getPrivatePipeFolder().getChildFile (name);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strncpy (address.sun_path, path.getFullPathName().toRawUTF8(), sizeof (address.sun_path) - 1);
    const int listener = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_EQ (::bind (listener, reinterpret_cast<sockaddr*> (&address), sizeof (address)), 0);
    ASSERT_EQ (::listen (listener, 4), 0);
    ASSERT_TRUE (waitFor ([&] { return client.isPeerAttached(); }, 10000));
    const int peer = ::accept (listener, nullptr, nullptr);
    ASSERT_GE (peer, 0);

    int taken = 0;
    const auto start = juce::Time::getMillisecondCounterHiRes();

    while (taken < 100000 && client.trySendMessage (makeTextPayload ("frame " + juce::String (taken))))
        ++taken;

    // Each refused or taken try returned at once; the pipe's two-second stall limit was never reached.
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 1500.0);
    EXPECT_GT (taken, 0);
    EXPECT_LT (taken, 100000);
    EXPECT_TRUE (client.isPeerAttached());

    // Everything taken arrives whole and in order, and the link goes on.
    FrameReader reader;
    std::vector<juce::String> arrived;
    const auto deliver = [&] (juce::MemoryBlock&& m) { arrived.push_back (splitPayload (m).getText()); };
    char buffer[65536];
    ::fcntl (peer, F_SETFL, O_NONBLOCK);

    ASSERT_TRUE (waitFor ([&] {
        for (ssize_t n; (n = ::read (peer, buffer, sizeof (buffer))) > 0;)
            reader.feed (buffer, (size_t) n, deliver);
        return (int) arrived.size() >= taken;
    }, 10000));
    ASSERT_TRUE (client.trySendMessage (makeTextPayload ("last")));
    ASSERT_TRUE (waitFor ([&] {
        for (ssize_t n; (n = ::read (peer, buffer, sizeof (buffer))) > 0;)
            reader.feed (buffer, (size_t) n, deliver);
        return (int) arrived.size() == taken + 1;
    }, 10000));

    EXPECT_EQ (reader.getNumDropped(), 0);
    for (int i = 0; i < taken; ++i)
        ASSERT_EQ (arrived[(size_t) i], "frame " + juce::String (i));
    EXPECT_EQ (arrived.back(), "last");

    client.disconnect();
    ::close (peer);
    ::close (listener);
    path.deleteFile();
}
