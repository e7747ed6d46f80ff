#include "SendingSuppression.h"

namespace dizoda
{
namespace
{
    thread_local bool suppressed = false;
}

ScopedSendingSuppressed::ScopedSendingSuppressed (bool suppress) noexcept
    : previous (suppressed)
{
    suppressed = suppress;
}

ScopedSendingSuppressed::~ScopedSendingSuppressed() noexcept { suppressed = previous; }

bool ScopedSendingSuppressed::isSuppressedOnThisThread() noexcept { return suppressed; }
} // namespace dizoda
