/*
 * Finds firmware archives inside the program's own file and in the search paths, verifies them and
 * files them by version number for selection. Each candidate, whether an entry of the outer
 * archive or a file on disk, passes through verifyArchive, which compares the parts with the
 * digests in the manifest and returns the version from the manifest's name. Those with a version
 * of 0 or more go to addFirmware together with their open stream. The lock guards the map of
 * versions and the selection, while searching and verifying run outside it.
 */
#include "FirmwareUpdater.h"
#include "UpdaterLog.h"

namespace
{
// An empty file means that no override is set. The static lives inside the function, so it is
// constructed on first use.
juce::File& applicationFileOverride()
{
    static juce::File file;
    return file;
}

// A SHA-256 digest has 32 bytes, written as 64 hex digits.
constexpr int digestLength = 64;
} // namespace

// The name without folder and extension: after the last separator, up to the last dot behind it.
juce::String getFileNameWithoutExtension (const juce::String& path)
{
    // Both searches give -1 when nothing is found, which makes the arithmetic below work for bare
    // names: "dizoda-1.3.2.sha" has no separator and its last dot at 12, so characters 0 to 11
    // remain. In a path such as "a.b/c" the dot lies before the separator and is ignored.
    const int lastSeparator = path.lastIndexOfChar (juce::File::getSeparatorChar());
    const int lastDot = path.lastIndexOfChar ('.');
    if (lastDot > lastSeparator)
        return path.substring (lastSeparator + 1, lastDot);
    return path.substring (lastSeparator + 1);
}

// The text from the last dot on when that dot comes after the last separator, else empty.
juce::String getFileExtension (const juce::String& path)
{
    const int lastSeparator = path.lastIndexOfChar (juce::File::getSeparatorChar());
    const int lastDot = path.lastIndexOfChar ('.');
    return lastDot > lastSeparator ? path.substring (lastDot) : juce::String();
}

// The version a manifest's name carries ("dizoda-1.3.2.sha" -> 1030299); -1 when it carries none.
int versionFromFileName (const juce::String& name)
{
    const auto base = getFileNameWithoutExtension (name);
    auto tail = base.containsChar ('-') ? base.fromLastOccurrenceOf ("-", false, false) : base;
    tail = tail.replace ("fw.", "");
    // An unchanged length means there was neither a "-" nor "fw." to mark a version, so
    // "1.3.2.sha" gives -1, while "fw.1.3.2.sha" leaves "1.3.2" to parse.
    if (tail.length() == base.length())
        return -1;
    return stringVersionToInt (tail);
}

juce::String FirmwareUpdater::getDevicePrefix (const juce::String& name)
{
    if (name == "Dizoda")
        return "dizoda";
    if (name == "Brellow")
        return "brellow";
    if (name == "Quenby")
        return "quenby";
    if (name == "Vaelun")
        return "vaelu";
    // Callers take an empty prefix as "no filter" and accept archives of any name.
    return {};
}

void FirmwareUpdater::setApplicationFileForSearch (const juce::File& file) { applicationFileOverride() = file; }

//==============================================================================
void FirmwareUpdater::collectAvailableFirmwares (juce::StringArray& searchPaths)
{
    auto application = applicationFileOverride();
    if (application == juce::File())
        application = juce::File::getSpecialLocation (juce::File::currentApplicationFile);

    // On macOS the application file is the bundle, a directory, so this block is skipped there.
    if (application.existsAsFile())
    {
        // Names and declared sizes are checked before juce::ZipFile turns them into Strings.
        juce::FileInputStream check (application);
        const bool acceptable = check.openedOk()
                                && dizoda::outside::checkZipDirectory (check, dizoda::outside::Kind::firmwareFile).isEmpty();
        auto archive = acceptable ? std::make_unique<juce::ZipFile> (application) : nullptr;
        if (archive != nullptr && archive->getNumEntries() > 0)
        {
            // Kept as a member; a file without archive entries is dropped at the end of the block.
            applicationArchive = std::move (archive);
            findFirmwareStreams (*applicationArchive);
        }
    }

    // The search paths come last, so an archive found there replaces one of the same version from
    // the program's file.
    findFirmwareStreams (searchPaths);
}

void FirmwareUpdater::addFirmware (int version, std::unique_ptr<juce::InputStream> stream, std::map<juce::String, juce::String> digests)
{
    Firmware firmware;
    firmware.stream = std::move (stream);
    firmware.partDigests = std::move (digests);

    const juce::ScopedLock sl (lock);
    // The index operator creates a missing entry, so there is an address to compare. If the
    // selected version is being replaced, the selection is dropped rather than silently moved to
    // the new stream.
    if (selectedFirmware == &availableFirmwares[version])
        selectedFirmware = nullptr;
    availableFirmwares[version] = std::move (firmware);
}

void FirmwareUpdater::findFirmwareStreams (juce::ZipFile& archive)
{
    const auto prefix = getDevicePrefix (deviceName);

    for (int i = 0; i < archive.getNumEntries(); ++i)
    {
        const auto* entry = archive.getEntry (i);
        if (entry == nullptr || getFileExtension (entry->filename).toLowerCase() != ".vfw")
            continue;
        if (prefix.isNotEmpty() && ! entry->filename.contains (prefix))
            continue;

        // The inner archive is held in memory: an entry stream of the outer archive cannot be searched freely.
        auto inner = dizoda::outside::readZipEntry (archive, i, dizoda::outside::Kind::firmwareFile);
        // An unreadable entry is passed over, and the remaining ones still get their chance.
        if (! inner.ok())
            continue;

        auto stream = std::make_unique<juce::MemoryInputStream> (std::move (inner.bytes));

        std::map<juce::String, juce::String> digests;
        const int version = verifyArchive (*stream, &digests);
        if (version >= 0)
            addFirmware (version, std::move (stream), std::move (digests));
    }
}

// A path that is itself a file is verified whatever its name; the prefix filter applies to files
// found in a folder. Subfolders are not searched.
void FirmwareUpdater::findFirmwareStreams (const juce::File& path)
{
    if (path.existsAsFile())
    {
        auto stream = std::make_unique<juce::FileInputStream> (path);
        std::map<juce::String, juce::String> digests;
        const int version = stream->openedOk() ? verifyArchive (*stream, &digests) : -1;
        if (version >= 0)
        {
            // The stream stays open and moves into the map, to be read from later.
            addFirmware (version, std::move (stream), std::move (digests));
            return;
        }
    }

    if (! path.isDirectory())
        return;

    const auto prefix = getDevicePrefix (deviceName);
    juce::Array<juce::File> candidates;
    for (auto& file : path.findChildFiles (juce::File::findFiles, false, "*.vfw"))
        if (prefix.isEmpty() || file.getFileName().contains (prefix))
            candidates.add (file);

    findFirmwareStreams (candidates);
}

void FirmwareUpdater::findFirmwareStreams (const juce::Array<juce::File>& files)
{
    for (auto& file : files)
        findFirmwareStreams (file);
}

void FirmwareUpdater::findFirmwareStreams (juce::StringArray& searchPaths)
{
    // Relative paths start at the working directory, and absolute ones are used as they are. An
    // empty path would name the working directory itself, so it is skipped.
    for (auto& path : searchPaths)
        if (path.isNotEmpty())
            findFirmwareStreams (juce::File::getCurrentWorkingDirectory().getChildFile (path));
}

int FirmwareUpdater::checkFirmwareFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return -1;

    juce::FileInputStream stream (file);
    if (! stream.openedOk())
        return -1;
    return checkFirmwareFile (stream);
}

int FirmwareUpdater::checkFirmwareFile (juce::InputStream& stream)
{
    // The digests are not wanted here, just the version or -1.
    return verifyArchive (stream, nullptr);
}

// An archive verifies when it has a manifest, at least one part, every part's digest matches the manifest,
// and every part the manifest lists is in the archive. Nothing is ever written from its entries.
int FirmwareUpdater::verifyArchive (juce::InputStream& stream, std::map<juce::String, juce::String>* digests)
{
    // Entry names reach juce::String and entries are inflated only after the archive's directory passed the
    // outside-input checks; each entry is then read within its own limit.
    using dizoda::outside::Kind;
    if (dizoda::outside::checkZipDirectory (stream, Kind::firmwareFile).isNotEmpty())
        return -1;
    // The directory check has used the same stream, so reading starts over from the beginning.
    stream.setPosition (0);

    // Built from a reference, the archive does not own the stream, which therefore outlives it and
    // can be handed to addFirmware.
    juce::ZipFile archive (stream);
    if (archive.getNumEntries() == 0)
        return -1;

    std::vector<std::pair<juce::String, juce::String>> parts;
    juce::String manifest;
    // Stays -1 if the manifest's name carries no version. Callers then reject the archive even
    // when its digests match.
    int manifestVersion = -1;
    bool haveManifest = false;

    for (int i = 0; i < archive.getNumEntries(); ++i)
    {
        const auto name = archive.getEntry (i)->filename;
        const bool isPart = name.endsWith (".syx");
        const bool isManifest = name.endsWith (".sha");
        if (! isPart && ! isManifest)
            continue;

        if (isPart)
        {
            const auto part = dizoda::outside::readZipEntry (archive, i, Kind::firmwareFile);
            // Unlike in the outer archive, one unreadable part rejects the whole firmware.
            if (! part.ok())
                return -1;
            parts.emplace_back (name, juce::SHA256 (part.bytes).toHexString().removeCharacters (" ").toLowerCase());
        }
        else
        {
            const auto text = dizoda::outside::readZipEntryText (archive, i, Kind::archiveManifest);
            if (! text.ok())
                return -1;
            // If there are several manifests, the last one read counts.
            manifest = text.text;
            manifestVersion = versionFromFileName (name);
            haveManifest = true;
        }
    }

    if (! haveManifest || parts.empty())
        return -1;

    for (auto& [name, digest] : parts)
    {
        const int position = manifest.indexOf (name);
        // The digest and two more characters must fit before the name. With the name at position
        // 66, characters 0 to 63 are the digest; a smaller position, including -1 for a missing
        // name, fails.
        if (position < digestLength + 2)
            return -1;
        if (! manifest.substring (position - digestLength - 2, position - 2).equalsIgnoreCase (digest))
            return -1;
    }

    // Every part the manifest lists ("<digest> *<name>" or "<digest>  <name>") must be there.
    for (auto line : juce::StringArray::fromLines (manifest))
    {
        // Trailing blanks would otherwise become part of the listed name, which is compared
        // exactly below.
        line = line.trimEnd();
        // Lines that do not start with 64 hex digits, or have no name after them, are not listings
        // and are passed over.
        if (line.length() <= digestLength + 2 || ! line.substring (0, digestLength).containsOnly ("0123456789abcdefABCDEF"))
            continue;
        const auto listed = line.substring (digestLength + 2);
        const bool present = std::any_of (parts.begin(), parts.end(), [&] (auto& part)
                                          { return part.first == listed; });
        if (! present)
            return -1;
    }

    // Filled after the last check, so a rejected archive leaves the caller's map untouched.
    if (digests != nullptr)
        for (auto& [name, digest] : parts)
            (*digests)[name] = digest;

    return manifestVersion;
}

//==============================================================================
juce::StringArray FirmwareUpdater::getAvailableFirmwares() const
{
    const juce::ScopedLock sl (lock);
    juce::StringArray versions;
    for (auto& [version, firmware] : availableFirmwares)
        versions.add (intVersionToString (version));
    return versions;
}

juce::String FirmwareUpdater::getLatestAvailableFirmware() const
{
    const juce::ScopedLock sl (lock);
    // The map is ordered by version number, so its last entry is the highest version.
    return availableFirmwares.empty() ? juce::String() : intVersionToString (availableFirmwares.rbegin()->first);
}

bool FirmwareUpdater::selectFirmware (juce::String version)
{
    const int number = stringVersionToInt (version);
    const juce::ScopedLock sl (lock);
    auto it = availableFirmwares.find (number);
    // A failed call leaves the earlier selection in place.
    if (number < 0 || it == availableFirmwares.end())
        return false;
    // Points into the map, where adding other versions does not move the entry. addFirmware clears
    // the pointer when this version is replaced.
    selectedFirmware = &it->second;
    // Keeps the caller's spelling, not one rebuilt from the number.
    selectedVersion = version;
    return true;
}

juce::String FirmwareUpdater::getSelectedVersion() const
{
    const juce::ScopedLock sl (lock);
    return selectedVersion;
}
