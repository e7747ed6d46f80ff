/*
 * Keeps two thread-local values, a flag that nested scopes save and restore and a depth count, so
 * scopes must end in reverse order on the thread that created them.
 */
#include "SendingSuppression.h"

namespace dizoda
{
namespace
{
    thread_local bool suppressed = false;
    thread_local int engineCalls = 0;
}

ScopedSendingSuppressed::ScopedSendingSuppressed (bool suppress) noexcept
    : previous (suppressed)
{
    suppressed = suppress;
    ++engineCalls;
}

ScopedSendingSuppressed::~ScopedSendingSuppressed() noexcept
{
    suppressed = previous;
    --engineCalls;
}

bool ScopedSendingSuppressed::isEngineCallOnThisThread() noexcept { return engineCalls > 0; }

bool ScopedSendingSuppressed::isSuppressedOnThisThread() noexcept { return suppressed; }
} // namespace dizoda
