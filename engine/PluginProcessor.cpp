#include "PluginProcessor.h"

#include "AbletonVSTAutomationLoopFixer.h"
#include "AutomationTimers.h"
#include "CsvTableReader.h"
#include "CubaseChecker.h"
#include "OutsideInput.h"
#include "PortHandlerClient.h"

#include <BinaryData.h>
#include <mutex>
#include <set>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
// Shared by every processor of this loaded module.
std::mutex& instanceLock()
{
    static std::mutex lock;
    return lock;
}

dizoda::InstanceCounters& instanceCounters()
{
    static dizoda::InstanceCounters counters;
    return counters;
}

constexpr int portWatchTimer = 4;
constexpr int portWatchPeriodMs = 5000;
constexpr int presetMessageSize = 756;
constexpr juce::uint32 stateXmlMagic = 0x21324356;

// The settings block as hosts give it back: marker, length, UTF-8 text up to the length, the data's end or a zero
// (as JUCE's binary XML form reads it), checked before it is parsed.
std::unique_ptr<juce::XmlElement> readSettingsBlock (const juce::uint8* data, size_t size)
{
    if (size <= 8 || juce::ByteOrder::littleEndianInt (data) != stateXmlMagic)
        return {};

    const auto* text = data + 8;
    auto length = juce::jmin ((size_t) juce::ByteOrder::littleEndianInt (data + 4), size - 8);
    if (const auto* zero = std::memchr (text, 0, length))
        length = (size_t) (static_cast<const juce::uint8*> (zero) - text);

    return dizoda::outside::xml (text, length, dizoda::outside::Kind::pluginState).xml;
}

// Read once per process and never changed: each processor takes copies of its own.
const juce::ValueTree& globalSettingsTable()
{
    static const auto table = PluginAudioProcessor::createValueTreeFromCsvBinary (BinaryData::PREFERENCES_csv, BinaryData::PREFERENCES_csvSize);
    return table;
}

const juce::ValueTree& cvSpecialValuesTable()
{
    static const auto table = []
    {
        juce::ValueTree tree ("CVSpecialValues");
        dizoda::fillCvSpecialValues (tree);
        return tree;
    }();
    return table;
}
} // namespace

//==============================================================================
// What the data folder's set-up has to tell the musician goes to the editor once per process: instances that find
// the same thing (a read-only folder, a settings file they may not open) say it only once.
void PluginAudioProcessor::reportStartupNotices()
{
    static std::mutex toldLock;
    static std::set<juce::String> told;

    for (const auto& notice : startupLog.getNotices())
    {
        {
            const std::lock_guard<std::mutex> l (toldLock);

            if (! told.insert (notice.text).second)
                continue;
        }

        reportProblem (notice.title, notice.text);
    }
}

//==============================================================================
PluginAudioProcessor::PluginAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    , parametersManager (BinaryData::PARAMETERS_csv, BinaryData::PARAMETERS_csvSize, ParametersManager::ReadOnce {})
{
    // Count the instance and give it the next number.
    {
        const std::lock_guard<std::mutex> sl (instanceLock());
        instanceID = dizoda::countNewInstance (instanceCounters());
    }

    // The data folder and its paths.
    paths = dizoda::DataFolderPaths::forDataFolder (dizoda::DataFolderPaths::getDefaultDataFolder());
    dataFolder = paths.dataFolder;
    presetsLibraryFolder = paths.presetsLibraryFolder;

    dizoda::HandlerBytes handler;

    if (! isStandaloneBuild())
        handler = PortHandlerClient::installExecutables (*this);

    // Folders, the category file and both default preferences files.
    categoriesFile = paths.categoriesFile;
    dizoda::layOutDataFolder (paths, startupLog);

    // The build's own preferences, with every absent key given its default.
    propertiesFile = dizoda::openPreferences (paths, isStandaloneBuild(), startupLog);
    dizoda::applyPreferenceDefaults (*propertiesFile, paths, startupLog);
    propertiesFile->addChangeListener (&hostMidiSettings);
    reportStartupNotices();
    hostMidiSettings.refresh();

    globalSettings = globalSettingsTable().createCopy();

    // The factory presets, when their folder is missing or holds no sub-folder.
    if (dizoda::factoryPresetsNeedExtraction (paths.factoryFolder))
        dizoda::extractFactoryPresets (BinaryData::Zelk_Music_zip, (size_t) BinaryData::Zelk_Music_zipSize, paths.presetsLibraryFolder, startupLog);

    // The transport: direct ports unless the port-handler client chooses another one.
    transportMode = isStandaloneBuild() ? 0 : PortHandlerClient::chooseAndStartTransport (*this, handler);

    if (transport == nullptr)
        createDirectTransport();

    transportMode = transport->getMode();

    rescanMidiPorts();
    startTimer (portWatchTimer, portWatchPeriodMs);

    panelLibrarian = nullptr;
    presetReader = std::make_unique<SysexReader>();
    currentPreset = -1;
    bankMSB = bankLSB = nrpnMSB = nrpnLSB = dataMSB = dataLSB = currentNrpnID = 0;

    messageHandler = std::make_unique<Messagehandler> (this);
    startHostChanges();
    automationTimers = std::make_unique<AutomationTimers> (this);
    automationLoopFixer = std::make_unique<AbletonVSTAutomationLoopFixer> (this);

    ccMapping = dizoda::restoreCcMapping (*propertiesFile);

    stateRestoredAndLoaded = false;
    sendingEnabled = true;

    cvSpecialValues.copyPropertiesFrom (cvSpecialValuesTable(), nullptr);
    static const auto names = std::make_shared<const ParameterNameMap> (parametersManager.getParameterTree());
    parameterIndexByName = names;

    // Last: every object the MIDI input thread reaches exists now.
    openRememberedMidiPorts();
}

PluginAudioProcessor::~PluginAudioProcessor()
{
    // A port's answer still on its way to the message thread finds no processor to complete.
    portAnswersWanted->store (false);

    // What the host queued until now still goes out, here; nothing after it: the cancel request comes last.
    stopHostChanges();
    flushHostChanges();

    {
        const std::lock_guard<std::mutex> sl (instanceLock());
        dizoda::uncountInstance (instanceCounters(), instanceID);
    }

    stopMainInput();

    // Kept as the instrument's own rule: any instance going away marks the instrument disconnected.
    propertiesFile->setValue ("HardwareIsConnected", false);
    propertiesFile->saveIfNeeded();

    {
        const juce::ScopedLock sl (presetLock);
        presetReader.reset();
    }

    closeTransport();
    stopTimer (portWatchTimer);
    stopTimer (1);
    cancellGet();

    closePorts();

    propertiesFile->removeChangeListener (&hostMidiSettings);
}

//==============================================================================
bool PluginAudioProcessor::isStandaloneBuild() const
{
    return wrapperType == wrapperType_Standalone;
}

dizoda::InstanceCounters PluginAudioProcessor::getInstanceCounters()
{
    const std::lock_guard<std::mutex> sl (instanceLock());
    return instanceCounters();
}

bool PluginAudioProcessor::applyInstanceRuleForEditor()
{
    bool reactivated = false, becameActive = false;

    {
        const std::lock_guard<std::mutex> sl (instanceLock());
        const auto decision = dizoda::decideOnEditorOpening (instanceCounters(), instanceID, stateRestoredAndLoaded);
        reactivated = decision.active && ! pluginInstanceIsActive;
        becameActive = reactivated || (decision.active && instanceCounters().activeInstanceID != instanceID);
        instanceCounters().activeInstanceID = decision.activeInstanceID;
        pluginInstanceIsActive = decision.active;
    }

    // An instance that was inactive may have lost its output with a restored state: open its ports again.
    if (reactivated)
        openRememberedMidiPorts();

    return becameActive;
}

void PluginAudioProcessor::startSetupPageGlobalsRequest()
{
    const juce::ScopedLock editorGuard (editorLock);

    // The setup page asks the instrument for its globals soon after its instance took over the instrument.
    if (editor != nullptr)
        editor->startSetupPageTimer (SetupPageTimer::globalsRequest, setupPageGlobalsDelayMs);
}

int PluginAudioProcessor::getParameterIDFromName (const juce::String& name) const
{
    return parameterIndexByName != nullptr ? parameterIndexByName->getParameterIDFromName (name) : -1;
}

juce::ValueTree PluginAudioProcessor::createValueTreeFromCsvBinary (const void* data, int size)
{
    return CsvTableReader::createValueTreeFromCsvBinary (data, size, CsvTableReader::Variant::processor);
}

bool PluginAudioProcessor::createFileAndFillFromMemory (const juce::String& path, const char* data, size_t size)
{
    return dizoda::createFileAndFillFromMemory (juce::File (path), data, size);
}

//==============================================================================
const juce::String PluginAudioProcessor::getName() const { return "Dizoda Editor"; }

void PluginAudioProcessor::prepareToPlay (double, int) {}

void PluginAudioProcessor::releaseResources() {}

void PluginAudioProcessor::reset() {}

double PluginAudioProcessor::getTailLengthSeconds() const { return 0.0; }

bool PluginAudioProcessor::acceptsMidi() const { return true; }

bool PluginAudioProcessor::producesMidi() const { return true; }

bool PluginAudioProcessor::silenceInProducesSilenceOut() const { return false; }

const juce::String PluginAudioProcessor::getInputChannelName (int channelIndex) const { return juce::String (channelIndex + 1); }

const juce::String PluginAudioProcessor::getOutputChannelName (int channelIndex) const { return juce::String (channelIndex + 1); }

bool PluginAudioProcessor::isInputChannelStereoPair (int) const { return true; }

bool PluginAudioProcessor::isOutputChannelStereoPair (int) const { return true; }

void PluginAudioProcessor::HostMidiSettings::refresh()
{
    if (auto* prefs = processor.propertiesFile.get())
    {
        hostIsMidiInput = prefs->getValue ("DefaultMidiInput") == "DAW";
        echoMidiFromHost = prefs->containsKey ("EchoMIDIFromHost") && prefs->getBoolValue ("EchoMIDIFromHost");
    }
}

void PluginAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    // The two settings are kept in step with the preferences on the message thread; nothing here reads the file.
    // Host MIDI is only queued here: the engine thread hands it to the incoming handler and echoes it, in order.
    if (! midiMessages.isEmpty())
        pushHostMidi (midiMessages);

    // The host's audio passes unchanged; outputs without an input are cleared.
    const int numOutputs = juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels());

    for (int channel = getTotalNumInputChannels(); channel < numOutputs; ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());
}

//==============================================================================
int PluginAudioProcessor::getNumParameters() { return parametersManager.getNumParameters(); }

// A parameter's identity for the plug-in formats is its unique table name ("p_Filter_Cutoff"): LV2 needs a valid,
// distinct name per parameter, which the bare index is not.
juce::String PluginAudioProcessor::getParameterID (int index)
{
    return parametersManager.getParameterIdentifier (index);
}

const juce::String PluginAudioProcessor::getParameterName (int index) { return parametersManager.getParameterName (index); }

float PluginAudioProcessor::getParameter (int index) { return parametersManager.getHostValue (index); }

// A host's "reset to default" (and an LV2 host's initial values) must give the table's default, not 0.
float PluginAudioProcessor::getParameterDefaultValue (int index) { return parametersManager.getDefaultHostValue (index); }

const juce::String PluginAudioProcessor::getParameterText (int index) { return parametersManager.getParameterText (index); }

//==============================================================================
int PluginAudioProcessor::getNumPrograms() { return parametersManager.getNumPrograms(); }

int PluginAudioProcessor::getCurrentProgram() { return currentProgram; }

void PluginAudioProcessor::setCurrentProgram (int index) { currentProgram = index; }

const juce::String PluginAudioProcessor::getProgramName (int index)
{
    return parametersManager.getProgramName (index);
}

void PluginAudioProcessor::changeProgramName (int, const juce::String&) {}

//==============================================================================
void PluginAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // The state holds every change the host made before asking for it.
    flushHostChanges();

    {
        const juce::ScopedLock sl (presetLock);
        presetReader->fillMemoryFromPreset();
        destData = presetReader->sysexData;
    }

    // Written by hand so the block is exactly what hosts have always stored: marker, length, one line of XML
    // without a declaration, and a terminating zero.
    const juce::String xml = juce::String ("<PLUGINSETTINGS pluginInstanceIsActive=\"")
                             + (pluginInstanceIsActive ? "1" : "0") + "\"/>";
    const auto length = (juce::uint32) xml.getNumBytesAsUTF8();

    juce::MemoryOutputStream out (destData, true);
    out.writeInt ((int) stateXmlMagic);
    out.writeInt ((int) length);
    out.write (xml.toRawUTF8(), length);
    out.writeByte (0);
}

void PluginAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes < presetMessageSize)
        return;

    const auto* bytes = static_cast<const juce::uint8*> (data);

    if (sizeInBytes > presetMessageSize)
    {
        if (auto xml = readSettingsBlock (bytes + presetMessageSize, (size_t) (sizeInBytes - presetMessageSize)))
        {
            if (xml->hasTagName ("PLUGINSETTINGS"))
            {
                const bool wasActive = pluginInstanceIsActive;
                pluginInstanceIsActive = xml->getIntAttribute ("pluginInstanceIsActive", pluginInstanceIsActive ? 1 : 0) != 0;

                if (! pluginInstanceIsActive)
                    closeOutputOfInactiveInstance();
                else if (! wasActive)
                    startSetupPageGlobalsRequest();
            }
        }
    }

    if (bytes[0] != 0xf0 || bytes[presetMessageSize - 1] != 0xf7)
        return;

    // Decoded into a reader of its own first: a preset that does not decode leaves the current one as it was.
    SysexReader restored;

    if (! restored.fillPresetFromMemory (juce::MemoryBlock (bytes, presetMessageSize)))
        return;

    {
        const juce::ScopedLock sl (presetLock);
        *presetReader = restored;
    }

    if (restored.getPresetName().isNotEmpty() && pluginInstanceIsActive)
    {
        loadPreset (restored, false);
        sendToPanelSound();
        stateRestoredAndLoaded = true;
    }

    parametersChanged = true;
}

void PluginAudioProcessor::closeOutputOfInactiveInstance()
{
    transport->closeOutput();
}

//==============================================================================
bool PluginAudioProcessor::hasEditor() const
{
    CubaseChecker checker (propertiesFile.get());
    return getEditorFactory() != nullptr;
}

juce::AudioProcessorEditor* PluginAudioProcessor::createEditor()
{
    const bool becameActive = applyInstanceRuleForEditor();

    EditorServices* mainEditor = nullptr;
    auto* container = createEditorContainer (*this, mainEditor);

    {
        const juce::ScopedLock editorGuard (editorLock);
        editor = mainEditor;
    }

    if (becameActive)
        startSetupPageGlobalsRequest();

    return container;
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
