/*
 * Sends queued files as SysEx and gathers incoming SysEx into entries, with all state in a Core
 * guarded by one mutex. A send is driven by completions: startNextFileLocked sends a first piece,
 * pieceSent waits for a reply or goes on, continueLocked picks the next piece, and fileDoneLocked
 * moves on until finishLocked returns to idle. Input goes to the receive path while receiving and
 * otherwise to the reply path, which steers a running dump. Methods ending in Locked expect the
 * caller to hold the mutex, and late callbacks are recognised by a generation or token number.
 */
#include "TransferEngine.h"

#include <juce_events/juce_events.h>
#include <mutex>

#include "ReceivedData.h"
#include "SysExSplitter.h"
#include "core/AudioFile.h"
#include "core/SampleDump.h"

namespace dizoda::transfer
{
namespace
{
    enum class Mode
    {
        idle,
        sampleDump,
        rawSysEx
    };

    // State of the dialogue for one dump. It begins as first; an ACK to the header makes it
    // handshake, where each packet waits for a reply, and silence makes it openLoop, where packets
    // follow without waiting.
    enum class Handshake
    {
        openLoop,
        handshake,
        first
    };

    // The latest reply not yet used. It is recorded even when nobody is waiting, and
    // continueLocked sets it back to none.
    enum class Reply
    {
        none,
        ack,
        nak
    };

    using Bytes = std::vector<uint8_t>;

    bool startsWith (const Bytes& bytes, std::initializer_list<uint8_t> prefix)
    {
        return bytes.size() >= prefix.size() && std::equal (prefix.begin(), prefix.end(), bytes.begin());
    }

    // The byte after this prefix, at index 7, is an index into the speed table.
    const std::initializer_list<uint8_t> speedAnswerPrefix { 0xf0, 0x00, 0x20, 0x3c, 0x04, 0x00, 0x02 };
    // In the 13-byte name message the four characters are bytes 8 to 11, followed by the F7.
    const std::initializer_list<uint8_t> nameMessagePrefix { 0xf0, 0x00, 0x20, 0x3c, 0x02, 0x00, 0x73 };

    constexpr int firstReplyWaitMs = 200;
    // Silence after a packet ends the send, whereas silence after the header only turns the
    // handshake off.
    constexpr int replyWaitMs = 65;
    constexpr int waitExtensionMs = 5000;
    // Plain SysEx moves from collection to the received data in blocks of this size.
    constexpr size_t collectionSize = 256;
    constexpr size_t maxUniversalMessage = 254;
    constexpr size_t maxReplyMessage = 255;

    // Splits a packet into pieces that each hold bytes of one message at most: a new piece begins at every F0
    // and ends after every F7. A packet that is one message, or one part of one, stays whole.
    std::vector<Bytes> splitAtMessageBounds (const uint8_t* bytes, int size)
    {
        std::vector<Bytes> pieces;
        Bytes piece;
        for (int i = 0; i < size; ++i)
        {
            const auto b = bytes[i];
            // An F0 also closes a message that had no F7: F0 01 F0 02 F7 gives F0 01 and F0 02 F7.
            if (b == 0xf0 && ! piece.empty())
                pieces.push_back (std::exchange (piece, {}));
            piece.push_back (b);
            if (b == 0xf7)
                pieces.push_back (std::exchange (piece, {}));
        }
        if (! piece.empty())
            pieces.push_back (std::move (piece));
        return pieces;
    }
} // namespace

// Held by a shared pointer so that timer, MIDI and view callbacks can keep weak pointers and do
// nothing once it is gone.
struct TransferEngine::Core : std::enable_shared_from_this<Core>
{
    Core (MidiService& m, TransferView& v, MessageThreadCall call)
        : midi (m), view (v), toMessageThread (std::move (call))
    {
        if (! toMessageThread)
            toMessageThread = [] (std::function<void()> f)
            { juce::MessageManager::callAsync (std::move (f)); };
    }

    MidiService& midi;
    TransferView& view;
    MessageThreadCall toMessageThread;

    // Not recursive: a completion, timer or input callback takes it too, so none of these may run
    // inside a MIDI call made while it is held.
    mutable std::mutex lock;
    // Atomic because posted and scheduled calls read it without holding the mutex.
    std::atomic<bool> closed { false };
    TransferSettings settings;
    // Menu item numbers: 0 is none and n stands for port n - 1.
    int chosenInput = 0, chosenOutput = 0;
    bool midiAvailable = false;

    // Sending
    Mode mode = Mode::idle;
    // Goes up when a send starts or ends. Callbacks keep the value they were made with, and a
    // different value here means that their send is over.
    uint64_t generation = 0;
    std::vector<SendItem> queue;
    // Index of the next file, which is also the number of the current one counted from 1.
    size_t queueNext = 0;
    SendItem current;
    // Counted in sample frames for a dump and in bytes for raw SysEx.
    int64_t total = 0, position = 0;
    SysExSplitter splitter;
    size_t rawPosition = 0;
    std::unique_ptr<zq::SdsSender> sender;
    // The first stays at the number the send began with and is shown again at its end; the second
    // advances with each audio file.
    int startSampleNumber = 0, sampleNumber = 0;
    Handshake handshake = Handshake::first;
    Reply lastReply = Reply::none;
    int nakPacket = -1;
    bool waitFlag = false;
    // Kept so that a NAK can be answered by sending the same bytes again.
    Bytes lastPacket;
    std::shared_ptr<SysExSendRequest> dataRequest;
    bool waiting = false;
    Handshake waitKind = Handshake::first;
    // Identifies the wait in force; raising it makes timers with an older token harmless.
    uint64_t waitToken = 0;
    juce::StringArray notSent;

    // Receiving
    bool receiving = false, messageOpen = false, heldStart = false, dumpFlag = false, dropRestOfInput = false;
    // collection holds the message being put together, received the entry so far, converted the
    // result of one receiver call, and replyBuffer a reply that arrives while not receiving.
    Bytes collection, received, replyBuffer, converted;
    uint32_t receivedName = 0;
    // badPackets counts refusals since the last accepted message. receiveCounter is not reset
    // between receives, so numbered names keep counting up.
    int badPackets = 0, receiveCounter = 1;
    zq::SdsReceiver receiver;

    // 10 is normal pace; larger factors are shown as turbo.
    int speedFactor = 10;

    //==============================================================================
    void post (std::function<void (TransferView&)> f)
    {
        // The call may run after the engine has gone. The weak pointer covers a destroyed Core,
        // and closed covers one that another callback still holds; in both cases the view is not
        // touched.
        auto weak = weak_from_this();
        toMessageThread ([weak, f = std::move (f)]
                         {
            if (auto c = weak.lock())
                if (! c->closed)
                    f (c->view); });
    }

    // The function runs without the mutex, so whatever it does with the state must take the mutex
    // first.
    void schedule (int ms, std::function<void (Core&)> f)
    {
        auto weak = weak_from_this();
        midi.callAfter (ms, [weak, f = std::move (f)]
                        {
            if (auto c = weak.lock())
                if (! c->closed)
                    f (*c); });
    }

    // Checked against the present port list on each use, since the list can shrink after the
    // choice was made.
    bool outputChosenLocked() const
    {
        return chosenOutput > 0 && chosenOutput <= (int) midi.getDestinations().size();
    }

    // For short messages beside the file data: no completion is asked for and dataRequest is left
    // alone. Without a chosen output the bytes are dropped.
    void sendToOutputLocked (Bytes bytes)
    {
        if (outputChosenLocked())
            midi.sendSysEx (chosenOutput - 1, std::make_shared<SysExSendRequest> (bytes.data(), bytes.size(), nullptr));
    }

    bool handshakeOn() const { return ! settings.ignoreHandshake; }
    int deviceNumber() const { return juce::jlimit (0, 127, settings.deviceNumber); }

    //==============================================================================
    // Speed
    void applySpeedIndexLocked (int index)
    {
        if (index < 0 || index >= numSpeedSteps)
            return; // the instrument named no speed of the table

        const auto step = speedSteps[index];
        speedFactor = step.factor;
        post ([label = juce::String (step.label), turbo = step.factor > 10] (TransferView& v)
              { v.setSpeed (label, turbo); });

        // This announcement goes to the private destination; telling the instrument is left to the
        // callers.
        const Bytes announcement { 0xf0, 0x00, 0x20, 0x3c, 0x04, 0x00, 0x01, 0xf7 };
        midi.sendSysEx (MidiService::privateDestination, std::make_shared<SysExSendRequest> (announcement.data(), announcement.size(), nullptr));

        if (outputChosenLocked())
            midi.setMaxSysExSpeed (chosenOutput - 1, sysExSpeedForFactor (step.factor));
    }

    void sendSpeedRequestLocked (int index)
    {
        sendToOutputLocked ({ 0xf0, 0x00, 0x20, 0x3c, 0x04, 0x00, 0x03, (uint8_t) index, 0xf7 });
    }

    //==============================================================================
    // Sending
    void startNextFileLocked()
    {
        // Runs until a file yields a first piece, so an entry with nothing to send is passed over
        // and does not end the queue.
        while (queueNext < queue.size())
        {
            current = queue[queueNext++];
            mode = Mode::rawSysEx;
            splitter.reset();
            rawPosition = 0;
            handshake = Handshake::first;
            position = 0;
            lastReply = Reply::none;
            lastPacket.clear();

            const auto* data = current.data != nullptr && ! current.data->empty() ? current.data->data() : nullptr;
            const auto size = data != nullptr ? current.data->size() : (size_t) 0;
            Bytes piece;

            // The content decides, not the file name. Audio that cannot be dumped keeps this mode,
            // so it is listed in notSent and still uses up its sample number.
            if (data != nullptr && zq::is_audio_file (data, size))
            {
                mode = Mode::sampleDump;
                zq::SdsSendSettings sds;
                sds.deviceNumber = deviceNumber();
                sds.sampleNumber = sampleNumber;
                sds.loopMode = current.loop;
                sds.stereoMode = current.stereo;
                sds.sampleName = settings.sendFileName ? zq::sample_name_from_path (current.file.toStdString()) : 0;

                // The sender reads straight from the entry's bytes, which current keeps alive
                // until the file is done.
                sender = std::make_unique<zq::SdsSender>();
                if (const auto length = sender->start (data, size, sds); length > 0)
                {
                    piece.assign (sender->message(), sender->message() + length);
                    total = (int64_t) sender->sampleLength();
                    // 1 says that the header is out although no frame is; pieceSent begins the
                    // header wait only for a position above 0.
                    position = 1;
                }
                else
                {
                    notSent.add (current.file.fromLastOccurrenceOf ("/", false, false) + " (" + juce::String (sender->error()) + ")");
                }
            }
            else if (data != nullptr)
            {
                total = (int64_t) size;
                size_t start = 0;
                if (const auto length = splitter.next (data, size, rawPosition, start); length > 0)
                    piece.assign (data + start, data + start + length);
                // Includes bytes skipped before the first F0.
                position = (int64_t) rawPosition;
            }

            if (piece.empty())
            {
                // Nothing to send in this file: it counts as done at once.
                if (mode == Mode::sampleDump)
                    announceSampleNumberLocked (++sampleNumber);
                continue;
            }

            // The limit matters for a sample of length 0, where position 1 would exceed the total;
            // 0 is shown instead.
            post ([t = total, p = juce::jmin (position, total)] (TransferView& v)
                  {
                v.setProgressRange (t);
                v.setProgressValue (p); });
            sendPieceLocked (std::move (piece));
            return;
        }

        finishLocked();
    }

    void announceSampleNumberLocked (int number)
    {
        post ([number] (TransferView& v)
              { v.setSampleNumber (number); });
    }

    void sendPieceLocked (Bytes piece)
    {
        auto weak = weak_from_this();
        const auto sendGeneration = generation;
        // Kept in dataRequest before sending, so that pieceSent can compare addresses and
        // finishLocked can abandon the rest.
        dataRequest = std::make_shared<SysExSendRequest> (piece.data(), piece.size(), [weak, sendGeneration] (SysExSendRequest& request)
                                                          {
            if (auto c = weak.lock())
                c->pieceSent (sendGeneration, request); });

        // A refused piece ends the whole queue, because the files after it would go to the same
        // output.
        if (! midi.sendSysEx (chosenOutput - 1, dataRequest))
        {
            dataRequest.reset();
            finishLocked ("Stopped: the MIDI output is not there any more.");
        }
    }

    void pieceSent (uint64_t sendGeneration, SysExSendRequest& request)
    {
        const std::scoped_lock sl (lock);
        if (closed)
            return;

        // A completion from a send that has ended must not start another piece; it only sets the
        // progress back.
        if (sendGeneration != generation || mode == Mode::idle)
        {
            post ([] (TransferView& v)
                  { v.setProgressValue (0); });
            return;
        }

        if (&request != dataRequest.get())
            return;

        // Raw SysEx, an ignored handshake and an open-loop dump fall through and go on at once.
        if (mode == Mode::sampleDump && handshakeOn())
        {
            if (handshake == Handshake::first && position > 0)
                return beginWaitLocked (Handshake::first, firstReplyWaitMs);
            if (handshake == Handshake::handshake)
                return beginWaitLocked (Handshake::handshake, replyWaitMs);
        }

        continueLocked();
    }

    void beginWaitLocked (Handshake kind, int ms)
    {
        waitKind = kind;
        // The reply can arrive before the completion of the piece it answers, and then there is
        // nothing to wait for.
        if (lastReply != Reply::none)
            return waitOverLocked();

        // A WAIT that came before this wait began stretches it from 65 to 5000 ms, once.
        if (kind == Handshake::handshake && waitFlag)
        {
            waitFlag = false;
            ms = waitExtensionMs;
        }

        waiting = true;
        const auto token = ++waitToken;
        schedule (ms, [token] (Core& c)
                  { c.waitEnds (token); });
    }

    // Ends the wait through a timer of 0 ms, so the next piece is not sent from within input
    // handling. The token stays the same: whichever timer comes first clears waiting, and the
    // other then does nothing.
    void wakeWaiterLocked()
    {
        if (! waiting)
            return;
        const auto token = waitToken;
        schedule (0, [token] (Core& c)
                  { c.waitEnds (token); });
    }

    // Reached by timeouts and by replies alike; lastReply tells them apart.
    void waitEnds (uint64_t token)
    {
        const std::scoped_lock sl (lock);
        if (! waiting || token != waitToken || mode != Mode::sampleDump)
            return;
        waiting = false;
        waitOverLocked();
    }

    void waitOverLocked()
    {
        // A silent instrument after the header is taken as one that does not handshake, so the
        // dump goes on in open loop.
        if (waitKind == Handshake::first)
            handshake = lastReply == Reply::ack ? Handshake::handshake : lastReply == Reply::nak ? Handshake::first
                                                                                                 : Handshake::openLoop;
        else if (lastReply == Reply::none)
            return finishLocked(); // no answer in time

        continueLocked();
    }

    // Chooses the next piece: the last packet again after a NAK, otherwise new data. When there is
    // none, the file is done.
    void continueLocked()
    {
        Bytes next;

        if (mode == Mode::sampleDump)
        {
            if (handshakeOn() && lastReply == Reply::nak)
            {
                // Byte 4 of a data packet is its number. After packet 5, a NAK for 5 repeats it
                // and a NAK for 4 ends the send.
                if (lastPacket.size() < 5 || lastPacket[4] != nakPacket)
                    return finishLocked(); // a NAK for a packet other than the last one cannot be answered
                next = lastPacket;
            }
            else if (sender != nullptr && ! sender->finished())
            {
                if (const auto length = sender->next(); length > 0)
                    next.assign (sender->message(), sender->message() + length);
                position = (int64_t) sender->framesSent();
            }

            // Also run for a repeated packet, so it can be refused and sent again more than once.
            if (position > 0 && ! next.empty())
                lastPacket = next;
            else
                lastPacket.clear();
            // The reply is used up here, before the piece goes out; anything recorded from now on
            // counts for the coming wait.
            lastReply = Reply::none;
        }
        else if (mode == Mode::rawSysEx && current.data != nullptr)
        {
            const auto* data = current.data->data();
            const auto size = current.data->size();
            size_t start = 0;
            if (rawPosition < size)
                if (const auto length = splitter.next (data, size, rawPosition, start); length > 0)
                    next.assign (data + start, data + start + length);
            position = (int64_t) rawPosition;
        }

        position = juce::jmin (position, total);

        if (! next.empty())
        {
            post ([p = position] (TransferView& v)
                  { v.setProgressValue (p); });
            // The setting counts sixtieths of a second: 3 ticks give 50 ms. Negative values count
            // as 0.
            const auto delay = juce::jmax (0, settings.delayTicks) * 1000 / 60;
            if (delay <= 0)
                return sendPieceLocked (std::move (next));

            const auto sendGeneration = generation;
            schedule (delay, [sendGeneration, piece = std::move (next)] (Core& c) mutable
                      {
                const std::scoped_lock sl (c.lock);
                // The send may have been stopped, or another one started, during the delay; the
                // held piece is then dropped.
                if (c.generation == sendGeneration && c.mode != Mode::idle)
                    c.sendPieceLocked (std::move (piece)); });
            return;
        }

        fileDoneLocked();
    }

    void fileDoneLocked()
    {
        post ([] (TransferView& v)
              { v.setProgressValue (0); });
        // Only audio files use up a sample number; raw SysEx leaves it unchanged.
        if (mode == Mode::sampleDump)
            announceSampleNumberLocked (++sampleNumber);

        // The sender goes first because it points into the data that current holds.
        sender.reset();
        current = {}; // the send's reference to this file's data goes

        // No delay follows the last file.
        if (queueNext >= queue.size())
            return finishLocked();

        const auto delay = juce::jmax (0, settings.delayTicks) * 1000 / 60;
        if (delay <= 0)
            return startNextFileLocked();

        const auto sendGeneration = generation;
        schedule (delay, [sendGeneration] (Core& c)
                  {
            const std::scoped_lock sl (c.lock);
            if (c.generation == sendGeneration && c.mode != Mode::idle)
                c.startNextFileLocked(); });
    }

    // Ends the send; a stop from the window and a CANCEL from the instrument may both ask, only the first counts.
    void finishLocked (juce::String text = {})
    {
        if (mode == Mode::idle)
            return;

        // Idle mode and the new generation together make completions and delayed starts still on
        // their way do nothing.
        mode = Mode::idle;
        ++generation;
        waiting = false;
        if (dataRequest != nullptr)
            dataRequest->complete = true; // abandons what is still unsent
        dataRequest.reset();
        total = 0;
        queue.clear();
        current = {};
        sender.reset();
        lastPacket.clear();

        // An empty text covers a normal end, a stop by the user and a CANCEL alike, and names the
        // files that gave nothing to send.
        if (text.isEmpty())
            text = notSent.isEmpty() ? juce::String ("Done.") : "Done. Not sent: " + notSent.joinIntoString ("; ");

        post ([text, number = startSampleNumber] (TransferView& v)
              {
            v.setSendButtonTitle ("Send");
            v.setStatusText (text);
            v.setSampleNumber (number);
            v.setProgressValue (0); });
    }

    //==============================================================================
    // Input
    void handleInput (const uint8_t* bytes, int size)
    {
        const std::scoped_lock sl (lock);
        if (closed || bytes == nullptr || size <= 0)
            return;

        dropRestOfInput = false;
        for (auto& piece : splitAtMessageBounds (bytes, size))
        {
            // Asked again for each piece, since one piece can end receiving.
            if (receiving)
                receivePieceLocked (piece);
            else
                replyPieceLocked (piece);

            if (dropRestOfInput)
                break;
        }
    }

    // Puts a reply together over several packets: an F0 begins it afresh and only an F7 has it
    // read.
    void replyPieceLocked (const Bytes& piece)
    {
        if (piece.front() == 0xf0)
            replyBuffer.clear();

        // Bytes from F8 up are real-time messages that may fall inside a SysEx. A message longer
        // than 255 bytes never gets its F7 stored, so it is ignored until the next F0.
        for (auto b : piece)
            if (b < 0xf8 && replyBuffer.size() < maxReplyMessage)
                replyBuffer.push_back (b);

        if (replyBuffer.empty() || replyBuffer.back() != 0xf7)
            return;

        // Nine bytes are the prefix, the index and the F7. Handshake replies count only during a
        // dump and only with the device number from the settings.
        if (replyBuffer.size() >= 9 && startsWith (replyBuffer, speedAnswerPrefix))
            applySpeedIndexLocked (replyBuffer[7]);
        else if (replyBuffer.size() >= 6 && replyBuffer[1] == 0x7e && replyBuffer[2] == deviceNumber() && mode == Mode::sampleDump)
            handshakeReplyLocked (replyBuffer[3], replyBuffer[4]);

        replyBuffer.clear();
    }

    void handshakeReplyLocked (uint8_t subId, uint8_t packet)
    {
        switch (subId)
        {
            case 0x7f:
                lastReply = Reply::ack;
                wakeWaiterLocked();
                break;
            case 0x7e:
                // The packet number is stored along with the reply, for continueLocked to compare
                // with the last packet sent.
                nakPacket = packet;
                lastReply = Reply::nak;
                wakeWaiterLocked();
                break;
            case 0x7c:
                waitFlag = true;
                // During a packet wait the new token disables the running 65 ms timer. At other
                // times the flag stays set for the next packet wait.
                if (waiting && waitKind == Handshake::handshake)
                {
                    waitFlag = false;
                    const auto token = ++waitToken;
                    schedule (waitExtensionMs, [token] (Core& c)
                              { c.waitEnds (token); });
                }
                break;
            case 0x7d:
                // A CANCEL ends the whole queue, not just the current file.
                finishLocked();
                break;
            default:
                break;
        }
    }

    void receivePieceLocked (Bytes piece)
    {
        if (piece.size() >= 9 && startsWith (piece, speedAnswerPrefix))
            return applySpeedIndexLocked (piece[7]);

        // Timing clock and active sensing may fall between any two bytes, and would otherwise end
        // up in the stored data or spoil a checksum.
        piece.erase (std::remove_if (piece.begin(), piece.end(), [] (uint8_t b)
                                     { return b == 0xf8 || b == 0xfe; }),
                     piece.end());
        if (piece.empty())
            return;
        // Skips the tail of a message whose beginning was not received.
        if (! messageOpen && piece.front() != 0xf0)
            return;

        // A message whose F0 came alone: hold it until the next byte shows what kind of message it is.
        messageOpen = true;
        if (piece.size() == 1 && piece.front() == 0xf0)
        {
            heldStart = true;
            return;
        }
        // Puts the held F0 back in front: F0 followed by 7E 00 is treated as F0 7E 00. A piece
        // with its own F0 replaces the held one.
        if (std::exchange (heldStart, false) && piece.front() != 0xf0)
            piece.insert (piece.begin(), (uint8_t) 0xf0);

        const bool startsMessage = piece.front() == 0xf0;
        // A new F0 drops what an unfinished message left in collection.
        if (startsMessage)
            collection.clear();

        // The second byte is always in the same piece, because a lone F0 was held back above.
        if (piece.size() >= 2 && startsMessage && piece[1] == 0x7e)
        {
            if (collection.size() + piece.size() <= maxUniversalMessage)
                collection.insert (collection.end(), piece.begin(), piece.end());
            dumpFlag = true;
        }

        // Decided by collection and not by the piece, so later parts follow the kind of message
        // that was begun.
        if (startsWith (collection, { 0xf0, 0x7e }))
        {
            if (! startsMessage && collection.size() + piece.size() <= maxUniversalMessage)
                collection.insert (collection.end(), piece.begin(), piece.end());
            // The receiver gets whole messages only.
            if (collection.back() != 0xf7)
                return;

            universalMessageLocked();
        }
        else
        {
            plainSysExLocked (piece);
        }

        if (piece.back() == 0xf7)
            messageOpen = false;
    }

    // Runs one complete F0 7E message through the receiver, answers the instrument, and stores the
    // bytes that come out.
    void universalMessageLocked()
    {
        const auto format = settings.sdsFormat;
        if (collection.size() > 3 && collection[3] == 0x01)
        {
            // A new header closes the entry of a dump that was cut off. This has to come before
            // receiver.receive, because finishEntryLocked asks the receiver whether the old dump
            // is still open.
            if (! received.empty() && format != 4)
                finishEntryLocked();
            badPackets = 0;
            if (format != 4)
                receivedName = 0;
        }

        converted.clear();
        const auto output = format == 2 ? zq::SdsOutput::wav : format == 3 ? zq::SdsOutput::aiff
                                                                           : zq::SdsOutput::sysex;
        const auto result = receiver.receive (collection.data(), collection.size(), output, converted);

        if (result == zq::sdsPacketRefused)
        {
            // The first and second refusals in a row are answered with NAK and the third ends
            // receiving. With the handshake ignored, the first one does.
            if (handshakeOn() && ++badPackets < 3)
                sendReplyLocked (0x7e);
            else
                return receiveStopLocked();
        }
        else if (result == zq::sdsHeaderRefused)
        {
            // A header the converters cannot take: the sender is told to stop this dump.
            const auto device = collection.size() > 2 ? collection[2] : (uint8_t) 0;
            sendToOutputLocked ({ 0xf0, 0x7e, device, 0x7d, 0x00, 0xf7 });
            dumpFlag = false;
            post ([text = "Sample dump refused: " + juce::String (receiver.error())] (TransferView& v)
                  { v.setStatusText (text); });
        }
        else if (result == zq::sdsHeaderTaken || result == zq::sdsPacketTaken || result == zq::sdsDumpComplete)
        {
            if (handshakeOn())
            {
                // An accepted message starts the count of refusals anew.
                badPackets = 0;
                sendReplyLocked (0x7f);
            }
        }

        // False means that receiving has ended and the entry is already closed, so nothing below
        // may run.
        if (! converted.empty() && ! appendReceivedLocked (converted.data(), converted.size()))
            return;

        if (result == zq::sdsDumpComplete && format != 4) // format 4 keeps every dump of a receive in one entry
        {
            // The entry must be closed before dumpFlag is cleared, as its name and extension
            // depend on the flag.
            finishEntryLocked();
            badPackets = 0;
            dumpFlag = false;
        }
    }

    void plainSysExLocked (const Bytes& piece)
    {
        for (auto b : piece)
        {
            collection.push_back (b);
            // A shorter message stays whole in collection, which is what lets the name message be
            // recognised below.
            if (collection.size() == collectionSize)
            {
                // Plain data of this length is no part of a dump, so the entry gets a .syx name.
                dumpFlag = false;
                if (! appendReceivedLocked (collection.data(), collection.size()))
                    return;
                collection.clear();
            }
        }

        // Behind a dump header the name message is taken as the entry's name and kept out of its
        // data; format 4 stores it like any other message. Characters 4B 49 43 4B become
        // 0x4B49434B.
        if (dumpFlag && settings.sdsFormat != 4 && collection.size() == 13 && startsWith (collection, nameMessagePrefix))
        {
            receivedName = (uint32_t) collection[8] << 24 | (uint32_t) collection[9] << 16 | (uint32_t) collection[10] << 8 | collection[11];
            collection.clear();
        }

        if (piece.back() == 0xf7)
        {
            if (! collection.empty() && ! appendReceivedLocked (collection.data(), collection.size()))
                return;
            // The next F0 7E message sets the flag again, so a dump continues after its name
            // message.
            dumpFlag = false;
            collection.clear();
        }
    }

    // Adds bytes to the received data; false when receiving had to stop because the data grew too large.
    bool appendReceivedLocked (const uint8_t* bytes, size_t size)
    {
        if (received.size() + size > settings.maxReceiveBytes)
        {
            receiveStopLocked();
            // With receiving off, the remaining pieces of this packet would otherwise be read as
            // replies to a send.
            dropRestOfInput = true;
            post ([mb = (int) (settings.maxReceiveBytes >> 20)] (TransferView& v)
                  { v.setStatusText ("Receiving stopped: more than " + juce::String (mb) + " MB arrived. What came before is in the list."); });
            return false;
        }

        received.insert (received.end(), bytes, bytes + size);
        return true;
    }

    void sendReplyLocked (uint8_t subId)
    {
        // Device and packet number come from the receiver's last message, cut to the 7 bits a
        // SysEx data byte can hold.
        sendToOutputLocked ({ 0xf0, 0x7e, (uint8_t) (receiver.replyDevice() & 0x7f), subId, (uint8_t) (receiver.replyPacketNumber() & 0x7f), 0xf7 });
    }

    void finishEntryLocked()
    {
        if (received.empty())
            return;

        const auto format = settings.sdsFormat;
        // Only a dump still open announces more samples than arrived, and only WAV and AIFF images
        // carry such sizes.
        if (dumpFlag && (format == 2 || format == 3) && receiver.dumpOpen())
            repairTruncatedAudioImage (received);

        const auto name = makeReceivedFileName (dumpFlag, receivedName, format, receiveCounter);
        // A name belongs to one dump and must not pass to the next.
        if (dumpFlag)
            receivedName = 0;

        // The exchange leaves received empty for the next entry, while the view gets a shared,
        // unchangeable block.
        EntryBytes block = std::make_shared<const Bytes> (std::exchange (received, {}));

        post ([name, block] (TransferView& v)
              { v.addReceivedEntry (name, block); });
    }

    void receiveStopLocked()
    {
        if (! receiving)
            return;

        // Cleared first, so a second stop finds nothing to do.
        receiving = false;
        // Tells the instrument to stop a dump in progress, even when the handshake is ignored.
        if (dumpFlag)
            sendReplyLocked (0x7d);
        finishEntryLocked();

        post ([] (TransferView& v)
              {
            v.setReceiveButtonTitle ("Receive");
            v.setReceiveText ({}); });
    }
};

//==============================================================================
TransferEngine::TransferEngine (MidiService& midi, TransferView& view, MessageThreadCall toMessageThread)
    : core (std::make_shared<Core> (midi, view, std::move (toMessageThread)))
{
}

// A callback already running can keep Core alive beyond this object. Taking the mutex lets it
// finish its locked work, and closed turns away those that follow.
TransferEngine::~TransferEngine()
{
    const std::scoped_lock sl (core->lock);
    core->closed = true;
    core->mode = Mode::idle;
    ++core->generation;
    if (core->dataRequest != nullptr)
        core->dataRequest->complete = true;
    core->receiving = false;
    core->waiting = false;
}

bool TransferEngine::startMidi()
{
    const auto clientMade = rescanPorts();
    // Tried only after the setup succeeded.
    const auto privateMade = clientMade && core->midi.createPrivateDestination ("Troll");

    if (! clientMade)
        core->post ([text = "No MIDI available: " + core->midi.getProblem() + "."] (TransferView& v)
                    { v.setStatusText (text); });
    else if (! privateMade)
        core->post ([] (TransferView& v)
                    { v.setStatusText ("MIDI is available, but the tool's private MIDI destination could not be made."); });

    return clientMade && privateMade;
}

bool TransferEngine::rescanPorts()
{
    std::weak_ptr<Core> weak = core;
    // Runs before the mutex is taken, which the input callback needs as well.
    const auto ok = core->midi.setup ("Zq", [weak] (const uint8_t* bytes, int size)
                                      {
        if (auto c = weak.lock())
            c->handleInput (bytes, size); });

    const std::scoped_lock sl (core->lock);
    core->midiAvailable = ok;
    // The new port lists start at normal pace: keep the speed in effect for the chosen output.
    if (ok && core->outputChosenLocked())
        core->midi.setMaxSysExSpeed (core->chosenOutput - 1, sysExSpeedForFactor (core->speedFactor));
    return ok;
}

bool TransferEngine::isMidiAvailable() const
{
    const std::scoped_lock sl (core->lock);
    return core->midiAvailable;
}

juce::String TransferEngine::getMidiProblem() const { return core->midi.getProblem(); }

juce::StringArray TransferEngine::getSourceNames() const
{
    juce::StringArray names;
    for (const auto& e : core->midi.getSources())
        names.add (e.getDisplayName());
    return names;
}

juce::StringArray TransferEngine::getDestinationNames() const
{
    juce::StringArray names;
    for (const auto& e : core->midi.getDestinations())
        names.add (e.getDisplayName());
    return names;
}

bool TransferEngine::chooseInput (int item)
{
    const std::scoped_lock sl (core->lock);
    if (item < 0 || item > (int) core->midi.getSources().size())
        return false;

    // Item 0 is no input. A connection that fails also leaves 0 chosen, whereas an item out of
    // range changes nothing.
    if (item == 0)
    {
        core->midi.connectSource (-1);
        core->chosenInput = 0;
        return true;
    }

    if (! core->midi.connectSource (item - 1))
    {
        core->chosenInput = 0;
        return false;
    }
    core->chosenInput = item;
    return true;
}

bool TransferEngine::chooseOutput (int item)
{
    const std::scoped_lock sl (core->lock);
    if (item < 0 || item > (int) core->midi.getDestinations().size())
        return false;
    // Nothing is connected here; each send looks the port up by this number.
    core->chosenOutput = item;
    return true;
}

int TransferEngine::getChosenInput() const
{
    const std::scoped_lock sl (core->lock);
    return core->chosenInput;
}

int TransferEngine::getChosenOutput() const
{
    const std::scoped_lock sl (core->lock);
    return core->chosenOutput;
}

void TransferEngine::setSettings (const TransferSettings& settings)
{
    const std::scoped_lock sl (core->lock);
    // Takes effect during a running transfer too: the delay, for example, is read anew for every
    // piece.
    core->settings = settings;
}

TransferSettings TransferEngine::getSettings() const
{
    const std::scoped_lock sl (core->lock);
    return core->settings;
}

bool TransferEngine::startSend (std::vector<SendItem> items, int sampleNumber)
{
    const std::scoped_lock sl (core->lock);
    auto& c = *core;
    if (c.mode != Mode::idle || items.empty() || ! c.outputChosenLocked())
        return false;

    c.queue = std::move (items);
    c.queueNext = 0;
    c.startSampleNumber = c.sampleNumber = sampleNumber;
    c.notSent.clear();
    c.waitFlag = false;
    c.mode = Mode::rawSysEx;
    // Keeps late callbacks of an earlier send away from this one.
    ++c.generation;
    c.post ([] (TransferView& v)
            { v.setSendButtonTitle ("Stop!"); });
    // Even if no file gives anything to send, the result is true; the send is then already
    // finished and the view has been told.
    c.startNextFileLocked();
    return true;
}

void TransferEngine::stopSend()
{
    const std::scoped_lock sl (core->lock);
    core->finishLocked();
}

bool TransferEngine::isSending() const
{
    const std::scoped_lock sl (core->lock);
    return core->mode != Mode::idle;
}

bool TransferEngine::startReceive()
{
    const std::scoped_lock sl (core->lock);
    auto& c = *core;
    if (c.receiving || c.chosenInput <= 0 || c.chosenInput > (int) c.midi.getSources().size())
        return false;

    c.receiving = true;
    c.messageOpen = false;
    c.heldStart = false;
    c.dumpFlag = false;
    c.badPackets = 0;
    c.collection.clear();
    c.received.clear();
    // A fresh receiver forgets any dump left open by an earlier receive.
    c.receiver = zq::SdsReceiver();
    c.post ([] (TransferView& v)
            { v.setReceiveButtonTitle ("Stop!"); });
    return true;
}

void TransferEngine::stopReceive()
{
    const std::scoped_lock sl (core->lock);
    core->receiveStopLocked();
}

bool TransferEngine::isReceiving() const
{
    const std::scoped_lock sl (core->lock);
    return core->receiving;
}

void TransferEngine::turboCommand()
{
    const std::scoped_lock sl (core->lock);
    auto& c = *core;
    // At normal pace this only asks; the speed changes when the instrument's answer arrives.
    if (c.speedFactor == 10)
    {
        if (c.settings.turboLimit >= 0 && c.settings.turboLimit < numSpeedSteps)
            c.sendSpeedRequestLocked (c.settings.turboLimit);
        return;
    }

    // Going back does not wait for an answer: step 1 is requested and applied here at once.
    c.sendSpeedRequestLocked (1);
    c.applySpeedIndexLocked (1);
}

void TransferEngine::applySpeedIndex (int index)
{
    const std::scoped_lock sl (core->lock);
    core->applySpeedIndexLocked (index);
}

int TransferEngine::getSpeedFactor() const
{
    const std::scoped_lock sl (core->lock);
    return core->speedFactor;
}

void TransferEngine::sendSpeedAnnouncement()
{
    const std::scoped_lock sl (core->lock);
    core->sendToOutputLocked ({ 0xf0, 0x00, 0x20, 0x3c, 0x04, 0x00, 0x01, 0xf7 });
}

void TransferEngine::configurationAccepted()
{
    const std::scoped_lock sl (core->lock);
    core->applySpeedIndexLocked (1);
    core->sendToOutputLocked ({ 0xf0, 0x00, 0x20, 0x3c, 0x04, 0x00, 0x01, 0xf7 });
}

// Collects the texts under the mutex and calls the view after releasing it, so a view that calls
// back into the engine does not deadlock. These calls are not posted, so the timer must run on the
// view's thread.
void TransferEngine::statusTimerTick()
{
    juce::String status, receiveText;
    {
        const std::scoped_lock sl (core->lock);
        auto& c = *core;
        if (c.closed)
            return;

        const auto unit = c.mode == Mode::sampleDump ? "samples" : "bytes";
        if (c.mode != Mode::idle)
            status = "Sending file " + juce::String ((int) c.queueNext) + " of " + juce::String ((int) c.queue.size()) + ". "
                     + juce::String (c.position) + " " + unit + ".";
        if (c.receiving)
            receiveText = "Receiving. " + juce::String ((int64_t) c.received.size()) + " bytes.";
    }

    if (status.isNotEmpty())
        core->view.setStatusText (status);
    if (receiveText.isNotEmpty())
        core->view.setReceiveText (receiveText);
}
} // namespace dizoda::transfer
