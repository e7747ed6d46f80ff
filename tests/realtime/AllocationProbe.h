#pragma once

#include <cstddef>

namespace dizoda::test
{
// Counts heap allocations and lock calls made on the calling thread while one of these lives.
class ScopedAudioThreadProbe
{
public:
    ScopedAudioThreadProbe() noexcept;
    ~ScopedAudioThreadProbe() noexcept;

    // What this thread did so far inside the probe.
    std::size_t allocations() const noexcept;
    std::size_t locks() const noexcept;

private:
    std::size_t allocationsBefore, locksBefore;
};
} // namespace dizoda::test
