#include "DataFolder.h"

#include "ModulationDestinations.h"
#include "OutsideInput.h"

#include <BinaryData.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace dizoda
{
const char* const pluginPreferencesName = "Dizoda Editor";
const char* const standalonePreferencesName = "Dizoda Editor Standalone";
const char* const dataFolderNoticeTitle = "Warning : Zelk Dizoda";

//==============================================================================
void StartupLog::add (const juce::String& problem)
{
    const juce::ScopedLock sl (lock);
    problems.add (problem);
}

juce::StringArray StartupLog::getProblems() const
{
    const juce::ScopedLock sl (lock);
    return problems;
}

bool StartupLog::isEmpty() const
{
    const juce::ScopedLock sl (lock);
    return problems.isEmpty();
}

void StartupLog::addNotice (const juce::String& title, const juce::String& text)
{
    const juce::ScopedLock sl (lock);
    problems.add (text);
    notices.push_back ({ title, text });
}

std::vector<StartupLog::Notice> StartupLog::getNotices() const
{
    const juce::ScopedLock sl (lock);
    return notices;
}

//==============================================================================
juce::File DataFolderPaths::getDefaultDataFolder()
{
    return juce::File (juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getFullPathName()
                       + "/Zelk Music Inc./Dizoda");
}

DataFolderPaths DataFolderPaths::forDataFolder (const juce::File& dataFolder)
{
    DataFolderPaths p;
    p.dataFolder = dataFolder;
    p.hardwareBankFolder = juce::File (dataFolder.getFullPathName() + "/" + "Hardware bank");
    p.presetsLibraryFolder = juce::File (dataFolder.getFullPathName() + "/" + "Presets Library");
    p.userFolder = juce::File (p.presetsLibraryFolder.getFullPathName() + "/" + "User");
    p.factoryFolder = juce::File (p.presetsLibraryFolder.getFullPathName() + "/" + "Zelk Music");
    p.categoriesFile = juce::File (dataFolder.getFullPathName() + "/" + "PresetCategories.xml");
    return p;
}

//==============================================================================
/** Writes the bytes to a hidden temporary file beside the target and renames it over the target, so the target is
    never seen half written. With syncToDisk the bytes reach the disk before the rename; without it the write still
    goes straight to the file (no buffer), so a failed write is seen here and nothing is renamed. */
static bool writeThroughTemporaryFile (const juce::File& file, const void* data, size_t size, bool syncToDisk)
{
    if (! file.getParentDirectory().createDirectory())
        return false;

    // The temporary file lives beside the target so that the final rename never crosses file systems.
    juce::TemporaryFile temp (file, juce::TemporaryFile::useHiddenFile);

    {
        juce::FileOutputStream out (temp.getFile(), syncToDisk ? 16384 : 0);

        if (! out.openedOk() || ! out.write (data, size))
            return false;

        if (syncToDisk)
            out.flush();

        if (out.getStatus().failed())
            return false;
    }

    return temp.overwriteTargetFileWithTemporary();
}

bool createFileAndFillFromMemory (const juce::File& file, const void* data, size_t size)
{
    return writeThroughTemporaryFile (file, data, size, true);
}

//==============================================================================
namespace
{
    juce::File asideName (const juce::File& file, const juce::String& suffix, int n)
    {
        return file.getSiblingFile (file.getFileName() + suffix + (n > 1 ? "-" + juce::String (n) : juce::String()));
    }

    constexpr int maxAsideNames = 1000;
} // namespace

juce::File moveAsideUnderFreeName (const juce::File& file, const juce::String& suffix)
{
    for (int n = 1; n <= maxAsideNames; ++n)
    {
        const auto target = asideName (file, suffix, n);

        if (target.exists() || target.isSymbolicLink())
            continue;

        // A hard link takes the name only when it is free, so an earlier copy is never replaced, even by another
        // process doing the same at the same moment; the original name then goes.
        if (::link (file.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0)
        {
            if (::unlink (file.getFullPathName().toRawUTF8()) == 0)
                return target;

            ::unlink (target.getFullPathName().toRawUTF8());
            return {};
        }

        if (errno == EEXIST)
            continue;

        // No hard links here (some file systems): a rename after the check is the best left.
        if (! target.exists() && file.moveFileTo (target))
            return target;

        return {};
    }

    return {};
}

juce::File copyAsideUnderFreeName (const juce::File& file, const juce::String& suffix)
{
    juce::MemoryBlock bytes;

    if (! file.loadFileAsData (bytes))
        return {};

    for (int n = 1; n <= maxAsideNames; ++n)
    {
        const auto target = asideName (file, suffix, n);
        const int fd = ::open (target.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);

        if (fd < 0)
        {
            if (errno == EEXIST)
                continue;

            return {};
        }

        const auto* data = static_cast<const char*> (bytes.getData());
        size_t done = 0;

        while (done < bytes.getSize())
        {
            const auto written = ::write (fd, data + done, bytes.getSize() - done);

            if (written < 0 && errno == EINTR)
                continue;

            if (written <= 0)
                break;

            done += (size_t) written;
        }

        const bool ok = done == bytes.getSize() && ::fsync (fd) == 0;
        ::close (fd);

        if (ok)
            return target;

        ::unlink (target.getFullPathName().toRawUTF8());
        return {};
    }

    return {};
}

namespace
{
    // A folder as stat sees it: which one it is, its mode and owner.
    struct FolderIdentity
    {
        std::string path;
        dev_t device = 0;
        ino_t inode = 0;
        mode_t mode = 0;
        uid_t owner = 0;

        bool operator== (const FolderIdentity& other) const noexcept
        {
            return path == other.path && device == other.device && inode == other.inode && mode == other.mode && owner == other.owner;
        }
    };

    std::optional<FolderIdentity> identityOfFolder (const juce::File& folder)
    {
        struct stat info
        {
        };

        const auto path = folder.getFullPathName().toStdString();

        if (::stat (path.c_str(), &info) != 0 || ! S_ISDIR (info.st_mode))
            return {};

        return FolderIdentity { path, info.st_dev, info.st_ino, info.st_mode, info.st_uid };
    }

    std::mutex& writableFolderLock()
    {
        static std::mutex lock;
        return lock;
    }

    std::optional<FolderIdentity>& writableFolder()
    {
        static std::optional<FolderIdentity> folder;
        return folder;
    }
} // namespace

juce::String whyDataFolderCannotBeWritten (const juce::File& dataFolder)
{
    const auto path = dataFolder.getFullPathName();

    if (dataFolder.existsAsFile())
        return "\"" + path + "\" is a file, not a folder.";

    if (! dataFolder.isDirectory())
    {
        // Find what is in the way: the nearest parent that exists.
        auto parent = dataFolder.getParentDirectory();

        while (! parent.exists() && parent != parent.getParentDirectory())
            parent = parent.getParentDirectory();

        if (parent.existsAsFile())
            return "\"" + parent.getFullPathName() + "\" is a file where a folder should be, so \"" + path + "\" cannot be made.";

        return "the folder \"" + path + "\" cannot be made.";
    }

    // A folder found writable is tried once per process: the processors of one host need not each write a file.
    // It is tried again once another folder is in its place or its mode or owner changed (not on its change time,
    // which every file saved in it moves).
    const auto now = identityOfFolder (dataFolder);
    {
        const std::lock_guard<std::mutex> l (writableFolderLock());

        if (now.has_value() && writableFolder().has_value() && *writableFolder() == *now)
            return {};
    }

    const auto probe = dataFolder.getChildFile (".dizoda-write-test-" + juce::String::toHexString (juce::Random().nextInt64()));
    const int fd = ::open (probe.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);

    if (fd < 0)
    {
        const int error = errno;

        if (error == EACCES || error == EPERM || error == EROFS)
            return "the folder \"" + path + "\" is read-only (" + juce::String (std::strerror (error)) + ").";

        return "nothing can be written in the folder \"" + path + "\" (" + juce::String (std::strerror (error)) + ").";
    }

    ::close (fd);
    ::unlink (probe.getFullPathName().toRawUTF8());

    const std::lock_guard<std::mutex> l (writableFolderLock());
    writableFolder() = now;
    return {};
}

static void createFolder (const juce::File& folder, StartupLog& log)
{
    if (folder.isDirectory())
        return;

    const auto result = folder.createDirectory();

    if (result.failed())
        log.add ("Could not create the folder \"" + folder.getFullPathName() + "\": " + result.getErrorMessage());
}

void layOutDataFolder (const DataFolderPaths& paths, StartupLog& log)
{
    createFolder (paths.dataFolder, log);

    if (const auto why = whyDataFolderCannotBeWritten (paths.dataFolder); why.isNotEmpty())
        log.addNotice (dataFolderNoticeTitle, "Settings and presets cannot be saved: " + why
                                                  + "\nThe editor runs with what it can read; changes are lost when it closes.");

    createFolder (paths.hardwareBankFolder, log);

    // Anything of that name, even a folder, keeps the category file from being written.
    if (! paths.categoriesFile.exists()
        && ! createFileAndFillFromMemory (paths.categoriesFile, BinaryData::PresetCategories_xml, (size_t) BinaryData::PresetCategories_xmlSize))
        log.add ("Could not write \"" + paths.categoriesFile.getFullPathName() + "\"");

    createFolder (paths.userFolder, log);

    // Every build writes both default preferences files; each build opens only its own.
    for (auto* name : { standalonePreferencesName, pluginPreferencesName })
    {
        const auto file = paths.dataFolder.getChildFile (juce::String (name) + ".prefs");

        if (! file.existsAsFile()
            && ! createFileAndFillFromMemory (file, BinaryData::DEFAULTDizoda_Editor_Standalone_prefs, (size_t) BinaryData::DEFAULTDizoda_Editor_Standalone_prefsSize))
            log.add ("Could not write \"" + file.getFullPathName() + "\"");
    }
}

//==============================================================================
juce::PropertiesFile::Options getPreferencesOptions (bool standaloneBuild)
{
    juce::PropertiesFile::Options options;
    options.applicationName = standaloneBuild ? standalonePreferencesName : pluginPreferencesName;
    options.folderName = "Zelk Music Inc./Dizoda/";
    options.filenameSuffix = "prefs";
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;
    return options;
}

std::unique_ptr<PreferencesFile> openPreferences (const DataFolderPaths& paths, bool standaloneBuild, StartupLog& log)
{
    const auto options = getPreferencesOptions (standaloneBuild);
    const auto file = paths.dataFolder.getChildFile (options.applicationName + "." + options.filenameSuffix);
    const auto path = file.getFullPathName();
    PreferencesFile::ReadResult loaded;
    juce::String refusal;
    bool unopenable = false;

    // What another processor of this process saved a moment ago is what this one starts with.
    PreferencesFile::waitForPendingWrites (file);

    if (file.existsAsFile())
    {
        juce::FileInputStream stream (file);

        if (! stream.openedOk())
        {
            // Intact but not ours to read (its permissions): never treated as damaged, never replaced.
            unopenable = true;
            refusal = stream.getStatus().getErrorMessage();
        }
        else if (auto read = outside::readStream (stream, outside::Kind::preferencesFile); ! read.ok())
            refusal = read.error;
        else
            refusal = (loaded = PreferencesFile::read (read.bytes)).error;
    }

    // The preferences then live in memory only: a save never reaches the file.
    bool refusedInPlace = false;

    const auto leftInPlace = [&] (const juce::String& what)
    {
        refusedInPlace = true;
        log.addNotice (dataFolderNoticeTitle, "The settings file \"" + path + "\" " + what
                                                  + "\nIt was left as it is. The editor uses its default settings and saves none of them"
                                                    " until the file can be read.");
    };

    const auto keptAs = [&] (const juce::File& aside)
    {
        log.addNotice (dataFolderNoticeTitle, "The settings file \"" + path + "\" could not be read (" + refusal + ").\nIt was kept as \""
                                                  + aside.getFullPathName() + "\" and the default settings are used.");
    };

    // A damaged file goes aside whole, under a name no earlier copy holds.
    const auto setAside = [&]
    {
        if (const auto aside = moveAsideUnderFreeName (file, ".damaged"); aside != juce::File())
            keptAs (aside);
        else
            leftInPlace ("could not be read (" + refusal + ") nor moved aside.");
    };

    if (unopenable)
        leftInPlace ("cannot be opened (" + refusal + ").");
    else if (refusal.isNotEmpty())
        setAside();
    else if (file.existsAsFile() && ! loaded.holdsSettings)
    {
        // Well-formed, but no preferences: taken as empty and replaced at the next save, so its bytes are kept
        // beside it first.
        refusal = "it holds no settings";

        if (const auto copy = copyAsideUnderFreeName (file, ".damaged"); copy != juce::File())
            keptAs (copy);
        else
            leftInPlace ("holds no settings and could not be copied aside.");
    }

    return std::make_unique<PreferencesFile> (refusedInPlace ? juce::File() : file,
                                              refusal.isEmpty() ? loaded.values : juce::StringPairArray (false),
                                              options.millisecondsBeforeSaving);
}

void applyPreferenceDefaults (PreferencesFile& preferences, const DataFolderPaths& paths, StartupLog& log)
{
    auto setWhenAbsent = [&preferences] (const juce::String& key, const juce::var& value)
    {
        if (! preferences.containsKey (key))
            preferences.setValue (key, value);
    };

    setWhenAbsent ("KnobBehavior", "Vertical");
    setWhenAbsent ("TooltipsActive", true);
    setWhenAbsent ("MidiPortWarnings", true);
    setWhenAbsent ("DelayFilterControlInSendAll", false);
    setWhenAbsent ("PreferencesShouldFade", true);
    setWhenAbsent ("PresetSelectorFolder", paths.hardwareBankFolder.getFullPathName());
    setWhenAbsent ("CurrentWorkingDirectory", paths.userFolder.getFullPathName());
    setWhenAbsent ("CurrentWorkingDirectorySequence", paths.dataFolder.getFullPathName());
    setWhenAbsent ("CurrentWorkingDirectoryBank", paths.dataFolder.getFullPathName());
    setWhenAbsent ("SearchSubfolders", true);
    setWhenAbsent ("AutoSend", 1);
    setWhenAbsent ("expandView", true);
    setWhenAbsent ("RELEASE_MODE", 1);

    // These two describe the current run only.
    preferences.setValue ("HardwareIsConnected", false);
    preferences.setValue ("FirmwareVersion", "disconnected");

    if (preferences.getFile() != juce::File() && ! preferences.saveIfNeeded())
        log.add ("Could not save \"" + preferences.getFile().getFullPathName() + "\"");
}

//==============================================================================
bool factoryPresetsNeedExtraction (const juce::File& factoryFolder)
{
    if (! factoryFolder.isDirectory())
        return true;

    // The first sub-folder found settles it (hidden ones count). Read as juce::File::containsSubDirectories()
    // reads it, without a stat of every plain file: names made of dots only are skipped, links are followed, and
    // an entry counts when its mode carries the directory bit.
    DIR* folder = ::opendir (factoryFolder.getFullPathName().toRawUTF8());

    if (folder == nullptr)
        return true;

    bool found = false;

    while (! found)
    {
        const auto* entry = ::readdir (folder);

        if (entry == nullptr)
            break;

        if (std::strspn (entry->d_name, ".") == std::strlen (entry->d_name) || entry->d_type == DT_REG)
            continue;

        struct stat info
        {
        };

        found = entry->d_type == DT_DIR
                || (::stat ((juce::File::addTrailingSeparator (factoryFolder.getFullPathName()) + juce::String (juce::CharPointer_UTF8 (entry->d_name))).toRawUTF8(), &info) == 0
                    && (info.st_mode & S_IFDIR) != 0);
    }

    ::closedir (folder);
    return ! found;
}

bool extractFactoryPresets (const void* zipData, size_t zipSize, const juce::File& presetsLibraryFolder, StartupLog& log)
{
    juce::MemoryInputStream archiveStream (zipData, zipSize, false);
    juce::ZipFile archive (archiveStream);

    if (archive.getNumEntries() == 0)
    {
        log.add ("The factory preset archive could not be read");
        return false;
    }

    bool allWritten = true;

    for (int i = 0; i < archive.getNumEntries(); ++i)
    {
        const auto* entry = archive.getEntry (i);
        const auto name = entry->filename.replaceCharacter ('\\', '/');
        const auto target = presetsLibraryFolder.getChildFile (name);

        if (! target.isAChildOf (presetsLibraryFolder))
        {
            log.add ("The factory archive entry \"" + name + "\" points outside the library and was skipped");
            allWritten = false;
            continue;
        }

        if (name.endsWithChar ('/'))
        {
            if (target.createDirectory().failed())
            {
                log.add ("Could not create the folder \"" + target.getFullPathName() + "\"");
                allWritten = false;
            }

            continue;
        }

        if (target.exists())
            continue;

        std::unique_ptr<juce::InputStream> in (archive.createStreamForEntry (i));
        juce::MemoryBlock bytes;

        // Each file still appears whole or not at all, but without waiting for the disk once per preset: a full
        // library is hundreds of files, written while the host loads the plug-in.
        if (in == nullptr || in->readIntoMemoryBlock (bytes) != (size_t) entry->uncompressedSize
            || ! writeThroughTemporaryFile (target, bytes.getData(), bytes.getSize(), false))
        {
            log.add ("Could not extract the factory preset \"" + target.getFullPathName() + "\"");
            allWritten = false;
        }
    }

    return allWritten;
}

//==============================================================================
juce::ValueTree restoreCcMapping (const juce::PropertySet& preferences)
{
    const auto text = preferences.getValue ("CCMAPPING");

    if (text.isEmpty())
        return juce::ValueTree ("CCMAPPING");

    // The processors of one host mostly find the same mapping: the last one read is kept, and a copy of it given.
    static std::mutex lock;
    static juce::String lastText;
    static juce::ValueTree lastMapping;

    {
        const std::lock_guard<std::mutex> l (lock);

        if (text == lastText)
            return lastMapping.createCopy();
    }

    auto mapping = juce::ValueTree ("CCMAPPING");

    if (auto parsed = outside::xml (text, outside::Kind::preferencesFile); parsed.xml != nullptr)
        mapping = juce::ValueTree::fromXml (*parsed.xml);

    const std::lock_guard<std::mutex> l (lock);
    lastText = text;
    lastMapping = mapping.createCopy();
    return mapping;
}

void fillCvSpecialValues (juce::ValueTree& cvSpecialValues)
{
    for (const auto& destination : modulation_destinations::destinations)
        if (destination.cvCode >= 0)
            cvSpecialValues.setProperty (juce::Identifier (juce::String (destination.cvCode)), juce::String (destination.cvLabel), nullptr);
}

int findCvCodeForLabel (const juce::ValueTree& cvSpecialValues, const juce::String& label)
{
    for (int i = 0; i < cvSpecialValues.getNumProperties(); ++i)
    {
        const auto name = cvSpecialValues.getPropertyName (i);

        if (cvSpecialValues[name].toString() == label)
            return name.toString().getIntValue();
    }

    return -1;
}
} // namespace dizoda
