// A plain editor that stands in for the editor shell: it applies the opening rules the engine relies on (request the
// instrument's edit buffer once, cover an inactive instance) and shows what the instance is doing.
#include "PluginProcessor.h"

namespace
{
class StandInEditor : public juce::AudioProcessorEditor, public EditorServices
{
public:
    explicit StandInEditor (PluginAudioProcessor& p)
        : juce::AudioProcessorEditor (p), processor (p)
    {
        setSize (720, 426);

        if (! processor.pluginInstanceIsActive)
        {
            setUiActive (false);
            return;
        }

        if (! processor.stateRestoredAndLoaded)
            processor.requestPanelSound();

        processor.stateRestoredAndLoaded = true;
    }

    ~StandInEditor() override
    {
        processor.editor = nullptr;
        processor.panelLibrarian = nullptr;
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (0xff1b1b1b));
        g.setColour (juce::Colour (200, 150, 50));
        g.setFont (juce::Font (28.0f));
        g.drawText (covered ? "Dizoda Editor is already running" : "Dizoda Editor",
                    getLocalBounds(),
                    juce::Justification::centred);
    }

    void postEditorCommand (int commandId) override { postCommandMessage (commandId); }
    void handleCommandMessage (int) override {}
    void startEditorTimer (int, int) override {}
    void triggerMidiLed() override {}
    void setMappingReceived (bool) override {}

    void setUiActive (bool shouldBeActive) override
    {
        if (shouldBeActive)
            return;

        covered = true;
        processor.pluginInstanceIsActive = false;
        repaint();
    }

private:
    PluginAudioProcessor& processor;
    bool covered = false;
};
} // namespace

juce::AudioProcessorEditor* createEditorContainer (PluginAudioProcessor& processor, EditorServices*& mainEditor)
{
    auto* editor = new StandInEditor (processor);
    mainEditor = editor;
    return editor;
}
