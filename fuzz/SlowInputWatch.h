#pragma once

// libFuzzer looks at its -timeout only when its alarm ticks (every timeout / 2 + 1 seconds) and only when the tick
// lands on the fuzzing thread, so an input that runs a few seconds past the limit can pass unreported. This watch
// ends the process (SIGABRT, which libFuzzer reports as a crash and saves the input for) when one input has run
// longer than DIZODA_FUZZ_INPUT_SECONDS, 10 by default: the time every outside input must be refused or handled in.
//
//   extern "C" int LLVMFuzzerTestOneInput (...) { const dizoda::fuzz::SlowInputWatch watch; ... }

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <unistd.h>

namespace dizoda::fuzz
{
class SlowInputWatch
{
public:
    SlowInputWatch() noexcept
    {
        static const bool watching = []
        {
            std::thread ([]
            {
                const auto* setting = std::getenv ("DIZODA_FUZZ_INPUT_SECONDS");
                const long limit = setting != nullptr && std::atol (setting) > 0 ? std::atol (setting) : 10;
                for (;;)
                {
                    std::this_thread::sleep_for (std::chrono::milliseconds (100));
                    const auto started = startedAt().load();
                    if (started != 0 && now() - started > limit * 1000)
                    {
                        std::fprintf (stderr, "==%d== ERROR: slow input: one input ran longer than %ld s\n", (int) getpid(), limit);
                        std::abort();
                    }
                }
            }).detach();
            return true;
        }();
        (void) watching;
        startedAt() = now();
    }

    ~SlowInputWatch() { startedAt() = 0; }

    SlowInputWatch (const SlowInputWatch&) = delete;
    SlowInputWatch& operator= (const SlowInputWatch&) = delete;

private:
    static std::atomic<long long>& startedAt() noexcept
    {
        static std::atomic<long long> value { 0 };
        return value;
    }

    static long long now() noexcept
    {
        return std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now().time_since_epoch()).count() + 1;
    }
};
} // namespace dizoda::fuzz
