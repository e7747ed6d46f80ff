// The library on disk: which files are listed, the copy-name rule, names from outside as file names, moves and
// copies that never replace a file, and the category file.
#include "BinaryData.h"
#include "CategoryFile.h"
#include "LibraryFiles.h"
#include "LibrarianTestSupport.h"
#include "SysexReader.h"

#include <unistd.h>

namespace dizoda::test
{
namespace
{
    // The file holds exactly `size` zero bytes, because `true` clears the block, so a test can
    // vary length alone: 755 and 757 miss the size of a preset file, while 756 fits it but holds
    // no preset. The ASSERT leaves only this helper, so the calling test carries on after a failed
    // write.
    void writeJunk (const juce::File& file, int size)
    {
        file.getParentDirectory().createDirectory();
        juce::MemoryBlock b ((size_t) size, true);
        ASSERT_TRUE (file.replaceWithData (b.getData(), b.getSize()));
    }

    // Keeps the order and any duplicates of the listing, so comparing the result also checks
    // sorting and double visits. Folders are dropped: two files of the same name in different
    // folders look alike here.
    juce::StringArray namesOf (const juce::Array<juce::File>& files)
    {
        juce::StringArray names;
        for (const auto& f : files)
            names.add (f.getFileName());
        return names;
    }
} // namespace

// Each file breaks or bends one condition: length, extension, a name that is nothing but the
// extension, a leading dot, upper case, a sub-folder. A file must be exactly 756 bytes to appear.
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

    // The extension matches in any case and a hidden file counts, but a bare ".syx" does not.
    // Numbers compare by value and letters without case, so "pad 2" comes before "Pad 10", where a
    // plain text sort would put 10 first.
    EXPECT_EQ (namesOf (library::collectPresetFiles (dir, false)), juce::StringArray ({ ".hidden.syx", "CAPS.SYX", "pad 2.syx", "Pad 10.syx" }));
    EXPECT_TRUE (namesOf (library::collectPresetFiles (dir, true)).contains ("Deep.syx"));
    // A folder that does not exist gives an empty list, not an error.
    EXPECT_TRUE (library::collectPresetFiles (dir.getChildFile ("missing"), true).isEmpty());
}

TEST (LibraryListing, ReadsNamesAndCategoriesAndMarksWhatDoesNotDecode)
{
    ScratchFolder t;
    writePreset (t.folder.getChildFile ("a.syx"), "Warm PADS", 14);
    writePreset (t.folder.getChildFile ("b.syx"), "Odd", 40); // out of range: reads as MISC
    // Right length, so it is collected, but all zeros, so it cannot be decoded.
    writeJunk (t.folder.getChildFile ("c.syx"), 756);

    const auto listed = library::readPresets (library::collectPresetFiles (t.folder, false));
    // All three files get an entry. The one that fails to decode stays in the list with its flag
    // down, so the indices below follow the file names a, b, c.
    ASSERT_EQ (listed.size(), 3u);
    EXPECT_EQ (listed[0].name, "Warm PADS");
    EXPECT_EQ (listed[0].category, 14);
    EXPECT_EQ (listed[1].category, 0);
    EXPECT_TRUE (listed[1].decoded);
    EXPECT_FALSE (listed[2].decoded);
}

// The search text may stand anywhere in the name: "pad" is found inside "Warm PADS". An empty
// search matches, and an empty name fails as soon as something is searched for.
TEST (LibraryListing, SearchIgnoresCase)
{
    struct Case { const char* name; const char* search; bool listed; };
    for (const auto& c : { Case { "Warm PADS", "pad", true }, Case { "Warm PADS", "", true }, Case { "Bass", "pad", false },
                           Case { "", "x", false } })
        EXPECT_EQ (library::matchesSearch (c.name, c.search), c.listed) << c.name << " / " << c.search;
}

// A target that is free is returned as it stands. Otherwise a trailing " copy" or " copy N", in
// any case, is cut off and numbers are tried from 1 until one is free. With "Bass copy 1" and
// "Bass copy 2" present, the target "Bass copy 1" is cut to "Bass", 1 and 2 are taken, and 3 is
// the answer. "Copycat" keeps its name whole because its "Copy" is not a separate word at the end.
TEST (LibraryNames, CopyNameRule)
{
    ScratchFolder t;
    const auto& dir = t.folder;

    // `existing` is what lies in the folder before the call, and `target` is the name asked for.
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
        // Files left by the case before would use up copy numbers and shift the expected names.
        // The delete takes the folder itself too, so it has to be made again.
        dir.deleteRecursively();
        dir.createDirectory();

        // Four bytes are enough, since the rule looks at whether a name is taken and not at what
        // the file holds.
        for (const auto& name : c.existing)
            writeJunk (dir.getChildFile (name), 4);

        EXPECT_EQ (library::freeCopyName (dir.getChildFile (c.target), ".syx").getFileName(), c.expected) << c.target;
    }
}

// Slashes, colons, question marks and the accented letter are dropped, while leading dots turn
// into underscores. "../../etc/passwd" loses its three slashes and its four dots become "____",
// leaving one plain name that cannot climb out of a folder. A name of blanks comes out empty, so a
// caller has to be ready for that.
TEST (LibraryNames, NamesFromOutsideBecomeSafeFileNames)
{
    struct Case { const char* in; const char* out; };
    // The last input is the two UTF-8 bytes of one accented letter. It goes through `fromUTF8` so
    // that it arrives as a single character, which is then dropped whole.
    for (const auto& c : { Case { "Warm Pad", "Warm Pad" }, Case { "../../etc/passwd", "____etcpasswd" }, Case { "a/b", "ab" },
                           Case { "  ", "" }, Case { "..", "__" }, Case { "Bass:1?", "Bass1" }, Case { "Caf\xc3\xa9", "Caf" } })
        EXPECT_EQ (library::legalFileBaseName (juce::String::fromUTF8 (c.in)), c.out) << c.in;
}

// Source and occupant share a file name but hold different preset names, so reading the preset
// back tells which file ended up where.
TEST (LibraryFileMoves, CopiesAndMovesNeverReplaceAFile)
{
    ScratchFolder t;
    const auto source = writePreset (t.folder.getChildFile ("from/Bass.syx"), "Bass");
    const auto occupant = writePreset (t.folder.getChildFile ("to/Bass.syx"), "Occupant");

    const auto copied = library::copyIntoFolder (source, occupant.getParentDirectory(), "Bass.syx");
    EXPECT_EQ (copied.getFileName(), "Bass copy 1.syx");
    EXPECT_EQ (SysexReader (occupant).getPresetName(), "Occupant");
    EXPECT_EQ (SysexReader (copied).getPresetName(), "Bass");

    // The copy has to come before this, as the move takes the source away. "Bass.syx" and "Bass
    // copy 1.syx" are both taken by now, so the moved file becomes copy 2, which makes the three
    // files counted below.
    const auto moved = library::moveIntoFolder (source, occupant.getParentDirectory());
    EXPECT_EQ (moved.getFileName(), "Bass copy 2.syx");
    EXPECT_FALSE (source.exists());
    EXPECT_EQ (SysexReader (occupant).getPresetName(), "Occupant");

    // Nothing half-written is left beside the copies.
    EXPECT_EQ (occupant.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 3);
    // A source that is missing is reported by an empty `File`, the value a caller has to test for.
    EXPECT_EQ (library::copyIntoFolder (t.folder.getChildFile ("gone.syx"), t.folder, "gone.syx"), juce::File());
}

// Length alone is not enough: the zero-filled file has the right 756 bytes and is still refused. A
// missing file gives false as well.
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
    // Puts the category file built into the binary on disk, giving the tests a known start of 32
    // entries with tags 1 to 32.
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
        // A failed load leaves the block empty, so a missing file and an empty one both come back
        // as an empty string.
        juce::MemoryBlock m;
        f.loadFileAsData (m);
        return m.isEmpty() ? std::string() : std::string (static_cast<const char*> (m.getData()), m.getSize());
    }
} // namespace

// Reading and writing with no change between must give back the identical bytes, layout included,
// so that a rename touches nothing but the name it is meant for.
TEST (CategoryFile, DefaultFileReadsAndWritesBackByteForByte)
{
    ScratchFolder t;
    const auto file = writeDefaultCategories (t.folder);
    const auto doc = categories::read (file);
    ASSERT_TRUE (doc.ok()) << doc.error;
    ASSERT_EQ (doc.entries.size(), 32);
    EXPECT_EQ (doc.entries[0].tag, "1");
    // The first and the last entry are both called MISC. Names are therefore not unique, and an
    // entry has to be found by its tag.
    EXPECT_EQ (doc.entries[0].name(), "MISC");
    EXPECT_EQ (doc.entries[31].name(), "MISC");

    const auto copy = t.folder.getChildFile ("copy.xml");
    ASSERT_TRUE (categories::write (copy, doc.entries));
    EXPECT_EQ (bytesOf (copy), std::string (BinaryData::PresetCategories_xml, (size_t) BinaryData::PresetCategories_xmlSize));
    EXPECT_EQ (categories::namesInUse (file), categories::builtInNames());
}

// Tags count from 1 and entries from 0, so tag 10 is the entry at index 9.
TEST (CategoryFile, RenamingTagTenChangesOnlyThatChild)
{
    ScratchFolder t;
    const auto file = writeDefaultCategories (t.folder);
    // Taken before the rename, as the loop below compares the other 31 names with it.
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

// The name mixes markup characters, both kinds of quote and a letter outside ASCII. It must read
// back unchanged although the file stores it escaped.
TEST (CategoryFile, AwkwardNamesRoundTrip)
{
    ScratchFolder t;
    const auto file = writeDefaultCategories (t.folder);
    const auto name = juce::String::fromUTF8 ("R&B \"Keys\" <1> 'x' \xc3\xa9");
    ASSERT_TRUE (categories::rename (file, 3, name));
    EXPECT_EQ (categories::readNames (file)[2], name);
    // The text looked for stops before the single quotes, so the test leaves open how those and
    // the accented letter are written.
    EXPECT_TRUE (file.loadFileAsString().contains ("R&amp;B &quot;Keys&quot; &lt;1&gt;"));
}

// A file that is not a whole, well-formed category file is refused entirely, with no partial rows.
// A rename then fails and leaves the bytes alone, and the names in use fall back to the built-in
// ones.
TEST (CategoryFile, MissingBrokenOrForeignFilesGiveNoRowsAndRenameNothing)
{
    ScratchFolder t;
    const auto missing = t.folder.getChildFile ("none.xml");
    const auto broken = t.folder.getChildFile ("broken.xml");
    const auto doctype = t.folder.getChildFile ("doctype.xml");
    const auto foreign = t.folder.getChildFile ("foreign.xml");
    const auto badUtf8 = t.folder.getChildFile ("utf8.xml");
    // The root element is never closed, so the one good row in it must not be taken either.
    broken.replaceWithText ("<CATEGORY><1 Name=\"MISC\"/>");
    // The external entity would pull the text of another file into a category name if it were
    // resolved, so a document type makes the file unreadable.
    doctype.replaceWithText ("<!DOCTYPE x [<!ENTITY e SYSTEM \"/etc/passwd\">]><CATEGORY><1 Name=\"&e;\"/></CATEGORY>");
    foreign.replaceWithText ("<OTHER><1 Name=\"MISC\"/></OTHER>");
    // 0xC0 0xAF is an overlong form of "/", which UTF-8 forbids. The bytes are written raw, less
    // the terminating zero, because going through a `String` could alter them.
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
        // For the missing file both sides are empty strings, so the same check serves for all six.
        EXPECT_EQ (bytesOf (f), before) << f.getFileName();
        EXPECT_EQ (categories::namesInUse (f), categories::builtInNames());
    }
}

// A rename needs the tag to sit at its own position. Tag 2 fails because the second entry is
// tagged 7, tag 7 fails because it stands second and not seventh, and 0 is below the first tag.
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

// The writer grows one buffer: a 1 MB name or 20,000 entries are written (and renamed) in far less than the time
// a character-at-a-time writer needs for either.
TEST (CategoryFile, LongNamesAndManyEntriesAreWrittenInLinearTime)
{
    ScratchFolder t;
    const auto file = writeDefaultCategories (t.folder);
    const auto longName = juce::String::repeatedString ("R&B \"", 200000); // 1 MB, a fifth of it escaped
    juce::Array<categories::Entry> many;

    for (int i = 1; i <= 20000; ++i)
    {
        categories::Entry e;
        e.tag = juce::String (i);
        // The angle brackets make every one of the 20,000 names go through escaping as well.
        e.attributes.set ("Name", "Name <" + juce::String (i) + ">");
        many.add (e);
    }

    // One clock covers both writes, the single huge name and the many small entries. The limit is
    // wide so that a slow machine passes while quadratic growth does not.
    const auto start = juce::Time::getMillisecondCounterHiRes();
    ASSERT_TRUE (categories::rename (file, 2, longName));
    const auto other = t.folder.getChildFile ("many.xml");
    ASSERT_TRUE (categories::write (other, many));
    const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;
    EXPECT_LT (elapsed, 10000.0) << "quadratic writer";

    // Each of the 200,000 repeats has one "&" that grows to "&amp;", 4 bytes more, and one quote
    // that grows to "&quot;", 5 bytes more. That adds 1,800,000 bytes to the 1,000,000 of the name
    // itself.
    EXPECT_EQ (file.getSize(), 729 - 7 + 1000000 + 200000 * 4 + 200000 * 5);
    EXPECT_TRUE (file.loadFileAsString().contains ("<2 Name=\"R&amp;B &quot;R&amp;B"));
    const auto text = other.loadFileAsString();
    // The last entry followed directly by the closing tag shows that the end of the buffer reached
    // the file.
    EXPECT_TRUE (text.contains ("  <20000 Name=\"Name &lt;20000&gt;\"/>\n</CATEGORY>\n"));
    EXPECT_EQ (categories::toText (many), text);
}

// Characters XML 1.0 cannot carry never reach the file, whoever asks the writer; tab and line breaks are kept as
// references. A rename drops every control character from the name.
TEST (CategoryFile, ControlCharactersNeverMakeTheFileUnreadable)
{
    ScratchFolder t;
    const auto file = writeDefaultCategories (t.folder);

    // "A" and "Z" frame the awkward characters, so a name cut short at one of them would lose its
    // "Z" and show. The loop starts at 1 because a zero character would end the string.
    juce::String hostile ("A");
    for (juce::juce_wchar c = 1; c < 0x20; ++c)
        hostile += c;
    hostile += (juce::juce_wchar) 0x7f;
    hostile += (juce::juce_wchar) 0x9f;
    hostile += (juce::juce_wchar) 0xfffe;
    hostile += (juce::juce_wchar) 0xffff;
    hostile += "Z";

    // The rename path cleans the name before it reaches the writer, so tab and line breaks go too,
    // though XML could carry them.
    ASSERT_TRUE (categories::rename (file, 4, hostile));
    auto doc = categories::read (file);
    ASSERT_TRUE (doc.ok()) << doc.error;
    EXPECT_EQ (doc.entries[3].name(), "AZ");
    EXPECT_EQ (categories::cleanName (hostile), "AZ");

    // Setting the attribute directly goes round the cleaning in `rename`, leaving the writer alone
    // to keep the file readable. It drops only what XML 1.0 forbids, so this name keeps more than
    // the one above.
    auto entries = doc.entries;
    entries.getReference (5).attributes.set ("Name", hostile);
    ASSERT_TRUE (categories::write (file, entries));
    doc = categories::read (file);
    ASSERT_TRUE (doc.ok()) << doc.error;
    EXPECT_EQ (doc.entries[5].name().toStdString(), "A\t\n\r\x7F\xC2\x9FZ"); // DEL and C1 are XML characters
}

// A rename in a file that cannot be read keeps every earlier copy: each goes aside under a free name.
TEST (CategoryFile, RenamingOverAnUnreadableFileKeepsItAsideFirst)
{
    // Each round breaks the file anew, sees the plain rename refuse it, then lets the replacing
    // rename set it aside and start a new one.
    ScratchFolder t;
    const auto file = t.folder.getChildFile ("PresetCategories.xml");

    for (int round = 1; round <= 3; ++round)
    {
        // The text ends inside a tag, so it cannot be parsed, and the round number in it tells the
        // kept copies apart.
        const auto bad = "<CATEGORY><1 Name=\"round " + juce::String (round) + "\"";
        ASSERT_TRUE (file.replaceWithText (bad));
        ASSERT_FALSE (categories::rename (file, 1, "X"));
        juce::File keptAs;
        ASSERT_TRUE (categories::renameReplacingUnreadable (file, 3, "TRIO", keptAs));
        // The first copy has no number and later ones count from 2: ".unreadable",
        // ".unreadable-2", ".unreadable-3".
        EXPECT_EQ (keptAs.getFileName(), "PresetCategories.xml.unreadable" + (round > 1 ? "-" + juce::String (round) : juce::String()));
        EXPECT_EQ (keptAs.loadFileAsString(), bad);
        const auto names = categories::readNames (file);
        ASSERT_EQ (names.size(), 32);
        EXPECT_EQ (names[2], "TRIO");
        // The broken text never held this name, so the new file is filled from the default names
        // and not from what could be rescued.
        EXPECT_EQ (names[21], "USER");
    }

    // Looked at after the last round, to show that the later copies did not overwrite the first.
    EXPECT_EQ (t.folder.getChildFile ("PresetCategories.xml.unreadable").loadFileAsString(), "<CATEGORY><1 Name=\"round 1\"");
}

//==============================================================================
// The library's folder walk: each real folder once, no link out of the library, a bound on the work.
TEST (LibraryFolders, LoopsAndLinksOutAreNotFollowedAndEachFolderIsVisitedOnce)
{
    // The outside folder is a brother of the library root, so a preset called "Stranger" in a
    // listing means a link was followed out.
    ScratchFolder t;
    const auto root = t.folder.getChildFile ("Presets Library");
    writePreset (root.getChildFile ("User/Mine.syx"), "Mine");
    writePreset (root.getChildFile ("User/Deep/Deeper.syx"), "Deeper");
    writePreset (t.folder.getChildFile ("Outside/Stranger.syx"), "Stranger");

    // `symlink` stores the target text as given, and it is resolved from the folder the link lies
    // in: "." in the root is the root itself, and ".." in User is the root again.
    const auto link = [&] (const char* target, const juce::File& at) { ASSERT_EQ (::symlink (target, at.getFullPathName().toRawUTF8()), 0); };
    link (".", root.getChildFile ("loop1"));
    link (".", root.getChildFile ("loop2"));
    link ("..", root.getChildFile ("User/up"));
    link ("/", root.getChildFile ("everything"));
    link ("../Outside", root.getChildFile ("outside"));
    link ("User/Deep", root.getChildFile ("Shortcut")); // inside, but a folder seen under another name

    library::FolderGate gate (root);
    std::vector<juce::File> folders;
    const auto start = juce::Time::getMillisecondCounterHiRes();
    folders = library::walkFolders (gate);
    // Following the link to "/" would walk the whole disk, and the loops would multiply paths, so
    // a run that takes long is a failure too.
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 10000.0);

    juce::StringArray relative;
    for (const auto& f : folders)
        relative.add (f.getRelativePathFrom (root));
    // Sorted here so that the test does not depend on the order of the walk. The root itself shows
    // as ".".
    relative.sort (false);
    EXPECT_EQ (relative.joinIntoString (","), ".,User,User/Deep") << relative.joinIntoString (",");

    // Presets of every sub-folder, nothing from outside, nothing twice.
    EXPECT_EQ (namesOf (library::collectPresetFiles (root, true)).joinIntoString (","), "Deeper.syx,Mine.syx");
}

// The walk is held by two limits, the number of folders and the depth, and the gate reports
// reaching either one. With the root, 1200 flat folders and a chain of 20 there are 1221 folders
// to meet.
TEST (LibraryFolders, ManyFoldersAreBounded)
{
    ScratchFolder t;
    const auto root = t.folder.getChildFile ("Presets Library");
    for (int i = 0; i < 1200; ++i)
        ASSERT_TRUE (root.getChildFile ("F" + juce::String (i)).createDirectory().wasOk());

    // A chain deeper than the depth bound.
    auto deep = root;
    for (int i = 0; i < 20; ++i)
        deep = deep.getChildFile ("d");
    ASSERT_TRUE (deep.createDirectory().wasOk());

    library::FolderGate gate (root);
    const auto folders = library::walkFolders (gate);
    EXPECT_EQ ((int) folders.size(), library::FolderGate::defaultMaxFolders);
    EXPECT_TRUE (gate.reachedLimit());

    // The start folder is depth 0 and four levels below it are allowed, which makes 5. The limit
    // of 1000 folders is far off, so it is the depth that sets the flag.
    library::FolderGate shallow (root.getChildFile ("d"), 1000, 4);
    EXPECT_EQ (library::walkFolders (shallow).size(), 5u);
    EXPECT_TRUE (shallow.reachedLimit());

    // A folder renamed since it was admitted goes by its new name.
    library::FolderGate again (root, 5000);
    ASSERT_TRUE (again.admit (root.getChildFile ("F1")));
    ASSERT_TRUE (root.getChildFile ("F1").moveFileTo (root.getChildFile ("G1")));
    // This is the same directory on disk as the one admitted before, yet it must not be turned
    // away as a repeat, or a renamed folder would vanish from the library.
    EXPECT_TRUE (again.admit (root.getChildFile ("G1")));
}

// What the library's tree shows: each folder followed by its sub-folders, brothers in natural order, hidden
// folders left out, links never followed.
TEST (LibraryFolders, TheTreeListsEachFolderBeforeItsSubFoldersInNaturalOrder)
{
    ScratchFolder t;
    const auto root = t.folder.getChildFile ("Presets Library");
    // Missing parents are made as well, so "User/pad 2/Inner" gives three folders. The hidden
    // ".cache" has a child with a plain name, which shows that everything below a hidden folder is
    // left out with it.
    for (const char* path : { "User/Pad 10", "User/pad 2/Inner", "User/.cache/Hidden", "Bass", "factory" })
        ASSERT_TRUE (root.getChildFile (path).createDirectory().wasOk());
    ASSERT_EQ (::symlink (".", root.getChildFile ("User/loop").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::symlink ("/", root.getChildFile ("everything").getFullPathName().toRawUTF8()), 0);

    juce::StringArray rows;
    for (const auto& row : library::listFolderTree (root))
        rows.add (juce::String (row.depth) + ":" + row.folder.getRelativePathFrom (root));

    // The root has no row of its own and its children are depth 1. "Inner" comes straight after
    // "pad 2" and before "Pad 10", so a row's parent is the nearest earlier row with a smaller
    // depth.
    EXPECT_EQ (rows.joinIntoString (","), "1:Bass,1:factory,1:User,2:User/pad 2,3:User/pad 2/Inner,2:User/Pad 10");

    // Stopped: what was walked so far at most, and never more.
    std::atomic<bool> stop { true };
    // The flag is up before the call begins, so not even the first folder is listed.
    EXPECT_TRUE (library::listFolderTree (root, &stop).empty());
}

// A small listing is made at once; one that needs more entries than allowed is left to the scan thread whole.
TEST (LibraryFolders, AListingWithinItsBudgetIsTheFullListingAndOneBeyondItIsNothing)
{
    // The root holds A, Many and Top.syx. A holds one preset and 60 junk files, which are never
    // listed but still use up the budget.
    ScratchFolder t;
    const auto root = t.folder.getChildFile ("Presets Library");
    writePreset (root.getChildFile ("Top.syx"), "Top");
    writePreset (root.getChildFile ("A/Below.syx"), "Below");
    for (int i = 0; i < 30; ++i)
        ASSERT_TRUE (root.getChildFile ("Many/F" + juce::String (i)).createDirectory().wasOk());
    for (int i = 0; i < 60; ++i)
        writeJunk (root.getChildFile ("A/junk" + juce::String (i) + ".txt"), 10);

    struct Case
    {
        const char* folder;
        bool subfolders;
        // Entries the listing may look at, not presets it may return: folder A yields a single
        // preset but has 61 entries, so 40 is too few.
        int budget;
        const char* expected; // "-": nothing
    };

    for (const auto& c : { Case { "", true, 1000, "Below.syx,Top.syx" }, Case { "", false, 1000, "Top.syx" }, Case { "", false, 4, "Top.syx" },
                           Case { "", true, 20, "-" }, // the walk alone meets 32 folder entries
                           Case { "", true, 40, "-" }, // the walk fits, the 62 file entries do not
                           Case { "A", false, 40, "-" } })
    {
        SCOPED_TRACE (juce::String (c.folder) + (c.subfolders ? " with sub-folders, " : ", ") + juce::String (c.budget));
        const auto folder = root.getChildFile (c.folder);
        const auto within = library::collectPresetFilesWithin (folder, c.subfolders, c.budget);

        // Turned into a `String` because comparing two `const char*` would compare addresses.
        if (juce::String (c.expected) == "-")
        {
            // No value means the budget ran out. That differs from an empty list, which would
            // claim that the folder has no presets.
            EXPECT_FALSE (within.has_value());
            continue;
        }

        ASSERT_TRUE (within.has_value());
        EXPECT_EQ (namesOf (*within).joinIntoString (","), c.expected);
        // Staying within the budget must not change the contents or the order, or a list would
        // shift depending on which way it was made.
        EXPECT_EQ (namesOf (*within), namesOf (library::collectPresetFiles (folder, c.subfolders)));
    }
}
} // namespace dizoda::test
