/*
 * Supplies the updater tests with a simulated instrument, firmware archives and a temporary HOME.
 * A message sent to the instrument's port passes from SimOutput into receive, which records it,
 * works out an answer and hands that through reply and deliver to the started inputs on the same
 * port. The instrument's settings and records sit behind one recursive mutex, while input
 * callbacks and test hooks run after receive has let go of it. The archive helpers build on each
 * other: makePart fills a part, manifestFor lists digests, makeZip packs the entries and appendZip
 * places the result behind other data.
 */
#include "UpdaterTestSupport.h"

#include <cstdlib>

namespace updater_test
{
// The family goes out as its high byte, then its low seven bits, so 0x000F becomes 00 0F. With the
// six values that receive passes, the reply is 8 + 6 + 1 = 15 bytes long.
juce::MemoryBlock identityReply (juce::uint16 family, std::initializer_list<int> d7to12)
{
    juce::MemoryBlock block;
    const juce::uint8 head[] = { 0xF0, 0x7E, 0x7F, 0x06, 0x02, 0x04, (juce::uint8) (family >> 8), (juce::uint8) (family & 0x7F) };
    block.append (head, sizeof (head));
    for (auto b : d7to12)
    {
        const auto byte = (juce::uint8) b;
        block.append (&byte, 1);
    }
    const juce::uint8 end = 0xF7;
    block.append (&end, 1);
    return block;
}

namespace
{
    // Handle given to the code under test. The record itself stays in the simulator, and the
    // reference to its started flag doubles as the key that detachInput looks for. The simulator
    // must therefore outlive the handle.
    class SimInput : public UpdaterMidiInput
    {
    public:
        SimInput (SimulatedInstrument& s, juce::String n, bool& startedFlag)
            : sim (s), name (std::move (n)), started (startedFlag) {}
        ~SimInput() override { sim.detachInput (&started); }
        juce::String getName() const override { return name; }
        void start() override { started = true; }
        void stop() override { started = false; }

    private:
        SimulatedInstrument& sim;
        juce::String name;
        bool& started;
    };

    // Messages to a port other than the instrument's are dropped here, so they are neither
    // recorded nor answered.
    class SimOutput : public UpdaterMidiOutput
    {
    public:
        SimOutput (SimulatedInstrument& s, juce::String n, bool instrumentPort)
            : sim (s), name (std::move (n)), isInstrument (instrumentPort) {}
        juce::String getName() const override { return name; }
        void sendMessageNow (const juce::MidiMessage& message) override
        {
            if (isInstrument)
                sim.receive (message);
        }

    private:
        SimulatedInstrument& sim;
        juce::String name;
        bool isInstrument;
    };

    juce::MemoryBlock bytes (std::initializer_list<int> list)
    {
        juce::MemoryBlock block;
        for (auto b : list)
        {
            const auto byte = (juce::uint8) b;
            block.append (&byte, 1);
        }
        return block;
    }
} // namespace

SimulatedInstrument::SimulatedInstrument (juce::uint16 fam, std::shared_ptr<UpdaterClock> c)
    : clock (std::move (c)), family (fam)
{
}

void SimulatedInstrument::setMode (Mode m)
{
    std::lock_guard<std::recursive_mutex> g (mutex);
    mode = m;
}

SimulatedInstrument::Mode SimulatedInstrument::getMode()
{
    std::lock_guard<std::recursive_mutex> g (mutex);
    return mode;
}

// At least four values are needed, because receive puts two zeros in front and then reads six
// entries.
void SimulatedInstrument::setVersionBytes (std::vector<int> d9to12)
{
    std::lock_guard<std::recursive_mutex> g (mutex);
    versionBytes = std::move (d9to12);
}

// Counts the bytes kept after the leading F0; 0 or less leaves the reply whole. The full reply has
// 14 bytes after F0, so n must not be larger than that.
void SimulatedInstrument::setReplyTruncatedTo (int n)
{
    std::lock_guard<std::recursive_mutex> g (mutex);
    truncateTo = n;
}

void SimulatedInstrument::setLateReplies (bool l)
{
    std::lock_guard<std::recursive_mutex> g (mutex);
    late = l;
}

// A negative value leaves the 0x31 request unanswered.
void SimulatedInstrument::setPanelStateByte (int value)
{
    std::lock_guard<std::recursive_mutex> g (mutex);
    panelByte = value;
}

// The deadline is taken from the injected clock, and a second call replaces it rather than adding
// to it. Called at 1000 with 500, the port is back when the clock reads 1500.
void SimulatedInstrument::unplugFor (double ms)
{
    std::lock_guard<std::recursive_mutex> g (mutex);
    unpluggedUntil = clock->nowMs() + ms;
}

void SimulatedInstrument::setUnplugged (bool gone)
{
    std::lock_guard<std::recursive_mutex> g (mutex);
    unplugged = gone;
}

void SimulatedInstrument::setAfterIdentityReply (std::function<void()> action)
{
    std::lock_guard<std::recursive_mutex> g (mutex);
    afterIdentityReply = std::move (action);
}

// Both ways of unplugging must have ended. Callers such as getInputNames already hold the mutex
// here, which is why it has to be recursive.
bool SimulatedInstrument::present()
{
    std::lock_guard<std::recursive_mutex> g (mutex);
    return ! unplugged && clock->nowMs() >= unpluggedUntil;
}

// Registering a part again replaces its record, so counting and completion start over.
void SimulatedInstrument::expectPart (int partId, int bytesToComplete, std::function<void()> onComplete)
{
    std::lock_guard<std::recursive_mutex> g (mutex);
    parts[partId] = ExpectedPart { bytesToComplete, std::move (onComplete) };
}

int SimulatedInstrument::getPartBytesReceived (int partId)
{
    std::lock_guard<std::recursive_mutex> g (mutex);
    auto it = parts.find (partId);
    return it != parts.end() ? it->second.received : 0;
}

int SimulatedInstrument::countMessagesStartingWith (std::initializer_list<int> prefix)
{
    const auto wanted = bytes (prefix);
    std::lock_guard<std::recursive_mutex> g (mutex);
    int count = 0;
    // The size test comes first so that memcmp does not read past a message shorter than the
    // prefix.
    for (auto& m : sent)
        if (m.getSize() >= wanted.getSize() && std::memcmp (m.getData(), wanted.getData(), wanted.getSize()) == 0)
            ++count;
    return count;
}

std::vector<juce::MemoryBlock> SimulatedInstrument::getSentMessages()
{
    std::lock_guard<std::recursive_mutex> g (mutex);
    return sent;
}

int SimulatedInstrument::getEraseCount()
{
    std::lock_guard<std::recursive_mutex> g (mutex);
    return erases;
}

juce::StringArray SimulatedInstrument::getInputNames()
{
    std::lock_guard<std::recursive_mutex> g (mutex);
    // The instrument's port goes last, so the other ports keep their indexes when it comes or
    // goes.
    auto names = otherInputs;
    if (present())
        names.add (portName);
    return names;
}

juce::StringArray SimulatedInstrument::getOutputNames()
{
    std::lock_guard<std::recursive_mutex> g (mutex);
    auto names = otherOutputs;
    if (present())
        names.add (portName);
    return names;
}

std::unique_ptr<UpdaterMidiInput> SimulatedInstrument::openInput (int index, UpdaterMidiInputCallback& callback)
{
    // Late replies go out before the new input is registered, so they reach inputs opened earlier
    // and not this one. The call stands ahead of the lock because it runs callbacks.
    flushLate();
    std::lock_guard<std::recursive_mutex> g (mutex);
    const auto names = getInputNames();
    if (! juce::isPositiveAndBelow (index, names.size()))
        return {};

    // The record lives on the heap so that the address of its started flag, which the handle
    // keeps, stays valid when the vector grows.
    auto input = std::make_unique<Input>();
    input->name = names[index];
    input->callback = &callback;
    auto handle = std::make_unique<SimInput> (*this, input->name, input->started);
    inputs.push_back (std::move (input));
    return handle;
}

void SimulatedInstrument::detachInput (void* startedFlag)
{
    std::lock_guard<std::recursive_mutex> g (mutex);
    inputs.erase (std::remove_if (inputs.begin(), inputs.end(), [startedFlag] (auto& i)
                                  { return &i->started == startedFlag; }),
                  inputs.end());
}

std::unique_ptr<UpdaterMidiOutput> SimulatedInstrument::openOutput (int index)
{
    // Inputs that are already open and started get the late replies at this point, before the
    // caller has an output to send on.
    flushLate();
    std::lock_guard<std::recursive_mutex> g (mutex);
    const auto names = getOutputNames();
    if (! juce::isPositiveAndBelow (index, names.size()))
        return {};
    return std::make_unique<SimOutput> (*this, names[index], names[index] == portName);
}

void SimulatedInstrument::deliver (const juce::MemoryBlock& data)
{
    // Targets are collected under the lock and called without it, since a callback may send again
    // and so come back into receive.
    std::vector<UpdaterMidiInputCallback*> targets;
    {
        std::lock_guard<std::recursive_mutex> g (mutex);
        if (! present())
            return;
        for (auto& input : inputs)
            if (input->started && input->name == portName)
                targets.push_back (input->callback);
    }
    const juce::MidiMessage message (data.getData(), (int) data.getSize());
    for (auto* target : targets)
        target->handleIncomingMidiMessage (portName, message);
}

// A reply is held back only if the caller allows it and late replies are switched on; otherwise it
// is delivered within the sender's own call.
void SimulatedInstrument::reply (const juce::MemoryBlock& data, bool mayBeLate)
{
    {
        std::lock_guard<std::recursive_mutex> g (mutex);
        if (mayBeLate && late)
        {
            lateQueue.push_back (data);
            return;
        }
    }
    deliver (data);
}

void SimulatedInstrument::flushLate()
{
    std::deque<juce::MemoryBlock> queue;
    {
        std::lock_guard<std::recursive_mutex> g (mutex);
        // The swap empties the shared queue in one step, so each late reply is taken once, and the
        // deliveries below run unlocked in the order queued.
        queue.swap (lateQueue);
    }
    for (auto& data : queue)
        deliver (data);
}

// Works out everything under the lock, then acts after releasing it: the answer first, then the
// identity hook, then the part's completion.
void SimulatedInstrument::receive (const juce::MidiMessage& message)
{
    std::function<void()> completed;
    juce::MemoryBlock answer;
    bool answerMayBeLate = false;
    {
        std::lock_guard<std::recursive_mutex> g (mutex);
        if (! present())
            return;

        const auto* raw = message.getRawData();
        const int size = message.getRawDataSize();
        // Recorded before any parsing, so messages that get no answer are counted too. Those sent
        // while unplugged have already been dropped.
        sent.emplace_back (raw, (size_t) size);

        if (size > 0 && raw[0] == 0xF0)
        {
            // A message starting with F0 ends the previous part. One without it is a continuation
            // packet and keeps counting towards the current part.
            receivingPart = -1;
            // From here indexes skip the F0, so d[0] is the second byte of the message.
            const auto* d = raw + 1;
            const int n = size - 1;

            if (n >= 4 && d[0] == 0x7E && d[2] == 0x06 && d[3] == 0x01)
            {
                if (mode != Mode::silent)
                {
                    std::vector<int> tail { 0, 0 };
                    tail.insert (tail.end(), versionBytes.begin(), versionBytes.end());
                    juce::uint16 replyFamily = family;
                    // Families 0x0006 and 0x000B show the bootloader through changed tail bytes,
                    // 0x0008 through a different family number. Any other family answers as it
                    // does in normal mode.
                    if (mode == Mode::bootloader)
                    {
                        if (family == 0x0006)
                            tail = { 0, 0, 0, 0, 0x48, 0x01 };
                        else if (family == 0x0008)
                            replyFamily = 0x000F;
                        else if (family == 0x000B)
                            tail = { 0, 1, 0, 0, 0, 0 };
                    }
                    answer = identityReply (replyFamily, { tail[0], tail[1], tail[2], tail[3], tail[4], tail[5] });
                    if (truncateTo > 0)
                    {
                        // Keeps F0 plus the requested bytes and closes with F7 again: a value of 5
                        // gives F0 7E 7F 06 02 04 F7.
                        juce::MemoryBlock cut (answer.getData(), (size_t) (1 + truncateTo));
                        const juce::uint8 end = 0xF7;
                        cut.append (&end, 1);
                        answer = cut;
                    }
                    answerMayBeLate = true;
                }
            }
            else if (n >= 4 && d[0] == 0x04 && d[1] == 0x0C && d[2] == 0x16 && d[3] == 0x01)
            {
                // Outside normal mode, or for another family, the request is left without an
                // answer.
                if (mode == Mode::normal && family == 0x000C)
                    answer = bytes ({ 0xF0, 0x04, 0x0C, 0x16, 0x00, 0x00, 0x00, 0xF7 });
            }
            else if (n >= 3 && d[0] == 0x04 && d[2] == 0x31)
            {
                if (mode == Mode::normal && panelByte >= 0)
                    answer = bytes ({ 0xF0, 0x04, 0x0C, 0x31, 0x01, panelByte, 0xF7 });
            }
            else if (n >= 3 && d[0] == 0x04 && d[2] == 0x11)
            {
                // Counted in each mode, even silent, and not answered.
                ++erases;
            }
            else if (n >= 4 && d[0] == 0x04 && d[2] == 0x70)
            {
                receivingPart = d[3];
            }
        }

        // Also runs for the packet that opened the part, so its header bytes count. A part of 600
        // bytes arriving as 256 and 344 reaches 256, then 600, and completes if 600 were expected.
        // The done flag keeps later bytes from completing it twice.
        if (receivingPart >= 0)
        {
            auto it = parts.find (receivingPart);
            if (it != parts.end() && ! it->second.done)
            {
                it->second.received += size;
                if (it->second.received >= it->second.bytesToComplete)
                {
                    it->second.done = true;
                    completed = it->second.onComplete;
                }
            }
        }
    }

    if (answer.getSize() > 0)
        reply (answer, answerMayBeLate);

    if (answerMayBeLate && answer.getSize() > 0)
    {
        // The hook is moved out and cleared under the lock, so it runs once and may install a new
        // one. With late replies it runs when the reply is queued, not when it is delivered.
        std::function<void()> action;
        {
            std::lock_guard<std::recursive_mutex> g (mutex);
            action = std::move (afterIdentityReply);
            afterIdentityReply = nullptr;
        }
        if (action)
            action();
    }

    if (completed)
        completed();
}

//==============================================================================
juce::MemoryBlock makeZip (const std::vector<ArchiveEntry>& entries, bool deflate)
{
    // The builder takes ownership of the streams and reads them in writeToStream. Level 0 stores
    // entries uncompressed, and the fixed time, 1 January since months count from 0, keeps the
    // stamps the same from run to run.
    juce::ZipFile::Builder builder;
    for (auto& entry : entries)
        builder.addEntry (entry.data.isEmpty() ? new juce::MemoryInputStream (nullptr, 0, false) // JUCE's copy of an empty block is undefined
                                               : new juce::MemoryInputStream (entry.data, true),
                          deflate ? 9 : 0, entry.name, juce::Time (2024, 0, 1, 12, 0));
    juce::MemoryOutputStream out;
    builder.writeToStream (out, nullptr);
    return out.getMemoryBlock();
}

// Gives 64 lower-case hex digits without spaces, the form a manifest line starts with.
static juce::String digestOf (const juce::MemoryBlock& data)
{
    return juce::SHA256 (data).toHexString().removeCharacters (" ").toLowerCase();
}

// Writes one line per part: digest, space, asterisk, name. The upperCase switch changes the digest
// and leaves the name alone.
juce::String manifestFor (const std::vector<ArchiveEntry>& parts, bool upperCase)
{
    juce::String text;
    for (auto& part : parts)
    {
        auto digest = digestOf (part.data);
        if (upperCase)
            digest = digest.toUpperCase();
        text << digest << " *" << part.name << "\n";
    }
    return text;
}

// The length must be at least 6, for five header bytes and the closing F7. The fill is masked to
// seven bits, so F0 and F7 cannot turn up inside; for part 2, byte 5 is 5 * 7 + 2 = 37.
juce::MemoryBlock makePart (int partId, int length)
{
    juce::MemoryBlock block ((size_t) length);
    auto* d = static_cast<juce::uint8*> (block.getData());
    for (int i = 0; i < length; ++i)
        d[i] = (juce::uint8) ((i * 7 + partId) & 0x7F);
    // Overwrites the start of the fill with the header that receive looks for: 0x70 in byte 3 and
    // the part number in byte 4.
    d[0] = 0xF0;
    d[1] = 0x04;
    d[2] = 0x0C;
    d[3] = 0x70;
    d[4] = (juce::uint8) partId;
    d[length - 1] = 0xF7;
    return block;
}

std::vector<ArchiveEntry> dizodaParts (const juce::String& version, int fw2, int fw3, int fw4)
{
    return { { "dizoda-fw2-" + version + ".syx", makePart (2, fw2) },
             { "dizoda-fw3-" + version + ".syx", makePart (3, fw3) },
             { "dizoda-fw4-" + version + ".syx", makePart (4, fw4) } };
}

juce::MemoryBlock makeFirmwareArchive (const juce::String& manifestName,
                                       const std::vector<ArchiveEntry>& parts,
                                       bool upperCaseDigest,
                                       const std::vector<juce::String>& extraListedParts)
{
    auto manifest = manifestFor (parts, upperCaseDigest);
    // These names are listed with 64 zeros as digest but get no entry in the zip, which gives a
    // manifest that names absent parts.
    for (auto& name : extraListedParts)
        manifest << juce::String::repeatedString ("0", 64) << " *" << name << "\n";

    std::vector<ArchiveEntry> entries;
    entries.push_back ({ manifestName, juce::MemoryBlock (manifest.toRawUTF8(), manifest.getNumBytesAsUTF8()) });
    for (auto& part : parts)
        entries.push_back (part);
    return makeZip (entries);
}

// Lowest byte first: 0x12345678 is stored as 78 56 34 12.
static void writeLittleEndian (juce::uint8* p, juce::uint32 v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = (juce::uint8) (v >> (8 * i));
}

// Offsets inside a zip count from the start of the file, so each must grow by the prefix length.
// With a prefix of 1000 bytes, a directory at 300 moves to 1300 and a first entry at 0 moves to
// 1000.
juce::MemoryBlock appendZip (const juce::MemoryBlock& prefix, const juce::MemoryBlock& zip)
{
    juce::MemoryBlock whole (prefix);
    whole.append (zip.getData(), zip.getSize());

    auto* base = static_cast<juce::uint8*> (whole.getData()) + prefix.getSize();
    const auto shift = (juce::uint32) prefix.getSize();
    const int size = (int) zip.getSize();

    int end = -1;
    // The end record is 22 bytes long without a comment, so the search starts there and walks back
    // over any comment.
    for (int i = size - 22; i >= 0; --i)
        if (juce::ByteOrder::littleEndianInt (base + i) == 0x06054b50)
        {
            end = i;
            break;
        }
    jassert (end >= 0);

    const auto directory = juce::ByteOrder::littleEndianInt (base + end + 16);
    const int count = juce::ByteOrder::littleEndianShort (base + end + 10);
    // Uses the offset before the shift, because base already points past the prefix.
    auto* entry = base + directory;
    for (int i = 0; i < count; ++i)
    {
        const auto local = juce::ByteOrder::littleEndianInt (entry + 42) + shift;
        writeLittleEndian (entry + 42, local);
        // A directory entry is 46 fixed bytes followed by name, extra field and comment, whose
        // lengths are read here to find the next one.
        entry += 46 + juce::ByteOrder::littleEndianShort (entry + 28) + juce::ByteOrder::littleEndianShort (entry + 30)
                 + juce::ByteOrder::littleEndianShort (entry + 32);
    }
    const auto movedDirectory = directory + shift;
    writeLittleEndian (base + end + 16, movedDirectory);
    return whole;
}

// Creates missing parent folders first, replaces any earlier content and returns the file so the
// call can be used in an expression.
juce::File writeFile (const juce::File& file, const juce::MemoryBlock& data)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithData (data.getData(), data.getSize());
    return file;
}

TemporaryHome::TemporaryHome()
{
    // createTempFile only picks an unused name, so the folder still has to be created.
    folder = juce::File::createTempFile ("updater-home");
    folder.createDirectory();
    // Read before HOME is overwritten, as the destructor needs the old value. The variable belongs
    // to the whole process, so nested homes must be destroyed in reverse order.
    oldHome = juce::SystemStats::getEnvironmentVariable ("HOME", {});
    setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
}

TemporaryHome::~TemporaryHome()
{
    setenv ("HOME", oldHome.toRawUTF8(), 1);
    folder.deleteRecursively();
}
} // namespace updater_test
