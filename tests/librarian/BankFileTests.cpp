/*
 * Checks how a whole bank of 256 presets is split into one file per slot in a folder and joined
 * again into a single message. The tests write real files to scratch folders, then look at the raw
 * bytes, the list of files and the rows the mirror builds from them. A slot is known by its file
 * name and not by its position in the listing, so absent or extra files must not move other
 * presets. Malformed banks have to be refused before a file is written.
 */
#include "FileSorter.h"
#include "HardwareBankMirror.h"
#include "LibrarianTestSupport.h"
#include "MirrorWriter.h"

namespace dizoda::test
{
namespace
{
    juce::MemoryBlock bytesOf (std::initializer_list<int> values, size_t size)
    {
        // The block starts zeroed, so only the leading bytes need to be given and the rest stay 0.
        // There must be no more values than size, since the loop does not check.
        juce::MemoryBlock b (size, true);
        int i = 0;
        for (int v : values)
            static_cast<juce::uint8*> (b.getData())[i++] = (juce::uint8) v;
        return b;
    }

    juce::StringArray listedNames (const juce::File& folder)
    {
        juce::StringArray names;
        // The order of the listing is kept, because one test compares it element by element.
        for (const auto& f : HardwareBankMirror::listFiles (folder))
            names.add (f.getFileName());
        return names;
    }
} // namespace

TEST (BankFile, RoundTripThroughTheMirror)
{
    ScratchFolder scratch;
    const auto original = makeSyntheticBank();

    // Something of the musician's lies in the folder already: the writer leaves it alone.
    const auto keep = scratch.folder.getChildFile ("my notes.txt");
    ASSERT_TRUE (keep.replaceWithText ("keep me"));

    const auto failed = bank::writeMirror (scratch.folder, original);
    EXPECT_TRUE (failed.isEmpty());
    EXPECT_EQ (keep.loadFileAsString(), "keep me");
    // The notes file is in the folder too, so a count of exactly 256 also shows that the listing
    // passes over it.
    EXPECT_EQ (listedNames (scratch.folder).size(), 256);

    // Slot 17's file: the writer's header, the record, F7.
    juce::MemoryBlock file17;
    ASSERT_TRUE (scratch.folder.getChildFile ("017.syx").loadFileAsData (file17));
    // 23 header bytes, 732 preset bytes and the final F7 make 756. A wrong size ends the test
    // here, before byte 755 is read.
    ASSERT_EQ (file17.getSize(), 756u);
    EXPECT_EQ (0, std::memcmp (file17.getData(), bank::slotFileHeader, 23));
    EXPECT_EQ (presetBytesOfFile (scratch.folder.getChildFile ("017.syx")), recordOf (original, 17));
    EXPECT_EQ ((int) static_cast<const juce::uint8*> (file17.getData())[755], 0xf7);

    juce::Array<int> missing;
    const auto built = bank::buildBankFromMirror (scratch.folder, &missing);
    // Each slot takes 796 bytes, a 732-byte record and a 64-byte gap: 23 + 256 * 796 + 1 = 203800.
    // The fixed offsets read below rely on this size.
    ASSERT_EQ (built.getSize(), 203800u);
    EXPECT_TRUE (missing.isEmpty());
    EXPECT_EQ (0, std::memcmp (built.getData(), bank::computerBankHeader, 23));
    EXPECT_EQ ((int) static_cast<const juce::uint8*> (built.getData())[203799], 0xf7);
    EXPECT_EQ (bank::checkBank (built), bank::BankCheck::ok);

    for (int slot = 0; slot < 256; ++slot)
    {
        ASSERT_EQ (recordOf (built, slot), recordOf (original, slot)) << "slot " << slot;
        // The gap follows the slot's record. For slot 255 it starts at 23 + 202980 + 732 = 203735
        // and ends just before the F7 at 203799.
        const auto* gap = static_cast<const juce::uint8*> (built.getData()) + 23 + 796 * slot + 732;
        ASSERT_TRUE (std::all_of (gap, gap + 64, [] (juce::uint8 b)
                                  { return b == 0; }))
            << "gap after slot " << slot;
    }

    // One slot file gone: its record is zero, the others stay where they were.
    ASSERT_TRUE (scratch.folder.getChildFile ("005.syx").deleteFile());
    missing.clear();
    const auto withHole = bank::buildBankFromMirror (scratch.folder, &missing);
    ASSERT_EQ (withHole.getSize(), 203800u);
    EXPECT_EQ (missing, juce::Array<int> ({ 5 }));
    EXPECT_EQ (recordOf (withHole, 5), juce::MemoryBlock (732, true));
    EXPECT_EQ (recordOf (withHole, 4), recordOf (original, 4));
    EXPECT_EQ (recordOf (withHole, 6), recordOf (original, 6));
}

TEST (BankFile, WriterReportsSlotsItCannotWriteAndWritesTheOthers)
{
    ScratchFolder scratch;
    // A folder where slot 9's file should be: that slot cannot be written, the rest can.
    ASSERT_TRUE (scratch.folder.getChildFile ("009.syx").createDirectory());

    const auto failed = bank::writeMirror (scratch.folder, makeSyntheticBank());
    // The result lists the slots that failed, not the ones written, so an empty array means full
    // success.
    EXPECT_EQ (failed, juce::Array<int> ({ 9 }));
    EXPECT_TRUE (scratch.folder.getChildFile ("010.syx").existsAsFile());
    EXPECT_TRUE (scratch.folder.getChildFile ("009.syx").isDirectory());

    // A bank that fails its check writes nothing.
    auto broken = makeSyntheticBank();
    static_cast<juce::uint8*> (broken.getData())[203799] = 0x00;
    ScratchFolder other;
    // A refused bank counts as a failure of all 256 slots, so a caller that looks only at the
    // returned list still notices it.
    EXPECT_EQ (bank::writeMirror (other.folder, broken).size(), 256);
    EXPECT_TRUE (listedNames (other.folder).isEmpty());
}

TEST (BankFile, ChecksBeforeAnythingIsSent)
{
    const auto good = makeSyntheticBank();

    struct Case
    {
        const char* what;
        std::function<juce::MemoryBlock()> make;
        bank::BankCheck expected;
    };

    // Each altered case works on its own copy of the good bank, so one case cannot spoil the next.
    // The preset file is zero-filled and so lacks the final F7 as well, yet wrongSize is expected:
    // the size is judged before the end byte.
    const Case cases[] = {
        { "the instrument's dump", [&]
          { return good; },
          bank::BankCheck::ok },
        { "one byte short", [&]
          { return juce::MemoryBlock (good.getData(), good.getSize() - 1); },
          bank::BankCheck::wrongSize },
        { "one byte long", [&]
          { auto b = good; b.append ("\xf7", 1); return b; },
          bank::BankCheck::wrongSize },
        { "a preset file", [&]
          { return bytesOf ({ 0xf0, 0x04, 0x0c, 0x04 }, 756); },
          bank::BankCheck::wrongSize },
        { "another maker's header", [&]
          { auto b = good; static_cast<juce::uint8*> (b.getData())[1] = 0x43; return b; },
          bank::BankCheck::foreignHeader },
        { "a preset command", [&]
          { auto b = good; static_cast<juce::uint8*> (b.getData())[3] = 0x02; return b; },
          bank::BankCheck::foreignHeader },
        { "byte 5 not zero", [&]
          { auto b = good; static_cast<juce::uint8*> (b.getData())[5] = 0x01; return b; },
          bank::BankCheck::notABank },
        { "no final F7", [&]
          { auto b = good; static_cast<juce::uint8*> (b.getData())[203799] = 0x7f; return b; },
          bank::BankCheck::noEndByte },
    };

    for (const auto& c : cases)
    {
        const auto bytes = c.make();
        const auto result = bank::checkBank (bytes);
        EXPECT_EQ (result, c.expected) << c.what;
        // The description is empty exactly when the bank is accepted, so its text can serve as the
        // error message.
        EXPECT_EQ (bank::describeBankCheck (result, bytes.getSize()).isEmpty(), c.expected == bank::BankCheck::ok) << c.what;
    }

    EXPECT_TRUE (bank::describeBankCheck (bank::BankCheck::wrongSize, 100000).contains ("100000"));
}

TEST (BankFile, SlotNames)
{
    // A slot name is exactly three digits from 000 to 255 plus the extension, whose case does not
    // matter. "17.syx" is too short, "0017.syx" too long, and "-01.syx" has the right length but a
    // sign instead of a digit.
    const std::pair<const char*, int> cases[] = { { "000.syx", 0 }, { "017.syx", 17 }, { "255.SYX", 255 }, { "256.syx", -1 }, { "17.syx", -1 },
                                                  { "0017.syx", -1 }, { "-01.syx", -1 }, { "01a.syx", -1 }, { "017.sy", -1 }, { "017.txt", -1 } };

    for (const auto& [name, slot] : cases)
        EXPECT_EQ (bank::slotFromFileName (name), slot) << name;

    EXPECT_EQ (bank::slotFileName (7), "007.syx");
    EXPECT_EQ (bank::slotFileName (200), "200.syx");
}

TEST (BankFile, ListingRules)
{
    ScratchFolder scratch;
    const auto f = scratch.folder;
    // Only the first byte is set, so the listing is shown to accept a file of 756 bytes even
    // without a final F7.
    const auto preset = bytesOf ({ 0xf0 }, 756);

    writeBytes (f.getChildFile ("000.syx"), preset);
    writeBytes (f.getChildFile ("001.syx"), bytesOf ({ 0xf0 }, 755));
    writeBytes (f.getChildFile ("002.syx"), bytesOf ({ 0xf0 }, 757));
    writeBytes (f.getChildFile ("a.sy"), preset);
    writeBytes (f.getChildFile (".syx"), preset);
    writeBytes (f.getChildFile ("X.SYX"), preset);
    writeBytes (f.getChildFile ("10.syx"), preset);
    writeBytes (f.getChildFile ("9.syx"), preset);
    writeBytes (f.getChildFile ("2.syx"), preset);
    writeBytes (f.getChildFile ("b.syx"), preset);
    // A writer's temporary file left by a crash, and a sub-folder's content: not slots.
    writeBytes (f.getChildFile (".003_temp1234.syx"), preset);
    writeBytes (f.getChildFile ("sub/004.syx"), preset);

    // Digits compare as numbers, so 2 and 9 come before 10. The files of 755 and 757 bytes, the
    // wrong extension and the bare ".syx" are left out, while names that are no slot, such as
    // "b.syx", are still listed.
    EXPECT_EQ (listedNames (f), juce::StringArray ({ "000.syx", "2.syx", "9.syx", "10.syx", "b.syx", "X.SYX" }));

    // The comparator: natural order, case ignored.
    EXPECT_LT (FileSorter::compareElements (juce::File ("/x/9.syx"), juce::File ("/x/10.syx")), 0);
    EXPECT_EQ (FileSorter::compareElements (juce::File ("/x/a.syx"), juce::File ("/x/A.syx")), 0);
    // By character code B (66) would sort before a (97); the positive result shows that letters
    // are compared without case.
    EXPECT_GT (FileSorter::compareElements (juce::File ("/x/B.syx"), juce::File ("/x/a.syx")), 0);
}

TEST (BankFile, ExtraFileDoesNotShiftSlots)
{
    ScratchFolder scratch;
    ASSERT_TRUE (bank::writeMirror (scratch.folder, makeSyntheticBank()).isEmpty());
    // A valid extra file whose name sorts between 100.syx and 101.syx.
    ASSERT_TRUE (scratch.folder.getChildFile ("100.syx").copyFileTo (scratch.folder.getChildFile ("100a.syx")));

    // The mirror is stricter than the plain listing: 100a.syx has the right size and extension,
    // but its name gives no slot.
    HardwareBankMirror mirror (scratch.folder);
    mirror.rescan();
    ASSERT_EQ (mirror.getNumRows(), 256); // the extra file is not a slot, so not a row
    EXPECT_EQ (mirror.getRowSlot (100), 100);
    EXPECT_EQ (mirror.getRowSlot (101), 101);
    EXPECT_EQ (mirror.findRowOfSlot (255), 255);
    EXPECT_TRUE (mirror.isComplete()); // every slot has its file

    ASSERT_TRUE (scratch.folder.getChildFile ("200.syx").deleteFile());
    // The file was deleted behind the mirror's back, so it has to read the folder again before its
    // rows are checked.
    mirror.rescan();
    EXPECT_FALSE (mirror.isComplete());
    EXPECT_FALSE (mirror.hasSlot (200));
    EXPECT_EQ (mirror.findRowOfSlot (200), -1);
    EXPECT_EQ (mirror.getRowSlot (200), 201); // a missing slot file shifts the rows, never the slots
    // Going through findRowOfSlot finds the right file even though slot 201 now sits in row 200.
    // Using a slot number directly as a row would give the wrong preset from the gap onwards.
    EXPECT_EQ (mirror.getRowFile (mirror.findRowOfSlot (201)).getFileName(), "201.syx");
}
} // namespace dizoda::test
