#include "DizodaMidiPortHandlerApplication.h"

namespace dizoda::porthandler
{
DizodaMidiPortHandlerApplication::DizodaMidiPortHandlerApplication()
    : pipe::PipeConnection (pipe::PipeConnection::CallbackThread::messageThread)
{
}

DizodaMidiPortHandlerApplication::~DizodaMidiPortHandlerApplication()
{
    pipe::PipeConnection::disconnect();
    closeOutput();
    closeInput (2);
    closeInput (1);
}

std::unique_ptr<HandlerPortLayer> DizodaMidiPortHandlerApplication::createPortLayer (const juce::StringArray&)
{
    return createSystemHandlerPortLayer();
}

DizodaMidiPortHandlerApplication::Timing DizodaMidiPortHandlerApplication::getTiming (const juce::StringArray&)
{
    return {};
}

void DizodaMidiPortHandlerApplication::initialise (const juce::String&)
{
    const auto arguments = getCommandLineParameterArray();
    portLayer = createPortLayer (arguments);
    timing = getTiming (arguments);

    // The pipe first: the plug-in waits for it. What arrives is handled on this thread, after the scan below.
    // When the pipe cannot be made, the first keep-alive fails and the handler quits.
    createPipe (arguments.isEmpty() ? juce::String (pipe::basePipeName) : arguments[0], pipe::pipeTimeoutMs);

    inputNames = portLayer->getInputNames();
    outputNames = portLayer->getOutputNames();
    startTimer (keepAliveTimer, timing.keepAliveMs);
}

void DizodaMidiPortHandlerApplication::shutdown()
{
    stopTimer (keepAliveTimer);
    stopTimer (quitAfterLostTimer);
    quit();
}

void DizodaMidiPortHandlerApplication::systemRequestedQuit()
{
    closeInput (1);
    closeOutput();
    quit();
}

//==============================================================================
void DizodaMidiPortHandlerApplication::connectionMade()
{
    stopTimer (quitAfterLostTimer);
}

void DizodaMidiPortHandlerApplication::connectionLost()
{
    startTimer (quitAfterLostTimer, timing.quitAfterLostMs);
}

// A client that goes away without "quit" leaves the handler with its ports for one whole keep-alive period: its
// next keep-alive is due that long after the client went, and finds no one unless a processor of the same plug-in
// has come to take it over meanwhile (a host that destroys and creates instances in a row). The handler, and so
// this grace period, lives in a process of its own, and ends by itself.
void DizodaMidiPortHandlerApplication::peerLeft()
{
    peersLeftSeen = getNumPeersLeft();
    startTimer (keepAliveTimer, timing.keepAliveMs);
}

void DizodaMidiPortHandlerApplication::messageReceived (const juce::MemoryBlock& message)
{
    const auto payload = pipe::splitPayload (message);

    if (payload.kind == pipe::midiKind || payload.kind == pipe::midiAlternativeKind)
    {
        if (payload.body.getSize() == 0)
            return;

        const juce::MidiMessage midi (payload.body.getData(), (int) payload.body.getSize(), 0.0);
        const juce::ScopedLock lock (portLock);

        if (output != nullptr)
            output->sendMessageNow (midi);

        return;
    }

    if (payload.kind != pipe::textKind)
        return;

    const auto command = pipe::parseCommand (payload.getText());

    switch (command.type)
    {
        case pipe::Command::Type::quit:
            quit();
            break;

        case pipe::Command::Type::openMidiOut:
            reply (openMidiOut (command.portName) ? pipe::text::openMidiOutOK : pipe::text::openMidiOutFail);
            break;

        case pipe::Command::Type::openMidiIn:
            reply (openMidiIn (command.portName, command.slot) ? pipe::text::openMidiInOK
                                                               : pipe::text::openMidiInFail);
            break;

        case pipe::Command::Type::none:
            break;
    }
}

void DizodaMidiPortHandlerApplication::reply (const char* text)
{
    if (isPeerAttached())
        sendMessage (pipe::makeTextPayload (text));
}

void DizodaMidiPortHandlerApplication::timerCallback (int timerId)
{
    if (timerId == quitAfterLostTimer)
    {
        stopTimer (quitAfterLostTimer);
        quit();
    }
    else if (timerId == keepAliveTimer)
    {
        // A client that left just now (its peerLeft is on its way here) has its grace period started then.
        if (! sendMessage (pipe::makeKeepAlivePayload()) && peersLeftSeen == getNumPeersLeft())
        {
            stopTimer (keepAliveTimer);
            quit();
        }
    }
}

//==============================================================================
template <typename Opener>
bool DizodaMidiPortHandlerApplication::tryToOpen (Opener&& opener)
{
    for (int count = 0;; count += 10)
    {
        if (opener())
            return true;

        juce::Time::waitForMillisecondCounter (juce::Time::getMillisecondCounter() + 10);

        if (count >= timing.openRetryForMs)
            return false;
    }
}

bool DizodaMidiPortHandlerApplication::openMidiOut (const juce::String& name)
{
    closeOutput();

    return tryToOpen ([&]
                      {
        auto opened = portLayer->openOutput (outputNames.indexOf (name));

        if (opened == nullptr)
            return false;

        const juce::ScopedLock lock (portLock);
        output = std::move (opened);
        outputName = name;
        return true; });
}

bool DizodaMidiPortHandlerApplication::openMidiIn (const juce::String& name, int slot)
{
    if (slot != 1 && slot != 2)
        return false;

    closeInput (slot);

    if (slot == 2 && name == pipe::text::noKeyboardController)
        return true;

    return tryToOpen ([&]
                      {
        auto opened = portLayer->openInput (inputNames.indexOf (name), *this);

        if (opened == nullptr)
            return false;

        if (slot == 1)
        {
            instrumentInput = std::move (opened);
            instrumentInputName = name;
            instrumentInput->start();
        }
        else
        {
            {
                const juce::ScopedLock lock (portLock);
                kbControllerInput = std::move (opened);
                kbControllerInputName = name;
                thruSource = kbControllerInput.get();
            }

            kbControllerInput->start();
        }

        return true; });
}

void DizodaMidiPortHandlerApplication::closeInput (int slot)
{
    std::unique_ptr<MidiInputPort> closing;

    {
        const juce::ScopedLock lock (portLock);

        if (slot == 1)
        {
            closing = std::move (instrumentInput);
        }
        else
        {
            closing = std::move (kbControllerInput);
            thruSource = nullptr;
        }
    }

    // Deleting an input waits for its callback to finish, so it happens outside the lock.
    closing.reset();
}

void DizodaMidiPortHandlerApplication::closeOutput()
{
    std::unique_ptr<MidiOutputPort> closing;

    {
        const juce::ScopedLock lock (portLock);
        closing = std::move (output);
    }

    closing.reset();
}

//==============================================================================
void DizodaMidiPortHandlerApplication::handleIncomingMidiMessage (MidiInputPort* source,
                                                                  const juce::MidiMessage& message)
{
    {
        // The keyboard controller plays the instrument directly; its MIDI never goes to the editor.
        const juce::ScopedLock lock (portLock);

        if (source != nullptr && source == thruSource)
        {
            if (output != nullptr)
                output->sendMessageNow (message);

            return;
        }
    }

    if (isPeerAttached())
        sendMessage (pipe::makeMidiPayload (message.getRawData(), (size_t) message.getRawDataSize()));
}

void DizodaMidiPortHandlerApplication::handlePartialSysexMessage (MidiInputPort*, const juce::uint8*, int numBytesSoFar, double)
{
    sendMessage (pipe::makeTextPayload (juce::String (pipe::text::numBytesSoFar) + juce::String (numBytesSoFar)));
}
} // namespace dizoda::porthandler
