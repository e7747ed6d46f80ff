/*
 * Carries out the library's file changes and reports how each went in its return value. Input is
 * checked first, and a refused request returns before anything is written. Presets are changed
 * through SysexReader. Folders take their verdict from checkFolderName, which fromCheck turns into
 * a FolderChange; the disk is touched only when that says done. refusalMessage can later build its
 * text from the same value alone.
 */
#include "LibraryOperations.h"

#include "CategoryFile.h"

namespace dizoda::library
{
// The name stored in the preset is the one typed, while the file gets what legalFileBaseName makes
// of it, so the two can differ.
PresetRename renamePreset (const juce::File& file, const juce::String& typedName, const HeldPreset* loaded)
{
    using Outcome = PresetRename::Outcome;
    PresetRename result;

    if (file == juce::File() || ! file.existsAsFile())
        return result;

    const auto base = legalFileBaseName (typedName);

    if (base.isEmpty())
    {
        result.outcome = Outcome::unusableName;
        return result;
    }

    result.target = file.getSiblingFile (base + ".syx");
    // The new name can lead back to the file's own path. The preset is then written over its own
    // file: that the file exists is no clash, and it must not be deleted afterwards.
    const bool sameFile = result.target.getFullPathName() == file.getFullPathName();

    if (! sameFile && result.target.exists())
    {
        result.outcome = Outcome::nameTaken;
        return result;
    }

    // Stays false when the holder is empty, so that case ends as notWritten and the old file is
    // kept.
    bool written = false;

    if (loaded != nullptr)
    {
        // Held from the null check to the end of the write, so code taking the same lock cannot
        // swap or empty the holder in between.
        const juce::ScopedLock sl (loaded->lock);

        if (loaded->reader != nullptr)
        {
            loaded->reader->setPresetName (typedName);
            written = loaded->reader->writePresetToFile (result.target);
        }
    }
    else
    {
        SysexReader reader (file);
        reader.setPresetName (typedName);
        written = reader.writePresetToFile (result.target);
    }

    if (! written)
        result.outcome = Outcome::notWritten;
    // The new file stands; only now does the old one go.
    else if (! sameFile && ! file.deleteFile())
        result.outcome = Outcome::oldFileKept;
    else
        result.outcome = Outcome::done;

    return result;
}

Recategorisation recategorisePreset (const juce::File& file, int category)
{
    using Outcome = Recategorisation::Outcome;
    Recategorisation result;

    if (file == juce::File() || ! file.existsAsFile())
        return result;

    // A number the category field cannot hold would be read back as the first category.
    if (! juce::isPositiveAndBelow (category, categories::builtInNames().size()))
    {
        result.outcome = Outcome::unknownCategory;
        return result;
    }

    // The preset is read whole, changed in memory and written back over its own file. After
    // notWritten, the returned preset still carries the new category, so use it only when the
    // outcome is done.
    result.preset = SysexReader (file);
    result.preset.setPresetCategory (category);
    result.outcome = result.preset.writePresetToFile (file) ? Outcome::done : Outcome::notWritten;
    return result;
}

namespace
{
    // Here done means only that the name may be used; nothing has changed on disk yet. The caller
    // turns it into failed when the file system refuses.
    FolderChange fromCheck (const FolderNameCheck& check, FolderNaming naming, const juce::String& typedName, const juce::File& renamed)
    {
        using Verdict = FolderNameCheck::Verdict;
        using Outcome = FolderChange::Outcome;

        FolderChange change;
        change.naming = naming;
        change.typedName = typedName;
        change.renamed = renamed;
        change.name = check.name;
        change.folder = check.target;
        change.outcome = check.verdict == Verdict::unusable ? Outcome::unusableName
                         : check.verdict == Verdict::taken  ? Outcome::nameTaken
                         : check.verdict == Verdict::unchanged ? Outcome::unchanged
                                                               : Outcome::done;
        return change;
    }
} // namespace

FolderChange createFolder (const juce::File& root, const juce::File& parent, const juce::String& typedName)
{
    constexpr auto naming = FolderNaming::legalPresetName;
    auto change = fromCheck (checkFolderName (root, parent, typedName, naming), naming, typedName, {});

    if (change.outcome != FolderChange::Outcome::done)
        return change;

    if (const auto made = change.folder.createDirectory(); made.failed())
    {
        change.outcome = FolderChange::Outcome::failed;
        change.error = made.getErrorMessage();
    }

    return change;
}

FolderChange renameFolder (const juce::File& root, const juce::File& folder, const juce::String& typedName)
{
    constexpr auto naming = FolderNaming::legalFileBaseName;
    auto change = fromCheck (checkFolderName (root, {}, typedName, naming, folder), naming, typedName, folder);

    // An unchanged name skips the move too. moveFileTo returns only true or false, so error stays
    // empty and the message for a failed rename gives no reason.
    if (change.outcome == FolderChange::Outcome::done && ! folder.moveFileTo (change.folder))
        change.outcome = FolderChange::Outcome::failed;

    return change;
}

juce::String refusalMessage (const FolderChange& change)
{
    using Outcome = FolderChange::Outcome;
    // The naming rule doubles as the mark that tells a creation from a rename.
    const bool making = change.naming == FolderNaming::legalPresetName;

    switch (change.outcome)
    {
        case Outcome::unusableName:
            return "\"" + change.typedName + "\" cannot name a folder of the library."
                   + (making ? "\nPlease choose a name without \"/\" or \"\\\" that does not begin with \"~\"." : "");
        case Outcome::nameTaken:
            return "The folder name you are using already exists.\nPlease choose a different name.";
        case Outcome::failed:
            return making ? "The folder \"" + change.name + "\" could not be created: " + change.error
                          : "The folder \"" + change.renamed.getFileName() + "\" could not be renamed.";
        case Outcome::done:
        case Outcome::unchanged:
            break;
    }

    return {};
}
} // namespace dizoda::library
