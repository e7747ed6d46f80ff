// Which files of the "Hardware bank" folder are slots: exactly the regular files "000.syx" to "255.syx". A slot
// file of the wrong size is a damaged slot, shown as such and never read, sent or counted; nothing else is a row.
#include "HardwareBankMirror.h"
#include "LibrarianTestSupport.h"

#include <unistd.h>

namespace dizoda::test
{
namespace
{
    void writeSlotFile (const juce::File& file, const juce::String& name)
    {
        SysexReader r;
        r.setPresetName (name);
        ASSERT_TRUE (r.writePresetToFile (file)) << r.getLastError();
    }
} // namespace

TEST (MirrorListing, OnlyExactSlotNamesAreRowsAndAWrongSizeIsADamagedSlot)
{
    ScratchFolder t;
    const auto folder = t.folder.getChildFile ("Hardware bank");
    ASSERT_TRUE (folder.createDirectory().wasOk());

    writeSlotFile (folder.getChildFile ("000.syx"), "First");
    writeSlotFile (folder.getChildFile ("255.syx"), "Last");
    ASSERT_TRUE (folder.getChildFile ("007.syx").replaceWithText ("short"));

    // Names that are not slots, each holding a whole preset.
    for (const auto* notASlot : { "-01.syx", "0x10.syx", "1e2.syx", "+01.syx", " 01.syx", "256.syx", "00.syx", "0000.syx",
                                  "001.SYX", "001.syx.bak", ".001.syx", "001 .syx" })
        writeSlotFile (folder.getChildFile (notASlot), notASlot);

    writeSlotFile (folder.getChildFile (juce::String::fromUTF8 ("\xef\xbc\x90\xef\xbc\x91\xef\xbc\x90.syx")), "Full-width");
    ASSERT_TRUE (folder.getChildFile ("010.syx").createDirectory().wasOk());
    writeSlotFile (folder.getChildFile ("010.syx/020.syx"), "Inside a folder");
    writeSlotFile (t.folder.getChildFile ("elsewhere.syx"), "Linked");
    ASSERT_EQ (::symlink (t.folder.getChildFile ("elsewhere.syx").getFullPathName().toRawUTF8(),
                          folder.getChildFile ("011.syx").getFullPathName().toRawUTF8()),
               0);

    HardwareBankMirror mirror (folder);
    mirror.rescan();

    ASSERT_EQ (mirror.getNumRows(), 3);
    EXPECT_EQ (mirror.getRowSlot (0), 0);
    EXPECT_EQ (mirror.getRowSlot (1), 7);
    EXPECT_EQ (mirror.getRowSlot (2), 255);
    EXPECT_EQ (mirror.getPresetName (0), "First");
    EXPECT_EQ (mirror.getPresetName (2), "Last");

    EXPECT_FALSE (mirror.isRowDamaged (0));
    EXPECT_TRUE (mirror.isRowDamaged (1));
    EXPECT_EQ (mirror.getPresetName (1), "");
    EXPECT_FALSE (mirror.hasSlot (7));
    EXPECT_TRUE (mirror.hasSlot (255));

    // A damaged slot is not renamed over: its bytes stay as they are.
    EXPECT_FALSE (mirror.renameRow (1, "New"));
    EXPECT_EQ (folder.getChildFile ("007.syx").loadFileAsString(), "short");
}

TEST (MirrorListing, ADamagedSlotKeepsTheMirrorIncomplete)
{
    ScratchFolder t;
    const auto folder = t.folder.getChildFile ("Hardware bank");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    SysexReader r;
    r.setPresetName ("P");
    r.fillMemoryFromPreset();

    for (int slot = 0; slot < bank::numSlots; ++slot)
        ASSERT_TRUE (folder.getChildFile (bank::slotFileName (slot)).replaceWithData (r.sysexData.getData(), r.sysexData.getSize()));

    HardwareBankMirror mirror (folder);
    mirror.rescan();
    EXPECT_TRUE (mirror.isComplete());

    juce::MemoryBlock longer (r.sysexData);
    longer.append ("\xf7", 1);
    ASSERT_TRUE (folder.getChildFile ("128.syx").replaceWithData (longer.getData(), longer.getSize()));
    mirror.rescan();
    EXPECT_EQ (mirror.getNumRows(), 256);
    EXPECT_TRUE (mirror.isRowDamaged (128));
    EXPECT_FALSE (mirror.isComplete());
}
} // namespace dizoda::test
