#include "PortHandlerDeployment.h"

#include "DataFolder.h"
#include "PipeConnection.h"

#include <cerrno>
#include <ctime>
#include <mutex>
#include <optional>
#include <fcntl.h>
#include <csignal>
#include <sched.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace dizoda
{
const char* const portHandlerExecutableName = "Dizoda MidiPortHandler(x64)";
const char* const pluginMidiPortKey = "pluginMIDIPort";
const char* const directAccessTransport = "directAccess";
const char* const childProcessTransport = "childProcess";
const char* const pipeConnectionTransport = "pipeConnection";

namespace
{
    bool fileHoldsExactly (const juce::File& file, const void* data, size_t size)
    {
        if (! file.existsAsFile() || file.getSize() != (juce::int64) size)
            return false;

        juce::FileInputStream in (file);

        if (! in.openedOk())
            return false;

        std::vector<char> buffer (65536);
        size_t offset = 0;

        while (offset < size)
        {
            const auto wanted = (int) std::min (buffer.size(), size - offset);

            if (in.read (buffer.data(), wanted) != wanted
                || std::memcmp (buffer.data(), static_cast<const char*> (data) + offset, (size_t) wanted) != 0)
                return false;

            offset += (size_t) wanted;
        }

        return in.isExhausted();
    }

    bool makeOwnerExecutable (const juce::File& file)
    {
        return ::chmod (file.getFullPathName().toRawUTF8(), 0700) == 0;
    }

    // Opens the handler for starting it: read-only, not through a link, a plain file of this user that nobody else
    // may write, holding exactly the bytes the plug-in carries. What is started later is what this descriptor
    // holds, so renaming another file into its place after the check changes nothing. -1 and the reason otherwise.
    int openCheckedExecutable (const juce::File& file, const void* data, size_t size, juce::String& whyNot)
    {
        const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);

        if (fd < 0)
        {
            // A missing file is the plain "could not connect" case; anything else there is refused.
            if (errno != ENOENT)
                whyNot = "The MIDI port handler at " + file.getFullPathName() + " could not be opened, so it was not started.";

            return -1;
        }

        struct stat info
        {
        };

        bool same = ::fstat (fd, &info) == 0 && S_ISREG (info.st_mode) && info.st_uid == ::geteuid()
                    && (info.st_mode & 0022) == 0 && (info.st_mode & 0100) != 0 && info.st_size == (off_t) size;

        std::vector<char> buffer (65536);
        size_t offset = 0;

        while (same && offset < size)
        {
            const auto wanted = std::min (buffer.size(), size - offset);
            const auto got = ::pread (fd, buffer.data(), wanted, (off_t) offset);

            if (got < 0 && errno == EINTR)
                continue;

            same = got == (ssize_t) wanted && std::memcmp (buffer.data(), static_cast<const char*> (data) + offset, wanted) == 0;
            offset += wanted;
        }

        if (! same)
        {
            ::close (fd);
            whyNot = "The MIDI port handler at " + file.getFullPathName()
                     + " is not the one this plug-in carries, so it was not started.";
            return -1;
        }

        return fd;
    }

    std::function<void()>& launchHook()
    {
        static std::function<void()> hook;
        return hook;
    }

    // What the two short-lived tasks of a handler start share with the host's thread, which waits while they run.
    struct StartPlan
    {
        int program = -1;
        char* const* argv = nullptr;
        char* const* envp = nullptr;
        unsigned long hostSignalMask = 0; // the kernel's signal set
        char* handlerStackTop = nullptr;
        volatile int error = 0; // why the handler's program did not start
        volatile int handlerProcess = 0; // the handler's process id
    };

    // The kernel's form of a signal action (what the rt_sigaction system call reads and writes).
    struct KernelSignalAction
    {
        void (*handler) (int);
        unsigned long flags;
        void (*restorer)();
        unsigned long mask;
    };

    constexpr size_t startStackSize = 128 * 1024;

    // Both tasks below run in the host's memory until the handler's program replaces it, while the host's thread
    // is held: they make system calls only (no library state, no sanitizer bookkeeping, no allocation).
    __attribute__ ((no_sanitize ("address", "thread", "undefined"))) int startHandlerProgram (void* argument)
    {
        auto& plan = *static_cast<StartPlan*> (argument);

        // The host's signal handlers must never run here: every caught signal goes back to its default (in this
        // task's own copy of the table) before the host's signal mask is restored for the handler's program.
        for (int signal = 1; signal < 65; ++signal)
        {
            KernelSignalAction action {};

            if (::syscall (SYS_rt_sigaction, signal, nullptr, &action, sizeof (unsigned long)) == 0
                && action.handler != SIG_DFL && action.handler != SIG_IGN)
            {
                KernelSignalAction byDefault {};
                byDefault.handler = SIG_DFL;
                ::syscall (SYS_rt_sigaction, signal, &byDefault, nullptr, sizeof (unsigned long));
            }
        }

        ::syscall (SYS_rt_sigprocmask, SIG_SETMASK, &plan.hostSignalMask, nullptr, sizeof (unsigned long));

        const auto devNull = ::syscall (SYS_openat, AT_FDCWD, "/dev/null", O_RDWR);

        if (devNull >= 0)
            for (int fd = 0; fd < 3; ++fd)
                ::syscall (SYS_dup3, devNull, fd, 0);

        // The host's other descriptors stay with the host (this task has its own table of them).
        if (::syscall (SYS_close_range, 3u, ~0u, 4u /* CLOSE_RANGE_CLOEXEC */) != 0)
            for (int fd = 3; fd < 4096; ++fd)
                if (fd != plan.program)
                    ::syscall (SYS_close, fd);

        // The checked file itself is started, through its descriptor (which stays open across the start, so a
        // script handler's interpreter can read it).
        ::syscall (SYS_fcntl, plan.program, F_SETFD, 0);
        ::syscall (SYS_execveat, plan.program, "", plan.argv, plan.envp, AT_EMPTY_PATH);
        plan.error = errno;
        ::syscall (SYS_exit_group, 127);
        return 127;
    }

    // The handler is detached from the host: a session of its own, and started by this task, which ends as soon
    // as the handler's program runs, so the handler is reparented and the host never keeps a zombie of it.
    __attribute__ ((no_sanitize ("address", "thread", "undefined"))) int detachAndStartHandler (void* argument)
    {
        auto& plan = *static_cast<StartPlan*> (argument);
        ::syscall (SYS_setsid);

        // Shares the memory and holds this task until the program has replaced it (or failed to).
        const auto handler = ::clone (startHandlerProgram, plan.handlerStackTop, CLONE_VM | CLONE_VFORK | SIGCHLD, argument);

        if (handler < 0)
            plan.error = errno;
        else
            plan.handlerProcess = handler;

        ::syscall (SYS_exit_group, 0);
        return 0;
    }

    // Starts the handler without copying the host: a fork would copy the host's page tables and leave every page
    // of the host to be copied again at its next write, which costs a large host more than the rest of a
    // processor's start. The host's thread is held only until the handler's program has been loaded.
    bool launchFromDescriptor (int program, const juce::File& executable, const juce::String& pipeName, int* processId)
    {
        // Everything the tasks need is prepared here, before they start.
        std::string path = executable.getFullPathName().toStdString();
        std::string argument = pipeName.toStdString();
        char* const argv[] = { path.data(), argument.data(), nullptr };

        void* stacks = ::mmap (nullptr, 2 * startStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);

        if (stacks == MAP_FAILED)
            return false;

        StartPlan plan;
        plan.program = program;
        plan.argv = argv;
        plan.envp = environ;
        plan.handlerStackTop = static_cast<char*> (stacks) + 2 * startStackSize;

        // No host signal handler may run in the shared memory while the tasks run: everything is held back on
        // this thread, and the tasks start with it held.
        sigset_t all, previous;
        ::sigfillset (&all);
        ::pthread_sigmask (SIG_SETMASK, &all, &previous);
        std::memcpy (&plan.hostSignalMask, &previous, sizeof (plan.hostSignalMask));

        const auto intermediate = ::clone (detachAndStartHandler, static_cast<char*> (stacks) + startStackSize,
                                           CLONE_VM | CLONE_VFORK | SIGCHLD, &plan);
        int status = 0;
        bool ended = false;

        if (intermediate > 0)
        {
            pid_t waited;

            while ((waited = ::waitpid (intermediate, &status, 0)) < 0 && errno == EINTR)
            {
            }

            ended = waited == intermediate;
        }

        ::pthread_sigmask (SIG_SETMASK, &previous, nullptr);
        ::munmap (stacks, 2 * startStackSize);

        const bool started = ended && WIFEXITED (status) && WEXITSTATUS (status) == 0 && plan.error == 0;

        if (processId != nullptr)
            *processId = started ? plan.handlerProcess : 0;

        return started;
    }
} // namespace

DeploymentResult deployPortHandler (const juce::File& dataFolder, const void* data, size_t size, StartupLog* log)
{
    const auto file = dataFolder.getChildFile (portHandlerExecutableName);

    if (fileHoldsExactly (file, data, size))
    {
        struct stat info
        {
        };

        if (::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && (info.st_mode & 0777) == 0700)
            return DeploymentResult::alreadyInPlace;

        if (makeOwnerExecutable (file))
            return DeploymentResult::alreadyInPlace;
    }
    else if (createFileAndFillFromMemory (file, data, size) && makeOwnerExecutable (file))
    {
        return DeploymentResult::written;
    }

    if (log != nullptr)
        log->add ("Could not install the MIDI port handler at " + file.getFullPathName());

    return DeploymentResult::failed;
}

namespace
{
    // The identity a handler file had when this process last found it to hold exactly the carried bytes.
    struct VerifiedHandler
    {
        std::string path;
        const void* data = nullptr;
        size_t size = 0;
        dev_t device = 0;
        ino_t inode = 0;
        off_t fileSize = 0;
        mode_t mode = 0;
        struct timespec modified {}, changed {};
    };

    std::mutex verifiedHandlerLock;
    std::optional<VerifiedHandler> verifiedHandler;

    // A change time is trusted only when it was this old when the file was compared: the kernel stamps change times
    // from a coarse clock, so a write soon after an earlier change could leave the same time.
    constexpr long settledChangeSeconds = 2;

    bool sameTime (const struct timespec& a, const struct timespec& b) noexcept
    {
        return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
    }

    std::optional<VerifiedHandler> identityOf (const juce::File& file, const void* data, size_t size)
    {
        struct stat info
        {
        };

        if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISREG (info.st_mode))
            return {};

        VerifiedHandler identity;
        identity.path = file.getFullPathName().toStdString();
        identity.data = data;
        identity.size = size;
        identity.device = info.st_dev;
        identity.inode = info.st_ino;
        identity.fileSize = info.st_size;
        identity.mode = info.st_mode & 07777;
        identity.modified = info.st_mtim;
        identity.changed = info.st_ctim;
        return identity;
    }

    bool sameIdentity (const VerifiedHandler& a, const VerifiedHandler& b) noexcept
    {
        return a.path == b.path && a.data == b.data && a.size == b.size && a.device == b.device && a.inode == b.inode
               && a.fileSize == b.fileSize && a.mode == b.mode && sameTime (a.modified, b.modified)
               && sameTime (a.changed, b.changed);
    }
} // namespace

DeploymentResult deployCarriedPortHandler (const juce::File& dataFolder, const void* data, size_t size, StartupLog* log)
{
    const auto file = dataFolder.getChildFile (portHandlerExecutableName);

    {
        const std::lock_guard<std::mutex> l (verifiedHandlerLock);
        const auto now = identityOf (file, data, size);

        if (now.has_value() && verifiedHandler.has_value() && now->mode == 0700 && sameIdentity (*now, *verifiedHandler))
            return DeploymentResult::alreadyInPlace;
    }

    struct timespec comparedAt
    {
    };
    ::clock_gettime (CLOCK_REALTIME, &comparedAt);

    const auto result = deployPortHandler (dataFolder, data, size, log);
    const std::lock_guard<std::mutex> l (verifiedHandlerLock);
    verifiedHandler.reset();

    if (result == DeploymentResult::failed)
        return result;

    // Remembered only when nothing changed the file since it was compared, and its change time is settled.
    if (const auto identity = identityOf (file, data, size);
        identity.has_value() && identity->mode == 0700 && identity->changed.tv_sec + settledChangeSeconds < comparedAt.tv_sec)
        verifiedHandler = identity;

    return result;
}

int chooseTransport (juce::PropertySet& preferences, bool hostIsAbletonLive)
{
    if (! preferences.containsKey (pluginMidiPortKey))
    {
        preferences.setValue (pluginMidiPortKey, pipeConnectionTransport);
        return pipeTransportMode;
    }

    const auto value = preferences.getValue (pluginMidiPortKey);

    if (value == directAccessTransport)
        return directTransportMode;

    if (value == childProcessTransport)
        return hostIsAbletonLive ? pipeTransportMode : childProcessTransportMode;

    if (value == pipeConnectionTransport)
        return pipeTransportMode;

    return directTransportMode;
}

bool launchPortHandler (const juce::File& executable, const juce::String& pipeName, const void* expectedData, size_t expectedSize, juce::String* whyNot, int* processId)
{
    if (processId != nullptr)
        *processId = 0;

    juce::String reason;
    const bool launched = [&]
    {
        if (pipeName.isEmpty() || expectedData == nullptr || expectedSize == 0)
            return false;

        const int program = openCheckedExecutable (executable, expectedData, expectedSize, reason);

        if (program < 0)
            return false;

        if (launchHook() != nullptr)
            launchHook()();

        const bool started = launchFromDescriptor (program, executable, pipeName, processId);
        ::close (program);

        if (! started && reason.isEmpty())
            reason = "The MIDI port handler at " + executable.getFullPathName() + " could not be started.";

        return started;
    }();

    if (whyNot != nullptr)
        *whyNot = reason;

    return launched;
}

void setLaunchHookForTesting (std::function<void()> hook) { launchHook() = std::move (hook); }

juce::String getUnreachableHandlerTitle()
{
    return "Zelk Dizoda : Could not connect to MidiPortHandler !";
}

juce::String getRefusedHandlerMessage (const juce::String& reason)
{
    return reason + "\n\nThis warning can be disabled in preferences, by clicking on the Zelk logo.";
}

juce::String getUnreachableHandlerMessage (const juce::File& executable)
{
    return "Please make sure that the file \n" + executable.getFullPathName()
           + " is present on your computer.\n\nThis warning can be disabled in preferences, by clicking on the Zelk logo.";
}

//==============================================================================

namespace
{
    // The warning for a handler that was not started (whyNot says why) or did not attach to its pipe.
    void warnAboutUnreachableHandler (const juce::File& executable, const juce::String& whyNot, bool launched, const juce::PropertySet& preferences, const WarningFunction& warn)
    {
        if (preferences.containsKey ("MidiPortWarnings") && ! preferences.getBoolValue ("MidiPortWarnings", false))
            return;

        const auto title = getUnreachableHandlerTitle();
        const auto text = whyNot.isNotEmpty() && ! launched ? getRefusedHandlerMessage (whyNot) : getUnreachableHandlerMessage (executable);

        // The caller shows it (the processor hands it to the editor); nothing here opens a dialog.
        if (warn)
            warn (title, text);
    }
} // namespace

bool startPortHandler (const juce::File& executable, const HandlerBytes& expected, const juce::PropertySet& preferences, const std::function<bool (const juce::String&)>& connectAndProbe, const WarningFunction& warn)
{
    const auto pipeName = pipe::makeUniquePipeName();
    juce::String whyNot = expected.problem;
    const bool launched = whyNot.isEmpty() && launchPortHandler (executable, pipeName, expected.data, expected.size, &whyNot);

    // The connection stays in place when the probe fails: it may still attach later. A handler that was not
    // started is not waited for: the pipe's name is this processor's own, so nothing else can ever answer on it.
    if (connectAndProbe (launched ? pipeName : juce::String()))
        return true;

    warnAboutUnreachableHandler (executable, whyNot, launched, preferences, warn);
    return false;
}

bool startPortHandlerInBackground (const juce::File& executable, const HandlerBytes& expected, const juce::PropertySet& preferences, const BackgroundConnectFunction& connect, const WarningFunction& warn)
{
    // A handler that could not be installed is not started, so nothing is waited for: the connection is made
    // without a name, and the warning says why.
    if (expected.problem.isNotEmpty())
    {
        connect ({}, {}, {});
        warnAboutUnreachableHandler (executable, expected.problem, false, preferences, warn);
        return false;
    }

    // Both run later, one after the other, on the connection's probe thread: copies only (the handler's bytes
    // stay in place for the program's life), and the preferences, which outlive the connection.
    const auto pipeName = pipe::makeUniquePipeName();
    const auto whyNot = std::make_shared<juce::String>();
    const auto launched = std::make_shared<bool> (false);

    const auto startHandler = [executable, pipeName, data = expected.data, size = expected.size, whyNot, launched]
    {
        int processId = 0;
        *launched = launchPortHandler (executable, pipeName, data, size, whyNot.get(), &processId);
        return *launched ? processId : 0;
    };

    const auto whenUnreachable = [executable, whyNot, launched, &preferences, warn]
    { warnAboutUnreachableHandler (executable, *whyNot, *launched, preferences, warn); };

    if (connect (pipeName, startHandler, whenUnreachable))
        return true;

    // The pipe cannot be used at all: the handler is not started.
    warnAboutUnreachableHandler (executable, {}, false, preferences, warn);
    return false;
}

bool startPipeTransport (PipeMidiTransport& transport, const juce::File& executable, const HandlerBytes& expected, const juce::PropertySet& preferences, const WarningFunction& warn)
{
    return startPortHandler (
        executable, expected, preferences, [&] (const juce::String& pipeName)
        { return transport.connect (pipeName, pipeProbeMs()); },
        warn);
}

juce::File getPortHandlerExecutable (const juce::File& dataFolder)
{
    return dataFolder.getChildFile (portHandlerExecutableName);
}
} // namespace dizoda
