/*
 * Provides the MIDI ports an engine sends and receives through, in two forms: the machine's
 * devices, and devices that exist only in memory. In the system form, input goes from a JUCE
 * device through a small adapter to the listener, while output goes through a queued ALSA
 * sequencer sender instead of JUCE's output. In the in-memory form, the layer and the ports it
 * opened share one state object, so a port can outlive its layer. Injected input is looked up
 * under the state's lock and delivered under the lock of each open port; sent output is looked up
 * the same way and handed to a sink with no lock held. A new processor gets a system layer unless
 * a test has put its own in place.
 */
#include "MidiPortLayer.h"

#include "AlsaSequencerPort.h"

#include <map>
#include <mutex>

#include <unistd.h>

namespace dizoda
{
juce::StringArray MidiPortLayer::numberDuplicateNames (juce::StringArray names)
{
    // The counter k restarts for each i, so different names are numbered independently: with (A,
    // B, A, B), i = 0 turns the third entry into "A 2" and i = 1 turns the fourth into "B 2". Only
    // entries behind i are renamed, so a name already passed stays as it is, but a renamed entry
    // is compared again when i reaches it.
    for (int i = 0; i < names.size(); ++i)
    {
        const auto name = names[i];
        int k = 0;

        for (int j = i + 1; j < names.size(); ++j)
            if (names[j] == name)
                names.set (j, name + " " + juce::String (k++ + 2));
    }

    return names;
}

//==============================================================================
namespace
{
    // Guards testLayer, which may be set on one thread while a processor is being made on another.
    std::mutex testLayerLock;
    std::shared_ptr<MidiPortLayer> testLayer;
} // namespace

std::shared_ptr<MidiPortLayer> MidiPortLayer::getLayerForNewProcessor()
{
    {
        // The lock covers only the look at testLayer; a system layer is made after it is released.
        // Processors share one test layer, while without one each call makes a new system layer.
        std::lock_guard<std::mutex> g (testLayerLock);

        if (testLayer != nullptr)
            return testLayer;
    }

    return createSystemLayer();
}

void MidiPortLayer::setLayerForNewProcessorsForTesting (std::shared_ptr<MidiPortLayer> layer)
{
    // A null layer brings the system layer back for later processors; those that already hold a
    // layer keep it.
    std::lock_guard<std::mutex> g (testLayerLock);
    testLayer = std::move (layer);
}

//==============================================================================
namespace
{
    // ALSA's sequencer is only ever opened through its device file, or through the file that makes the kernel
    // load it: with neither there, every open fails (after loading the card's configuration and printing why), so
    // the list is empty without asking.
    bool sequencerDeviceIsMissing()
    {
        // F_OK asks whether the file exists, not whether it may be opened, so a device without
        // permission still gets as far as the scan. Either file is enough to count as present.
        return ::access ("/dev/snd/seq", F_OK) != 0 && ::access ("/dev/aloadSEQ", F_OK) != 0;
    }

    class SystemLayer final : public MidiPortLayer
    {
    public:
        juce::Array<juce::MidiDeviceInfo> getInputs() override
        {
            // Checked on each scan, so a sequencer that appears later is found without a new
            // layer.
            return sequencerDeviceIsMissing() ? juce::Array<juce::MidiDeviceInfo>() : juce::MidiInput::getAvailableDevices();
        }

        juce::Array<juce::MidiDeviceInfo> getOutputs() override
        {
            return sequencerDeviceIsMissing() ? juce::Array<juce::MidiDeviceInfo>() : juce::MidiOutput::getAvailableDevices();
        }

        std::unique_ptr<InputPort> openInput (const juce::String& identifier, InputListener& listener) override
        {
            // The port is made before the device because JUCE needs the callback object when it
            // opens the device. If the open fails, the port is deleted again with a null device,
            // which its destructor allows for.
            auto port = std::make_unique<SystemInput> (listener);
            port->device = juce::MidiInput::openDevice (identifier, port.get());
            return port->device != nullptr ? std::move (port) : nullptr;
        }

        std::unique_ptr<OutputPort> openOutput (const juce::String& identifier) override
        {
            // JUCE writes a SysEx as one sequencer event and drops the error when the sequencer refuses it: the
            // output goes through the shared sender instead, which the transfer tool and the port handler use too.
            for (const auto& d : juce::MidiOutput::getAvailableDevices())
            {
                // The scan is needed for the device's name: the port reports it through
                // getDeviceInfo. An identifier that the scan no longer has ends in nullptr.
                if (d.identifier != identifier)
                    continue;

                // Filled by the open but not passed on: the caller learns of a failure only
                // through the nullptr.
                juce::String problem;

                if (auto client = seq::AlsaOutputClient::open (identifier, "Dizoda Editor", problem))
                    return std::make_unique<SystemOutput> (d, std::move (client));

                return nullptr;
            }

            return nullptr;
        }

    private:
        struct SystemInput final : public InputPort, public juce::MidiInputCallback
        {
            explicit SystemInput (InputListener& l)
                : listener (l) {}
            // The callbacks are stopped while the listener reference and this object are still
            // whole. The device is null here when openInput could not open it.
            ~SystemInput() override
            {
                if (device != nullptr)
                    device->stop();
            }

            // These three use the device unchecked: openInput hands out a port only once its
            // device is open.
            juce::MidiDeviceInfo getDeviceInfo() const override { return device->getDeviceInfo(); }
            void start() override { device->start(); }
            void stop() override { device->stop(); }

            void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& m) override
            {
                listener.handleIncomingMidi (this, m);
            }

            void handlePartialSysexMessage (juce::MidiInput*, const juce::uint8* data, int n, double t) override
            {
                listener.handlePartialSysex (this, data, n, t);
            }

            // Held by reference, so the listener must outlive the port.
            InputListener& listener;
            std::unique_ptr<juce::MidiInput> device;
        };

        struct SystemOutput final : public OutputPort
        {
            SystemOutput (juce::MidiDeviceInfo i, std::unique_ptr<seq::EventPort> port)
                : info (std::move (i)), output (std::move (port)) {}
            juce::MidiDeviceInfo getDeviceInfo() const override { return info; }
            // An empty callback: the caller does not ask for the outcome.
            void sendMessageNow (const juce::MidiMessage& m) override { send (m, {}); }

            void send (const juce::MidiMessage& m, SendDone done) override
            {
                output.send (m.getRawData(), (size_t) m.getRawDataSize(), std::move (done));
            }

            juce::MidiDeviceInfo info;
            seq::QueuedMidiOutput output;
        };
    };
} // namespace

std::unique_ptr<MidiPortLayer> MidiPortLayer::createSystemLayer() { return std::make_unique<SystemLayer>(); }

//==============================================================================
struct VirtualMidiPortLayer::State
{
    struct Device
    {
        juce::MidiDeviceInfo info;
        Sink sink;
    };

    // One open input as the injector sees it; the port clears the listener (under the endpoint's lock) when it
    // is deleted, so a delivery never reaches a deleted listener and deletion waits for a running delivery.
    struct Endpoint
    {
        std::mutex lock;
        InputListener* listener = nullptr;
        InputPort* port = nullptr;
        // Atomic because start and stop write it without the endpoint's lock. So stop does not
        // wait for a running delivery; only deleting the port does.
        std::atomic<bool> started { false };
    };

    // Guards the members below. It is not recursive, so code that holds it must not call a method
    // that takes it.
    mutable std::mutex lock;
    std::vector<Device> inputs, outputs;
    // One input may be opened several times, and each port has its own endpoint here. A key may
    // keep an empty list after its ports have closed.
    std::map<juce::String, std::vector<std::shared_ptr<Endpoint>>> openInputs;
    int numOpenOutputs = 0;
    // Shared by inputs and outputs and never counted back: an input added first is "virtual-in-1"
    // and an output added next "virtual-out-2", and a removed device's number is not used again.
    int nextId = 1;

    // The caller must hold the lock, and use the result only while holding it: adding or removing
    // a device may move or destroy the entry.
    const Device* find (const std::vector<Device>& list, const juce::String& id) const
    {
        for (auto& d : list)
            if (d.info.identifier == id)
                return &d;
        return nullptr;
    }

    // Returns a copy of the list, so delivery runs without the state's lock and the shared
    // pointers keep the endpoints alive meanwhile. A removed device gives an empty list even while
    // ports on it are still open.
    std::vector<std::shared_ptr<Endpoint>> endpointsOf (const juce::String& id)
    {
        std::lock_guard<std::mutex> g (lock);
        if (find (inputs, id) == nullptr)
            return {};
        return openInputs[id];
    }
};

class VirtualMidiPortLayer::VirtualInput final : public InputPort
{
public:
    VirtualInput (std::shared_ptr<State> s, juce::MidiDeviceInfo i, InputListener& l)
        : state (std::move (s)), info (std::move (i)), endpoint (std::make_shared<State::Endpoint>())
    {
        // The endpoint is filled before it is put in the list, so an injector never finds it half
        // made.
        endpoint->listener = &l;
        endpoint->port = this;
        std::lock_guard<std::mutex> g (state->lock);
        state->openInputs[info.identifier].push_back (endpoint);
    }

    ~VirtualInput() override
    {
        {
            // Taken off the list first, so no new delivery finds the endpoint. One that copied the
            // list before still holds it, and is either waited for at the lock below or finds the
            // listener null. A listener must therefore not delete its own port from within a
            // callback, since the delivery holds that lock.
            std::lock_guard<std::mutex> g (state->lock);
            auto& list = state->openInputs[info.identifier];
            list.erase (std::remove (list.begin(), list.end(), endpoint), list.end());
        }
        std::lock_guard<std::mutex> g (endpoint->lock);
        endpoint->listener = nullptr;
    }

    juce::MidiDeviceInfo getDeviceInfo() const override { return info; }
    void start() override { endpoint->started = true; }
    void stop() override { endpoint->started = false; }

    std::shared_ptr<State> state;
    juce::MidiDeviceInfo info;
    std::shared_ptr<State::Endpoint> endpoint;
};

class VirtualMidiPortLayer::VirtualOutput final : public OutputPort
{
public:
    VirtualOutput (std::shared_ptr<State> s, juce::MidiDeviceInfo i)
        : state (std::move (s)), info (std::move (i))
    {
        std::lock_guard<std::mutex> g (state->lock);
        ++state->numOpenOutputs;
    }

    ~VirtualOutput() override
    {
        std::lock_guard<std::mutex> g (state->lock);
        --state->numOpenOutputs;
    }

    juce::MidiDeviceInfo getDeviceInfo() const override { return info; }

    void sendMessageNow (const juce::MidiMessage& m) override
    {
        // The sink is looked up at each send, so a changed sink also applies to ports already
        // open, and a message to a removed output or one without a sink is dropped. It is copied
        // and called after the lock is released, so a sink may itself call the layer.
        Sink sink;
        {
            std::lock_guard<std::mutex> g (state->lock);
            if (auto* d = state->find (state->outputs, info.identifier))
                sink = d->sink;
        }

        if (sink)
            sink (m);
    }

    std::shared_ptr<State> state;
    juce::MidiDeviceInfo info;
};

VirtualMidiPortLayer::VirtualMidiPortLayer()
    : state (std::make_shared<State>()) {}
VirtualMidiPortLayer::~VirtualMidiPortLayer() = default;

juce::String VirtualMidiPortLayer::addInput (const juce::String& name)
{
    std::lock_guard<std::mutex> g (state->lock);
    juce::MidiDeviceInfo info (name, "virtual-in-" + juce::String (state->nextId++));
    state->inputs.push_back ({ info, {} });
    return info.identifier;
}

juce::String VirtualMidiPortLayer::addOutput (const juce::String& name, Sink sink)
{
    std::lock_guard<std::mutex> g (state->lock);
    juce::MidiDeviceInfo info (name, "virtual-out-" + juce::String (state->nextId++));
    state->outputs.push_back ({ info, std::move (sink) });
    return info.identifier;
}

// Ports open on the device stay open and counted until their owners delete them, but injections no
// longer reach them.
void VirtualMidiPortLayer::removeInput (const juce::String& identifier)
{
    std::lock_guard<std::mutex> g (state->lock);
    auto& v = state->inputs;
    v.erase (std::remove_if (v.begin(), v.end(), [&] (auto& d)
                             { return d.info.identifier == identifier; }),
             v.end());
}

void VirtualMidiPortLayer::removeOutput (const juce::String& identifier)
{
    std::lock_guard<std::mutex> g (state->lock);
    auto& v = state->outputs;
    v.erase (std::remove_if (v.begin(), v.end(), [&] (auto& d)
                             { return d.info.identifier == identifier; }),
             v.end());
}

// An unknown identifier changes nothing. Identifiers are unique, so the sink is moved at most
// once.
void VirtualMidiPortLayer::setOutputSink (const juce::String& identifier, Sink sink)
{
    std::lock_guard<std::mutex> g (state->lock);
    for (auto& d : state->outputs)
        if (d.info.identifier == identifier)
            d.sink = std::move (sink);
}

// Calls deliver for each endpoint that is started and still has a listener, on the caller's
// thread, and returns true if there was at least one. The endpoint's lock is held during the call,
// which makes the port's destructor wait; the state's lock is not, so a listener may add devices
// or open ports.
template <typename Deliver>
static bool deliverTo (const std::vector<std::shared_ptr<VirtualMidiPortLayer::State::Endpoint>>& endpoints, Deliver&& deliver)
{
    bool delivered = false;
    for (auto& e : endpoints)
    {
        std::lock_guard<std::mutex> g (e->lock);
        if (e->listener != nullptr && e->started)
        {
            deliver (*e->listener, e->port);
            delivered = true;
        }
    }
    return delivered;
}

bool VirtualMidiPortLayer::inject (const juce::String& inputIdentifier, const juce::MidiMessage& message)
{
    return deliverTo (state->endpointsOf (inputIdentifier),
                      [&] (InputListener& l, InputPort* port)
                      { l.handleIncomingMidi (port, message); });
}

bool VirtualMidiPortLayer::injectPartialSysex (const juce::String& inputIdentifier, const juce::uint8* data, int numBytesSoFar)
{
    // Injected parts carry no time of their own, so the timestamp is 0.
    return deliverTo (state->endpointsOf (inputIdentifier),
                      [&] (InputListener& l, InputPort* port)
                      { l.handlePartialSysex (port, data, numBytesSoFar, 0.0); });
}

// Counts ports, not devices: two ports open on one input count as 2, and empty lists left by
// closed ports add nothing.
int VirtualMidiPortLayer::getNumOpenInputs() const
{
    std::lock_guard<std::mutex> g (state->lock);
    int n = 0;
    for (auto& entry : state->openInputs)
        n += (int) entry.second.size();
    return n;
}

int VirtualMidiPortLayer::getNumOpenOutputs() const
{
    std::lock_guard<std::mutex> g (state->lock);
    return state->numOpenOutputs;
}

juce::Array<juce::MidiDeviceInfo> VirtualMidiPortLayer::getInputs()
{
    std::lock_guard<std::mutex> g (state->lock);
    juce::Array<juce::MidiDeviceInfo> result;
    for (auto& d : state->inputs)
        result.add (d.info);
    return result;
}

juce::Array<juce::MidiDeviceInfo> VirtualMidiPortLayer::getOutputs()
{
    std::lock_guard<std::mutex> g (state->lock);
    juce::Array<juce::MidiDeviceInfo> result;
    for (auto& d : state->outputs)
        result.add (d.info);
    return result;
}

std::unique_ptr<MidiPortLayer::InputPort> VirtualMidiPortLayer::openInput (const juce::String& identifier, InputListener& listener)
{
    // The info is copied out because the found entry may go once the lock is released. The lock
    // must be released before the port is made, since the port's constructor takes it again to
    // register itself.
    juce::MidiDeviceInfo info;
    {
        std::lock_guard<std::mutex> g (state->lock);
        auto* d = state->find (state->inputs, identifier);
        if (d == nullptr)
            return nullptr;
        info = d->info;
    }
    return std::make_unique<VirtualInput> (state, info, listener);
}

std::unique_ptr<MidiPortLayer::OutputPort> VirtualMidiPortLayer::openOutput (const juce::String& identifier)
{
    // Copied and unlocked first as in openInput: the port's constructor takes the same lock to
    // raise the count of open outputs.
    juce::MidiDeviceInfo info;
    {
        std::lock_guard<std::mutex> g (state->lock);
        auto* d = state->find (state->outputs, identifier);
        if (d == nullptr)
            return nullptr;
        info = d->info;
    }
    return std::make_unique<VirtualOutput> (state, info);
}
} // namespace dizoda
