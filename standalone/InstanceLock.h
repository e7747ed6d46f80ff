#pragma once

#include <juce_core/juce_core.h>

namespace dizoda::standalone
{
// One standalone editor per user at a time. The lock is a file locked for the process's whole life in the user's
// private runtime folder (the folder the editor's pipes live in, mode 0700), so the lock of one user can neither
// stop nor be taken by another user, and the kernel releases it when the process ends, however it ends.
class InstanceLock
{
public:
    // Takes the lock in the given folder; an empty File means the user's private runtime folder.
    explicit InstanceLock (const juce::String& applicationName, const juce::File& folder = {});
    ~InstanceLock();

    // True when another process of this user holds the lock: this one must end. When the lock cannot be made at
    // all (no usable private folder) the program runs without it rather than never.
    bool isHeldByAnotherProcess() const noexcept { return heldElsewhere; }

private:
    int fd = -1;
    bool heldElsewhere = false;

    JUCE_DECLARE_NON_COPYABLE (InstanceLock)
};
} // namespace dizoda::standalone
