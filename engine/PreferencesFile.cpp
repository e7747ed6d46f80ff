/*
 * Keeps a set of named settings in memory and saves them as an XML document without disk work on
 * the thread that changes them. A change marks the set as unsaved and, at once or after a delay, a
 * copy goes to the writer shared by the objects of that path. The writer's thread builds the
 * document, reads it back as proof, and replaces the file through a temporary one. Reading first
 * waits for hand-overs still open for that path. The settings lock may be held while the writer's
 * lock is taken; the writer's thread does not take the settings lock, so the two cannot block each
 * other.
 */
#include "PreferencesFile.h"

#include "OutsideInput.h"

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace dizoda
{
namespace
{
    // Reading and writing use the same kind, so the limits write() plans for are the ones read()
    // applies to the result.
    constexpr auto kind = outside::Kind::preferencesFile;
    constexpr const char* fileTag = "PROPERTIES";
    constexpr const char* valueTag = "VALUE";
    constexpr const char* nameAttribute = "name";
    constexpr const char* valueAttribute = "val";

    // readValues() and write() must both turn elements into text with this format, or the
    // comparison after writing would fail on layout alone.
    const juce::XmlElement::TextFormat oneLine = juce::XmlElement::TextFormat().singleLine().withoutHeader();

    // The ranges leave out most control characters, the surrogates and 0xfffe/0xffff: a tab (0x9)
    // stays, 0x1f does not.
    bool isXmlCharacter (juce::juce_wchar c) noexcept
    {
        return c == 0x9 || c == 0xa || c == 0xd || (c >= 0x20 && c <= 0xd7ff) || (c >= 0xe000 && c <= 0xfffd)
               || (c >= 0x10000 && c <= 0x10ffff);
    }

    // The text without the characters an XML document cannot carry; the same string when it has none.
    juce::String withXmlCharactersOnly (const juce::String& text)
    {
        bool clean = true;

        for (auto p = text.getCharPointer(); ! p.isEmpty();)
            if (! isXmlCharacter (p.getAndAdvance()))
            {
                clean = false;
                break;
            }

        if (clean)
            return text;

        // Built as UTF-32 so that one entry is one character; c_str() supplies the terminating
        // zero that the JUCE pointer needs.
        std::u32string kept;
        kept.reserve ((size_t) text.length());

        for (auto p = text.getCharPointer(); ! p.isEmpty();)
            if (const auto c = p.getAndAdvance(); isXmlCharacter (c))
                kept.push_back ((char32_t) c);

        return juce::String (juce::CharPointer_UTF32 (reinterpret_cast<const juce::juce_wchar*> (kept.c_str())));
    }

    // Counts levels including the element itself, text not counted: <A/> gives 1, <A><B/></A>
    // gives 2.
    int depthOf (const juce::XmlElement& e)
    {
        int deepest = 0;

        for (auto* child = e.getFirstChildElement(); child != nullptr; child = child->getNextElement())
            if (! child->isTextElement())
                deepest = juce::jmax (deepest, depthOf (*child));

        return deepest + 1;
    }

    // The element a value is, when JUCE's PropertiesFile would write it as one: the value is a whole XML document.
    // Read by expat through the outside-input checks, never by JUCE's parser. Nested so deep that the file would
    // pass the preferences' nesting limit, it stays text.
    std::unique_ptr<juce::XmlElement> asElement (const juce::String& value)
    {
        // Spares plain values the parse: only text whose first visible character is '<' can be a
        // document.
        if (! value.trimStart().startsWithChar ('<'))
            return nullptr;

        auto parsed = outside::xml (value, kind);

        // The two levels taken off are PROPERTIES and VALUE, which will enclose the element. With
        // a limit of 10, a value 8 deep is kept as an element and one 9 deep stays text.
        if (! parsed.ok() || parsed.xml == nullptr || depthOf (*parsed.xml) > outside::limitsFor (kind).maxDepth - 2)
            return nullptr;

        return std::move (parsed.xml);
    }

    // Tag and attribute names go into one set, so a name used as both counts once.
    void collectNames (const juce::XmlElement& e, std::set<juce::String>& names)
    {
        names.insert (e.getTagName());

        for (int i = 0; i < e.getNumAttributes(); ++i)
            names.insert (e.getAttributeName (i));

        for (auto* child = e.getFirstChildElement(); child != nullptr; child = child->getNextElement())
            if (! child->isTextElement())
                collectNames (*child, names);
    }

    std::mutex& interruptionLock()
    {
        static std::mutex lock;
        return lock;
    }

    // Read or replace the hook only while holding interruptionLock(); the writer's thread copies
    // it there.
    std::function<bool (const juce::File&)>& interruption()
    {
        static std::function<bool (const juce::File&)> hook;
        return hook;
    }

    // write() may take only part of the data, so the loop goes on from what was taken. An
    // interrupted call is repeated, and a call that takes nothing ends in failure. Size 0 succeeds
    // without a call.
    bool writeAll (int fd, const char* data, size_t size)
    {
        size_t done = 0;

        while (done < size)
        {
            const auto written = ::write (fd, data + done, size - done);

            if (written < 0 && errno == EINTR)
                continue;

            if (written <= 0)
                return false;

            done += (size_t) written;
        }

        return true;
    }

    // Call this before anything else that may change errno, such as the unlink after a failed
    // rename.
    juce::String errnoText() { return juce::String (std::strerror (errno)); }
} // namespace

//==============================================================================
// Writes one preferences file in the order its contents were handed over, on a thread of its own that starts with
// the first hand-over and ends when the last PreferencesFile of that file goes. Only the latest content waits: a
// newer hand-over replaces one not yet started.
class PreferencesWriter
{
public:
    explicit PreferencesWriter (const juce::File& f)
        : file (f) {}

    // Content still waiting is written before the thread ends, because run() looks at hasPending
    // before it returns. The lock is released before the join, since run() needs it to finish.
    ~PreferencesWriter()
    {
        {
            const std::lock_guard<std::mutex> l (lock);
            stopping = true;
        }

        wake.notify_all();

        if (thread.joinable())
            thread.join();
    }

    // The map holds weak pointers, so it does not keep a writer or its thread alive. With create
    // false, the result is null when no writer lives for that path.
    static std::shared_ptr<PreferencesWriter> forFile (const juce::File& file, bool create = true)
    {
        static std::mutex registryLock;
        static std::map<juce::String, std::weak_ptr<PreferencesWriter>> writers;

        const std::lock_guard<std::mutex> l (registryLock);

        if (! create)
        {
            const auto found = writers.find (file.getFullPathName());
            return found != writers.end() ? found->second.lock() : nullptr;
        }

        // Entries of writers that are gone are removed here, so the map does not grow with each
        // path ever used.
        for (auto i = writers.begin(); i != writers.end();)
            i = i->second.expired() ? writers.erase (i) : std::next (i);

        auto& slot = writers[file.getFullPathName()];

        if (auto existing = slot.lock())
            return existing;

        auto created = std::make_shared<PreferencesWriter> (file);
        slot = created;
        return created;
    }

    // Returns the ticket to wait for. If contents 2 and 3 arrive while 1 is being written, 3
    // replaces 2; the next round then sets written to 3, which also releases a waiter for ticket
    // 2.
    juce::uint64 hand (juce::StringPairArray values)
    {
        const std::lock_guard<std::mutex> l (lock);
        pending = std::move (values);
        hasPending = true;

        // Started under the lock, so the new thread cannot look at the state until this hand-over
        // is complete.
        if (! thread.joinable())
            thread = std::thread ([this] { run(); });

        wake.notify_all();
        return ++handed;
    }

    // Ticket 0, meaning nothing handed over, returns at once. The result is that of the latest
    // finished write, which may be newer than the ticket.
    bool waitFor (juce::uint64 ticket)
    {
        std::unique_lock<std::mutex> l (lock);
        finished.wait (l, [&] { return written >= ticket; });
        return lastError.isEmpty();
    }

    // The condition reads handed anew at each check, so content handed over during the wait is
    // waited for too.
    void waitForAll()
    {
        std::unique_lock<std::mutex> l (lock);
        finished.wait (l, [&] { return written >= handed; });
    }

    juce::String getLastError() const
    {
        const std::lock_guard<std::mutex> l (lock);
        return lastError;
    }

private:
    void run()
    {
        std::unique_lock<std::mutex> l (lock);

        for (;;)
        {
            wake.wait (l, [&] { return hasPending || stopping; });

            // Reached without content only when stopping, so this is the thread's one way out.
            if (! hasPending)
                return;

            auto values = std::move (pending);
            pending = juce::StringPairArray (false);
            hasPending = false;
            // Taken in the same locked stretch as the content, so the ticket belongs to exactly
            // these values.
            const auto ticket = handed;
            // Building and writing run unlocked, so hand() does not wait for the disk.
            l.unlock();

            juce::String error;
            const auto bytes = PreferencesFile::write (values, error);

            if (error.isEmpty())
            {
                // The hook is copied under its lock and called without it, so a hook that runs
                // long does not block its replacement.
                std::function<bool (const juce::File&)> stop;
                {
                    const std::lock_guard<std::mutex> il (interruptionLock());
                    stop = interruption();
                }

                PreferencesFile::writeFileAtomically (file, bytes, error, stop);
            }

            l.lock();
            // Set before written, under the same lock, so a released waiter finds the outcome of
            // its write. A success clears an earlier error.
            lastError = error.isEmpty() ? juce::String() : "Could not save \"" + file.getFullPathName() + "\": " + error;
            written = ticket;
            finished.notify_all();
        }
    }

    const juce::File file;
    mutable std::mutex lock;
    // wake is for the writer's thread, finished for those waiting on a ticket.
    std::condition_variable wake, finished;
    juce::StringPairArray pending { false };
    bool hasPending = false, stopping = false;
    // written never passes handed; they are equal when nothing is waiting or being written.
    juce::uint64 handed = 0, written = 0;
    juce::String lastError;
    std::thread thread;
};

//==============================================================================
PreferencesFile::PreferencesFile (const juce::File& f, int ms)
    : juce::PropertySet (false)
    , file (f)
    , millisecondsBeforeSaving (ms)
{
}

// The values go straight into the array, not through setValue(), so loading them neither marks the
// set as unsaved nor starts a save.
PreferencesFile::PreferencesFile (const juce::File& f, const juce::StringPairArray& values, int ms)
    : PreferencesFile (f, ms)
{
    getAllProperties().addArray (values);
}

// The timer stops first so that it cannot fire during destruction. The flush then makes the
// destructor wait until the last hand-over has been dealt with.
PreferencesFile::~PreferencesFile()
{
    stopTimer();
    saveIfNeeded();
    flush();
}

bool PreferencesFile::needsToBeSaved() const
{
    const juce::ScopedLock sl (getLock());
    return needsWriting;
}

// Only sets the mark; no timer is started, so a save needs a later change or an explicit call.
void PreferencesFile::setNeedsToBeSaved (bool shouldBeSaved)
{
    const juce::ScopedLock sl (getLock());
    needsWriting = shouldBeSaved;
}

// True also when there was nothing to save. The lock is re-entrant, so save() can take it again.
bool PreferencesFile::saveIfNeeded()
{
    const juce::ScopedLock sl (getLock());
    return ! needsWriting || save();
}

bool PreferencesFile::save()
{
    const juce::ScopedLock sl (getLock());
    stopTimer();
    return handOver();
}

// Expects the caller to hold the settings lock, as save() does. The result tells how the previous
// write went, since this one has only been queued; flush() gives the outcome after waiting.
bool PreferencesFile::handOver()
{
    if (file == juce::File())
        return false;

    if (writer == nullptr)
        writer = PreferencesWriter::forFile (file);

    // The last write's outcome, read before this hand-over can change it.
    const bool lastWriteWorked = writer->getLastError().isEmpty();
    // The mark means "not yet handed over", not "not yet on disk".
    needsWriting = false;
    lastTicket = writer->hand (getAllProperties());
    return lastWriteWorked;
}

// Writer and ticket are copied under the lock but waited for outside it, so other threads can use
// the settings meanwhile. True when nothing was ever handed over.
bool PreferencesFile::flush()
{
    std::shared_ptr<PreferencesWriter> w;
    juce::uint64 ticket = 0;
    {
        const juce::ScopedLock sl (getLock());
        w = writer;
        ticket = lastTicket;
    }

    return w == nullptr || w->waitFor (ticket);
}

juce::String PreferencesFile::getLastSaveError() const
{
    const juce::ScopedLock sl (getLock());
    return writer != nullptr ? writer->getLastError() : juce::String();
}

// A positive delay restarts with each change: with 2000 ms, changes at 0 and 1500 give one save at
// 3500. Zero saves at once, and a negative delay only sets the mark. The mark must come first, or
// saveIfNeeded() would find nothing to do.
void PreferencesFile::propertyChanged()
{
    sendChangeMessage();
    needsWriting = true;

    if (millisecondsBeforeSaving > 0)
        startTimer (millisecondsBeforeSaving);
    else if (millisecondsBeforeSaving == 0)
        saveIfNeeded();
}

void PreferencesFile::timerCallback()
{
    saveIfNeeded();
}

//==============================================================================
bool PreferencesFile::readValues (const juce::XmlElement& document, juce::StringPairArray& into)
{
    // Another root element leaves the given array untouched.
    if (! document.hasTagName (fileTag))
        return false;

    for (auto* e : document.getChildWithTagNameIterator (valueTag))
    {
        const auto name = e->getStringAttribute (nameAttribute);

        // A child element takes precedence over the "val" attribute. Entries without a name are
        // skipped, and a repeated name keeps its last value.
        if (name.isNotEmpty())
            into.set (name, e->getFirstChildElement() != nullptr ? e->getFirstChildElement()->toString (oneLine)
                                                                 : e->getStringAttribute (valueAttribute));
    }

    return true;
}

PreferencesFile::ReadResult PreferencesFile::read (const juce::MemoryBlock& bytes)
{
    // What a document reads as depends on its bytes only: every processor of a process opens the same file, so the
    // last document read is kept with what it gave, and the same bytes again are compared instead of parsed.
    static std::mutex lastReadLock;
    static juce::MemoryBlock lastBytes;
    static ReadResult lastResult;
    static bool haveLast = false;

    // An empty block is neither looked up nor kept.
    const bool kept = ! bytes.isEmpty();

    if (kept)
    {
        const std::lock_guard<std::mutex> l (lastReadLock);

        // Sizes are compared first, so memcmp stays within both blocks.
        if (haveLast && lastBytes.getSize() == bytes.getSize() && std::memcmp (lastBytes.getData(), bytes.getData(), bytes.getSize()) == 0)
            return lastResult;
    }

    ReadResult result;
    // Parsed without the lock, so two threads may parse at once; whichever finishes last is the
    // one remembered.
    auto parsed = outside::xml (bytes, kind);

    if (! parsed.ok() || parsed.xml == nullptr)
        result.error = parsed.error.isNotEmpty() ? parsed.error : "Preferences file: no document element.";
    else
        result.holdsSettings = readValues (*parsed.xml, result.values);

    // Failures are remembered as well. Since write() reads its own result back through here,
    // opening the file just saved usually needs no second parse.
    if (kept)
    {
        const std::lock_guard<std::mutex> l (lastReadLock);
        lastBytes = bytes;
        lastResult = result;
        haveLast = true;
    }

    return result;
}

PreferencesFile::ReadResult PreferencesFile::readFile (const juce::File& file)
{
    // Without this wait, a processor opened right after a change could read the file as it was
    // before the save.
    waitForPendingWrites (file);

    // A missing file gives a default result with no error set, unlike one that cannot be opened.
    if (! file.existsAsFile())
        return {};

    juce::FileInputStream stream (file);

    if (! stream.openedOk())
    {
        ReadResult result;
        result.error = "Preferences file: cannot be opened (" + stream.getStatus().getErrorMessage() + ").";
        return result;
    }

    auto bytes = outside::readStream (stream, kind);

    if (! bytes.ok())
    {
        ReadResult result;
        result.error = bytes.error;
        return result;
    }

    return read (bytes.bytes);
}

// Returns the document only after read() has given back the same values; otherwise an empty block
// with error set, and the writer then leaves the file alone.
juce::MemoryBlock PreferencesFile::write (const juce::StringPairArray& values, juce::String& error)
{
    const auto& keys = values.getAllKeys();
    const auto& texts = values.getAllValues();
    const int count = keys.size();

    std::vector<juce::String> names, contents;
    std::vector<std::unique_ptr<juce::XmlElement>> elements;
    names.reserve ((size_t) count);
    contents.reserve ((size_t) count);
    elements.reserve ((size_t) count);

    // The file's own names count towards the distinct names a preferences file may hold: element values that
    // would pass the limit stay text.
    std::set<juce::String> distinctNames { fileTag, valueTag, nameAttribute, valueAttribute };
    const auto maxNames = (size_t) outside::limitsFor (kind).maxNames;

    for (int i = 0; i < count; ++i)
    {
        names.push_back (withXmlCharactersOnly (keys[i]));
        contents.push_back (withXmlCharactersOnly (texts[i]));
        elements.push_back (asElement (contents.back()));

        if (auto& element = elements.back())
        {
            // Tried on a copy, so a refused element adds no names. With a limit of 10 and the 4
            // own names, an element with 5 new ones fits (9), one with 3 more stays text (12), and
            // a later one with 1 still fits (10).
            auto withThis = distinctNames;
            collectNames (*element, withThis);

            if (withThis.size() <= maxNames)
                distinctNames = std::move (withThis);
            else
                element.reset();
        }
    }

    // First as JUCE writes them (values that are elements as elements); an element value that does not read back
    // as itself, or a file that would not be read at all (too many distinct names, too large), is written again with
    // those values, then all, as text.
    std::vector<bool> asText ((size_t) count, false);
    juce::String why;

    // At most three rounds: all elements, then without those that changed, then text only. If the
    // first document cannot be read at all, the second round is already text only.
    for (int pass = 0; pass < 3; ++pass)
    {
        juce::XmlElement document (fileTag);
        juce::StringPairArray expected (false);
        bool anyElement = false;

        for (int i = 0; i < count; ++i)
        {
            auto* e = document.createNewChildElement (valueTag);
            e->setAttribute (nameAttribute, names[(size_t) i]);
            juce::String readsBackAs;

            if (elements[(size_t) i] != nullptr && ! asText[(size_t) i])
            {
                // The document takes ownership of what is added, so it gets a copy; the original
                // is needed for the next round.
                auto* element = new juce::XmlElement (*elements[(size_t) i]);
                e->addChildElement (element);
                readsBackAs = element->toString (oneLine);
                anyElement = true;
            }
            else
            {
                e->setAttribute (valueAttribute, contents[(size_t) i]);
                readsBackAs = contents[(size_t) i];
            }

            // Filled in the order of the document, so names that became equal after cleaning end
            // with the same last value here as in readValues().
            if (names[(size_t) i].isNotEmpty())
                expected.set (names[(size_t) i], readsBackAs);
        }

        juce::MemoryOutputStream out;
        document.writeTo (out, {});
        auto bytes = out.getMemoryBlock();
        const auto back = read (bytes);

        if (back.ok() && back.holdsSettings && back.values == expected)
        {
            error = {};
            return bytes;
        }

        why = back.ok() ? juce::String ("a value does not read back as it was written") : back.error;

        // With every value already text, another round would produce the same document.
        if (! anyElement)
            break;

        bool narrowed = false;

        // Single values can be blamed only when the document was readable; a read error concerns
        // it as a whole.
        if (pass == 0 && back.ok())
            for (int i = 0; i < count; ++i)
                if (elements[(size_t) i] != nullptr && names[(size_t) i].isNotEmpty()
                    && back.values[names[(size_t) i]] != expected[names[(size_t) i]])
                    narrowed = asText[(size_t) i] = true;

        if (! narrowed)
            std::fill (asText.begin(), asText.end(), true);
    }

    error = "the settings cannot be written as a file that reads back (" + why + ")";
    return {};
}

// The target stays as it was until the rename, so every earlier failure leaves the old settings in
// place.
bool PreferencesFile::writeFileAtomically (const juce::File& target, const juce::MemoryBlock& bytes, juce::String& error,
                                           const std::function<bool (const juce::File&)>& afterTemporaryFile)
{
    if (target.isDirectory())
    {
        error = "it is a folder";
        return false;
    }

    const auto folder = target.getParentDirectory();

    if (const auto made = folder.createDirectory(); made.failed())
    {
        error = made.getErrorMessage();
        return false;
    }

    // A hidden name of its own beside the target, so the rename never crosses file systems and never meets another
    // writer's file.
    juce::Random random;
    juce::File temporary;
    int fd = -1;

    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt)
    {
        temporary = folder.getChildFile ("." + target.getFileName() + ".tmp-" + juce::String::toHexString (random.nextInt64()));
        // O_EXCL refuses a name that exists, which is the only case tried again, with a new random
        // name. O_CLOEXEC keeps the descriptor out of programs the process starts.
        fd = ::open (temporary.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);

        if (fd < 0 && errno != EEXIST)
            break;
    }

    if (fd < 0)
    {
        error = "no temporary file could be made in \"" + folder.getFullPathName() + "\" (" + errnoText() + ")";
        return false;
    }

    bool written = writeAll (fd, static_cast<const char*> (bytes.getData()), bytes.getSize());

    // The content must be on disk before the rename, or a power loss could leave the new name on
    // an incomplete file.
    if (! written)
        error = "writing failed (" + errnoText() + ")";
    else if (::fsync (fd) != 0)
    {
        written = false;
        error = "the disk did not take the file (" + errnoText() + ")";
    }

    // Closed in every case, but its error counts only if all went well before, so the first cause
    // stays in the message.
    if (::close (fd) != 0 && written)
    {
        written = false;
        error = "writing failed (" + errnoText() + ")";
    }

    if (! written)
    {
        ::unlink (temporary.getFullPathName().toRawUTF8());
        return false;
    }

    // A stop here leaves the temporary file behind and the target unchanged, as if the process had
    // ended at this point.
    if (afterTemporaryFile != nullptr && ! afterTemporaryFile (temporary))
    {
        error = "the write was stopped before the file was replaced";
        return false;
    }

    // Replaces the target in one step: whoever opens it gets the whole old file or the whole new
    // one.
    if (::rename (temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
    {
        error = "the file could not be replaced (" + errnoText() + ")";
        ::unlink (temporary.getFullPathName().toRawUTF8());
        return false;
    }

    // The new name itself reaches the disk too.
    if (const int dir = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0)
    {
        ::fsync (dir);
        ::close (dir);
    }

    return true;
}

void PreferencesFile::waitForPendingWrites (const juce::File& file)
{
    // Does not create a writer just to wait for it. The shared pointer keeps an existing one alive
    // until the wait is over.
    if (auto writer = PreferencesWriter::forFile (file, false))
        writer->waitForAll();
}

// Applies to writes that have not yet copied the hook; an empty function removes it.
void PreferencesFile::setWriteInterruptionForTests (std::function<bool (const juce::File&)> afterTemporaryFile)
{
    const std::lock_guard<std::mutex> l (interruptionLock());
    interruption() = std::move (afterTemporaryFile);
}
} // namespace dizoda
