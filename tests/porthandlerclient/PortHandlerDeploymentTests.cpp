#include "DataFolder.h"
#include "EmbeddedPortHandler.h"
#include "PortHandlerDeployment.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <ctime>

using namespace dizoda;

namespace
{
int modeOf (const juce::File& file)
{
    struct stat info
    {
    };
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 ? (int) (info.st_mode & 0777) : -1;
}

struct TempFolder
{
    TempFolder() { folder.createDirectory(); }
    ~TempFolder() { folder.deleteRecursively(); }
    juce::File folder = juce::File::createTempFile ("deploy");
};

juce::MemoryBlock bytes (const char* text)
{
    return { text, std::strlen (text) };
}
} // namespace

TEST (PortHandlerDeployment, EmbeddedHandlerIsAnExecutable)
{
    const auto embedded = getEmbeddedPortHandler();
    ASSERT_GT (embedded.size, 100000u);
    EXPECT_EQ (std::memcmp (embedded.data, "\x7f"
                                           "ELF",
                            4),
               0);
}

TEST (PortHandlerDeployment, MissingEqualAndDifferentBytes)
{
    TempFolder temp;
    const auto dataFolder = temp.folder.getChildFile ("Zelk Music Inc.").getChildFile ("Dizoda");
    const auto exe = dataFolder.getChildFile ("Dizoda MidiPortHandler(x64)");
    const auto carried = bytes ("carried handler bytes");

    // Missing: written with its folders, executable by its owner only.
    EXPECT_EQ (deployPortHandler (dataFolder, carried.getData(), carried.getSize()), DeploymentResult::written);
    juce::MemoryBlock onDisk;
    ASSERT_TRUE (exe.loadFileAsData (onDisk));
    EXPECT_EQ (onDisk, carried);
    EXPECT_EQ (modeOf (exe), 0700);

    // Equal: left alone.
    const auto written = exe.getLastModificationTime();
    ASSERT_TRUE (exe.setLastModificationTime (written - juce::RelativeTime::hours (1)));
    EXPECT_EQ (deployPortHandler (dataFolder, carried.getData(), carried.getSize()), DeploymentResult::alreadyInPlace);
    EXPECT_EQ (exe.getLastModificationTime(), written - juce::RelativeTime::hours (1));

    // Equal bytes but open to others: only the mode is set back.
    ::chmod (exe.getFullPathName().toRawUTF8(), 0777);
    EXPECT_EQ (deployPortHandler (dataFolder, carried.getData(), carried.getSize()), DeploymentResult::alreadyInPlace);
    EXPECT_EQ (modeOf (exe), 0700);

    // Different bytes of the same size (what a version check alone would miss), and of another size: rewritten.
    for (auto* other : { "tampered handler byte", "short", "a much longer handler than the one carried" })
    {
        ASSERT_TRUE (exe.replaceWithText (other));
        EXPECT_EQ (deployPortHandler (dataFolder, carried.getData(), carried.getSize()), DeploymentResult::written) << other;
        juce::MemoryBlock rewritten;
        ASSERT_TRUE (exe.loadFileAsData (rewritten));
        EXPECT_EQ (rewritten, carried) << other;
        EXPECT_EQ (modeOf (exe), 0700);
    }

    // No temporary file is left beside it.
    EXPECT_EQ (dataFolder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

// The carried handler is not read again while its file stays as it was found, but every change to the file is
// seen: one made right after the file was written (when the kernel's coarse change time may not move), and one made
// later whose size and modification time were put back as they were (only the change time tells).
TEST (PortHandlerDeployment, CarriedHandlerIsReadAgainAfterAnyChange)
{
    TempFolder temp;
    const auto dataFolder = temp.folder.getChildFile ("Dizoda");
    const auto exe = dataFolder.getChildFile ("Dizoda MidiPortHandler(x64)");
    const auto carried = bytes ("carried handler bytes");
    const auto tampered = bytes ("tampered handler byte");

    const auto overwriteInPlace = [&] (const juce::MemoryBlock& with)
    {
        juce::FileOutputStream out (exe);
        ASSERT_TRUE (out.openedOk());
        out.setPosition (0);
        ASSERT_TRUE (out.write (with.getData(), with.getSize()));
    };

    const auto holdsCarried = [&]
    {
        juce::MemoryBlock onDisk;
        return exe.loadFileAsData (onDisk) && onDisk == carried;
    };

    EXPECT_EQ (deployCarriedPortHandler (dataFolder, carried.getData(), carried.getSize()), DeploymentResult::written);
    overwriteInPlace (tampered);
    EXPECT_EQ (deployCarriedPortHandler (dataFolder, carried.getData(), carried.getSize()), DeploymentResult::written);
    EXPECT_TRUE (holdsCarried());

    // Once its change time lies a few seconds back, the file is compared once more and then known.
    struct stat info
    {
    };
    ASSERT_EQ (::stat (exe.getFullPathName().toRawUTF8(), &info), 0);
    const auto deadline = juce::Time::getMillisecondCounter() + 10000;

    while (::time (nullptr) <= info.st_ctim.tv_sec + 3 && juce::Time::getMillisecondCounter() < deadline)
        juce::Thread::sleep (50);

    for (int i = 0; i < 2; ++i)
        EXPECT_EQ (deployCarriedPortHandler (dataFolder, carried.getData(), carried.getSize()), DeploymentResult::alreadyInPlace);

    ASSERT_EQ (::stat (exe.getFullPathName().toRawUTF8(), &info), 0);
    overwriteInPlace (tampered);
    const struct timespec times[] = { info.st_atim, info.st_mtim };
    ASSERT_EQ (::utimensat (AT_FDCWD, exe.getFullPathName().toRawUTF8(), times, 0), 0);
    struct stat after
    {
    };
    ASSERT_EQ (::stat (exe.getFullPathName().toRawUTF8(), &after), 0);
    ASSERT_EQ (after.st_size, info.st_size);
    ASSERT_EQ (after.st_ino, info.st_ino);
    ASSERT_EQ (after.st_mtim.tv_nsec, info.st_mtim.tv_nsec);

    EXPECT_EQ (deployCarriedPortHandler (dataFolder, carried.getData(), carried.getSize()), DeploymentResult::written);
    EXPECT_TRUE (holdsCarried());
    EXPECT_EQ (modeOf (exe), 0700);
}

TEST (PortHandlerDeployment, UnwritableDataFolderIsLoggedNotFatal)
{
    TempFolder temp;
    const auto blocker = temp.folder.getChildFile ("blocker");
    ASSERT_TRUE (blocker.replaceWithText ("a file where the folder should be"));
    StartupLog log;
    const auto carried = bytes ("x");
    EXPECT_EQ (deployPortHandler (blocker, carried.getData(), carried.getSize(), &log), DeploymentResult::failed);
    ASSERT_EQ (log.getProblems().size(), 1);
    EXPECT_TRUE (log.getProblems()[0].contains ("Dizoda MidiPortHandler(x64)"));
}

TEST (PortHandlerDeployment, TransportChoiceTable)
{
    struct Case
    {
        const char* value; // nullptr: key absent
        bool live;
        int mode;
    };

    const Case cases[] = {
        { "directAccess", false, 0 },
        { "directAccess", true, 0 },
        { "childProcess", false, 1 },
        { "childProcess", true, 2 },
        { "pipeConnection", false, 2 },
        { "pipeConnection", true, 2 },
        { "DirectAccess", false, 0 },
        { "pipeconnection", false, 0 },
        { "", false, 0 },
        { "somethingElse", true, 0 },
        { nullptr, false, 2 },
        { nullptr, true, 2 },
    };

    for (const auto& c : cases)
    {
        juce::PropertySet preferences;

        if (c.value != nullptr)
            preferences.setValue ("pluginMIDIPort", c.value);

        EXPECT_EQ (chooseTransport (preferences, c.live), c.mode) << (c.value != nullptr ? c.value : "(absent)") << c.live;
        EXPECT_EQ (preferences.getValue ("pluginMIDIPort"), c.value != nullptr ? c.value : "pipeConnection");
    }
}
