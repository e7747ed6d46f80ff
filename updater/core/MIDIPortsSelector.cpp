/*
 * Finds the MIDI input and output that lead to an instrument of a given family, and works out its
 * firmware version and whether its bootloader is running. A scan stores the wanted family in
 * deviceID, opens inputs, sends an inquiry and sleeps; meanwhile handleIncomingMidiMessage decodes
 * the replies into fields which the scan reads when it wakes. Those fields are guarded by lock,
 * which must stay free during the sleep so that a reply can be stored. A successful scan replaces
 * an "Auto" selection with the ports that answered, and the later checks build on that selection.
 * An interrupted step returns noResult, as opposed to noDevice.
 */
#include "MIDIPortsSelector.h"
#include "UpdaterLog.h"

namespace
{
// The tables hold SysEx payloads without the F0 and F7 framing: createSysExMessage adds it on
// sending, and getSysExData leaves it out on receiving.
const juce::uint8 deviceInquirySysEx[] = { 0x7E, 0x7F, 0x06, 0x01 };
const juce::uint8 alternativeDeviceInquirySysEx[] = { 0x04, 0x0C, 0x16, 0x01 };
const juce::uint8 MIDIDeviceInquiryResponse[] = { 0x7E, 0x7F, 0x06, 0x02, 0x04 };
// Used in two ways: the first three bytes recognise an alternative inquiry reply, and bytes 7 to
// 12 are compared with the same positions of an identity reply to spot a bootloader of family
// 000B.
const juce::uint8 MIDIAlternativeDeviceInquiryResponse[] = { 0x04, 0x0C, 0x16, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x64, 0x00, 0x00 };
const juce::uint8 panelStateReplyHeader[] = { 0x04, 0x0C, 0x31, 0x01 };

// Bytes an identity reply must hold for its family to be read (d0..d12).
constexpr int identityReplyLength = 13;

juce::MidiMessage sysEx (const juce::uint8* data, int size) { return juce::MidiMessage::createSysExMessage (data, size); }

// The size test comes first so that memcmp does not read past the end of a short message.
bool startsWith (const juce::uint8* data, int size, const juce::uint8* header, int headerSize)
{
    return size >= headerSize && std::memcmp (data, header, (size_t) headerSize) == 0;
}

juce::String hex4 (juce::uint16 id) { return juce::String::toHexString ((int) id).paddedLeft ('0', 4).toUpperCase(); }

// Leading decimal digits of a token; false when the number is too large for the version scheme.
bool readVersionToken (const juce::String& token, juce::int64& value)
{
    value = 0;
    auto t = token.trimStart();
    int digits = 0;
    for (auto c : t)
    {
        if (! juce::CharacterFunctions::isDigit (c))
            break;
        // Ten digits are the limit, which keeps the weighted sum in stringVersionToInt near 10^16
        // at most, well inside 64 bits, before it is compared with the int range.
        value = value * 10 + (c - '0');
        if (++digits > 10)
            return false;
    }
    return true;
}
} // namespace

//==============================================================================
int stringVersionToInt (const juce::String& text)
{
    // Packs "x.y.zpn" into one comparable number with two decimal digits each for y, z and n:
    // "1.2.3p4" gives 1020304. A token without leading digits counts as 0, so "Unknown" gives 99
    // and sorts below real releases. -1 means that a number was too large.
    juce::StringArray tokens;
    tokens.addTokens (text, ".p", "");

    // n starts at 99 so that a final release sorts above its own p builds: "1.2.3" gives 1020399,
    // "1.2.3p4" gives 1020304.
    juce::int64 x = 0, y = 0, z = 0, n = 99;
    juce::int64* fields[] = { &x, &y, &z };
    for (int i = 0; i < 3 && i < tokens.size(); ++i)
        if (! readVersionToken (tokens[i], *fields[i]))
            return -1;

    if (tokens.size() == 4 && ! readVersionToken (tokens[3], n))
        return -1;

    const auto result = x * 1000000 + y * 10000 + z * 100 + n;
    if (result > std::numeric_limits<int>::max())
        return -1;
    return (int) result;
}

// Reverses stringVersionToInt as long as y, z and n stay below 100. 1020304 splits into 1, 2, 3
// and 4 and gives "1.2.3p4"; a last pair of 99 marks a final release and is left out of the text.
juce::String intVersionToString (int n)
{
    if (n < 0)
        return {};

    const int x = n / 1000000, y = (n % 1000000) / 10000, z = (n % 10000) / 100, p = n % 100;
    if (p == 99)
        return juce::String::formatted ("%d.%d.%d", x, y, z);
    return juce::String::formatted ("%d.%d.%dp%d", x, y, z, p);
}

// Works on its arguments alone and touches no selector state; handleIncomingMidiMessage copies the
// outcome under its lock. accepted means that the reply came from the requested family, while
// setsVersion says that version and bootloader were really read and may replace the stored values.
IdentityReply decodeIdentityReply (juce::uint16 requestedDeviceID, const juce::uint8* d, int size)
{
    IdentityReply reply;
    const auto line = [requestedDeviceID] (const juce::String& text)
    { return "DeviceID " + hex4 (requestedDeviceID) + text; };

    // Seven bytes are the least that hold the header and the two family bytes d[5] and d[6] read
    // below.
    if (! startsWith (d, size, MIDIDeviceInquiryResponse, 5) || size < 7)
        return reply;

    // SysEx data bytes are below 0x80, so the 0xFFFF that reset() stores matches no reply: its
    // high byte would have to be 0xFF.
    if (d[5] == (requestedDeviceID >> 8) && d[6] == (requestedDeviceID & 0x7F))
    {
        if (size < identityReplyLength)
            return reply; // too short to read: not taken as a reply

        reply.accepted = true;
        const bool releaseBytes = d[7] == 0 && d[8] == 0;

        switch (requestedDeviceID)
        {
            case 0x0006:
                if (releaseBytes)
                {
                    // The version is a 14-bit number, low seven bits first. Up to 1000 the last
                    // two digits are separate fields, so 123 gives "1.2.3"; above that the last
                    // two digits form one field, so 1234 gives "1.2.34".
                    const int n = d[11] + 128 * d[12];
                    if (n <= 1000)
                        reply.version = juce::String::formatted ("%d.%d.%d", n / 100, (n / 10) % 10, n % 10);
                    else
                        reply.version = juce::String::formatted ("%d.%d.%d", n / 1000, (n / 100) % 10, n % 100);
                    reply.bootloader = false;
                    // 0x48 + 128 * 1 is 200, which would otherwise read as "2.0.0". In this family
                    // that value marks the bootloader, so the version just built is dropped again.
                    if (d[11] == 0x48 && d[12] == 1)
                    {
                        reply.version = {};
                        reply.bootloader = true;
                    }
                    reply.setsVersion = true;
                    reply.logText = line (" detected (firmware version : " + reply.version + ")");
                }
                break;

            case 0x0008:
                if (releaseBytes)
                {
                    // Here the number sits in d[9] (low) and d[10] (high), not in d[11] and d[12]
                    // as for family 0006: d[9] = 2 and d[10] = 1 make 130, shown as "1.3.0". The
                    // bootloader of this family is handled after the switch.
                    const int n = 128 * d[10] + d[9];
                    reply.version = juce::String::formatted ("%d.%d.%d", n / 100, (n / 10) % 10, n % 10);
                    reply.bootloader = false;
                    reply.setsVersion = true;
                    reply.logText = line (" detected (firmware version : " + reply.version + ")");
                }
                break;

            case 0x000B:
                // Has to be tested before releaseBytes. The second pattern also has d[7] and d[8]
                // at zero, and would otherwise be decoded as the ordinary version "0.100.0".
                if ((d[7] == 0 && d[8] == 1) || std::memcmp (d + 7, MIDIAlternativeDeviceInquiryResponse + 7, 6) == 0)
                {
                    reply.version = {};
                    reply.bootloader = true;
                    reply.setsVersion = true;
                }
                else if (releaseBytes)
                {
                    // A nonzero d[9] is the p number: d[9..12] = 3, 1, 2, 0 gives "1.2.0p3". With
                    // d[9] at zero, d[10] = 0 together with d[11] = 0x3F selects a special form in
                    // which d[12] is the last part of a 1.0 version, so 0, 0, 0x3F, 5 gives
                    // "1.0.5".
                    if (d[9] != 0)
                        reply.version = juce::String::formatted ("%d.%d.%dp%d", d[10], d[11], d[12], d[9]);
                    else if (d[10] != 0 || d[11] != 0x3F)
                        reply.version = juce::String::formatted ("%d.%d.%d", d[10], d[11], d[12]);
                    else
                        reply.version = juce::String::formatted ("1.0.%d", d[12]);
                    reply.bootloader = false;
                    reply.setsVersion = true;
                }
                if (reply.setsVersion)
                    reply.logText = line (" detected (firmware version : " + reply.version + ", bootloader = "
                                          + (reply.bootloader ? "true" : "false") + ")");
                break;

            case 0x000C:
                if (releaseBytes)
                {
                    // Same layout as family 000B except for the special form, where the two last
                    // bytes swap roles: 0x3F is expected in d[12] and the last part of the 1.0
                    // version comes from d[11].
                    if (d[9] != 0)
                        reply.version = juce::String::formatted ("%d.%d.%dp%d", d[10], d[11], d[12], d[9]);
                    else if (d[10] != 0 || d[12] != 0x3F)
                        reply.version = juce::String::formatted ("%d.%d.%d", d[10], d[11], d[12]);
                    else
                        reply.version = juce::String::formatted ("1.0.%d", d[11]);
                    // This reply does not tell a bootloader from running firmware in this family;
                    // checkFamily000C settles that afterwards and overwrites the flag.
                    reply.bootloader = false;
                    reply.setsVersion = true;
                    reply.logText = line (" detected (firmware version : " + reply.version + ")");
                }
                break;

            default:
                break;
        }

        // Reached by families without a decoder and by replies whose release bytes did not match.
        // They count as detected, but the stored version and bootloader flag stay as they were.
        if (reply.logText.isEmpty())
            reply.logText = line (" detected");
        return reply;
    }

    // The bootloader of family 0008 reports itself as family 000F.
    if (requestedDeviceID == 0x0008 && d[5] == 0 && d[6] == 0x0F)
    {
        // This branch reads nothing beyond d[6], so a reply shorter than identityReplyLength is
        // accepted here.
        reply.accepted = true;
        reply.setsVersion = true;
        reply.version = {};
        reply.bootloader = true;
        reply.logText = line (" detected (bootloader = true)");
    }

    return reply;
}

//==============================================================================
MIDIPortsSelector* MIDIPortsSelector::_midiInputCallback = nullptr;

const juce::StringArray& MIDIPortsSelector::resultNames()
{
    // The order is part of the contract: resultFromName returns the position plus one, so the
    // names must stay in step with the result constants.
    static const juce::StringArray names { "no device",
                                           "device detected",
                                           "bootloader detected",
                                           "panel mode detected",
                                           "panel no update",
                                           "panel erased",
                                           "panel firmware sending",
                                           "panel firmware succeeded",
                                           "panel update failed" };
    return names;
}

// Letter case is ignored, and an unknown name falls back to noDevice.
int MIDIPortsSelector::resultFromName (const juce::String& name)
{
    const int index = resultNames().indexOf (name, true);
    return index < 0 ? noDevice : index + 1;
}

MIDIPortsSelector::MIDIPortsSelector()
{
    // The static open functions reach their object through this pointer, so the selector
    // constructed last is the one that receives incoming MIDI.
    _midiInputCallback = this;
}

MIDIPortsSelector::~MIDIPortsSelector()
{
    // A newer selector may have taken over the pointer; clearing it regardless would cut that one
    // off.
    if (_midiInputCallback == this)
        _midiInputCallback = nullptr;
}

// Passing null for a part brings back its default, which the matching getter creates on next use.
void MIDIPortsSelector::setEnvironment (std::shared_ptr<UpdaterMidiPorts> newPorts,
                                        std::shared_ptr<UpdaterClock> newClock,
                                        std::shared_ptr<MessageThreadCaller> newCaller)
{
    const juce::ScopedLock sl (environmentLock);
    ports = std::move (newPorts);
    clock = std::move (newClock);
    caller = std::move (newCaller);
}

// The default is created on first use, under environmentLock so that two threads do not create it
// twice. Returning a shared pointer keeps the layer alive for a caller even if setEnvironment
// replaces it meanwhile. getClock and getCaller work the same way.
std::shared_ptr<UpdaterMidiPorts> MIDIPortsSelector::getPorts() const
{
    const juce::ScopedLock sl (environmentLock);
    if (ports == nullptr)
        const_cast<MIDIPortsSelector*> (this)->ports = std::make_shared<JuceMidiPorts>();
    return ports;
}

std::shared_ptr<UpdaterClock> MIDIPortsSelector::getClock() const
{
    const juce::ScopedLock sl (environmentLock);
    if (clock == nullptr)
        const_cast<MIDIPortsSelector*> (this)->clock = std::make_shared<ScaledClock>();
    return clock;
}

std::shared_ptr<MessageThreadCaller> MIDIPortsSelector::getCaller() const
{
    const juce::ScopedLock sl (environmentLock);
    if (caller == nullptr)
        const_cast<MIDIPortsSelector*> (this)->caller = std::make_shared<AsyncMessageThreadCaller>();
    return caller;
}

// Returns both ports to "Auto" and forgets the last reply, so the next inquiry searches afresh
// instead of staying on the ports found before.
void MIDIPortsSelector::reset()
{
    const juce::ScopedLock sl (lock);
    selectedInputIndex = selectedOutputIndex = -1;
    selectedInputName = selectedOutputName = "Auto";
    deviceID = 0xFFFF;
    version = "Unknown";
    bootloader = replyReceived = alternativeReplyReceived = false;
    panelState = 0;
}

void MIDIPortsSelector::log (const juce::String& line) const { vfu_log (line); }

juce::String MIDIPortsSelector::deviceLine (const juce::String& text) const
{
    const juce::ScopedLock sl (lock);
    return "DeviceID " + hex4 (deviceID) + text;
}

//==============================================================================
std::unique_ptr<UpdaterMidiInput> MIDIPortsSelector::midiInputOpenDevice (const int* index)
{
    // A missing selector, a null index or a negative index gives an empty result, so callers can
    // pass the -1 of a failed name lookup straight in.
    auto* self = _midiInputCallback;
    if (self == nullptr || index == nullptr || *index < 0)
        return {};

    auto portLayer = self->getPorts();
    std::unique_ptr<UpdaterMidiInput> input;
    const auto open = [&]
    { input = portLayer->openInput (*index, *self); };

    // getCurrentThread is null on threads that JUCE did not start as a juce::Thread, such as the
    // message thread, where the port can be opened directly. On a worker thread the opening goes
    // through the caller. The lambda writes to a local variable by reference, so call must not
    // return before it has run.
    if (juce::Thread::getCurrentThread() != nullptr)
        self->getCaller()->call (open);
    else
        open();
    return input;
}

std::unique_ptr<UpdaterMidiOutput> MIDIPortsSelector::midiOutputOpenDevice (const int* index)
{
    auto* self = _midiInputCallback;
    if (self == nullptr || index == nullptr || *index < 0)
        return {};

    auto portLayer = self->getPorts();
    std::unique_ptr<UpdaterMidiOutput> output;
    const auto open = [&]
    { output = portLayer->openOutput (*index); };

    if (juce::Thread::getCurrentThread() != nullptr)
        self->getCaller()->call (open);
    else
        open();
    return output;
}

//==============================================================================
bool MIDIPortsSelector::selectMidiInputByIndex (int index)
{
    // Names are fetched before lock is taken, so the MIDI handler is not held up while ports are
    // listed.
    auto names = getPorts()->getInputNames();
    const juce::ScopedLock sl (lock);
    if (index == -1)
    {
        selectedInputIndex = -1;
        selectedInputName = "Auto";
        return true;
    }
    // Callers count ports from 1, but the stored index counts from 0: 2 selects names[1]. 0 and
    // numbers past the end are refused and leave the selection unchanged.
    if (index < 1 || index > names.size())
        return false;
    selectedInputIndex = index - 1;
    selectedInputName = names[index - 1];
    return true;
}

bool MIDIPortsSelector::selectMidiOutputByIndex (int index)
{
    auto names = getPorts()->getOutputNames();
    const juce::ScopedLock sl (lock);
    if (index == -1)
    {
        selectedOutputIndex = -1;
        selectedOutputName = "Auto";
        return true;
    }
    if (index < 1 || index > names.size())
        return false;
    selectedOutputIndex = index - 1;
    selectedOutputName = names[index - 1];
    return true;
}

bool MIDIPortsSelector::selectMidiInputByName (const juce::String& name)
{
    if (name == "Auto")
        return selectMidiInputByIndex (-1);

    // Unlike the index variant, the position found here already counts from 0 and is stored as it
    // is.
    const int index = getPorts()->getInputNames().indexOf (name);
    if (index < 0)
        return false;
    const juce::ScopedLock sl (lock);
    selectedInputIndex = index;
    selectedInputName = name;
    return true;
}

bool MIDIPortsSelector::selectMidiOutputByName (const juce::String& name)
{
    if (name == "Auto")
        return selectMidiOutputByIndex (-1);

    const int index = getPorts()->getOutputNames().indexOf (name);
    if (index < 0)
        return false;
    const juce::ScopedLock sl (lock);
    selectedOutputIndex = index;
    selectedOutputName = name;
    return true;
}

juce::String MIDIPortsSelector::getSelectedInputName() const
{
    const juce::ScopedLock sl (lock);
    return selectedInputName;
}

juce::String MIDIPortsSelector::getSelectedOutputName() const
{
    const juce::ScopedLock sl (lock);
    return selectedOutputName;
}

juce::String MIDIPortsSelector::getVersion() const
{
    const juce::ScopedLock sl (lock);
    return version;
}

bool MIDIPortsSelector::isBootloader() const
{
    const juce::ScopedLock sl (lock);
    return bootloader;
}

//==============================================================================
int MIDIPortsSelector::sendDeviceInquiryRequest (const juce::String& outputName, int waitMs)
{
    // An unknown name gives -1, so no output opens and nothing is sent, yet the wait still runs
    // and normally ends in noDevice.
    const int index = getPorts()->getOutputNames().indexOf (outputName);

    if (updaterShouldStop())
        return noResult;

    {
        auto output = midiOutputOpenDevice (&index);

        // A reply counts only for the request it follows: a late answer to an earlier output is not credited here.
        {
            const juce::ScopedLock sl (lock);
            replyReceived = false;
        }

        if (output != nullptr)
            output->sendMessageNow (sysEx (deviceInquirySysEx, (int) sizeof (deviceInquirySysEx)));
        log (outputName + " : send Device Inquiry Request...");
    }

    // The output was closed at the end of the block above. The reply arrives through
    // handleIncomingMidiMessage during this sleep, so an input must already be started. A false
    // return means the wait was cut short.
    if (! getClock()->sleep (waitMs))
        return noResult;

    const juce::ScopedLock sl (lock);
    // Turns "Auto" into the output that got an answer, so later requests go straight there. If
    // another output was selected during the wait, the reply is not credited to this one.
    if (replyReceived && (selectedOutputName == "Auto" || selectedOutputName == outputName))
    {
        selectedOutputIndex = index;
        selectedOutputName = outputName;
        return bootloader ? bootloaderDetected : deviceDetected;
    }

    version = "Unknown";
    return noDevice;
}

int MIDIPortsSelector::queryOutputs (int waitMs)
{
    const auto outputName = getSelectedOutputName();

    if (outputName == "Auto")
    {
        // Outputs are tried one after the other, each with its own full wait, because a reply does
        // not say which output carried the request. The first answer ends the search, so with no
        // instrument the scan takes about waitMs times the number of outputs.
        for (auto& name : getPorts()->getOutputNames())
        {
            const int r = sendDeviceInquiryRequest (name, waitMs);
            if (r == deviceDetected || r == bootloaderDetected)
                return r;
            if (r == noResult)
                return noResult;
        }
        return noDevice;
    }

    const int r = sendDeviceInquiryRequest (outputName, waitMs);
    if (r == noResult)
        return noResult;
    return (r == deviceDetected || r == bootloaderDetected) ? r : noDevice;
}

int MIDIPortsSelector::processMIDIDeviceInquiry (juce::uint16 id, bool checkPanelMode, int waitMs)
{
    {
        // The handler decodes replies against deviceID, so the family must be stored before a
        // request goes out.
        const juce::ScopedLock sl (lock);
        deviceID = id;
        replyReceived = false;
    }

    const auto inputName = getSelectedInputName();
    const auto inputNames = getPorts()->getInputNames();
    int result = noDevice;

    if (inputName == "Auto")
    {
        std::vector<std::unique_ptr<UpdaterMidiInput>> inputs;
        // Which input the reply will arrive on is not known yet, so the inputs are opened and
        // started before the first request. recordSourceInput then selects the one that delivered
        // it. Ports that fail to open are skipped.
        for (int i = 0; i < inputNames.size(); ++i)
        {
            if (updaterShouldStop())
                return noResult;

            if (auto input = midiInputOpenDevice (&i))
            {
                input->start();
                inputs.push_back (std::move (input));
            }
        }

        if (inputs.empty())
            return noDevice;

        result = queryOutputs (waitMs);

        for (auto& input : inputs)
            input->stop();
    }
    else
    {
        const int index = inputNames.indexOf (inputName);
        log ("Scanning MIDI input [" + inputName + "]");
        if (updaterShouldStop())
            return noResult;

        auto input = midiInputOpenDevice (&index);
        if (input != nullptr)
            input->start();

        result = queryOutputs (waitMs);

        if (input != nullptr)
            input->stop();
    }

    // The inputs used for scanning have gone out of scope by now, so checkFamily000C opens the
    // selected one for itself.
    if (id == 0x000C && result == deviceDetected)
        return checkFamily000C (checkPanelMode, waitMs);
    return result;
}

std::unique_ptr<UpdaterMidiInput> MIDIPortsSelector::openSelectedInput()
{
    // The index is copied under lock and the port opened after releasing it, because opening may
    // have to go through another thread.
    int index;
    {
        const juce::ScopedLock sl (lock);
        index = selectedInputIndex;
    }
    auto input = midiInputOpenDevice (&index);
    if (input != nullptr)
        input->start();
    return input;
}

// Separates running firmware from the bootloader in family 000C. The firmware answers the
// alternative inquiry, which is sent up to five times at 500 ms intervals; if it stays silent, a
// final identity request decides between bootloader and absent instrument.
int MIDIPortsSelector::checkFamily000C (bool checkPanelMode, int waitMs)
{
    if (updaterShouldStop())
        return noResult;

    auto input = openSelectedInput();
    const auto closeInput = [&input]
    {
        if (input != nullptr)
            input->stop();
        input.reset();
    };

    bool answered = false;
    int sent = 0;
    for (int attempt = 0; attempt < 5 && ! answered; ++attempt)
    {
        {
            const juce::ScopedLock sl (lock);
            alternativeReplyReceived = false;
        }

        if (auto output = getSelectedMidiOutput())
        {
            log (getSelectedOutputName() + " : send Alternative Device Inquiry Request...");
            output->sendMessageNow (sysEx (alternativeDeviceInquirySysEx, (int) sizeof (alternativeDeviceInquirySysEx)));
            ++sent;
        }

        // Both ways of stopping are checked, so a cancelled update leaves within one interval and
        // not after all five attempts.
        if (! getClock()->sleep (500) || updaterShouldStop())
        {
            closeInput();
            return noResult;
        }

        const juce::ScopedLock sl (lock);
        answered = alternativeReplyReceived;
    }

    if (! answered)
    {
        // Silence to the alternative inquiry means a bootloader only while the instrument still answers the
        // identity request; an instrument that went away (or an output that no longer opens) is no bootloader.
        bool stillThere = false;
        // Silence counts as evidence only if the output opened and the request went out in all
        // five attempts.
        if (sent == 5)
        {
            if (auto output = getSelectedMidiOutput())
            {
                {
                    const juce::ScopedLock sl (lock);
                    replyReceived = false;
                }
                // This is the identity request again, so the handler sets replyReceived, not
                // alternativeReplyReceived.
                output->sendMessageNow (sysEx (deviceInquirySysEx, (int) sizeof (deviceInquirySysEx)));
                output.reset();
                if (! getClock()->sleep (waitMs))
                {
                    closeInput();
                    return noResult;
                }
                const juce::ScopedLock sl (lock);
                stillThere = replyReceived;
            }
        }

        closeInput();
        if (! stillThere)
        {
            const juce::ScopedLock sl (lock);
            version = "Unknown";
            return noDevice;
        }

        {
            const juce::ScopedLock sl (lock);
            bootloader = true;
        }
        log (deviceLine (" detected (bootloader = true)"));
        return bootloaderDetected;
    }

    {
        const juce::ScopedLock sl (lock);
        bootloader = false;
    }
    log (deviceLine (" detected (bootloader = false)"));
    int result = deviceDetected;

    // The panel is asked from 1.1.0p0 (1010000) onwards: "1.1.0" gives 1010099 and passes, "1.0.9"
    // gives 1000999 and does not.
    if (checkPanelMode && stringVersionToInt (getVersion()) >= stringVersionToInt ("1.1.0p0"))
    {
        const int state = getPanelState();
        // Just these two states turn the result into panelModeDetected. With other states, or with
        // no reply to the panel request, it stays deviceDetected.
        if (state == panelErased || state == panelFirmwareSending)
        {
            log (deviceLine (" detected (panel mode detected)"));
            result = panelModeDetected;
        }
        else if (state == noResult)
        {
            closeInput();
            return noResult;
        }
    }

    closeInput();
    return result;
}

std::unique_ptr<UpdaterMidiOutput> MIDIPortsSelector::getSelectedMidiOutput()
{
    const auto name = getSelectedOutputName();
    if (updaterShouldStop())
        return {};

    // Looked up by name and not by the stored index, so a changed port order does not lead to the
    // wrong device. While the selection is "Auto" there is normally no such port and the result is
    // empty.
    const int index = getPorts()->getOutputNames().indexOf (name);
    if (index < 0)
        return {};
    return midiOutputOpenDevice (&index);
}

int MIDIPortsSelector::getPanelState()
{
    // This array is a complete message including F0 and F7, so it goes to the MidiMessage
    // constructor directly and not through sysEx, which would frame it again. Bytes 4 to 15 stay
    // zero.
    juce::uint8 request[17] = { 0xF0, 0x04, 0, 0x31 };
    {
        const juce::ScopedLock sl (lock);
        request[2] = (juce::uint8) (deviceID & 0x7F);
        // Only a reply to this request counts: an earlier state is forgotten.
        panelState = 0;
    }
    request[16] = 0xF7;

    auto input = openSelectedInput();
    if (auto output = getSelectedMidiOutput())
        output->sendMessageNow (juce::MidiMessage (request, (int) sizeof (request)));

    const auto closeInput = [&input]
    {
        if (input != nullptr)
            input->stop();
        input.reset();
    };

    if (updaterShouldStop() || ! getClock()->sleep (1000) || updaterShouldStop())
    {
        closeInput();
        return noResult;
    }

    closeInput();
    const juce::ScopedLock sl (lock);
    // Zero means that no recognised state arrived within the second of waiting.
    return panelState == 0 ? noDevice : panelState;
}

// Confirms that both selected ports still sit at their stored positions under the same names. A
// port that moved, say from index 1 to 2 because another was plugged in, gives noDevice just like
// one that vanished, and so does a selection still on "Auto".
int MIDIPortsSelector::checkMIDIPorts()
{
    auto portLayer = getPorts();
    const auto inputs = portLayer->getInputNames();
    const auto outputs = portLayer->getOutputNames();

    const juce::ScopedLock sl (lock);
    const bool inputOk = selectedInputName != "Auto" && juce::isPositiveAndBelow (selectedInputIndex, inputs.size())
                         && inputs[selectedInputIndex] == selectedInputName;
    const bool outputOk = selectedOutputName != "Auto" && juce::isPositiveAndBelow (selectedOutputIndex, outputs.size())
                          && outputs[selectedOutputIndex] == selectedOutputName;
    return inputOk && outputOk ? deviceDetected : noDevice;
}

//==============================================================================
void MIDIPortsSelector::recordSourceInput (const juce::String& sourceName)
{
    bool recorded = false;
    const int index = getPorts()->getInputNames().indexOf (sourceName);
    {
        const juce::ScopedLock sl (lock);
        // The first input to deliver a reply wins; later replies, and an input chosen by the user,
        // leave the selection alone.
        if (selectedInputIndex == -1)
        {
            if (index >= 0)
            {
                selectedInputIndex = index;
                selectedInputName = sourceName;
                recorded = true;
            }
        }
    }
    if (recorded)
        log ("Select MIDI input " + juce::String (index) + " : [" + sourceName + "]");
}

// Stores what arrives for the thread waiting in a scan. The id is copied under lock, decoding runs
// without it, and the lock is taken again briefly to publish the outcome.
void MIDIPortsSelector::handleIncomingMidiMessage (const juce::String& sourceName, const juce::MidiMessage& message)
{
    if (! message.isSysEx())
        return;

    const auto* d = message.getSysExData();
    const int size = message.getSysExDataSize();

    juce::uint16 id;
    {
        const juce::ScopedLock sl (lock);
        id = deviceID;
    }

    const auto reply = decodeIdentityReply (id, d, size);
    if (reply.accepted)
    {
        {
            const juce::ScopedLock sl (lock);
            replyReceived = true;
            if (reply.setsVersion)
            {
                version = reply.version;
                bootloader = reply.bootloader;
            }
        }
        recordSourceInput (sourceName);
        log (reply.logText);
        return;
    }

    // Three bytes are enough here: the arrival of this reply is what counts, and its remaining
    // content is not read.
    if (startsWith (d, size, MIDIAlternativeDeviceInquiryResponse, 3))
    {
        const juce::ScopedLock sl (lock);
        alternativeReplyReceived = true;
        return;
    }

    if (startsWith (d, size, panelStateReplyHeader, 4) && size >= 5)
    {
        const juce::ScopedLock sl (lock);
        switch (d[4])
        {
            case 0:
            case 4:
                panelState = panelNoUpdate;
                break;
            case 1:
                panelState = panelErased;
                break;
            case 2:
                panelState = panelFirmwareSending;
                break;
            case 3:
                panelState = panelFirmwareSucceeded;
                break;
            case 5:
                panelState = panelUpdateFailed;
                break;
            default:
                // An unknown code leaves panelState as it was, which after a fresh request is 0,
                // so getPanelState reports noDevice.
                break;
        }
    }
}
