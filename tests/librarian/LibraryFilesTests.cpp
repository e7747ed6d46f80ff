// The library on disk: which files are listed, the copy-name rule, names from outside as file names, moves and
// copies that never replace a file, and the category file.
#include "BinaryData.h"
#include "CategoryFile.h"
#include "LibraryFiles.h"
#include "LibrarianTestSupport.h"
#include "SysexReader.h"

namespace dizoda::test
{
namespace
{
    juce::File writePreset (const juce::File& file, const juce::String& name, int category = 0)
    {
        file.getParentDirectory().createDirectory();
        SysexReader r;
        r.setPresetName (name);
        r.setPresetCategory (category);
        EXPECT_TRUE (r.writePresetToFile (file)) << r.getLastError();
        return file;
    }

    void writeJunk (const juce::File& file, int size)
    {
        file.getParentDirectory().createDirectory();
        juce::MemoryBlock b ((size_t) size, true);
        ASSERT_TRUE (file.replaceWithData (b.getData(), b.getSize()));
    }

    juce::StringArray namesOf (const juce::Array<juce::File>& files)
    {
        juce::StringArray names;
        for (const auto& f : files)
            names.add (f.getFileName());
        return names;
    }
} // namespace

TEST (LibraryListing, OnlyWholePresetFilesAreListedInNaturalOrder)
{
    ScratchFolder t;
    const auto& dir = t.folder;
    writeJunk (dir.getChildFile ("long.syx"), 757);
    writeJunk (dir.getChildFile ("short.syx"), 755);
    writePreset (dir.getChildFile ("CAPS.SYX"), "Caps");
    writeJunk (dir.getChildFile (".syx"), 756);
    writeJunk (dir.getChildFile ("notes.txt"), 756);
    writePreset (dir.getChildFile ("Pad 10.syx"), "Pad 10");
    writePreset (dir.getChildFile ("pad 2.syx"), "Pad 2");
    writePreset (dir.getChildFile (".hidden.syx"), "Hidden");
    writePreset (dir.getChildFile ("Sub/Deep.syx"), "Deep");

    EXPECT_EQ (namesOf (library::collectPresetFiles (dir, false)), juce::StringArray ({ ".hidden.syx", "CAPS.SYX", "pad 2.syx", "Pad 10.syx" }));
    EXPECT_TRUE (namesOf (library::collectPresetFiles (dir, true)).contains ("Deep.syx"));
    EXPECT_TRUE (library::collectPresetFiles (dir.getChildFile ("missing"), true).isEmpty());
}

TEST (LibraryListing, ReadsNamesAndCategoriesAndMarksWhatDoesNotDecode)
{
    ScratchFolder t;
    writePreset (t.folder.getChildFile ("a.syx"), "Warm PADS", 14);
    writePreset (t.folder.getChildFile ("b.syx"), "Odd", 40); // out of range: reads as MISC
    writeJunk (t.folder.getChildFile ("c.syx"), 756);

    const auto listed = library::readPresets (library::collectPresetFiles (t.folder, false));
    ASSERT_EQ (listed.size(), 3u);
    EXPECT_EQ (listed[0].name, "Warm PADS");
    EXPECT_EQ (listed[0].category, 14);
    EXPECT_EQ (listed[1].category, 0);
    EXPECT_TRUE (listed[1].decoded);
    EXPECT_FALSE (listed[2].decoded);
}

TEST (LibraryListing, SearchIgnoresCase)
{
    struct Case { const char* name; const char* search; bool listed; };
    for (const auto& c : { Case { "Warm PADS", "pad", true }, Case { "Warm PADS", "", true }, Case { "Bass", "pad", false },
                           Case { "", "x", false } })
        EXPECT_EQ (library::matchesSearch (c.name, c.search), c.listed) << c.name << " / " << c.search;
}

TEST (LibraryNames, CopyNameRule)
{
    ScratchFolder t;
    const auto& dir = t.folder;

    struct Case { juce::StringArray existing; const char* target; const char* expected; };
    const Case cases[] = {
        { {}, "Bass.syx", "Bass.syx" },
        { { "Bass.syx" }, "Bass.syx", "Bass copy 1.syx" },
        { { "Bass.syx", "Bass copy 1.syx" }, "Bass.syx", "Bass copy 2.syx" },
        { { "Bass copy 1.syx", "Bass copy 2.syx" }, "Bass copy 1.syx", "Bass copy 3.syx" },
        { { "x COPY 3.syx" }, "x COPY 3.syx", "x copy 1.syx" },
        { { "Lead Copy.syx" }, "Lead Copy.syx", "Lead copy 1.syx" },
        { { "Copycat.syx" }, "Copycat.syx", "Copycat copy 1.syx" },
    };

    for (const auto& c : cases)
    {
        dir.deleteRecursively();
        dir.createDirectory();

        for (const auto& name : c.existing)
            writeJunk (dir.getChildFile (name), 4);

        EXPECT_EQ (library::freeCopyName (dir.getChildFile (c.target), ".syx").getFileName(), c.expected) << c.target;
    }
}

TEST (LibraryNames, NamesFromOutsideBecomeSafeFileNames)
{
    struct Case { const char* in; const char* out; };
    for (const auto& c : { Case { "Warm Pad", "Warm Pad" }, Case { "../../etc/passwd", "____etcpasswd" }, Case { "a/b", "ab" },
                           Case { "  ", "" }, Case { "..", "__" }, Case { "Bass:1?", "Bass1" }, Case { "Caf\xc3\xa9", "Caf" } })
        EXPECT_EQ (library::legalFileBaseName (juce::String::fromUTF8 (c.in)), c.out) << c.in;
}

TEST (LibraryFileMoves, CopiesAndMovesNeverReplaceAFile)
{
    ScratchFolder t;
    const auto source = writePreset (t.folder.getChildFile ("from/Bass.syx"), "Bass");
    const auto occupant = writePreset (t.folder.getChildFile ("to/Bass.syx"), "Occupant");

    const auto copied = library::copyIntoFolder (source, occupant.getParentDirectory(), "Bass.syx");
    EXPECT_EQ (copied.getFileName(), "Bass copy 1.syx");
    EXPECT_EQ (SysexReader (occupant).getPresetName(), "Occupant");
    EXPECT_EQ (SysexReader (copied).getPresetName(), "Bass");

    const auto moved = library::moveIntoFolder (source, occupant.getParentDirectory());
    EXPECT_EQ (moved.getFileName(), "Bass copy 2.syx");
    EXPECT_FALSE (source.exists());
    EXPECT_EQ (SysexReader (occupant).getPresetName(), "Occupant");

    // Nothing half-written is left beside the copies.
    EXPECT_EQ (occupant.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 3);
    EXPECT_EQ (library::copyIntoFolder (t.folder.getChildFile ("gone.syx"), t.folder, "gone.syx"), juce::File());
}

TEST (LibraryFileMoves, OnlyPresetsThatDecodeCount)
{
    ScratchFolder t;
    EXPECT_TRUE (library::decodesAsPreset (writePreset (t.folder.getChildFile ("ok.syx"), "Ok")));
    writeJunk (t.folder.getChildFile ("zeros.syx"), 756);
    EXPECT_FALSE (library::decodesAsPreset (t.folder.getChildFile ("zeros.syx")));
    EXPECT_FALSE (library::decodesAsPreset (t.folder.getChildFile ("missing.syx")));
}

//==============================================================================
namespace
{
    juce::File writeDefaultCategories (const juce::File& folder)
    {
        const auto file = folder.getChildFile ("PresetCategories.xml");
        file.replaceWithData (BinaryData::PresetCategories_xml, (size_t) BinaryData::PresetCategories_xmlSize);
        return file;
    }

    // A file's bytes as a string: a missing file gives an empty one, which JUCE's MemoryBlock comparison would hand
    // to memcmp as a null pointer.
    std::string bytesOf (const juce::File& f)
    {
        juce::MemoryBlock m;
        f.loadFileAsData (m);
        return m.isEmpty() ? std::string() : std::string (static_cast<const char*> (m.getData()), m.getSize());
    }
} // namespace

TEST (CategoryFile, DefaultFileReadsAndWritesBackByteForByte)
{
    ScratchFolder t;
    const auto file = writeDefaultCategories (t.folder);
    const auto doc = categories::read (file);
    ASSERT_TRUE (doc.ok()) << doc.error;
    ASSERT_EQ (doc.entries.size(), 32);
    EXPECT_EQ (doc.entries[0].tag, "1");
    EXPECT_EQ (doc.entries[0].name(), "MISC");
    EXPECT_EQ (doc.entries[31].name(), "MISC");

    const auto copy = t.folder.getChildFile ("copy.xml");
    ASSERT_TRUE (categories::write (copy, doc.entries));
    EXPECT_EQ (bytesOf (copy), std::string (BinaryData::PresetCategories_xml, (size_t) BinaryData::PresetCategories_xmlSize));
    EXPECT_EQ (categories::namesInUse (file), categories::builtInNames());
}

TEST (CategoryFile, RenamingTagTenChangesOnlyThatChild)
{
    ScratchFolder t;
    const auto file = writeDefaultCategories (t.folder);
    const auto before = categories::readNames (file);

    ASSERT_TRUE (categories::rename (file, 10, "FX"));
    const auto after = categories::read (file);
    ASSERT_EQ (after.entries.size(), 32);

    for (int i = 0; i < 32; ++i)
    {
        EXPECT_EQ (after.entries[i].tag, juce::String (i + 1));
        EXPECT_EQ (after.entries[i].name(), i == 9 ? juce::String ("FX") : before[i]) << i;
    }

    EXPECT_EQ (categories::namesInUse (file)[9], "FX");
}

TEST (CategoryFile, AwkwardNamesRoundTrip)
{
    ScratchFolder t;
    const auto file = writeDefaultCategories (t.folder);
    const auto name = juce::String::fromUTF8 ("R&B \"Keys\" <1> 'x' \xc3\xa9");
    ASSERT_TRUE (categories::rename (file, 3, name));
    EXPECT_EQ (categories::readNames (file)[2], name);
    EXPECT_TRUE (file.loadFileAsString().contains ("R&amp;B &quot;Keys&quot; &lt;1&gt;"));
}

TEST (CategoryFile, MissingBrokenOrForeignFilesGiveNoRowsAndRenameNothing)
{
    ScratchFolder t;
    const auto missing = t.folder.getChildFile ("none.xml");
    const auto broken = t.folder.getChildFile ("broken.xml");
    const auto doctype = t.folder.getChildFile ("doctype.xml");
    const auto foreign = t.folder.getChildFile ("foreign.xml");
    const auto badUtf8 = t.folder.getChildFile ("utf8.xml");
    broken.replaceWithText ("<CATEGORY><1 Name=\"MISC\"/>");
    doctype.replaceWithText ("<!DOCTYPE x [<!ENTITY e SYSTEM \"/etc/passwd\">]><CATEGORY><1 Name=\"&e;\"/></CATEGORY>");
    foreign.replaceWithText ("<OTHER><1 Name=\"MISC\"/></OTHER>");
    const char bad[] = "<CATEGORY><1 Name=\"\xc0\xaf\"/></CATEGORY>";
    badUtf8.replaceWithData (bad, sizeof (bad) - 1);
    // Found by fuzzing: JUCE's parser looped for ever on a processing instruction hidden in a value without a name.
    const auto hiddenInstruction = t.folder.getChildFile ("hidden.xml");
    hiddenInstruction.replaceWithText ("<CATEGORY><1 Name=\"MISC\"/><2=\"<?x?>y\"/></CATEGORY>");

    for (const auto& f : { missing, broken, doctype, foreign, badUtf8, hiddenInstruction })
    {
        const auto before = bytesOf (f);
        const auto doc = categories::read (f);
        EXPECT_FALSE (doc.ok()) << f.getFileName();
        EXPECT_TRUE (doc.entries.isEmpty());
        EXPECT_FALSE (categories::rename (f, 1, "X"));
        EXPECT_EQ (bytesOf (f), before) << f.getFileName();
        EXPECT_EQ (categories::namesInUse (f), categories::builtInNames());
    }
}

TEST (CategoryFile, ATagOutOfPlaceIsNotRenamed)
{
    ScratchFolder t;
    const auto file = t.folder.getChildFile ("c.xml");
    file.replaceWithText ("<CATEGORY>\n  <1 Name=\"A\"/>\n  <7 Name=\"B\"/>\n</CATEGORY>\n");
    const auto before = bytesOf (file);
    EXPECT_FALSE (categories::rename (file, 2, "X"));
    EXPECT_FALSE (categories::rename (file, 7, "X"));
    EXPECT_FALSE (categories::rename (file, 0, "X"));
    EXPECT_EQ (bytesOf (file), before);
}
} // namespace dizoda::test
