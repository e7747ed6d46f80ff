/*
 * Loads the settings and the file list from a property list, forces each value into its range and
 * writes them back. load() begins with defaults and accepts a file only when its version number
 * matches. The accepted dictionary stays in dict and is updated in place, so entries this code
 * does not use remain in it. save() itself adds just the window frame and the list, so changed
 * settings must first go through storeSettingsInDictionary().
 */
#include "Preferences.h"

#include "OutsideInput.h"
#include "PropertyList.h"

#include <cmath>

namespace zq
{
namespace
{
    // These strings are part of the file format: after renaming one, the value stored under the
    // old name is no longer found.
    const char* const keyVersion = "Version";
    const char* const keyIn = "Selected MIDI Interfaces In";
    const char* const keyOut = "Selected MIDI Interfaces Out";
    const char* const keyX = "Location X";
    const char* const keyY = "Location Y";
    const char* const keyW = "Window W";
    const char* const keyH = "Window H";
    const char* const keyTurbo = "Turbo limit";
    const char* const keySds = "SDS format";
    const char* const keyReload = "Reload Files";
    const char* const keyIgnore = "Ignore Handshake";
    const char* const keySendName = "Send FileName";
    const char* const keyDelay = "Delay";
    const char* const keyDevice = "Device Number";
    const char* const keyFiles = "File Array";

    constexpr int maxScreenCoordinate = 32000;

    bool isNumber (const juce::var& v)
    {
        // Booleans count as numbers so that boolOf() accepts both true and 1. Infinity and NaN are
        // refused because they cannot be converted to an integer.
        return v.isInt() || v.isInt64() || v.isBool() || (v.isDouble() && std::isfinite ((double) v));
    }

    // A number of the file as a 64-bit integer; reals are cut to the integer range first.
    juce::int64 integerOf (const juce::var& v)
    {
        // Converting a real outside the 64-bit range is undefined, so 1e20 is first cut to 1e15.
        if (v.isDouble())
            return (juce::int64) juce::jlimit (-1.0e15, 1.0e15, (double) v);
        return (juce::int64) v;
    }

    juce::var defaultsDictionary()
    {
        auto d = plist::makeDictionary();
        plist::set (d, keyVersion, Preferences::version);
        plist::set (d, keyReload, false);
        plist::set (d, keyIgnore, true);
        plist::set (d, keyDelay, "0");
        // The empty array is needed: load() treats a dictionary without one as unusable. Keys left
        // out here get their fallbacks in load().
        plist::set (d, keyFiles, juce::Array<juce::var>());
        return d;
    }
} // namespace

// Signs and units are dropped as well: "-12 ms" gives "12".
juce::String digitsOnly (const juce::String& text) { return text.retainCharacters ("0123456789"); }

int Settings::delayTicks() const
{
    // Nine digits always fit an int, so the conversion cannot overflow before the limit is
    // applied. Text without digits gives 0.
    const auto digits = digitsOnly (delay).substring (0, 9);
    return juce::jlimit (0, Preferences::maxDelayTicks, digits.getIntValue());
}

int Settings::deviceNumberValue() const
{
    const auto digits = digitsOnly (deviceNumber).substring (0, 9);
    // Numbers above the range end at its top: "200" gives 127.
    return juce::jlimit (0, 127, digits.getIntValue());
}

int turboIndexForItem (int item)
{
    // Item 1 stands for index 11, and items 2 to 8 count down from 7 to 1. Anything outside 0 to 8
    // gives -1.
    static const int indexes[] = { 0, 11, 7, 6, 5, 4, 3, 2, 1 };
    return item >= 0 && item <= 8 ? indexes[item] : -1;
}

// Reverses turboIndexForItem() for items 1 to 8: index 7 gives 9 - 7, item 2. Indexes from 8 up
// share item 1 and those from 1 down share item 8, so going through the item turns 9 into 11 and 0
// into 1.
int turboItemForIndex (int index)
{
    if (index <= 1)
        return 8;
    if (index >= 8)
        return 1;
    return 9 - index;
}

juce::File Preferences::defaultFile()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Zelk Music Inc.")
        .getChildFile ("Preferences")
        .getChildFile ("com.zelkmusic.zq.plist");
}

Preferences::Preferences (juce::File f)
    : file (std::move (f)), dict (defaultsDictionary()) {}

std::vector<ListEntry> Preferences::load (int sources, int destinations)
{
    // Everything is reset first, so a second load keeps nothing from the one before.
    settings = Settings();
    defaultsUsed = true;
    keepCopyBeforeSaving = false;
    dict = defaultsDictionary();

    bool fromFile = false;
    juce::var read;
    if (file.existsAsFile())
    {
        const auto data = readWholeFile (file, 16 * 1024 * 1024);
        if (data != nullptr)
            if (const auto text = dizoda::outside::text (data->data(), data->size(), dizoda::outside::Kind::propertyList); text.ok())
                read = plist::parse (text.text);
        // If reading, the text check or parsing fails, read stays void and the version test fails
        // too, so each of these cases ends with the defaults and a copy of the old file.
        const auto v = read.getProperty (keyVersion, juce::var());
        if (read.getDynamicObject() != nullptr && isNumber (v) && integerOf (v) == version)
        {
            dict = read;
            fromFile = true;
        }
        else
            keepCopyBeforeSaving = true; // another version, or not ours: keep it before it is overwritten
    }

    const auto get = [this] (const char* key)
    { return dict.getProperty (key, juce::var()); };
    // A value that is no number gives the fallback, while a number outside the range moves to the
    // nearest end: a turbo limit of 50 becomes 11.
    const auto intOf = [] (const juce::var& v, int low, int high, int fallback)
    {
        if (! isNumber (v))
            return fallback;
        const auto value = integerOf (v);
        return (int) juce::jlimit ((juce::int64) low, (juce::int64) high, value);
    };

    const auto in = get (keyIn);
    // A port number above the present count is ignored rather than limited: a stored 5 with 3
    // sources would otherwise select port 3, which the user never chose.
    if (isNumber (in) && sources > 0 && integerOf (in) <= sources)
        settings.chosenInput = intOf (in, 0, sources, 0);
    const auto out = get (keyOut);
    if (isNumber (out) && destinations > 0 && integerOf (out) <= destinations)
        settings.chosenOutput = intOf (out, 0, destinations, 0);

    // Here -1 means nothing usable was stored; MainWindow then centres the window or takes its
    // default size.
    settings.locationX = intOf (get (keyX), -1, maxScreenCoordinate, -1);
    settings.locationY = intOf (get (keyY), -1, maxScreenCoordinate, -1);
    settings.windowW = intOf (get (keyW), -1, maxScreenCoordinate, -1);
    settings.windowH = intOf (get (keyH), -1, maxScreenCoordinate, -1);
    settings.turboLimit = intOf (get (keyTurbo), -1, 11, 11);
    settings.sdsFormat = intOf (get (keySds), 1, 4, 1);

    const auto boolOf = [&] (const char* key, bool fallback)
    {
        const auto v = get (key);
        if (! isNumber (v))
        {
            // The fallback also goes into dict, so the next save writes a proper value.
            plist::set (dict, key, fallback);
            return fallback;
        }
        return integerOf (v) != 0;
    };
    settings.reloadFiles = boolOf (keyReload, false);
    settings.ignoreHandshake = boolOf (keyIgnore, true);
    settings.sendFileName = boolOf (keySendName, false);

    // Reduces a string or number to at most nine digits, with "0" when there are none, and stores
    // the result back in dict.
    const auto textOf = [&] (const char* key)
    {
        const auto v = get (key);
        const auto digits = digitsOnly (v.isString() || isNumber (v) ? v.toString() : juce::String()).substring (0, 9);
        const auto text = digits.isEmpty() ? juce::String ("0") : digits;
        plist::set (dict, key, text);
        return text;
    };
    settings.delay = textOf (keyDelay);
    settings.deviceNumber = textOf (keyDevice);

    const auto files = get (keyFiles);
    if (files.getArray() == nullptr)
    {
        // Without the file list the whole file counts as absent; what was taken above stays in effect.
        dict = defaultsDictionary();
        keepCopyBeforeSaving = file.existsAsFile();
        // Puts the values already taken into the fresh dictionary, so that the next save does not
        // lose them.
        storeSettingsInDictionary();
        return {};
    }
    defaultsUsed = ! fromFile;

    std::vector<ListEntry> entries;
    for (const auto& item : *files.getArray())
    {
        // One malformed entry is skipped without giving up the rest of the list.
        if (item.getDynamicObject() == nullptr)
            continue;
        ListEntry e;
        e.file = item.getProperty ("File", juce::var()).toString();
        const auto mode = [&] (const char* key)
        {
            // The limits reach one past the valid 0 to 2 on both sides, so a wrong value stays
            // recognisable and becomes 0: 7 is cut to 3 and then refused, where a limit of 2 would
            // have made it a valid mode.
            const int m = intOf (item.getProperty (key, 0), -1, 3, 0);
            return m >= 0 && m <= 2 ? m : 0;
        };
        e.loop = mode ("Loop");
        e.stereo = mode ("Stereo");
        e.isNew = intOf (item.getProperty ("New", 0), 0, 1, 0) != 0;
        entries.push_back (e);
    }
    return entries;
}

void Preferences::storeSettingsInDictionary()
{
    plist::set (dict, keyVersion, version);
    plist::set (dict, keyIn, settings.chosenInput);
    plist::set (dict, keyOut, settings.chosenOutput);
    plist::set (dict, keyReload, settings.reloadFiles);
    plist::set (dict, keyIgnore, settings.ignoreHandshake);
    plist::set (dict, keySendName, settings.sendFileName);
    plist::set (dict, keyDelay, settings.delay);
    plist::set (dict, keyDevice, settings.deviceNumber);
    plist::set (dict, keyTurbo, settings.turboLimit);
    plist::set (dict, keySds, settings.sdsFormat);
}

bool Preferences::save (const juce::Rectangle<int>& frame, const std::vector<ListEntry>& list)
{
    plist::set (dict, keyX, frame.getX());
    plist::set (dict, keyY, frame.getY());
    plist::set (dict, keyW, frame.getWidth());
    plist::set (dict, keyH, frame.getHeight());

    juce::Array<juce::var> files;
    for (const auto& e : list)
    {
        auto entry = plist::makeDictionary();
        plist::set (entry, "File", e.file);
        plist::set (entry, "Size", (juce::int64) e.size());
        // The location of the data in memory meant something only while the program ran; it is written as 0
        // for the file's layout and never read back.
        plist::set (entry, "Addr", (juce::int64) 0);
        plist::set (entry, "Loop", e.loop);
        plist::set (entry, "Stereo", e.stereo);
        plist::set (entry, "New", e.isNew ? 1 : 0);
        files.add (entry);
    }
    plist::set (dict, keyFiles, files);

    // On a first run the folder may not exist yet.
    file.getParentDirectory().createDirectory();
    if (keepCopyBeforeSaving && file.existsAsFile())
    {
        file.copyFileTo (file.getSiblingFile (file.getFileName() + ".old"));
        // Cleared so that a later save does not replace the kept copy with a file this program
        // wrote itself.
        keepCopyBeforeSaving = false;
    }
    const auto text = plist::write (dict);
    // The byte count leaves out the terminating zero, so none ends up in the file. The result
    // tells the caller whether the writing worked.
    return writeFileSafely (file, text.toRawUTF8(), text.getNumBytesAsUTF8());
}
} // namespace zq
