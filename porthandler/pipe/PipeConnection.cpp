#include "PipeConnection.h"

#include <juce_events/juce_events.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace dizoda::pipe
{
namespace
{
    // How long a write may make no progress before the link is given up as broken.
    constexpr int writeStallLimitMs = 2000;
    // Pause between two attempts of a client to reach its server when the pipe folder cannot be watched, and
    // after a resource shortage.
    constexpr int connectRetryMs = 10;
    // A client that watches the pipe folder tries again on every change there; this only bounds a missed one.
    constexpr int watchedConnectRetryMs = 250;

    bool isPrivateFolderOfUser (const char* path, uid_t uid, bool fixMode)
    {
        struct stat info
        {
        };

        if (::lstat (path, &info) != 0 || ! S_ISDIR (info.st_mode) || info.st_uid != uid)
            return false;

        if ((info.st_mode & 077) == 0)
            return true;

        return fixMode && ::chmod (path, 0700) == 0 && ::lstat (path, &info) == 0 && (info.st_mode & 077) == 0;
    }

    bool makeSocketAddress (const juce::File& file, sockaddr_un& address)
    {
        const auto path = file.getFullPathName();
        const auto numBytes = path.getNumBytesAsUTF8();

        if (numBytes + 1 > sizeof (address.sun_path))
            return false;

        std::memset (&address, 0, sizeof (address));
        address.sun_family = AF_UNIX;
        std::memcpy (address.sun_path, path.toRawUTF8(), numBytes);
        return true;
    }

    bool peerIsSameUser (int fd)
    {
        ucred credentials {};
        socklen_t size = sizeof (credentials);
        return ::getsockopt (fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 && credentials.uid == ::geteuid();
    }

    // For a client's end: the process that made the server's end listen (the kernel records it at listen()).
    bool serverIsProcess (int fd, int processId)
    {
        ucred credentials {};
        socklen_t size = sizeof (credentials);
        return processId > 0 && ::getsockopt (fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0
               && credentials.uid == ::geteuid() && credentials.pid == (pid_t) processId;
    }

    void closeIfOpen (int& fd)
    {
        if (fd >= 0)
            ::close (fd);

        fd = -1;
    }
} // namespace

juce::File getPrivatePipeFolder()
{
    const auto uid = ::geteuid();
    juce::String path;

    if (const auto* runtime = std::getenv ("XDG_RUNTIME_DIR"))
        if (runtime[0] == '/' && isPrivateFolderOfUser (runtime, uid, false))
            path = juce::String (juce::CharPointer_UTF8 (runtime)) + "/dizoda";

    if (path.isEmpty())
        path = "/tmp/dizoda-" + juce::String ((juce::uint64) uid);

    if (::mkdir (path.toRawUTF8(), 0700) != 0 && errno != EEXIST)
        return {};

    if (! isPrivateFolderOfUser (path.toRawUTF8(), uid, true))
        return {};

    return juce::File (path);
}

juce::String makeUniquePipeName()
{
    std::uint8_t bytes[8] {};

    if (::getrandom (bytes, sizeof (bytes), 0) != (ssize_t) sizeof (bytes))
    {
        juce::Random random;
        random.setSeedRandomly();

        for (auto& b : bytes)
            b = (std::uint8_t) random.nextInt (256);
    }

    return juce::String (basePipeName) + " " + juce::String::toHexString (bytes, (int) sizeof (bytes), 0);
}

bool isUsablePipeName (const juce::String& pipeName)
{
    return pipeName.isNotEmpty() && pipeName != "." && pipeName != ".." && ! pipeName.containsChar ('/')
           && pipeName.getNumBytesAsUTF8() <= 80;
}

//==============================================================================
struct PipeConnection::Callbacks
{
    explicit Callbacks (PipeConnection* o)
        : owner (o) {}

    juce::CriticalSection lock;
    PipeConnection* owner;
};

PipeConnection::PipeConnection (CallbackThread thread, std::uint32_t magicToUse)
    : callbackThread (thread), magic (magicToUse)
{
}

PipeConnection::~PipeConnection()
{
    disconnect();
}

bool PipeConnection::createPipe (const juce::String& pipeName, int timeoutMs)
{
    disconnect();

    if (! isUsablePipeName (pipeName))
        return false;

    const auto folder = getPrivatePipeFolder();

    if (folder == juce::File())
        return false;

    const auto file = folder.getChildFile (pipeName);
    sockaddr_un address {};

    if (! makeSocketAddress (file, address))
        return false;

    int fd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);

    if (fd < 0)
        return false;

    // The socket is made and listening under a temporary name, then renamed to its own: a client watching the
    // folder is woken by the rename (an event of the folder itself, which is cheap to watch, unlike changes of the
    // files in it) and finds the pipe accepting. A live server keeps its name; a socket left behind by a server that
    // died is replaced; anything else of that name is never touched.
    sockaddr_un temporary {};
    const bool renamed = makeSocketAddress (folder.getChildFile (".new " + juce::String::toHexString (juce::Random().nextInt64())), temporary);

    // Without waiting: a live server whose queue of clients is full would hold a blocking connect until it
    // accepts, and this runs on the message thread (a plug-in editor makes its hand-over pipe there). A local
    // socket that cannot be connected at once because that queue is full is live all the same.
    const auto isLiveServer = [&address]
    {
        const int probe = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);

        if (probe < 0)
            return true; // cannot tell: never replace what may be a live server

        const bool alive = ::connect (probe, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) == 0
                        || errno == EAGAIN || errno == EINPROGRESS;
        ::close (probe);
        return alive;
    };

    const auto takeName = [&]
    {
        // Atomically when the name is free, so two servers never both take it.
        if (renamed && ::renameat2 (AT_FDCWD, temporary.sun_path, AT_FDCWD, address.sun_path, RENAME_NOREPLACE) == 0)
            return true;

        if (renamed && errno != EEXIST && errno != EINVAL && errno != ENOSYS)
            return false;

        struct stat info
        {
        };

        if (::lstat (address.sun_path, &info) != 0)
            return errno == ENOENT && renamed && ::rename (temporary.sun_path, address.sun_path) == 0;

        if (! S_ISSOCK (info.st_mode) || isLiveServer())
            return false;

        return renamed ? ::rename (temporary.sun_path, address.sun_path) == 0
                       : ::unlink (address.sun_path) == 0 && ::bind (fd, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) == 0;
    };

    // What this server bound (and so must remove when it gives up): nothing yet.
    const char* ours = nullptr;
    bool listening = false;

    if (renamed)
    {
        if (::bind (fd, reinterpret_cast<const sockaddr*> (&temporary), sizeof (temporary)) == 0)
        {
            ours = temporary.sun_path;
            listening = ::listen (fd, 4) == 0 && ::chmod (temporary.sun_path, 0600) == 0 && takeName();
        }
    }
    else if (::bind (fd, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) == 0 || (errno == EADDRINUSE && takeName()))
    {
        // Without room for a temporary name: after listen, the change of mode wakes a watching client.
        ours = address.sun_path;
        listening = ::listen (fd, 4) == 0 && ::chmod (address.sun_path, 0600) == 0;
    }

    if (! listening)
    {
        ::close (fd);

        if (ours != nullptr)
            ::unlink (ours);

        return false;
    }

    wakeFd = ::eventfd (0, EFD_CLOEXEC | EFD_NONBLOCK);

    if (wakeFd < 0)
    {
        ::close (fd);
        ::unlink (address.sun_path);
        return false;
    }

    {
        const std::lock_guard<std::mutex> lock (stateLock);
        listenFd = fd;
        isServer = true;
        currentPipeName = pipeName;
        socketFile = file;
        timeout = timeoutMs;
    }

    callbacks = std::make_shared<Callbacks> (this);
    open = true;
    reader.start ([this]
                  { runServer(); });

    // Like a server pipe on the original platform, the connection counts as made as soon as the pipe exists.
    postConnectionMade();
    return true;
}

bool PipeConnection::connectToPipe (const juce::String& pipeName, int timeoutMs)
{
    return connectToRunningPipe (pipeName, timeoutMs, 0);
}

bool PipeConnection::connectToRunningPipe (const juce::String& pipeName, int timeoutMs, int serverProcessId)
{
    disconnect();

    if (! isUsablePipeName (pipeName))
        return false;

    const auto folder = getPrivatePipeFolder();
    sockaddr_un address {};

    if (folder == juce::File() || ! makeSocketAddress (folder.getChildFile (pipeName), address))
        return false;

    wakeFd = ::eventfd (0, EFD_CLOEXEC | EFD_NONBLOCK);

    if (wakeFd < 0)
        return false;

    {
        const std::lock_guard<std::mutex> lock (stateLock);
        isServer = false;
        currentPipeName = pipeName;
        socketFile = folder.getChildFile (pipeName);
        timeout = timeoutMs;
        expectedServerProcess = juce::jmax (0, serverProcessId);
    }

    callbacks = std::make_shared<Callbacks> (this);
    open = true;
    reader.start ([this]
                  { runClient(); });
    return true;
}

void PipeConnection::disconnect()
{
    if (callbacks != nullptr)
    {
        const juce::ScopedLock lock (callbacks->lock);
        callbacks->owner = nullptr;
    }

    stopping = true;

    if (wakeFd >= 0)
    {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write (wakeFd, &one, sizeof (one));
    }

    if (reader.joinable())
    {
        if (reader.isCurrentThread())
        {
            jassertfalse; // a reader-thread callback must not end its own connection
            reader.detach();
        }
        else
        {
            reader.join();
        }
    }

    {
        const std::lock_guard<std::mutex> writing (writeLock);
        const std::lock_guard<std::mutex> lock (stateLock);
        closeIfOpen (peerFd);
        closeIfOpen (listenFd);

        if (isServer && socketFile != juce::File())
            ::unlink (socketFile.getFullPathName().toRawUTF8());

        socketFile = juce::File();
        isServer = false;
    }

    closeIfOpen (wakeFd);
    markClosed();
    stopping = false;
}

bool PipeConnection::waitForPeer (int timeoutMs)
{
    std::unique_lock<std::mutex> lock (stateLock);

    peerAttached.wait_for (lock, std::chrono::milliseconds (juce::jmax (0, timeoutMs)), [this]
                           { return peerFd >= 0 || ! open; });

    return peerFd >= 0;
}

bool PipeConnection::isPeerAttached() const
{
    const std::lock_guard<std::mutex> lock (stateLock);
    return peerFd >= 0;
}

juce::String PipeConnection::getPipeName() const
{
    const std::lock_guard<std::mutex> lock (stateLock);
    return currentPipeName;
}

juce::File PipeConnection::getPipeFile() const
{
    const std::lock_guard<std::mutex> lock (stateLock);
    return socketFile;
}

bool PipeConnection::sendMessage (const juce::MemoryBlock& payload)
{
    int waitMs = 0;

    {
        const std::lock_guard<std::mutex> lock (stateLock);
        waitMs = timeout;
    }

    return send (payload, waitMs, true);
}

bool PipeConnection::sendMessageWithin (const juce::MemoryBlock& payload, int peerWaitMs)
{
    return send (payload, peerWaitMs, true);
}

bool PipeConnection::trySendMessage (const juce::MemoryBlock& payload)
{
    return send (payload, 0, false);
}

bool PipeConnection::send (const juce::MemoryBlock& payload, int peerWaitMs, bool mayWaitForRoom)
{
    if (payload.getSize() > 0xffffffffu)
        return false;

    const auto frame = encodeFrame (payload, magic);
    std::unique_lock<std::mutex> writing (writeLock, std::defer_lock);

    // A send that may not wait does not queue behind another one that is waiting either.
    if (mayWaitForRoom)
        writing.lock();
    else if (! writing.try_lock())
        return false;

    int fd = -1;

    {
        std::unique_lock<std::mutex> lock (stateLock);

        if (! open)
            return false;

        if (peerWaitMs > 0)
            peerAttached.wait_for (lock, std::chrono::milliseconds (peerWaitMs), [this]
                                   { return peerFd >= 0 || ! open; });

        fd = peerFd;
    }

    if (fd < 0)
        return false;

    auto* data = static_cast<const char*> (frame.getData());
    size_t remaining = frame.getSize();

    while (remaining > 0)
    {
        const auto sent = ::send (fd, data, remaining, MSG_NOSIGNAL | MSG_DONTWAIT);

        if (sent > 0)
        {
            data += sent;
            remaining -= (size_t) sent;
            continue;
        }

        if (sent < 0 && errno == EINTR)
            continue;

        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && ! mayWaitForRoom && remaining == frame.getSize())
            return false; // nothing of it was written: the stream is whole

        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        {
            pollfd fds[2] = { { fd, POLLOUT, 0 }, { wakeFd, POLLIN, 0 } };
            const auto ready = ::poll (fds, 2, writeStallLimitMs);

            if (ready > 0 && (fds[1].revents & POLLIN) == 0)
                continue;
        }

        // A frame that cannot be finished would tear the stream: give the link up so both ends notice.
        if (remaining != frame.getSize())
            ::shutdown (fd, SHUT_RDWR);

        return false;
    }

    return true;
}

//==============================================================================
bool PipeConnection::waitForWake (int fd, short events, int timeoutMs)
{
    pollfd fds[2] = { { fd, events, 0 }, { wakeFd, POLLIN, 0 } };

    for (;;)
    {
        const auto ready = ::poll (fds, 2, timeoutMs);

        if (ready < 0 && errno == EINTR)
            continue;

        return ! stopping && (ready <= 0 || (fds[1].revents & POLLIN) == 0);
    }
}

bool PipeConnection::readFromPeer (int fd, FrameReader& frameReader)
{
    if (! waitForWake (fd, POLLIN, -1))
        return false;

    char buffer[65536];
    const auto numRead = ::read (fd, buffer, sizeof (buffer));

    if (numRead < 0)
        return errno == EINTR || errno == EAGAIN;

    if (numRead == 0)
        return false;

    frameReader.feed (buffer, (size_t) numRead, [this] (juce::MemoryBlock&& message)
                      {
        if (! stopping)
            postMessage (std::move (message)); });
    numDroppedFrames = frameReader.getNumDropped();
    return true;
}

void PipeConnection::markClosed()
{
    // Under the lock a waiter checks it with, so a waiter cannot miss the change and sleep out its time-out.
    {
        const std::lock_guard<std::mutex> lock (stateLock);
        open = false;
    }

    peerAttached.notify_all();
}

void PipeConnection::attachPeer (int fd)
{
    {
        const std::lock_guard<std::mutex> lock (stateLock);
        peerFd = fd;
    }

    peerAttached.notify_all();
}

void PipeConnection::detachPeer()
{
    const std::lock_guard<std::mutex> writing (writeLock);
    const std::lock_guard<std::mutex> lock (stateLock);
    closeIfOpen (peerFd);
}

void PipeConnection::runServer()
{
    FrameReader frameReader (magic);

    while (! stopping)
    {
        if (! waitForWake (listenFd, POLLIN, -1))
            return;

        const int fd = ::accept4 (listenFd, nullptr, nullptr, SOCK_CLOEXEC);

        if (fd < 0)
        {
            if (errno == EINTR || errno == EAGAIN || errno == ECONNABORTED)
                continue;

            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
            {
                waitForWake (-1, 0, connectRetryMs);
                continue;
            }

            // The pipe itself failed: that, and only that, is a lost connection for a server.
            markClosed();
            postConnectionLost();
            return;
        }

        if (! peerIsSameUser (fd))
        {
            ::close (fd);
            continue;
        }

        frameReader.reset();
        attachPeer (fd);

        while (readFromPeer (fd, frameReader))
        {
        }

        // The client went away: wait for the next one, as a server pipe does; only peerLeft() hears of it.
        detachPeer();

        if (! stopping)
        {
            ++numPeersLeft;
            postPeerLeft();
        }
    }
}

void PipeConnection::serveServer (int fd, FrameReader& frameReader)
{
    attachPeer (fd);
    postConnectionMade();

    while (readFromPeer (fd, frameReader))
    {
    }

    detachPeer();

    // A client's link ends with its server: it is closed for good, and told so unless it is being stopped.
    if (stopping)
        return;

    markClosed();
    postConnectionLost();
}

void PipeConnection::runClient()
{
    sockaddr_un address {};
    const auto pipeFile = getPipeFile();

    if (! makeSocketAddress (pipeFile, address))
        return;

    FrameReader frameReader (magic);
    int serverProcess = 0;

    {
        const std::lock_guard<std::mutex> lock (stateLock);
        serverProcess = expectedServerProcess;
    }

    // A server that must already be running is tried once, and only the process named may be at the other end.
    // Nothing is watched for it (closing a watch costs the kernel milliseconds).
    // Not blocking either: a server whose queue of clients is full is not waited for (the caller starts its own).
    if (serverProcess > 0)
    {
        const int fd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);

        if (fd >= 0 && ::connect (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) == 0
            && serverIsProcess (fd, serverProcess))
        {
            serveServer (fd, frameReader);
            return;
        }

        if (fd >= 0)
            ::close (fd);

        markClosed();
        return;
    }

    // The server is usually not there yet (its process is just starting): rather than trying again at fixed
    // intervals, the client watches the pipe folder and tries as soon as something there changes. Watched before
    // the first try, so a pipe made in between is not missed.
    int folderWatch = ::inotify_init1 (IN_NONBLOCK | IN_CLOEXEC);

    if (folderWatch >= 0
        && ::inotify_add_watch (folderWatch, pipeFile.getParentDirectory().getFullPathName().toRawUTF8(), IN_CREATE | IN_MOVED_TO) < 0)
        closeIfOpen (folderWatch);

    struct WatchCloser
    {
        int& fd;
        ~WatchCloser() { closeIfOpen (fd); }
    } closer { folderWatch };

    while (! stopping)
    {
        // Not blocking: a server whose queue of clients is full would hold a blocking connect, and with it a
        // disconnect (on the message thread) that joins this thread. Such a server is tried again later.
        const int fd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);

        if (fd >= 0 && ::connect (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) == 0
            && peerIsSameUser (fd))
        {
            closeIfOpen (folderWatch);
            serveServer (fd, frameReader);
            return;
        }

        if (fd >= 0)
            ::close (fd);

        if (folderWatch < 0)
        {
            if (! waitForWake (-1, 0, connectRetryMs))
                return;

            continue;
        }

        if (! waitForWake (folderWatch, POLLIN, watchedConnectRetryMs))
            return;

        // Only the wake-up matters: the events are read away so the next wait sleeps again.
        char events[4096];

        while (::read (folderWatch, events, sizeof (events)) > 0)
        {
        }
    }
}

//==============================================================================
void PipeConnection::postEvent (void (PipeConnection::*event)())
{
    if (callbackThread == CallbackThread::readerThread)
    {
        (this->*event)();
        return;
    }

    juce::MessageManager::callAsync ([cb = callbacks, event]
                                     {
        const juce::ScopedLock lock (cb->lock);

        if (cb->owner != nullptr)
            (cb->owner->*event)(); });
}

void PipeConnection::postConnectionMade() { postEvent (&PipeConnection::connectionMade); }
void PipeConnection::postConnectionLost() { postEvent (&PipeConnection::connectionLost); }
void PipeConnection::postPeerLeft() { postEvent (&PipeConnection::peerLeft); }

void PipeConnection::postMessage (juce::MemoryBlock&& message)
{
    if (callbackThread == CallbackThread::readerThread)
    {
        messageReceived (message);
        return;
    }

    juce::MessageManager::callAsync ([cb = callbacks, m = std::move (message)]
                                     {
        const juce::ScopedLock lock (cb->lock);

        if (cb->owner != nullptr)
            cb->owner->messageReceived (m); });
}
} // namespace dizoda::pipe
