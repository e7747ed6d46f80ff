#include "MirrorWriter.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace dizoda::bank
{
namespace
{
    // The new content of a slot waits beside its file under a hidden name that the mirror never lists.
    juce::File pendingFileFor (const juce::File& target) { return target.getSiblingFile ("." + target.getFileName() + ".new"); }

    bool writeAll (const juce::File& file, const juce::MemoryBlock& bytes)
    {
        const int fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);

        if (fd < 0)
            return false;

        const auto* p = static_cast<const char*> (bytes.getData());
        size_t left = bytes.getSize();

        while (left > 0)
        {
            const auto n = ::write (fd, p, left);

            if (n < 0 && errno == EINTR)
                continue;

            if (n <= 0)
            {
                ::close (fd);
                return false;
            }

            p += n;
            left -= (size_t) n;
        }

        return ::close (fd) == 0;
    }

    // One commit of the file system for all the files, instead of one per file.
    void syncFolder (const juce::File& folder)
    {
        const int fd = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

        if (fd >= 0)
        {
            ::syncfs (fd);
            ::close (fd);
        }
    }
} // namespace

juce::Array<int> writeMirror (const juce::File& folder, const juce::MemoryBlock& bank, const std::function<void (double)>& progress,
                              const std::function<bool()>& shouldStop)
{
    juce::Array<int> failed;

    if (checkBank (bank) != BankCheck::ok || ! folder.createDirectory())
    {
        for (int slot = 0; slot < numSlots; ++slot)
            failed.add (slot);

        return failed;
    }

    // First every slot's new content goes to its pending file; only when all of them are on disk does each
    // replace its slot file, by a rename, so a crash leaves every slot file whole (old or new).
    juce::Array<int> written;

    for (int slot = 0; slot < numSlots; ++slot)
    {
        if (shouldStop && shouldStop())
            break;

        const auto target = folder.getChildFile (slotFileName (slot));

        if (target.isDirectory() || ! writeAll (pendingFileFor (target), slotFileFromBank (bank, slot)))
        {
            pendingFileFor (target).deleteFile();
            failed.add (slot);
        }
        else
        {
            written.add (slot);
        }

        if (progress)
            progress ((double) slot / (numSlots * 2));
    }

    syncFolder (folder);

    for (const int slot : written)
    {
        const auto target = folder.getChildFile (slotFileName (slot));
        const auto pending = pendingFileFor (target);

        if (shouldStop && shouldStop())
        {
            pending.deleteFile();
            failed.add (slot);
            continue;
        }

        if (std::rename (pending.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
        {
            pending.deleteFile();
            failed.add (slot);
        }

        if (progress)
            progress (0.5 + (double) slot / (numSlots * 2));
    }

    for (int slot = 0; slot < numSlots; ++slot)
        if (! written.contains (slot) && ! failed.contains (slot))
            failed.add (slot);

    failed.sort();
    return failed;
}
} // namespace dizoda::bank
