#pragma once

namespace dizoda
{
/** While one of these lives, parameter changes made on this thread are stored but not sent to the instrument.
    Values that come from the instrument reach the host this way: the host's call back into setParameter happens
    on the same thread and is not echoed, while a host thread that changes a parameter at the same moment still
    sends it. */
class ScopedSendingSuppressed
{
public:
    explicit ScopedSendingSuppressed (bool suppress = true) noexcept;
    ~ScopedSendingSuppressed() noexcept;

    static bool isSuppressedOnThisThread() noexcept;

    /** True while one of these lives on this thread, whatever it suppresses: the engine itself is telling the host
        (a value from the instrument, a preset being loaded), not the host changing a parameter. */
    static bool isEngineCallOnThisThread() noexcept;

    ScopedSendingSuppressed (const ScopedSendingSuppressed&) = delete;
    ScopedSendingSuppressed& operator= (const ScopedSendingSuppressed&) = delete;

private:
    bool previous;
};
} // namespace dizoda
