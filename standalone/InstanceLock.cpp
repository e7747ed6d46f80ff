/*
 * Takes a non-blocking exclusive flock on a per-application file and keeps the descriptor open as
 * the lock itself.
 */
#include "InstanceLock.h"

#include "PipeConnection.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace dizoda::standalone
{
InstanceLock::InstanceLock (const juce::String& applicationName, const juce::File& folder)
{
    const auto lockFolder = folder == juce::File() ? dizoda::pipe::getPrivatePipeFolder() : folder;

    if (lockFolder == juce::File())
        return;

    const auto file = lockFolder.getChildFile (applicationName + ".lock");
    // O_CLOEXEC matters because a descriptor inherited by a started program would keep the lock
    // after this process ends.
    fd = ::open (file.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);

    if (fd < 0)
        return;

    int result;
    do
        result = ::flock (fd, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);

    if (result != 0)
    {
        // Read before close, which may change errno.
        heldElsewhere = (errno == EWOULDBLOCK);
        ::close (fd);
        fd = -1;
    }
}

InstanceLock::~InstanceLock()
{
    if (fd >= 0)
        ::close (fd);
}
} // namespace dizoda::standalone
