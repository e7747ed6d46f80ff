/*
 * Starts programs as child processes with an environment of their own, runs a private Xvfb, and
 * looks at and talks to the windows on a display through Xlib. XvfbServer starts its server as a
 * Process and reads back the display number from its captured output; callers hand the resulting
 * display name to findWindows, grabWindow and requestClose. Each of these opens a connection of
 * its own and closes it on return, so they share nothing but window ids. prepareXlibForTests has
 * to come before any other Xlib use, XvfbServer's constructor included.
 */
#include "XSession.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace dizoda::test
{
namespace
{
// The returned pointers point into storage, which must outlive them and stay unchanged. That is
// why there are two passes: growing the vector can move the strings, so addresses are taken only
// once it is complete. The closing null is what execve needs to find the end.
std::vector<char*> toArgv (const juce::StringArray& strings, std::vector<std::string>& storage)
{
    storage.clear();
    for (const auto& s : strings)
        storage.push_back (s.toStdString());

    std::vector<char*> argv;
    for (auto& s : storage)
        argv.push_back (s.data());
    argv.push_back (nullptr);
    return argv;
}

struct DisplayConnection
{
    explicit DisplayConnection (const juce::String& name) : display (XOpenDisplay (name.toRawUTF8())) {}
    ~DisplayConnection()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }
    Display* display;
};

juce::String windowTitle (Display* display, Window window)
{
    // Up to 1024 units of 32 bits are read, so 4096 bytes of title. A property of another type
    // than UTF8_STRING counts as absent and leads to the WM_NAME fallback.
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const auto utf8 = XInternAtom (display, "UTF8_STRING", False);
    juce::String title;

    if (XGetWindowProperty (display, window, XInternAtom (display, "_NET_WM_NAME", False), 0, 1024, False, utf8, &type,
                            &format, &count, &after, &data) == Success && type == utf8 && count > 0 && data != nullptr)
        title = juce::String (juce::CharPointer_UTF8 (reinterpret_cast<const char*> (data)), (size_t) count);

    if (data != nullptr)
        XFree (data);

    if (title.isNotEmpty())
        return title;

    // WM_NAME in whichever encoding the program chose.
    XTextProperty property {};
    if (XGetWMName (display, window, &property) != 0 && property.value != nullptr)
    {
        char** list = nullptr;
        int items = 0;
        // A positive result counts characters that could not be converted, with the list still
        // usable; only negative values are errors.
        if (Xutf8TextPropertyToTextList (display, &property, &list, &items) >= Success && items > 0 && list != nullptr)
            title = juce::String (juce::CharPointer_UTF8 (list[0]));
        if (list != nullptr)
            XFreeStringList (list);
        XFree (property.value);
    }

    return title;
}
} // namespace

//==============================================================================
Process::Process (const juce::StringArray& arguments, const juce::StringArray& environment, bool captureOutput)
{
    int fds[2] = { -1, -1 };
    // O_CLOEXEC closes both pipe ends at exec, while the copy dup2 makes on descriptor 1 stays
    // open. When the pipe can't be made, pid stays -1 and started() is false.
    if (captureOutput && ::pipe2 (fds, O_CLOEXEC) != 0)
        return;

    // Built before the fork, because the child of a threaded process should not allocate memory.
    std::vector<std::string> argStorage, envStorage;
    auto argv = toArgv (arguments, argStorage);
    auto envp = toArgv (environment, envStorage);

    pid = ::fork();

    // execve returns only on failure, so a program that could not be started shows up as exit code
    // 127, while started() is still true.
    if (pid == 0)
    {
        if (captureOutput)
            ::dup2 (fds[1], 1);

        const int devNull = ::open ("/dev/null", O_RDWR);
        if (! captureOutput)
            ::dup2 (devNull, 1);
        ::dup2 (devNull, 0);
        ::execve (argv[0], argv.data(), envp.data());
        ::_exit (127);
    }

    // The parent gives up its write end; otherwise readLine would never see the end of the output
    // after the program exits.
    if (captureOutput)
    {
        ::close (fds[1]);
        outputFd = fds[0];
    }
}

Process::~Process()
{
    terminate();

    if (outputFd >= 0)
        ::close (outputFd);
}

void Process::terminate()
{
    // Guards kill: a pid of -1 would signal every process it may reach, and the number of a reaped
    // child can already belong to another one.
    if (pid <= 0 || ended)
        return;

    ::kill (pid, SIGTERM);
    int code = 0;
    if (! waitForExit (10000, code))
    {
        ::kill (pid, SIGKILL);
        waitForExit (10000, code);
    }
}

bool Process::isRunning()
{
    if (pid <= 0 || ended)
        return false;

    // This reaps the child, which works only once, so the status is kept for waitForExit and ended
    // prevents another call.
    if (::waitpid (pid, &status, WNOHANG) == pid)
        ended = true;

    return ! ended;
}

bool Process::waitForExit (int timeoutMs, int& exitCode)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;

    while (isRunning())
    {
        if (juce::Time::getMillisecondCounterHiRes() >= end)
            return false;
        juce::Thread::sleep (5);
    }

    // isRunning() is also false for a program that was never started, which has no exit code.
    if (pid <= 0)
        return false;

    // A signal is reported as a shell does: SIGKILL (9) gives 137, while a plain exit with 3 gives
    // 3.
    exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
    return true;
}

juce::String Process::readLine (int timeoutMs)
{
    std::string line;
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;

    // Reads byte by byte so that nothing after the newline is taken from the next call. At the end
    // of the output poll reports the descriptor ready and read returns 0, which ends the wait
    // early. An unfinished line is dropped, and an empty result can also be an empty line.
    while (outputFd >= 0)
    {
        const auto left = (int) (end - juce::Time::getMillisecondCounterHiRes());
        if (left <= 0)
            break;

        pollfd p { outputFd, POLLIN, 0 };
        if (::poll (&p, 1, left) <= 0)
            continue;

        char c;
        if (::read (outputFd, &c, 1) != 1)
            break;
        if (c == '\n')
            return line;
        line += c;
    }

    return {};
}

juce::StringArray environmentWith (const juce::StringArray& replacements)
{
    juce::StringArray result;

    for (auto** e = environ; *e != nullptr; ++e)
    {
        const juce::String entry (*e);
        bool replaced = false;

        // Names are compared with their "=", so DISPLAY=:5 replaces DISPLAY=:0 but leaves
        // DISPLAY_X=1 alone.
        for (const auto& r : replacements)
            replaced = replaced || entry.upToFirstOccurrenceOf ("=", true, false) == r.upToFirstOccurrenceOf ("=", true, false);

        if (! replaced)
            result.add (entry);
    }

    result.addArray (replacements);
    return result;
}

//==============================================================================
XvfbServer::XvfbServer()
{
    const juce::File xvfb ("/usr/bin/Xvfb");
    if (! xvfb.existsAsFile())
        return;

    // Never display 0: a JUCE program started without DISPLAY (every other test program of the suite, running at
    // the same time) connects to ":0.0", and would lose its connection when this server ends. So the number is
    // chosen from a range of its own, trying the next one when a server already holds it.
    const int first = 300 + (int) (::getpid() % 400);

    // Process 12345 starts at 300 + 345 = 645 and tries up to 684.
    for (int number = first; number < first + 40 && displayName.isEmpty(); ++number)
    {
        if (juce::File ("/tmp/.X" + juce::String (number) + "-lock").exists())
            continue;

        server = std::make_unique<Process> (juce::StringArray { xvfb.getFullPathName(), ":" + juce::String (number), "-displayfd", "1",
                                                                "-screen", "0", "1920x1080x24", "-nolisten", "tcp", "-noreset" },
                                            environmentWith ({}), true);

        // The server writes its number once it accepts connections, so this line is also the wait
        // for its start. If it exits instead, the answer is empty and the next number is tried.
        const auto answer = server->readLine (30000).trim();
        if (answer == juce::String (number))
            displayName = ":" + answer;
        else
            server.reset();
    }

    if (displayName.isEmpty())
        return;

    // JUCE looks up the window-manager protocol atoms only if they exist and never again; a desktop's window manager
    // makes them, a bare server has none, and the programs would never hear a close request. They stay after
    // this connection closes (the server runs with -noreset).
    DisplayConnection connection (displayName);
    if (connection.display != nullptr)
        for (auto* name : { "WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_TAKE_FOCUS", "_NET_WM_PING", "WM_STATE", "WM_CHANGE_STATE" })
            XInternAtom (connection.display, name, False);
}

void prepareXlibForTests()
{
    XInitThreads();
    // Xlib's default handler ends the program. Windows can vanish between being listed and being
    // read, so errors are ignored here and the calls' return values are checked instead.
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
}

//==============================================================================
juce::Array<TopLevelWindow> findWindows (const juce::String& displayName, const juce::String& title)
{
    juce::Array<TopLevelWindow> found;
    DisplayConnection connection (displayName);
    auto* display = connection.display;

    if (display == nullptr)
        return found;

    Window root, parent;
    Window* children = nullptr;
    unsigned int count = 0;

    if (XQueryTree (display, DefaultRootWindow (display), &root, &parent, &children, &count) == 0)
        return found;


    // Only direct children of the root are looked at, so their positions are screen coordinates.
    for (unsigned int i = 0; i < count; ++i)
    {
        XWindowAttributes attributes {};
        if (XGetWindowAttributes (display, children[i], &attributes) == 0 || attributes.map_state != IsViewable)
            continue;

        if (windowTitle (display, children[i]) == title)
            found.add ({ children[i], { attributes.x, attributes.y, attributes.width, attributes.height } });
    }

    if (children != nullptr)
        XFree (children);

    return found;
}

juce::Image grabWindow (const juce::String& displayName, unsigned long window)
{
    DisplayConnection connection (displayName);
    auto* display = connection.display;

    if (display == nullptr)
        return {};

    XWindowAttributes attributes {};
    if (XGetWindowAttributes (display, window, &attributes) == 0 || attributes.map_state != IsViewable)
        return {};

    // The server refuses this when part of the window lies outside the screen, which then gives
    // the invalid image.
    auto* xImage = XGetImage (display, window, 0, 0, (unsigned) attributes.width, (unsigned) attributes.height, AllPlanes, ZPixmap);
    if (xImage == nullptr)
        return {};

    juce::Image image (juce::Image::RGB, attributes.width, attributes.height, false);
    {
        juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < attributes.height; ++y)
            for (int x = 0; x < attributes.width; ++x)
            {
                // Takes the pixel as 0xRRGGBB, as on a 24-bit screen: 0x336699 becomes 51, 102,
                // 153.
                const auto p = XGetPixel (xImage, x, y);
                pixels.setPixelColour (x, y, juce::Colour ((juce::uint8) ((p >> 16) & 0xff), (juce::uint8) ((p >> 8) & 0xff), (juce::uint8) (p & 0xff)));
            }
    }

    XDestroyImage (xImage);
    return image;
}

bool requestClose (const juce::String& displayName, unsigned long window)
{
    DisplayConnection connection (displayName);
    auto* display = connection.display;

    if (display == nullptr)
        return false;

    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom (display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long) XInternAtom (display, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;

    // With no event mask the event goes to the client that created the window. The call only
    // queues it, so XSync pushes it out and waits for the server before the connection closes.
    const bool sent = XSendEvent (display, window, False, NoEventMask, &event) != 0;
    XSync (display, False);
    return sent;
}
} // namespace dizoda::test
