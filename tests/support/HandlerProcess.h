#pragma once

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace dizoda::test
{
// A handler running as a process of its own. Its standard error goes to a file of its own, so that a sanitizer's
// report from the handler reaches the test's failure message (a sanitizer that found a fault ends the handler with
// a code of its own, which nothing else would notice). A handler that ends by itself must end with 0: the handler
// only ever quits with 0, so anything else is a sanitizer's verdict or a crash.
class HandlerProcess
{
public:
    HandlerProcess (const juce::String& executable, const juce::StringArray& arguments)
    {
        std::vector<std::string> words { executable.toStdString() };

        for (auto& a : arguments)
            words.push_back (a.toStdString());

        std::vector<char*> argv;

        for (auto& w : words)
            argv.push_back (w.data());

        argv.push_back (nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_addopen (&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen (&actions, STDERR_FILENO, errorOutput.getFile().getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        started = posix_spawn (&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
        posix_spawn_file_actions_destroy (&actions);
    }

    ~HandlerProcess()
    {
        if (isRunning())
        {
            ::kill (pid, SIGKILL);
            ::waitpid (pid, nullptr, 0);
        }
        else if (started)
        {
            EXPECT_TRUE (endedCleanly()) << describeEnd();
        }
    }

    // Reaps the handler once it has ended and keeps how it ended.
    bool isRunning()
    {
        if (! started || ended)
            return false;

        int status = 0;
        const auto result = ::waitpid (pid, &status, WNOHANG);

        if (result == 0)
            return true;

        ended = true;
        endStatus = result == pid ? status : -1;
        return false;
    }

    bool exitsWithin (int timeoutMs)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        while (isRunning())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;

            juce::Thread::sleep (2);
        }

        return true;
    }

    bool endedCleanly() const { return ended && endStatus != -1 && WIFEXITED (endStatus) && WEXITSTATUS (endStatus) == 0; }

    // How the handler ended, with what it wrote to its standard error.
    juce::String describeEnd() const
    {
        juce::String how = ! ended                   ? "still running"
                           : endStatus == -1         ? "lost"
                           : WIFEXITED (endStatus)   ? "exit code " + juce::String (WEXITSTATUS (endStatus))
                           : WIFSIGNALED (endStatus) ? "signal " + juce::String (WTERMSIG (endStatus))
                                                     : "status " + juce::String (endStatus);
        return "handler ended with " + how + "; its standard error:\n" + errorOutput.getFile().loadFileAsString();
    }

    int getProcessId() const noexcept { return (int) pid; }

    bool started = false;

private:
    juce::TemporaryFile errorOutput { ".stderr" };
    pid_t pid = 0;
    bool ended = false;
    int endStatus = -1;
};
} // namespace dizoda::test
