#pragma once

// What the standalone's tests need of X: a private Xvfb server for the test program, the top-level windows of the
// running programs by their title, their pictures, and the close request a window manager sends.
#include <juce_graphics/juce_graphics.h>

#include <sys/types.h>

namespace dizoda::test
{
// A program started with an environment of its own (fork and exec), whose end can be awaited.
class Process
{
public:
    Process (const juce::StringArray& arguments, const juce::StringArray& environment, bool captureOutput = false);
    ~Process(); // ends the program (SIGTERM, then SIGKILL) when it still runs

    bool started() const noexcept { return pid > 0; }
    pid_t getPid() const noexcept { return pid; }

    // Waits until the program ended; true with its exit code when it did within the time-out.
    bool waitForExit (int timeoutMs, int& exitCode);
    bool isRunning();

    // One line of the captured output (without its newline), waiting at most the time-out.
    juce::String readLine (int timeoutMs);

    void terminate();

private:
    pid_t pid = -1;
    int outputFd = -1;
    bool ended = false;
    int status = 0;
};

// The process's environment with the given variables replaced (NAME=value).
juce::StringArray environmentWith (const juce::StringArray& replacements);

// An Xvfb server of the test program's own, on a display number the server chose itself (-displayfd), so test
// programs running at once never race for a display.
class XvfbServer
{
public:
    XvfbServer();
    bool isRunning() const noexcept { return displayName.isNotEmpty(); }
    juce::String getDisplayName() const { return displayName; }

private:
    std::unique_ptr<Process> server;
    juce::String displayName;
};

// Makes Xlib safe for a program that is not a JUCE application (threads, errors that must not end the program).
void prepareXlibForTests();

struct TopLevelWindow
{
    unsigned long id = 0;
    juce::Rectangle<int> bounds;
};

// The viewable top-level windows whose title is exactly the given text.
juce::Array<TopLevelWindow> findWindows (const juce::String& displayName, const juce::String& title);

// The window's picture as it stands on the screen (an invalid image when it cannot be read).
juce::Image grabWindow (const juce::String& displayName, unsigned long window);

// Sends the close request (WM_DELETE_WINDOW) a window manager sends when the user closes a window.
bool requestClose (const juce::String& displayName, unsigned long window);
} // namespace dizoda::test
