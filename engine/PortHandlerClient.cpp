#include "PortHandlerClient.h"

#include "EmbeddedPortHandler.h"
#include "HostKind.h"
#include "PipeConnection.h"
#include "PluginProcessor.h"
#include "PortHandlerDeployment.h"

namespace
{
struct TestSettings
{
    std::mutex lock;
    bool direct = false;
    juce::MemoryBlock handlerBytes;
    std::function<void (const juce::String&, const juce::String&)> warn;
};

TestSettings& testSettings()
{
    static TestSettings settings;
    return settings;
}
} // namespace

void PortHandlerClient::setDirectTransportForTesting (bool direct)
{
    const std::lock_guard<std::mutex> l (testSettings().lock);
    testSettings().direct = direct;
}

void PortHandlerClient::setHandlerBytesForTesting (const juce::MemoryBlock& bytes)
{
    const std::lock_guard<std::mutex> l (testSettings().lock);
    // A handler left running for the bytes before serves no processor of the new ones.
    dizoda::PipeMidiTransport::forgetLeftHandlers();

    // An empty block is not copied: JUCE's copy would hand memcpy a null pointer.
    if (bytes.isEmpty())
        testSettings().handlerBytes.reset();
    else
        testSettings().handlerBytes = bytes;
}

void PortHandlerClient::setWarningFunctionForTesting (std::function<void (const juce::String&, const juce::String&)> warn)
{
    const std::lock_guard<std::mutex> l (testSettings().lock);
    testSettings().warn = std::move (warn);
}

dizoda::HandlerBytes PortHandlerClient::installExecutables (PluginAudioProcessor& processor)
{
    dizoda::HandlerBytes handler;

    {
        const std::lock_guard<std::mutex> l (testSettings().lock);

        if (testSettings().direct)
            return handler;

        // The test's bytes stay in place until the test ends, like the embedded ones for the program's life.
        handler.data = testSettings().handlerBytes.getData();
        handler.size = testSettings().handlerBytes.getSize();
    }

    const bool carried = handler.size == 0;

    if (carried)
    {
        const auto embedded = dizoda::getEmbeddedPortHandler();
        handler.data = embedded.data;
        handler.size = embedded.size;
    }

    // The carried handler is read in full by the first processor only, while the file stays as it found it.
    // A file that cannot be written (the folder is not writable) is left as it is, and the handler is not started.
    const auto deployed = carried ? dizoda::deployCarriedPortHandler (processor.dataFolder, handler.data, handler.size)
                                  : dizoda::deployPortHandler (processor.dataFolder, handler.data, handler.size);

    if (deployed == dizoda::DeploymentResult::failed)
        handler.problem = "The MIDI port handler could not be installed at "
                          + dizoda::getPortHandlerExecutable (processor.dataFolder).getFullPathName() + ".";

    return handler;
}

int PortHandlerClient::chooseAndStartTransport (PluginAudioProcessor& processor, const dizoda::HandlerBytes& handler)
{
    std::function<void (const juce::String&, const juce::String&)> warn;

    {
        const std::lock_guard<std::mutex> l (testSettings().lock);

        if (testSettings().direct)
            return dizoda::directTransportMode;

        warn = testSettings().warn;
    }

    // The warning reaches the musician through the editor, which may not exist yet.
    if (! warn)
        warn = [&processor] (const juce::String& title, const juce::String& text) { processor.reportProblem (title, text); };

    auto& preferences = *processor.getPropertiesFile();
    const auto mode = dizoda::chooseTransport (preferences, dizoda::detectHostKind() == dizoda::HostKind::abletonLive);
    preferences.saveIfNeeded();

    if (mode == dizoda::pipeTransportMode)
    {
        // The constructor does not wait for the handler: it is checked and started on the connection's own thread,
        // and the probe and anything sent meanwhile go out as soon as it attaches.
        // A handler of the same file and bytes that a processor of this plug-in left running moments ago (a host
        // loading a project, or scanning) is taken over on that thread instead, with nothing compared or started.
        const auto executable = dizoda::getPortHandlerExecutable (processor.dataFolder);
        const dizoda::PipeMidiTransport::HandlerIdentity identity { executable.getFullPathName(), handler.data, handler.size };

        dizoda::startPortHandlerInBackground (
            executable, handler, preferences,
            [&] (const juce::String& pipeName, std::function<int()> startHandler, std::function<void()> whenUnreachable)
            { return processor.startPipeTransportInBackground (pipeName, identity, std::move (startHandler), std::move (whenUnreachable)); },
            warn);
    }
    else if (mode == dizoda::childProcessTransportMode)
    {
        processor.startChildProcessTransport (processor.dataFolder.getChildFile ("Dizoda MidiPortHandlerChildProcess(x64)"));
    }

    return mode;
}
