/*
 * Drives the file list with real files in a temporary folder and reads the results back from the
 * list and from the fields of the view it was built with. The tests cover adding, selecting,
 * erasing, reordering, cycling modes, and writing and reading list files. Positions count from 1
 * throughout. A list file holds a magic string, a version, a sample number and then one record per
 * entry, each ended by a NUL; a record is a loop digit, a stereo digit and a path.
 */
#include "AudioFixtures.h"
#include "RecordingListView.h"

#include <core/ListFileFormat.h>
#include <gtest/gtest.h>
#include <list/FileList.h>

using namespace zqtest;

namespace
{
struct ListFixture : ::testing::Test
{
    juce::TemporaryFile folderHolder;
    juce::File folder;
    RecordingListView view;
    // The list is built with a reference to the view, so the view has to stay declared above it:
    // members are constructed in this order and destroyed in reverse.
    zq::FileList list { view };

    void SetUp() override
    {
        // The temporary file only supplies an unused path, at which a directory is then made. Each
        // test gets its own fixture, so no files or entries carry over.
        folder = folderHolder.getFile();
        folder.createDirectory();
    }
    void TearDown() override { folder.deleteRecursively(); }

    juce::File make (const juce::String& relative, const Bytes& bytes)
    {
        auto f = folder.getChildFile (relative);
        // Creates missing folders on the way, so callers can pass nested paths such as
        // "x/s/b.wav".
        f.getParentDirectory().createDirectory();
        f.replaceWithData (bytes.data(), bytes.size());
        return f;
    }

    std::vector<juce::String> names() const
    {
        std::vector<juce::String> n;
        // juce::File expects absolute paths, so this suits entries added from disk. ReorderTable
        // uses bare names and reads them directly.
        for (const auto& e : list.all())
            n.push_back (juce::File (e.file).getFileName());
        return n;
    }
};
} // namespace

TEST (FileListText, SizeColumnAndTitles)
{
    EXPECT_EQ (zq::sizeText (1023), "1023");
    EXPECT_EQ (zq::sizeText (1024), "1k");
    // Sizes are cut down to whole kilobytes, not rounded: 2047 is still 1k. There is no larger
    // unit, as the next check shows.
    EXPECT_EQ (zq::sizeText (2047), "1k");
    EXPECT_EQ (zq::sizeText (1048576), "1024k");
    EXPECT_EQ (zq::loopTitle (0), "Loop:File");
    EXPECT_EQ (zq::stereoTitle (2), "Right");
    // Both results fit a sum modulo three: 2 + 1 wraps to 0 and 1 + 0 stays 1.
    EXPECT_EQ (zq::modeCycle (2, 1), 0);
    EXPECT_EQ (zq::modeCycle (1, 0), 1);
}

TEST_F (ListFixture, AddingSelectsTheFirstFileOnlyAndDescribesIt)
{
    // 20 interleaved samples in 2 channels are 10 frames, the length the info text has to show.
    const auto a = make ("a.wav", wav (2, 44100, 16, std::vector<int> (20, 0)));
    const auto b = make ("b.syx", { 0xf0, 0x01, 0xf7 });
    ASSERT_TRUE (list.addFile (a));
    ASSERT_TRUE (list.addFile (b));
    EXPECT_EQ (list.collectSelection(), std::vector<int> { 1 });
    EXPECT_EQ (view.info, "Sample length: 10 Channels: 2 Sample Rate: 44100\nBits: 16 Loop OFF.");
    EXPECT_TRUE (view.stereoEnabled);
    EXPECT_TRUE (view.waveformEnabled);
    EXPECT_EQ (list.cellText (1, zq::FileList::typeColumn), "WAV");
    EXPECT_EQ (list.cellText (2, zq::FileList::typeColumn), "-");
    EXPECT_EQ (list.cellText (2, zq::FileList::sizeColumn), "3");
    EXPECT_EQ (list.cellText (1, zq::FileList::fileColumn), a.getFullPathName());
    // One row past the end yields empty text instead of failing.
    EXPECT_EQ (list.cellText (3, zq::FileList::fileColumn), "");

    // Moving to an entry that is not audio must switch off the controls the WAV had enabled and
    // clear its text.
    list.select (2);
    EXPECT_FALSE (view.stereoEnabled);
    EXPECT_FALSE (view.loopEnabled);
    EXPECT_EQ (view.info, "");
}

TEST_F (ListFixture, OnlyRegularFilesUpToTheCapAreRead)
{
    juce::String error;
    EXPECT_FALSE (list.addFile (folder, nullptr, &error));
    EXPECT_TRUE (error.startsWith ("Not a regular file"));
    // Reading this device never reaches an end, so it has to be refused before its content is
    // loaded.
    EXPECT_FALSE (list.addFile (juce::File ("/dev/zero"), nullptr, &error));
    EXPECT_FALSE (list.addFile (folder.getChildFile ("missing.syx"), nullptr, &error));
    EXPECT_TRUE (error.startsWith ("File not found"));
    EXPECT_EQ (list.size(), 0);
}

TEST_F (ListFixture, EraseANonContiguousSelection)
{
    for (int i = 1; i <= 6; ++i)
        list.addFile (make ("e" + juce::String (i) + ".syx", { 0xf0, (std::uint8_t) i, 0xf7 }));
    // Both positions refer to the list before anything is erased. Removing 2 first moves e5 to
    // position 4, and a second removal at 5 would then take e6 instead.
    list.setSelection ({ 2, 5 });
    list.eraseSelected();
    EXPECT_EQ (names(), (std::vector<juce::String> { "e1.syx", "e3.syx", "e4.syx", "e6.syx" }));
    EXPECT_TRUE (list.selection().empty());
}

TEST_F (ListFixture, ReorderTable)
{
    struct Case
    {
        std::vector<int> dragged;
        int target;
        bool upwards;
        std::vector<juce::String> result;
    };
    // Dragging down inserts after the target and dragging up inserts before it: 2 onto 4 puts B
    // behind D, 4 onto 2 puts D ahead of B. Several dragged rows keep their order. Targets outside
    // the list mean its ends, 0 the front and 9 the back.
    const std::vector<Case> cases = {
        { { 2 }, 4, false, { "A", "C", "D", "B" } },
        { { 4 }, 2, true, { "A", "D", "B", "C" } },
        { { 1 }, 2, false, { "B", "A", "C", "D" } },
        { { 3 }, 1, true, { "C", "A", "B", "D" } },
        { { 1, 3 }, 4, false, { "B", "D", "A", "C" } },
        { { 2 }, 0, true, { "B", "A", "C", "D" } }, // a drop on the empty area
        { { 2 }, 9, false, { "A", "C", "D", "B" } },
    };
    for (const auto& c : cases)
    {
        std::vector<zq::ListEntry> entries;
        for (const char* n : { "A", "B", "C", "D" })
        {
            zq::ListEntry e;
            e.file = n;
            entries.push_back (e);
        }
        // Starts each row from A, B, C, D again, so one reorder does not feed the next.
        list.replaceAll (entries);
        list.reorder (c.dragged, c.target, c.upwards);
        std::vector<juce::String> got;
        for (const auto& e : list.all())
            got.push_back (e.file);
        EXPECT_EQ (got, c.result) << "drag " << c.dragged[0] << " onto " << c.target;
    }
}

TEST_F (ListFixture, LoopAndStereoCycleTheSelection)
{
    list.addFile (make ("a.wav", wav (1, 44100, 16, { 0 })));
    list.addFile (make ("b.wav", wav (1, 44100, 16, { 0 })));
    // Different starting modes show that each entry advances from its own value: 0 goes to 1 while
    // 2 wraps to 0. The title then matches entry 2, the last one selected.
    list.entry (2).loop = 2;
    list.setSelection ({ 1, 2 });
    list.cycleLoopOfSelected();
    EXPECT_EQ (list.entry (1).loop, 1);
    EXPECT_EQ (list.entry (2).loop, 0);
    EXPECT_EQ (view.loopTitle, "Loop:File");
    list.cycleStereoOfSelected();
    EXPECT_EQ (view.stereoTitle, "Left");
}

TEST_F (ListFixture, ListFileRoundTripWithRelativeFolders)
{
    const auto x = folder.getChildFile ("x");
    const auto a = make ("x/a.syx", { 0xf0, 0x0a, 0xf7 });
    const auto b = make ("x/s/b.wav", wav (1, 44100, 16, { 1, 2 }));
    const auto c = make ("y/c.aiff", aiff (1, 44100, 16, { 1, 2 }));
    list.addFile (a);
    list.addFile (b);
    list.addFile (c);
    list.entry (2).loop = 1;
    list.entry (2).stereo = 2;
    list.addData ("Received data 1.syx", std::make_shared<std::vector<std::uint8_t>> (Bytes { 0xf0, 0xf7 }));
    view.number = 42;

    // The list file sits in x, so a.syx and s/b.wav lie below it and are written relative, with a
    // star. c.aiff is outside and keeps its full path.
    const auto listFile = x.getChildFile ("Filelist.zq");
    ASSERT_TRUE (list.writeListFile (listFile));
    juce::MemoryBlock written;
    listFile.loadFileAsData (written);
    // The explicit length is needed because a string built from a plain literal would stop at the
    // first NUL. The literal is split since digits right after \0 would be read as part of an
    // octal escape. The sum has one term for each part: 12 for the magic with its NUL, then 2, 3,
    // 9 and 11.
    const std::string expected = std::string ("Zq Filelist\0"
                                              "0\0"
                                              "42\0"
                                              "00*a.syx\0"
                                              "12*s/b.wav\0",
                                              11 + 1 + 2 + 3 + 9 + 11)
                                 + "00" + c.getFullPathName().toStdString() + std::string (1, '\0') + "00Received data 1.syx" + std::string (1, '\0');
    EXPECT_EQ (std::string ((const char*) written.getData(), written.getSize()), expected);

    // Read from another folder: the starred entries are looked for beside the list file.
    const auto z = folder.getChildFile ("z");
    // The originals in x still exist, so these copies have different content: second byte 0x0b
    // instead of 0x0a. The data check below can therefore tell which file was loaded.
    make ("z/a.syx", { 0xf0, 0x0b, 0xf7 });
    make ("z/s/b.wav", wav (1, 44100, 16, { 3 }));
    const auto moved = z.getChildFile ("moved.zq");
    listFile.copyFileTo (moved);
    // Cleared so that the 42 expected below can only come from the list file.
    view.number = 0;
    ASSERT_TRUE (list.readListFile (moved));
    EXPECT_EQ (view.number, 42);
    ASSERT_EQ (list.size(), 3); // the received entry was never saved and is gone
    EXPECT_EQ (list.entry (1).file, z.getChildFile ("a.syx").getFullPathName());
    EXPECT_EQ ((*list.entry (1).data)[1], 0x0b);
    EXPECT_EQ (list.entry (2).file, z.getChildFile ("s/b.wav").getFullPathName());
    EXPECT_EQ (list.entry (2).loop, 1);
    EXPECT_EQ (list.entry (2).stereo, 2);
    EXPECT_EQ (list.entry (3).file, c.getFullPathName());
}

TEST_F (ListFixture, MalformedListFiles)
{
    const auto kept = make ("kept.syx", { 0xf0, 0xf7 });
    list.addFile (kept);
    // This file exists beside the list file, so the row with plain "t.syx" shows that a relative
    // path without a star is skipped even when it would resolve.
    const auto target = make ("t.syx", { 0xf0, 0x01, 0xf7 });
    const std::string path = target.getFullPathName().toStdString();

    struct Case
    {
        const char* name;
        std::string bytes;
        bool result;
        int entries;
        int loop;
        int stereo;
    };
    // Incomplete magic returns false and leaves the list alone. Other rows return true even if no
    // record is usable, and reading a current-version file with only unusable records empties the
    // list. Digits out of range fall back to 0, a last record without its NUL still counts, and
    // records without a path are skipped, as are devices, folders and paths that are not valid
    // UTF-8.
    const std::vector<Case> cases = {
        { "not a list file", "Zq Filelis", false, 1, 0, 0 },
        { "other version", std::string ("Zq Filelist\0"
                                        "1\0"
                                        "5\0",
                                        16)
                               + "00" + path,
          true,
          1,
          0,
          0 },
        { "magic only", "Zq Filelist", true, 1, 0, 0 },
        { "digits out of range", std::string ("Zq Filelist\0"
                                              "0\0"
                                              "5\0",
                                              16)
                                     + "9" + "\x7f" + path + std::string (1, '\0'),
          true,
          1,
          0,
          0 },
        { "unterminated last record", std::string ("Zq Filelist\0"
                                                   "0\0"
                                                   "5\0",
                                                   16)
                                          + "21" + path,
          true,
          1,
          2,
          1 },
        { "short records", std::string ("Zq Filelist\0"
                                        "0\0"
                                        "5\0"
                                        "1\0"
                                        "\0"
                                        "12\0",
                                        22),
          true,
          0,
          0,
          0 },
        { "folder and device", std::string ("Zq Filelist\0"
                                            "0\0"
                                            "5\0",
                                            16)
                                   + "00/dev/zero" + std::string (1, '\0') + "00" + folder.getFullPathName().toStdString(),
          true,
          0,
          0,
          0 },
        { "relative path and bad UTF-8", std::string ("Zq Filelist\0"
                                                      "0\0"
                                                      "5\0",
                                                      16)
                                             + "00t.syx" + std::string (1, '\0') + "00/\xff\xfe",
          true,
          0,
          0,
          0 },
        { "overlong and truncated UTF-8 in paths", std::string ("Zq Filelist\0"
                                                                "0\0"
                                                                "5\0",
                                                                16)
                                                       + "00/\xc0\xaf" "tmp" + std::string (1, '\0') + "00/tmp\xe2\x82",
          true,
          0,
          0,
          0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case starts with just the kept entry, so a count of 1 after a failed read means the
        // list was left as it was.
        list.replaceAll ({});
        list.addFile (kept);
        const auto file = folder.getChildFile ("case.zq");
        file.replaceWithData (c.bytes.data(), c.bytes.size());
        EXPECT_EQ (list.readListFile (file), c.result);
        ASSERT_EQ (list.size(), c.entries);
        // Modes are compared only if the record for the target was loaded. Testing the count first
        // also keeps entry 1 from being read in an empty list.
        if (c.entries == 1 && c.result && list.entry (1).file == target.getFullPathName())
        {
            EXPECT_EQ (list.entry (1).loop, c.loop);
            EXPECT_EQ (list.entry (1).stereo, c.stereo);
        }
    }
}

TEST_F (ListFixture, DroppedListFileEndsTheDrop)
{
    const auto a = make ("a.syx", { 0xf0, 0xf7 });
    list.addFile (a);
    view.number = 3;
    // The upper-case extension must still be recognised as a list file.
    const auto lf = folder.getChildFile ("L.ZQ");
    ASSERT_TRUE (list.writeListFile (lf));
    list.replaceAll ({});
    const auto other = make ("b.syx", { 0xf0, 0xf7 });
    const auto noExtension = make ("plain", { 0xf0, 0xf7 });
    // Reading the list file replaces the entries with its single record, and b.syx, which comes
    // after it, is not added. With false as the second argument below, the same two files leave
    // two entries.
    list.addFiles ({ noExtension, folder, lf, other }, true);
    ASSERT_EQ (list.size(), 1);
    EXPECT_EQ (list.entry (1).file, a.getFullPathName());
    list.addFiles ({ lf, other }, false);
    EXPECT_EQ (list.size(), 2);
}

TEST_F (ListFixture, SavingAnEntryReplacesTheOldFileWhole)
{
    // The old file is longer than the new data, so a write that did not replace it whole would
    // leave 6 bytes instead of 3.
    const auto target = make ("out.syx", { 1, 2, 3, 4, 5, 6 });
    list.addData ("Received data 1.syx", std::make_shared<std::vector<std::uint8_t>> (Bytes { 0xf0, 0x7e, 0xf7 }));
    ASSERT_TRUE (list.saveEntry (1, target));
    juce::MemoryBlock saved;
    target.loadFileAsData (saved);
    EXPECT_EQ (saved.getSize(), 3u);
    // Saving gives the entry the path it was saved to, in place of its received name.
    EXPECT_EQ (list.entry (1).file, target.getFullPathName());
    EXPECT_TRUE (list.entry (1).isNew);
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1); // no temporary left

    // The list file is written the same way: a crash before the rename leaves the old list whole.
    const auto lf = folder.getChildFile ("Filelist.zq");
    lf.replaceWithText ("old");
    ASSERT_TRUE (list.writeListFile (lf));
    EXPECT_TRUE (lf.loadFileAsString().startsWith ("Zq Filelist"));
}

TEST (ListFileFormat, DigitsNeverSplitACharacterOfThePath)
{
    // A record whose second byte starts a multi-byte character leaves a path that is not UTF-8: skipped
    // (found by fuzzing).
    const std::string bytes ("Zq Filelist\0"
                             "0\0"
                             "7\0"
                             "0\xe2\x84\x80"
                             "av\0"
                             "12/ok\0",
                             29);
    const auto contents = zq::parse_list_file ((const std::uint8_t*) bytes.data(), bytes.size());
    ASSERT_TRUE (contents.versionOk);
    EXPECT_EQ (contents.sampleNumber, 7);
    // The bad record is dropped without ending the parse, so the one after it is still found.
    // Stopping here on a wrong count keeps the checks below from indexing an empty vector.
    ASSERT_EQ (contents.records.size(), 1u);
    EXPECT_EQ (contents.records[0].path, "/ok");
    EXPECT_EQ (contents.records[0].loop, 1);
    EXPECT_EQ (contents.records[0].stereo, 2);
}
