// The library's edits on disk: renaming and re-categorising a preset, making and renaming folders under the
// folder-name rule, and what each leaves behind when a name is refused or the file system says no.
#include "LibrarianTestSupport.h"
#include "LibraryOperations.h"

#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dizoda::test
{
namespace
{
    // Permissions do not stop root: while this lives, the folder is read-only (`mode`) and, as root, this thread's
    // file access is checked as "nobody", so writing into the folder fails as it would for a musician.
    struct LockedFolder
    {
        // A temporary of this type would unlock the folder at the end of its own statement, so the
        // tests give it a name and a block: the lock lasts until the closing brace.
        LockedFolder (const juce::File& f, mode_t mode)
            : folder (f)
        {
            ::chmod (folder.getFullPathName().toRawUTF8(), mode);

            // The mode is set before this call because changing it takes the folder's owner or
            // root, and from here on the thread's file access no longer counts as root's.
            if (asNobody)
                ::setfsuid (65534);
        }

        ~LockedFolder()
        {
            // Root's file access comes back first, or the chmod below would be refused and the
            // folder would stay locked for the rest of the test. The mode put back is a fixed
            // 0755, whatever the folder had before.
            if (asNobody)
                ::setfsuid (0);
            ::chmod (folder.getFullPathName().toRawUTF8(), 0755);
        }

        juce::File folder;
        // Read before the constructor's body runs and kept for the destructor, so both take the
        // same branch. setfsuid leaves the effective user id alone, so geteuid still says 0 while
        // the lock is held.
        const bool asNobody = ::geteuid() == 0;
    };

    // The raw file content, so that a comparison shows any change on disk, even one that leaves
    // the preset's name and category alone.
    juce::MemoryBlock bytesOf (const juce::File& f)
    {
        juce::MemoryBlock m;
        f.loadFileAsData (m);
        return m;
    }

    // Hidden files too: a half-written temporary file left behind would show.
    juce::StringArray fileNamesIn (const juce::File& folder)
    {
        juce::StringArray names;
        // The false keeps the search to this one level: a sub-folder is listed by its name, not
        // with what it holds.
        for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false))
            names.add (f.getFileName());
        // The file system lists names in no set order, so they are sorted for comparison. The sort
        // minds letter case, capitals first: "Lead.syx" comes before "lead.syx".
        names.sort (false);
        return names;
    }

    // At 200 characters this is past the 128 that Rename keeps but within the 255 bytes Linux file
    // systems commonly allow for one name. Doubled to 400 it is too long for them.
    const juce::String longName = juce::String::repeatedString ("a", 200);
} // namespace

//==============================================================================
TEST (LibraryFolderNames, NewFolderAndRenameEachReadATypedNameTheirOwnWay)
{
    struct Case
    {
        const char* typed;
        juce::String newFolder, renamed;
    };
    // An empty result is how folderNameFor says no, so a refusal can never be mistaken for a
    // usable name.
    const juce::String refused;
    // Both rules turn dots into "_", but only Rename drops separators: "../../Escape" gives it
    // "__", "__" and "Escape", joined as "____Escape". The "~" test of New Folder looks at what is
    // left after dropping characters, so an accented letter in front of "~x" does not hide it.
    const Case cases[] = {
        { "", refused, refused },
        { "   ", refused, refused },
        { "  Drums  ", "Drums", "Drums" },
        { "Bass.v2", "Bass_v2", "Bass_v2" },
        { "x~", "x~", "x~" },
        // Device names other systems reserve are plain names here.
        { "CON", "CON", "CON" },
        // Separators: refused by New Folder, dropped by Rename.
        { "a/b", refused, "ab" },
        { "a\\b", refused, "ab" },
        { "../../Escape", refused, "____Escape" },
        // Dots alone: New Folder refuses the text; Rename turns the dots into "_".
        { "..", refused, "__" },
        { ".", refused, "_" },
        // A leading "~" is refused by New Folder here; Rename refuses it where the folder would land (below).
        { "~x", refused, "~x" },
        { "\xc3\xa9~x", refused, "~x" },
        // Characters some file systems refuse: kept by New Folder, dropped by Rename.
        { "Drums: 808", "Drums: 808", "Drums 808" },
        { "A, B #1", "A, B #1", "A B 1" },
        // Characters from 128 up go; what is left is trimmed.
        { "\xc3\xa9 Pads", "Pads", "Pads" },
        { "\xc3\xa9", refused, refused },
    };

    for (const auto& c : cases)
    {
        // Decoded as UTF-8 so that the two bytes of an accented letter arrive as one character, as
        // they would from a text field.
        const auto typed = juce::String::fromUTF8 (c.typed);
        EXPECT_EQ (library::folderNameFor (typed, library::FolderNaming::legalPresetName), c.newFolder) << c.typed;
        EXPECT_EQ (library::folderNameFor (typed, library::FolderNaming::legalFileBaseName), c.renamed) << c.typed;
    }

    // Too long: New Folder leaves it to the file system, Rename keeps 128 characters.
    EXPECT_EQ (library::folderNameFor (longName, library::FolderNaming::legalPresetName), longName);
    EXPECT_EQ (library::folderNameFor (longName, library::FolderNaming::legalFileBaseName), longName.substring (0, 128));
}

TEST (LibraryFolderNames, ANameMustLandInsideTheLibraryOnAFreePlace)
{
    using Verdict = library::FolderNameCheck::Verdict;
    // The library is a folder inside the scratch folder, not the scratch folder itself, so that
    // "Elsewhere" can lie beside it, outside the library but still within the test's own space.
    ScratchFolder t;
    const auto root = t.folder.getChildFile ("Library");
    const auto sub = root.getChildFile ("Sub");
    ASSERT_TRUE (sub.createDirectory());
    ASSERT_TRUE (root.getChildFile ("Drums").createDirectory());
    ASSERT_TRUE (root.getChildFile ("Pads").replaceWithText ("a file"));
    const auto outside = t.folder.getChildFile ("Elsewhere");
    ASSERT_TRUE (outside.getChildFile ("Inner").createDirectory());

    struct Case
    {
        const char* what;
        // One of the two is set in each case: `parent` for a new folder, `renamed` for an existing
        // one. An empty `renamed` is what marks the case as a new folder.
        juce::File parent, renamed;
        const char* typed;
        Verdict verdict;
    };
    // A name is taken only if the folder it would land in has it: "Drums" is free inside Sub but
    // taken in the root. A renamed Sub stays in the root, so "Drums" is taken there too. "~x"
    // passes the Rename rule as text, but as a path it leads to a home folder outside the library.
    const Case cases[] = {
        { "a free name in the root", root, {}, "Leads", Verdict::usable },
        { "a free name in a sub-folder", sub, {}, "Drums", Verdict::usable },
        { "a folder's name", root, {}, "Drums", Verdict::taken },
        { "a file's name", root, {}, "Pads", Verdict::taken },
        { "a name differing in case only (the file system tells them apart)", root, {}, "drums", Verdict::usable },
        { "a refused name", root, {}, "a/b", Verdict::unusable },
        { "a parent outside the library", outside, {}, "New", Verdict::unusable },
        { "renamed to a free name", {}, sub, "Keys", Verdict::usable },
        { "renamed to its own name", {}, sub, "Sub", Verdict::unchanged },
        { "renamed onto a folder", {}, sub, "Drums", Verdict::taken },
        { "renamed onto a file", {}, sub, "Pads", Verdict::taken },
        { "renamed to a home folder", {}, sub, "~x", Verdict::unusable },
        { "the library itself renamed", {}, root, "Other", Verdict::unusable },
        { "a folder outside the library renamed", {}, outside.getChildFile ("Inner"), "Other", Verdict::unusable },
    };

    for (const auto& c : cases)
    {
        // Each kind of case is checked under the naming rule that goes with it, as New Folder and
        // Rename clean a typed name differently.
        const auto naming = c.renamed == juce::File() ? library::FolderNaming::legalPresetName : library::FolderNaming::legalFileBaseName;
        const auto check = library::checkFolderName (root, c.parent, c.typed, naming, c.renamed);
        EXPECT_EQ (check.verdict, c.verdict) << c.what;

        // The expected target is built from the typed text itself, which works because the usable
        // names in the table pass through either rule unchanged.
        if (c.verdict == Verdict::usable)
            EXPECT_EQ (check.target, (c.renamed == juce::File() ? c.parent : c.renamed.getParentDirectory()).getChildFile (c.typed)) << c.what;
    }
}

//==============================================================================
TEST (LibraryFolders, NewFolderIsMadeOnlyUnderAUsableFreeName)
{
    using Outcome = library::FolderChange::Outcome;
    ScratchFolder t;
    const auto root = t.folder;
    const auto drums = writePreset (root.getChildFile ("Drums/Kick.syx"), "Kick").getParentDirectory();

    // The outer spaces are trimmed and the colon stays, so the name reported back is the one on
    // disk, not the one typed.
    const auto made = library::createFolder (root, drums, " Drums: 808 ");
    EXPECT_EQ (made.outcome, Outcome::done);
    EXPECT_EQ (made.name, "Drums: 808");
    EXPECT_TRUE (drums.getChildFile ("Drums: 808").isDirectory());

    // None of these reaches the disk: the listing of the root below still finds Drums alone.
    for (const char* refused : { "..", "~home", "a/b", "" })
        EXPECT_EQ (library::createFolder (root, root, refused).outcome, Outcome::unusableName) << refused;

    EXPECT_EQ (library::createFolder (root, root, "Drums").outcome, Outcome::nameTaken);
    EXPECT_EQ (fileNamesIn (root), juce::StringArray ({ "Drums" }));
    EXPECT_EQ (fileNamesIn (drums), juce::StringArray ({ "Drums: 808", "Kick.syx" }));

    // The file system says why it made nothing: a name too long for it, a folder that takes nothing new.
    const auto tooLong = library::createFolder (root, root, longName + longName);
    // New Folder does not shorten a long name, so the 400 characters pass the name check and it is
    // the file system that refuses them. Hence `failed` with an error text, not `unusableName`.
    EXPECT_EQ (tooLong.outcome, Outcome::failed);
    EXPECT_TRUE (tooLong.error.isNotEmpty());
    {
        // Mode 0555 still lets the folder be read and entered, so the check for a taken name works
        // and the failure comes from making the folder.
        const LockedFolder locked (root, 0555);
        const auto refused = library::createFolder (root, root, "Locked Out");
        EXPECT_EQ (refused.outcome, Outcome::failed);
        EXPECT_TRUE (refused.error.isNotEmpty());
    }
    // Listed after the block has ended, with the folder unlocked again. Neither failure left
    // anything behind.
    EXPECT_EQ (fileNamesIn (root), juce::StringArray ({ "Drums" }));
}

TEST (LibraryFolders, RenameMovesTheFolderWithItsPresetsOrLeavesItWhereItWas)
{
    using Outcome = library::FolderChange::Outcome;
    ScratchFolder t;
    const auto root = t.folder;
    const auto pads = writePreset (root.getChildFile ("Pads/Warm.syx"), "Warm").getParentDirectory();
    writePreset (root.getChildFile ("Leads/Saw.syx"), "Saw");

    // Rename drops the colon, so the folder becomes "Pads Warm". The result's `folder` tells where
    // it landed.
    const auto moved = library::renameFolder (root, pads, "Pads: Warm");
    EXPECT_EQ (moved.outcome, Outcome::done);
    EXPECT_EQ (moved.folder, root.getChildFile ("Pads Warm"));
    EXPECT_EQ (SysexReader (root.getChildFile ("Pads Warm/Warm.syx")).getPresetName(), "Warm");
    EXPECT_FALSE (pads.exists());

    // `pads` is just a path and still names the old place, so the calls below start from the path
    // the rename returned.
    const auto folder = moved.folder;
    EXPECT_EQ (library::renameFolder (root, folder, "Pads Warm").outcome, Outcome::unchanged);
    EXPECT_EQ (library::renameFolder (root, folder, "Leads").outcome, Outcome::nameTaken);
    EXPECT_EQ (library::renameFolder (root, folder, "~x").outcome, Outcome::unusableName);
    // The typed text has no character below 128, so nothing is left to name the folder with.
    EXPECT_EQ (library::renameFolder (root, folder, "\xc3\xa9").outcome, Outcome::unusableName);
    {
        // Renaming a folder changes an entry in its parent, so locking the root is enough to stop
        // it.
        const LockedFolder locked (root, 0555);
        EXPECT_EQ (library::renameFolder (root, folder, "Locked Out").outcome, Outcome::failed);
    }

    // Renaming onto "Leads" neither merged the two folders nor replaced one: each still holds its
    // own preset.
    EXPECT_EQ (fileNamesIn (root), juce::StringArray ({ "Leads", "Pads Warm" }));
    EXPECT_EQ (fileNamesIn (root.getChildFile ("Leads")), juce::StringArray ({ "Saw.syx" }));
    EXPECT_EQ (fileNamesIn (folder), juce::StringArray ({ "Warm.syx" }));
}

TEST (LibraryFolders, EachRefusalIsToldInItsPlacesOwnWords)
{
    ScratchFolder t;
    const auto root = t.folder;
    const auto pads = root.getChildFile ("Pads");
    ASSERT_TRUE (pads.createDirectory());
    ASSERT_TRUE (root.getChildFile ("Leads").createDirectory());

    const juce::String taken ("The folder name you are using already exists.\nPlease choose a different name.");
    const auto told = [] (const library::FolderChange& change) { return library::refusalMessage (change); };

    // The long wording belongs to New Folder, which refuses separators. Rename drops them and so
    // has no need to warn about them, which is why its message below is one sentence.
    EXPECT_EQ (told (library::createFolder (root, root, "a/b")),
               "\"a/b\" cannot name a folder of the library.\nPlease choose a name without \"/\" or \"\\\" that does not begin with \"~\".");
    EXPECT_EQ (told (library::renameFolder (root, pads, "~x")), "\"~x\" cannot name a folder of the library.");
    EXPECT_EQ (told (library::createFolder (root, root, "Leads")), taken);
    EXPECT_EQ (told (library::renameFolder (root, pads, "Leads")), taken);
    {
        const LockedFolder locked (root, 0555);
        // A failed rename names the folder by its present name, "Pads", and gives no reason. A
        // failed creation names the folder wanted and adds the file system's error, which varies,
        // so the expected text takes it from the result.
        EXPECT_EQ (told (library::renameFolder (root, pads, "Keys")), "The folder \"Pads\" could not be renamed.");

        const auto made = library::createFolder (root, root, "Keys: 2");
        EXPECT_EQ (told (made), "The folder \"Keys: 2\" could not be created: " + made.error);
    }

    // An unchanged name and a finished edit both give an empty message, so there is nothing to
    // tell. The order matters: "Keys" is made inside Pads first, then moves along when Pads
    // becomes "Strings".
    EXPECT_EQ (told (library::renameFolder (root, pads, "Pads")), "");
    EXPECT_EQ (told (library::createFolder (root, pads, "Keys")), "");
    EXPECT_EQ (told (library::renameFolder (root, pads, "Strings")), "");
    EXPECT_TRUE (root.getChildFile ("Strings/Keys").isDirectory());
}

//==============================================================================
TEST (LibraryPresetRename, TheFileFollowsTheNameUnlessTheNameIsUnusableOrTaken)
{
    using Outcome = library::PresetRename::Outcome;

    struct Case
    {
        const char* typed;
        Outcome outcome;
        // In the order fileNamesIn sorts them, capitals before small letters.
        juce::StringArray filesAfter;
        const char* nameInRenamed; // the preset name in the file named first above that is not "Lead.syx"
    };
    // One typed text gives two names, cleaned separately. "Sub/Bass" loses its slash in the file
    // name but has "#" in its place in the preset, and "  Bass.2  " is trimmed for the file while
    // the preset keeps the leading spaces. In the refused cases the preset still reads "Old".
    const Case cases[] = {
        { "Big Bass", Outcome::done, { "Big Bass.syx", "Lead.syx" }, "Big Bass" },
        { "Sub/Bass", Outcome::done, { "Lead.syx", "SubBass.syx" }, "Sub#Bass" },
        { "  Bass.2  ", Outcome::done, { "Bass_2.syx", "Lead.syx" }, "  Bass_2" },
        // A name longer than a preset holds: the file takes it whole, the preset its first 24 characters.
        { "A name far longer than any preset holds", Outcome::done, { "A name far longer than any preset holds.syx", "Lead.syx" },
          "A name far longer than a" },
        // The file name keeps 128 characters.
        { longName.toRawUTF8(), Outcome::done, { "Lead.syx", longName.substring (0, 128) + ".syx" }, "aaaaaaaaaaaaaaaaaaaaaaaa" },
        // The file's own name again: the preset is written over itself.
        { "Bass", Outcome::done, { "Bass.syx", "Lead.syx" }, "Bass" },
        // Another file's name in other letter case is another name to this file system.
        { "lead", Outcome::done, { "Lead.syx", "lead.syx" }, "lead" },
        { "Lead", Outcome::nameTaken, { "Bass.syx", "Lead.syx" }, "Old" },
        { "", Outcome::unusableName, { "Bass.syx", "Lead.syx" }, "Old" },
        { "   ", Outcome::unusableName, { "Bass.syx", "Lead.syx" }, "Old" },
        { "\xc3\xa9", Outcome::unusableName, { "Bass.syx", "Lead.syx" }, "Old" },
    };

    for (const auto& c : cases)
    {
        ScratchFolder t;
        // The preset's name differs from its file's, so "Old" read back proves nothing was
        // written. Category 5 shows whether the rest of the preset came through the rename.
        const auto bass = writePreset (t.folder.getChildFile ("Bass.syx"), "Old", 5);
        const auto lead = writePreset (t.folder.getChildFile ("Lead.syx"), "Lead");
        const auto leadBytes = bytesOf (lead);

        const auto renamed = library::renamePreset (bass, juce::String::fromUTF8 (c.typed));
        EXPECT_EQ (renamed.outcome, c.outcome) << c.typed;
        EXPECT_EQ (fileNamesIn (t.folder), c.filesAfter) << c.typed;
        EXPECT_EQ (bytesOf (lead), leadBytes) << c.typed;

        // Picks the file that is not Lead's: index 1 for "Lead.syx", "SubBass.syx" and index 0 for
        // "Big Bass.syx", "Lead.syx". After a refusal that is the untouched Bass.syx.
        const auto other = t.folder.getChildFile (c.filesAfter[c.filesAfter[0] == "Lead.syx" ? 1 : 0]);
        const SysexReader preset (other);
        EXPECT_EQ (preset.getPresetName(), c.nameInRenamed) << c.typed;
        EXPECT_EQ (preset.getPresetCategory(), 5) << c.typed;

        if (c.outcome == Outcome::done)
            EXPECT_EQ (renamed.target, other) << c.typed;
    }

    // A file gone since the table listed it: nothing is written.
    ScratchFolder t;
    const auto gone = writePreset (t.folder.getChildFile ("Gone.syx"), "Gone");
    ASSERT_TRUE (gone.deleteFile());
    EXPECT_EQ (library::renamePreset (gone, "Back").outcome, Outcome::missingFile);
    // An empty path counts as a missing file too, not as a name to be written somewhere.
    EXPECT_EQ (library::renamePreset ({}, "Back").outcome, Outcome::missingFile);
    EXPECT_TRUE (fileNamesIn (t.folder).isEmpty());
}

TEST (LibraryPresetRename, TheLoadedPresetIsWrittenFromTheEditorsCopy)
{
    using Outcome = library::PresetRename::Outcome;
    ScratchFolder t;
    const auto file = writePreset (t.folder.getChildFile ("Bass.syx"), "Bass", 2);

    // The editor's copy was changed since it was loaded: those changes go into the renamed file.
    const juce::CriticalSection lock;
    // The file on disk still says category 2; the 7 set next exists only in memory, so finding it
    // on disk later shows which copy was written.
    auto held = std::make_unique<SysexReader> (file);
    held->setPresetCategory (7);
    // This refers to the caller's pointer and lock and owns neither, so both have to outlive it.
    const library::HeldPreset loaded { held, lock };

    const auto renamed = library::renamePreset (file, "Deep Bass", &loaded);
    EXPECT_EQ (renamed.outcome, Outcome::done);
    EXPECT_EQ (fileNamesIn (t.folder), juce::StringArray ({ "Deep Bass.syx" }));
    EXPECT_EQ (SysexReader (renamed.target).getPresetCategory(), 7);
    // The editor's copy takes the new name as well, so it agrees with the file just written.
    EXPECT_EQ (held->getPresetName(), "Deep Bass");

    // Without the editor's copy nothing is written and the file stays as it was.
    const auto bytes = bytesOf (renamed.target);
    // A held preset that is null is not the same as passing none: the rename gives up instead of
    // reading the file from disk.
    std::unique_ptr<SysexReader> none;
    const library::HeldPreset empty { none, lock };
    EXPECT_EQ (library::renamePreset (renamed.target, "Other", &empty).outcome, Outcome::notWritten);
    EXPECT_EQ (fileNamesIn (t.folder), juce::StringArray ({ "Deep Bass.syx" }));
    EXPECT_EQ (bytesOf (renamed.target), bytes);
}

TEST (LibraryPresetRename, AFailedWriteLeavesTheOldFileWholeAndAnOldFileThatStaysIsSaid)
{
    using Outcome = library::PresetRename::Outcome;
    ScratchFolder t;
    const auto file = writePreset (t.folder.getChildFile ("Bass.syx"), "Bass", 3);
    const auto bytes = bytesOf (file);

    // "Other" would add a file and "Bass" would write over the existing one. Both must fail in a
    // locked folder and leave the old bytes in place.
    for (const char* typed : { "Other", "Bass" })
    {
        const LockedFolder locked (t.folder, 0555);
        EXPECT_EQ (library::renamePreset (file, typed).outcome, Outcome::notWritten) << typed;
    }

    EXPECT_EQ (fileNamesIn (t.folder), juce::StringArray ({ "Bass.syx" }));
    EXPECT_EQ (bytesOf (file), bytes);

    // A folder anyone may add to but where only a file's owner may remove it (the sticky bit): the renamed preset is
    // written, the old file stays, and the outcome says so.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to own a file the test then cannot remove";

    {
        // As "nobody", the thread can add New Bass.syx but cannot remove Bass.syx, which root
        // owns, so the rename gets halfway: the write succeeds and the removal fails.
        const LockedFolder sticky (t.folder, 01777);
        const auto renamed = library::renamePreset (file, "New Bass");
        EXPECT_EQ (renamed.outcome, Outcome::oldFileKept);
        EXPECT_EQ (renamed.target, t.folder.getChildFile ("New Bass.syx"));
    }

    // Both files are there, the old one byte for byte as it was, so no sound is lost when the
    // removal fails.
    EXPECT_EQ (fileNamesIn (t.folder), juce::StringArray ({ "Bass.syx", "New Bass.syx" }));
    EXPECT_EQ (bytesOf (file), bytes);
    EXPECT_EQ (SysexReader (t.folder.getChildFile ("New Bass.syx")).getPresetName(), "New Bass");
}

//==============================================================================
TEST (LibraryRecategorise, OnlyAPresetCategoryIsWrittenAndAFailedWriteChangesNothing)
{
    using Outcome = library::Recategorisation::Outcome;
    ScratchFolder t;
    const auto file = writePreset (t.folder.getChildFile ("Bass.syx"), "Bass", 4);

    struct Case
    {
        int category;
        Outcome outcome;
        int categoryAfter;
    };

    // The cases share one file and run in order, so each starts from the category the last one
    // left. 0 and 21 are the ends of the range; the refused 22, -1 and 300 therefore all expect
    // the 6 written just before them.
    for (const auto& c : { Case { 0, Outcome::done, 0 }, Case { 21, Outcome::done, 21 }, Case { 6, Outcome::done, 6 },
                           Case { 22, Outcome::unknownCategory, 6 }, Case { -1, Outcome::unknownCategory, 6 },
                           Case { 300, Outcome::unknownCategory, 6 } })
    {
        // Taken afresh in each round, since the accepted categories before it changed the file.
        const auto bytes = bytesOf (file);
        const auto changed = library::recategorisePreset (file, c.category);
        EXPECT_EQ (changed.outcome, c.outcome) << c.category;
        EXPECT_EQ (SysexReader (file).getPresetCategory(), c.categoryAfter) << c.category;
        EXPECT_EQ (SysexReader (file).getPresetName(), "Bass") << c.category;

        if (c.outcome == Outcome::done)
            EXPECT_EQ (changed.preset.getPresetCategory(), c.category);
        else
            EXPECT_EQ (bytesOf (file), bytes) << c.category;
    }

    const auto bytes = bytesOf (file);
    {
        // Category 9 is in range and differs from the 6 on disk, so the refusal can only come from
        // the write, and a partial write would show in the bytes.
        const LockedFolder locked (t.folder, 0555);
        EXPECT_EQ (library::recategorisePreset (file, 9).outcome, Outcome::notWritten);
    }
    EXPECT_EQ (bytesOf (file), bytes);
    // No temporary file stays behind after the failed write.
    EXPECT_EQ (fileNamesIn (t.folder), juce::StringArray ({ "Bass.syx" }));

    ASSERT_TRUE (file.deleteFile());
    // The category is a valid one, so it is the missing file that decides the outcome, and the
    // call does not create the file anew.
    EXPECT_EQ (library::recategorisePreset (file, 9).outcome, Outcome::missingFile);
    EXPECT_FALSE (file.exists());
}
} // namespace dizoda::test
