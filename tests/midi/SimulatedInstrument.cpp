/*
 * Plays the instrument's side of a MIDI connection for tests: it answers requests, takes in
 * presets, sequences, CC maps and settings, and can be told to misbehave. Incoming messages are
 * logged and queued by receive(); a worker thread handles them in order, and replies pass through
 * answer(), shape() and emit() back into the port layer. Test threads use the same state through
 * the public methods. stateLock guards that state and queueLock the queue. The two are not held
 * together, and neither may be taken twice by one thread, so code holding stateLock must not call
 * a method that locks it.
 */
#include "SimulatedInstrument.h"

#include "BinaryData.h"
#include "CsvTableReader.h"

namespace dizoda::test
{
namespace
{
    constexpr int numSlots = 256;
    // The 23-byte header, 256 records of 796 bytes and the closing F7: 23 + 203776 + 1.
    constexpr int bankDumpSize = 203800;

    juce::MidiMessage sysexOf (const juce::MemoryBlock& bytes) { return juce::MidiMessage (bytes.getData(), (int) bytes.getSize()); }

    // The block starts zeroed, so positions not set here go out as 00. For a stored preset b5 and
    // b6 carry the slot in 7-bit halves; slot 200 is 1 and 72.
    juce::MemoryBlock header (juce::uint8 command, juce::uint8 b4, juce::uint8 b5, juce::uint8 b6)
    {
        juce::MemoryBlock h (SysexReader::headerSize, true);
        auto* d = static_cast<juce::uint8*> (h.getData());
        d[0] = 0xf0;
        d[1] = 0x04;
        d[2] = 0x0c;
        d[3] = command;
        d[4] = b4;
        d[5] = b5;
        d[6] = b6;
        d[14] = 0x60;
        d[22] = 0x01;
        return h;
    }
} // namespace

SimulatedInstrument::SimulatedInstrument (VirtualMidiPortLayer& l, const juce::String& portName)
    : layer (l), parameters (BinaryData::PARAMETERS_csv, BinaryData::PARAMETERS_csvSize), settings (CsvTableReader::createValueTreeFromCsvBinary (BinaryData::PREFERENCES_csv, BinaryData::PREFERENCES_csvSize, CsvTableReader::Variant::processor))
{
    stored.resize ((size_t) numSlots);

    // Every slot holds a preset of its own: a name and field values inside each parameter's range.
    const auto tree = parameters.getParameterTree();

    for (int slot = 0; slot < numSlots; ++slot)
    {
        auto& p = stored[(size_t) slot];

        for (int id = 0; id < parameters.getNumParameters(); ++id)
        {
            // Rows are fetched by position but named by ID here and in the lookups below, which
            // relies on the row at index n having ID n.
            const auto row = tree.getChild (id);
            const auto structure = row["StructureID"].toString();

            // A row without a StructureID has no field in the preset, so there is nowhere to put a
            // value.
            if (structure.isEmpty() || id >= 191)
                continue;

            const int field = structure.getIntValue();
            const auto type = row["Type"].toString();
            const int min = (int) row["Min"], max = (int) row["Max"];
            int value;

            // The cap of 16383 keeps the value within two 7-bit data bytes. With a maximum of
            // 16383, slot 200 and field 100 give (19400 + 3100) % 16384 = 6116. In the last branch
            // jmax keeps the divisor at 1 or more, even for a row whose Max lies below its Min.
            if (type == "float")
                value = (slot * 97 + field * 31) % (juce::jmin (parameters.getPresetFieldMaximum (id), 16383) + 1);
            else if (type == "bool")
                value = (slot + field) % 2;
            else
                value = min + (slot + field) % juce::jmax (1, max - min + 1);

            p.preset[field] = (juce::uint16) value;
        }

        // The first step lies in 0..7 and the last in 32..63, so the range is never empty or
        // reversed: slot 255 plays steps 7 to 63.
        p.arpeg.firstStep = (juce::uint16) (slot % 8);
        p.arpeg.lastStep = (juce::uint16) (32 + slot % 32);

        for (int s = 0; s < SysexReader::numSteps; ++s)
        {
            p.arpeg.steps[s].note = (juce::uint16) ((slot + s) % 120);
            // Velocities are the even numbers 0 to 124, so they fit 7 bits; notes stay below 120.
            p.arpeg.steps[s].vel = (juce::uint16) (((slot + s) % 63) * 2);
        }

        p.setPresetName ("Slot " + juce::String (slot).paddedLeft ('0', 3));
        p.setPresetCategory (slot % 32);
        // Has to follow the assignments above: dumps are copied from sysexData, which this call
        // writes from the fields.
        p.fillMemoryFromPreset();
    }

    editBuffer = stored[0];
    // Firmware 1.1.0, in the same three words that setFirmwareVersion() writes.
    globals[47] = 1;
    globals[48] = 1;
    globals[49] = 0;

    worker = std::thread ([this]
                          { run(); });

    // The ports come last. Once the layer has the sink, receive() may run on another thread, and
    // by then the slots, globals and worker exist. That is also why the code above fills the state
    // without locking.
    inputId = layer.addInput (portName);
    outputId = layer.addOutput (portName, [this] (const juce::MidiMessage& m)
                                { receive (m); });
}

SimulatedInstrument::~SimulatedInstrument()
{
    // Takes the sink away first, so that the layer is not left with a function that points into a
    // destroyed object.
    layer.setOutputSink (outputId, {});
    {
        std::lock_guard<std::mutex> g (queueLock);
        // Set under queueLock so that the worker cannot test its wait condition, miss the change
        // and then sleep through the notification. Messages still queued are dropped, because
        // run() looks at stopping before it takes the next one.
        stopping = true;
    }
    queueChanged.notify_all();
    worker.join();
}

void SimulatedInstrument::setBehaviour (Behaviour b, int late, int truncate)
{
    std::lock_guard<std::mutex> g (stateLock);
    behaviour = b;
    lateMs = late;
    // At least one byte, so that a truncated dump really is shorter than the full one.
    truncateBy = juce::jmax (1, truncate);
}

//==============================================================================
int SimulatedInstrument::getSysexId() const { return getGlobalWord (sysexIdWord); }
void SimulatedInstrument::setSysexId (int id) { setGlobalWord (sysexIdWord, id); }
// The stored word counts from 0 while JUCE's message factories want 1..16; the limit keeps a word
// set to something larger usable.
int SimulatedInstrument::getReceiveChannel() const { return juce::jlimit (1, 16, getGlobalWord (receiveChannelWord) + 1); }

void SimulatedInstrument::setGlobalWord (int word, int value)
{
    std::lock_guard<std::mutex> g (stateLock);
    // A word outside the table is ignored here and reads as 0 in getGlobalWord().
    if (juce::isPositiveAndBelow (word, SysexReader::numGlobalWords))
        globals[word] = (juce::uint16) value;
}

int SimulatedInstrument::getGlobalWord (int word) const
{
    std::lock_guard<std::mutex> g (stateLock);
    return juce::isPositiveAndBelow (word, SysexReader::numGlobalWords) ? globals[word] : 0;
}

void SimulatedInstrument::setFirmwareVersion (int major, int minor, int patch)
{
    setGlobalWord (47, major);
    setGlobalWord (48, minor);
    setGlobalWord (49, patch);
}

int SimulatedInstrument::getCurrentSlot() const
{
    std::lock_guard<std::mutex> g (stateLock);
    return currentSlot;
}

void SimulatedInstrument::setCurrentSlot (int slot)
{
    std::lock_guard<std::mutex> g (stateLock);
    currentSlot = slot;
    // Global word 2 mirrors the current slot, so both change under one lock. Unlike a program
    // change, this does not load the slot into the edit buffer.
    globals[2] = (juce::uint16) slot;
}

SysexReader SimulatedInstrument::getEditBuffer() const
{
    std::lock_guard<std::mutex> g (stateLock);
    return editBuffer;
}

SysexReader SimulatedInstrument::getStoredPreset (int slot) const
{
    std::lock_guard<std::mutex> g (stateLock);
    // Reading limits the slot to the nearest valid one, whereas setStoredPreset() ignores a slot
    // outside the range.
    return stored[(size_t) juce::jlimit (0, numSlots - 1, slot)];
}

void SimulatedInstrument::setEditBuffer (const SysexReader& preset)
{
    std::lock_guard<std::mutex> g (stateLock);
    // Taken as it is. Edit buffer dumps are sent from its sysexData, so the caller must have run
    // fillMemoryFromPreset() after changing fields.
    editBuffer = preset;
}

void SimulatedInstrument::setStoredPreset (int slot, const SysexReader& preset)
{
    std::lock_guard<std::mutex> g (stateLock);
    if (juce::isPositiveAndBelow (slot, numSlots))
        stored[(size_t) slot] = preset;
}

int SimulatedInstrument::getEditBufferField (int field) const
{
    std::lock_guard<std::mutex> g (stateLock);
    return editBuffer.preset[field];
}

void SimulatedInstrument::setEditBufferField (int field, int value)
{
    std::lock_guard<std::mutex> g (stateLock);
    editBuffer.preset[field] = (juce::uint16) value;
    // Without this, getEditBufferField() would show the new value while the next dump still
    // carried the old one.
    editBuffer.fillMemoryFromPreset();
}

std::map<int, int> SimulatedInstrument::getCcMap() const
{
    std::lock_guard<std::mutex> g (stateLock);
    return ccMap;
}

void SimulatedInstrument::setCcMap (const std::map<int, int>& map)
{
    std::lock_guard<std::mutex> g (stateLock);
    ccMap = map;
}

std::vector<juce::MidiMessage> SimulatedInstrument::getReceived() const
{
    std::lock_guard<std::mutex> g (stateLock);
    return received;
}

void SimulatedInstrument::clearReceived()
{
    std::lock_guard<std::mutex> g (stateLock);
    received.clear();
}

int SimulatedInstrument::getNumReceived() const
{
    std::lock_guard<std::mutex> g (stateLock);
    return (int) received.size();
}

// Polls the log, which receive() extends before the worker handles the message. True therefore
// means that n messages have arrived since the last clearReceived(), not that they have taken
// effect; waitUntilIdle() tells that.
bool SimulatedInstrument::waitForReceived (int n, int timeoutMs) const
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (getNumReceived() < n)
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        juce::Thread::sleep (1);
    }

    return true;
}

bool SimulatedInstrument::waitUntilIdle (int timeoutMs) const
{
    std::unique_lock<std::mutex> g (queueLock);
    // An empty queue is not enough: run() removes a message before handling it, and busy covers
    // that time.
    return queueChanged.wait_for (g, std::chrono::milliseconds (timeoutMs), [this]
                                  { return queue.empty() && ! busy; });
}

//==============================================================================
void SimulatedInstrument::turnKnobNrpn (int nm, int nl, int dm, int dl)
{
    const int ch = getReceiveChannel();
    // Controllers 99 and 98 select the parameter, then 6 and 38 carry the high and low data byte.
    // The low byte goes last because it completes the change. These go straight to emit(), so
    // silent, late or garbage behaviour does not touch messages that the instrument sends unasked.
    emit (juce::MidiMessage::controllerEvent (ch, 99, nm));
    emit (juce::MidiMessage::controllerEvent (ch, 98, nl));
    emit (juce::MidiMessage::controllerEvent (ch, 6, dm));
    emit (juce::MidiMessage::controllerEvent (ch, 38, dl));
}

void SimulatedInstrument::sendControlChange (int controller, int value)
{
    emit (juce::MidiMessage::controllerEvent (getReceiveChannel(), controller, value));
}

void SimulatedInstrument::sendProgramChange (int msb, int lsb, int program)
{
    const int ch = getReceiveChannel();
    // The bank bytes must precede the program change that uses them. Slot 200 is msb 0, lsb 1,
    // program 72.
    emit (juce::MidiMessage::controllerEvent (ch, 0, msb));
    emit (juce::MidiMessage::controllerEvent (ch, 32, lsb));
    emit (juce::MidiMessage::programChange (ch, program));
}

void SimulatedInstrument::sendPitchWheel (int value)
{
    emit (juce::MidiMessage::pitchWheel (getReceiveChannel(), value));
}

void SimulatedInstrument::sendGlobalChanged (int settingSysexId, int value)
{
    // The value is split into 7-bit halves: 300 goes out as 2 and 44. It has to lie in 0..16383
    // for both to be valid data bytes.
    const juce::uint8 m[] = { 0xf0, 0x04, 0x0c, 0x23, (juce::uint8) settingSysexId, (juce::uint8) (value / 128), (juce::uint8) (value % 128), 0x00, 0xf7 };
    emit (juce::MidiMessage (m, (int) sizeof (m)));
}

void SimulatedInstrument::sendPresetReport (int slot)
{
    const juce::uint8 m[] = { 0xf0, 0x04, 0x0c, 0x36, (juce::uint8) ((slot / 128) & 0x7f), (juce::uint8) (slot % 128), 0xf7 };
    emit (juce::MidiMessage (m, (int) sizeof (m)));
}

void SimulatedInstrument::sendRaw (const juce::MidiMessage& message) { emit (message); }

//==============================================================================
juce::MidiMessage SimulatedInstrument::withHeader (const SysexReader& preset, juce::uint8 command, juce::uint8 b4, juce::uint8 b5, juce::uint8 b6)
{
    // Works on a copy: the same preset memory serves for both kinds of dump, with just the first
    // 23 bytes replaced, and the preset keeps its own header. It takes no lock; the callers hold
    // stateLock while the preset is read.
    auto data = preset.sysexData;
    const auto h = header (command, b4, b5, b6);
    data.copyFrom (h.getData(), 0, h.getSize());
    return sysexOf (data);
}

juce::MidiMessage SimulatedInstrument::makeEditBufferDump() const
{
    std::lock_guard<std::mutex> g (stateLock);
    return withHeader (editBuffer, 0x04, 0x08, 0, 0);
}

juce::MidiMessage SimulatedInstrument::makeStoredPresetDump (int slot) const
{
    std::lock_guard<std::mutex> g (stateLock);
    return withHeader (stored[(size_t) juce::jlimit (0, numSlots - 1, slot)], 0x02, 0x08, (juce::uint8) ((slot / 128) & 0x7f), (juce::uint8) (slot % 128));
}

juce::MidiMessage SimulatedInstrument::makeGlobalsDump() const
{
    std::lock_guard<std::mutex> g (stateLock);
    auto data = header (0x07, 0x08, 0, 0);

    for (int i = 0; i < SysexReader::numGlobalWords; ++i)
    {
        // A 16-bit word does not fit 7-bit data bytes, so sx_encode() spreads it over three. The
        // size check below then holds if the message is the header, three bytes per word and F7.
        char coded[3];
        SysexReader::sx_encode (globals[i], coded);
        data.append (coded, 3);
    }

    const juce::uint8 end = 0xf7;
    data.append (&end, 1);
    jassert (data.getSize() == (size_t) SysexReader::globalsMessageSize);
    return sysexOf (data);
}

juce::MidiMessage SimulatedInstrument::makeCcMapDump() const
{
    std::lock_guard<std::mutex> g (stateLock);
    // This message has 16 leading bytes instead of the 23 that header() makes. The entries start
    // at index 16, where handleSysex() also reads them.
    juce::MemoryBlock data (16, true);
    auto* d = static_cast<juce::uint8*> (data.getData());
    d[0] = 0xf0;
    d[1] = 0x04;
    d[2] = 0x0c;
    d[3] = 0x18;
    d[14] = 0x01;
    d[15] = (juce::uint8) (globals[sysexIdWord] & 0x7f);

    for (const auto& [cc, target] : ccMap)
    {
        // The target is split into 7-bit halves, so 300 becomes 2 and 44. Entries go out in
        // ascending controller order, the order of the map.
        const juce::uint8 triple[] = { (juce::uint8) cc, (juce::uint8) (target / 128), (juce::uint8) (target % 128) };
        data.append (triple, 3);
    }

    const juce::uint8 end = 0xf7;
    data.append (&end, 1);
    return sysexOf (data);
}

juce::MidiMessage SimulatedInstrument::makeSequenceDump() const
{
    std::lock_guard<std::mutex> g (stateLock);
    // Packing writes into the preset, so it is done on a copy and the edit buffer stays untouched.
    auto copy = editBuffer;
    copy.PackSequence (&copy.packed);
    return sysexOf (copy.createMemoryFromPackedSequence());
}

//==============================================================================
void SimulatedInstrument::receive (const juce::MidiMessage& message)
{
    {
        std::lock_guard<std::mutex> g (stateLock);
        received.push_back (message);
    }
    {
        std::lock_guard<std::mutex> g (queueLock);
        queue.push_back (message);
    }
    // The worker and waitUntilIdle() wait on the same condition, so waking a single thread could
    // wake the wrong one.
    queueChanged.notify_all();
}

void SimulatedInstrument::run()
{
    std::unique_lock<std::mutex> g (queueLock);

    for (;;)
    {
        queueChanged.wait (g, [this]
                           { return stopping || ! queue.empty(); });

        if (stopping)
            return;

        auto message = queue.front();
        queue.pop_front();
        // Set before the lock is released, so that waitUntilIdle() cannot find the queue empty
        // while this message is still in hand.
        busy = true;
        // The lock is free during handling. A late answer may sleep there, and a reply may make
        // the editor send again at once; receive() needs queueLock in both cases.
        g.unlock();
        handle (message);
        g.lock();
        busy = false;
        queueChanged.notify_all();
    }
}

void SimulatedInstrument::handle (const juce::MidiMessage& message)
{
    if (message.isSysEx())
        handleSysex (message.getRawData(), message.getRawDataSize());
    else
        handleChannelMessage (message);
}

// Returns the ID of the first row with this number pair, or -1. The test for a non-empty cell is
// needed because an empty one converts to 0, and rows without an NRPN would then match parameter
// 0/0.
int SimulatedInstrument::rowByNrpn (int nm, int nl) const
{
    for (const auto& row : parameters.getParameterTree())
        if (row["NRPNMSB"].toString().isNotEmpty() && (int) row["NRPNMSB"] == nm && (int) row["NRPNLSB"] == nl)
            return (int) row["ID"];

    return -1;
}

void SimulatedInstrument::applyParameterChange (int nm, int nl, int dm, int dl)
{
    const int id = rowByNrpn (nm, nl);

    if (id < 0)
        return;

    const auto structure = parameters.getParameterTree().getChild (id)["StructureID"].toString();

    if (structure.isEmpty())
        return;

    std::lock_guard<std::mutex> g (stateLock);
    // The two data bytes join into 14 bits: 3f 7f is 63 * 128 + 127 = 8191. The value is stored
    // without checking it against the parameter's range.
    editBuffer.preset[structure.getIntValue()] = (juce::uint16) (dm * 128 + dl);
    editBuffer.fillMemoryFromPreset();
}

void SimulatedInstrument::handleSysex (const juce::uint8* d, int size)
{
    // The size counts F0 and F7. Five bytes is the shortest message the editor sends, and it makes
    // d[4] readable in the cases below; those that read further check the size themselves.
    if (size < 5 || d[1] != 0x04 || d[2] != 0x0c)
        return;

    switch (d[3])
    {
        case 0x06: // requests
        {
            if (size != 17)
                return;

            switch (d[4])
            {
                case 0x00:
                    answer (makeEditBufferDump(), true);
                    break;
                case 0x01:
                    answer (makeStoredPresetDump (d[5] * 128 + d[6]), true);
                    break;
                case 0x03:
                {
                    // The bank dump: the header, then per slot its 732 preset bytes and 64 bytes of other data.
                    auto data = header (0x01, 0x00, 0, 0);
                    // Grows the block with zeros up to the place of the closing F7, so the part of
                    // each record that is not written stays 00.
                    data.setSize ((size_t) bankDumpSize - 1, true);
                    {
                        // The inner block ends the lock before answer() is called, because
                        // answer() and shape() take stateLock themselves.
                        std::lock_guard<std::mutex> g (stateLock);
                        constexpr int presetBytes = SysexReader::presetMessageSize - SysexReader::headerSize - 1;
                        auto* record = static_cast<juce::uint8*> (data.getData()) + SysexReader::headerSize;
                        for (const auto& p : stored)
                        {
                            std::memcpy (record, static_cast<const char*> (p.sysexData.getData()) + SysexReader::headerSize, (size_t) presetBytes);
                            record[presetBytes] = 0x7f; // the rest of the record: data of the instrument's own
                            // Steps over 732 + 64 = 796 bytes, the same distance the bank restore
                            // uses.
                            record += presetBytes + 64;
                        }
                    }
                    const juce::uint8 end = 0xf7;
                    data.append (&end, 1);
                    answer (sysexOf (data), true);
                    break;
                }
                case 0x04:
                    answer (makeGlobalsDump(), true);
                    break;
                case 0x09:
                {
                    const int id = rowByNrpn (d[5], d[6]);
                    // An unknown parameter gets no reply, so the editor has to run into its own
                    // timeout.
                    if (id < 0)
                        return;
                    const auto row = parameters.getParameterTree().getChild (id);
                    const auto structure = row["StructureID"].toString();
                    int value = 0;
                    // Rows without a preset field have no stored value to report. Row 194 is
                    // worked out from the current slot, so slot 200 gives 12; row 193 gives 0.
                    if (structure.isNotEmpty())
                        value = getEditBufferField (structure.getIntValue());
                    else if (id == 193 || id == 194)
                        value = id == 194 ? getCurrentSlot() / 16 : 0;
                    const int ch = getReceiveChannel();
                    answer (juce::MidiMessage::controllerEvent (ch, 99, d[5]), false);
                    answer (juce::MidiMessage::controllerEvent (ch, 98, d[6]), false);
                    // A float uses both data bytes: 1234 goes out as 9 and 82. Other types fit the
                    // low byte, and the high one is 0.
                    if (row["Type"].toString() == "float")
                    {
                        answer (juce::MidiMessage::controllerEvent (ch, 6, value / 128), false);
                        answer (juce::MidiMessage::controllerEvent (ch, 38, value % 128), false);
                    }
                    else
                    {
                        answer (juce::MidiMessage::controllerEvent (ch, 6, 0), false);
                        answer (juce::MidiMessage::controllerEvent (ch, 38, value), false);
                    }
                    break;
                }
                default:
                    break;
            }
            break;
        }

        case 0x32: // which parameter is selected
        {
            // Copies the pair out under the lock and releases it, since answer() locks again. The
            // selection is the last one made, by controllers 99 and 98 or by a parameter change
            // message.
            int nm, nl;
            {
                std::lock_guard<std::mutex> g (stateLock);
                nm = nrpnMsb;
                nl = nrpnLsb;
            }
            const juce::uint8 m[] = { 0xf0, 0x04, 0x0c, 0x32, (juce::uint8) nm, (juce::uint8) nl, 0xf7 };
            answer (juce::MidiMessage (m, (int) sizeof (m)), false);
            break;
        }

        case 0x37: // parameter change
            if (size == 10 && d[4] == 0x01)
            {
                {
                    std::lock_guard<std::mutex> g (stateLock);
                    // The message also selects the parameter, so a later query for the current one
                    // names it even if the table does not know it.
                    nrpnMsb = d[5];
                    nrpnLsb = d[6];
                }
                applyParameterChange (d[5], d[6], d[7], d[8]);
            }
            break;

        case 0x04: // preset into the edit buffer
            if (size == SysexReader::presetMessageSize)
            {
                std::lock_guard<std::mutex> g (stateLock);
                editBuffer.fillPresetFromMemory (juce::MemoryBlock (d, (size_t) size));
            }
            break;

        case 0x05: // store preset in a slot
            if (size == SysexReader::presetMessageSize && d[4] == 0x01)
            {
                const int slot = d[5] * 128 + d[6];
                std::lock_guard<std::mutex> g (stateLock);
                // The two halves can express slots up to 16383, so those beyond the table are
                // dropped. The edit buffer is not affected by a store.
                if (juce::isPositiveAndBelow (slot, numSlots))
                    stored[(size_t) slot].fillPresetFromMemory (juce::MemoryBlock (d, (size_t) size));
            }
            break;

        case 0x01: // a whole bank restored into the slots: each record read as the slot's preset
            // The exact length and the closing F7 are required before a slot is touched, so an
            // incomplete bank changes nothing.
            if (size == bankDumpSize && d[5] == 0x00 && d[size - 1] == 0xf7)
            {
                std::lock_guard<std::mutex> g (stateLock);

                for (int slot = 0; slot < numSlots; ++slot)
                {
                    // fillPresetFromMemory() takes a complete preset message, so each record is
                    // wrapped in a header and an F7. Slot 2 starts at 23 + 2 * 796 = 1615; the
                    // last 64 bytes of a record are not read.
                    auto message = header (0x02, 0x08, (juce::uint8) (slot / 128), (juce::uint8) (slot % 128));
                    message.append (d + SysexReader::headerSize + 796 * slot, (size_t) (SysexReader::presetMessageSize - SysexReader::headerSize - 1));
                    const juce::uint8 end = 0xf7;
                    message.append (&end, 1);
                    stored[(size_t) slot].fillPresetFromMemory (message);
                }
            }
            break;

        case 0x08: // sequence into the edit buffer
            if (size == SysexReader::sequenceMessageSize)
            {
                std::lock_guard<std::mutex> g (stateLock);
                editBuffer.fillPackedSequenceFromMemory (juce::MemoryBlock (d, (size_t) size));
                // Brings sysexData up to date, so that the next edit buffer dump includes the new
                // sequence.
                editBuffer.fillMemoryFromPreset();
            }
            break;

        case 0x18: // CC map
            if (size >= 6 && d[4] == 0x01)
            {
                answer (makeCcMapDump(), true);
            }
            else if (d[4] == 0x7d)
            {
                std::lock_guard<std::mutex> g (stateLock);
                ccMap.clear();
            }
            else if (d[4] == 0x00)
            {
                std::lock_guard<std::mutex> g (stateLock);
                // The received map replaces the old one, so a message without entries leaves it
                // empty.
                ccMap.clear();
                // The limit keeps i + 2 in front of the F7: a 23-byte message has entries at 16
                // and 19, and 22 is already the end.
                for (int i = 16; i <= size - 4; i += 3)
                    ccMap[d[i]] = d[i + 1] * 128 + d[i + 2];
            }
            break;

        case 0x23: // one global setting
            if (size == 9)
            {
                // The message names the setting by its SysexID, and the matching row gives the
                // word in globals. No lock is held here because setGlobalWord() takes it. Data
                // bytes 01 7F store 255.
                for (const auto& row : settings)
                {
                    if (row["SysexID"].toString().isNotEmpty() && (int) row["SysexID"] == d[4] && row["StructureID"].toString().isNotEmpty())
                    {
                        setGlobalWord ((int) row["StructureID"], d[5] * 128 + d[6]);
                        break;
                    }
                }
            }
            break;

        default: // cancel, factory reset, setup toggles: nothing the editor can observe here
            break;
    }
}

void SimulatedInstrument::handleChannelMessage (const juce::MidiMessage& m)
{
    if (m.isController())
    {
        const int c = m.getControllerNumber(), v = m.getControllerValue();
        int nm = 0, nl = 0, dm = 0;
        // The change is carried out after the block below has released stateLock, because
        // applyParameterChange() locks it again.
        bool apply = false;
        {
            std::lock_guard<std::mutex> g (stateLock);
            switch (c)
            {
                case 0:
                    bankMsb = v;
                    break;
                case 32:
                    bankLsb = v;
                    break;
                case 99:
                    nrpnMsb = v;
                    break;
                case 98:
                    nrpnLsb = v;
                    break;
                case 6:
                    dataMsb = v;
                    break;
                // The low data byte completes the change; controller 6 alone is just remembered.
                // The selection stays, so another 6 and 38 pair changes the same parameter again.
                case 38:
                    nm = nrpnMsb;
                    nl = nrpnLsb;
                    dm = dataMsb;
                    apply = true;
                    break;
                default:
                    break;
            }
        }

        if (apply)
            applyParameterChange (nm, nl, dm, v);
    }
    else if (m.isProgramChange())
    {
        std::lock_guard<std::mutex> g (stateLock);
        // With lsb 1 and msb 0, program 72 is slot 200. A number past the last slot leaves the
        // current slot and the edit buffer as they were.
        const int slot = m.getProgramChangeNumber() + bankLsb * 128 + bankMsb * 16384;

        if (juce::isPositiveAndBelow (slot, numSlots))
        {
            currentSlot = slot;
            globals[2] = (juce::uint16) slot;
            editBuffer = stored[(size_t) slot];
        }
    }
}

juce::MidiMessage SimulatedInstrument::shape (const juce::MidiMessage& message, bool isDump) const
{
    Behaviour b;
    int cut;
    {
        std::lock_guard<std::mutex> g (stateLock);
        b = behaviour;
        cut = truncateBy;
    }

    if (! message.isSysEx())
        return message;

    const auto* d = message.getRawData();
    const int size = message.getRawDataSize();

    // Cuts bytes from the end but closes the message again, so it is still valid SysEx of the
    // wrong length: 756 bytes with a cut of 10 become 745 and an F7. The size condition leaves at
    // least the first five bytes in place.
    if (b == Behaviour::truncate && isDump && size > cut + 5)
    {
        juce::MemoryBlock data (d, (size_t) (size - 1 - cut));
        const juce::uint8 end = 0xf7;
        data.append (&end, 1);
        return sysexOf (data);
    }

    if (b == Behaviour::garbage)
    {
        juce::MemoryBlock data (d, (size_t) size);
        auto* g = static_cast<juce::uint8*> (data.getData());
        // Seeded from the size, so a message of the same length gets the same noise in every run
        // and failures can be repeated.
        juce::Random r ((juce::int64) size * 7919);

        // The first four bytes and the final F7 survive, so the editor still recognises the kind
        // of message and has to reject its contents. Values reach 255, beyond the 7 bits allowed
        // for data.
        for (int i = 4; i < size - 1; ++i)
            g[i] = (juce::uint8) r.nextInt (256);

        return sysexOf (data);
    }

    return message;
}

// Must be called without stateLock, which it takes here and again in shape(). isDump marks the
// replies that truncation applies to.
void SimulatedInstrument::answer (const juce::MidiMessage& message, bool isDump)
{
    Behaviour b;
    int delay;
    {
        std::lock_guard<std::mutex> g (stateLock);
        b = behaviour;
        delay = lateMs;
    }

    if (b == Behaviour::silent)
        return;

    // Sleeps on the worker thread with no lock held: new messages can still be queued, but they
    // are handled after this reply, so the order of answers is kept.
    if (b == Behaviour::late && delay > 0)
        std::this_thread::sleep_for (std::chrono::milliseconds (delay));

    emit (shape (message, isDump));
}

void SimulatedInstrument::emit (const juce::MidiMessage& message)
{
    layer.inject (inputId, message);
}
} // namespace dizoda::test
