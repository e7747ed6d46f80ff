#include "PortHandlerDeployment.h"

#include "DataFolder.h"
#include "PipeConnection.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cerrno>
#include <fcntl.h>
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

    bool launchFromDescriptor (int program, const juce::File& executable, const juce::String& pipeName)
    {
        // Everything the child needs is prepared before fork: after it only async-signal-safe calls are made.
        std::string path = executable.getFullPathName().toStdString();
        std::string argument = pipeName.toStdString();
        char* const argv[] = { path.data(), argument.data(), nullptr };

        int execFailure[2];

        if (::pipe2 (execFailure, O_CLOEXEC) != 0)
            return false;

        const auto intermediate = ::fork();

        if (intermediate < 0)
        {
            ::close (execFailure[0]);
            ::close (execFailure[1]);
            return false;
        }

        if (intermediate == 0)
        {
            // The handler is detached from the host: a session of its own, reparented once this process exits,
            // so the host never keeps a zombie of it.
            ::setsid();
            const auto handler = ::fork();

            if (handler != 0)
                ::_exit (handler < 0 ? 1 : 0);

            const int devNull = ::open ("/dev/null", O_RDWR);

            if (devNull >= 0)
            {
                ::dup2 (devNull, 0);
                ::dup2 (devNull, 1);
                ::dup2 (devNull, 2);
            }

            // The host's other descriptors stay with the host.
            if (::syscall (SYS_close_range, 3u, ~0u, 4u /* CLOSE_RANGE_CLOEXEC */) != 0)
                for (int fd = 3; fd < 4096; ++fd)
                    if (fd != execFailure[1] && fd != program)
                        ::close (fd);

            // The checked file itself is started, through its descriptor (which stays open across the start, so a
            // script handler's interpreter can read it).
            ::fcntl (program, F_SETFD, 0);
            ::fexecve (program, argv, environ);
            const int error = errno;
            [[maybe_unused]] const auto written = ::write (execFailure[1], &error, sizeof (error));
            ::_exit (127);
        }

        ::close (execFailure[1]);
        int status = 0;

        while (::waitpid (intermediate, &status, 0) < 0 && errno == EINTR)
        {
        }

        int error = 0;
        ssize_t numRead;

        do
            numRead = ::read (execFailure[0], &error, sizeof (error));
        while (numRead < 0 && errno == EINTR);

        ::close (execFailure[0]);
        return WIFEXITED (status) && WEXITSTATUS (status) == 0 && numRead == 0;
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

bool launchPortHandler (const juce::File& executable, const juce::String& pipeName, const void* expectedData, size_t expectedSize, juce::String* whyNot)
{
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

        const bool started = launchFromDescriptor (program, executable, pipeName);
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

bool startPortHandler (const juce::File& executable, const HandlerBytes& expected, const juce::PropertySet& preferences, const std::function<bool (const juce::String&)>& connectAndProbe, const std::function<bool()>& sendInit, const WarningFunction& warn)
{
    const auto pipeName = pipe::makeUniquePipeName();
    juce::String whyNot = expected.problem;
    const bool launched = whyNot.isEmpty() && launchPortHandler (executable, pipeName, expected.data, expected.size, &whyNot);

    // The connection stays in place when the probe fails: it may still attach later.
    if (connectAndProbe (launched ? pipeName : juce::String()))
        return true;

    // A handler that was refused (not installed, or not the plug-in's own) is not waited for: the warning says why.
    if (! launched && whyNot.isEmpty())
    {
        for (int count = 0; count <= 1000; count += 10)
        {
            if (sendInit())
                return true;

            juce::Time::waitForMillisecondCounter (juce::Time::getMillisecondCounter() + 10);
        }
    }

    if (preferences.containsKey ("MidiPortWarnings") && ! preferences.getBoolValue ("MidiPortWarnings", false))
        return false;

    const auto title = getUnreachableHandlerTitle();
    const auto text = whyNot.isNotEmpty() && ! launched ? getRefusedHandlerMessage (whyNot) : getUnreachableHandlerMessage (executable);

    // The caller shows it (the processor hands it to the editor); nothing here opens a dialog.
    if (warn)
        warn (title, text);

    return false;
}
bool startPipeTransport (PipeMidiTransport& transport, const juce::File& executable, const HandlerBytes& expected, const juce::PropertySet& preferences, const WarningFunction& warn)
{
    return startPortHandler (
        executable, expected, preferences, [&] (const juce::String& pipeName)
        { return transport.connect (pipeName, 1000); },
        [&]
        { return transport.sendMessageToPipe (pipe::textKind, juce::MemoryBlock (pipe::text::init, 4)); },
        warn);
}

juce::File getPortHandlerExecutable (const juce::File& dataFolder)
{
    return dataFolder.getChildFile (portHandlerExecutableName);
}
} // namespace dizoda
