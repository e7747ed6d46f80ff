#pragma once

#include "DizodaVersions.h"
#include "EditorWindow.h"
#include "PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

// "Dizoda Editor Standalone": the whole editor without a host. One window holds one engine processor (which reaches
// the instrument through its direct MIDI ports) and its editor; no audio device, no menu bar. One copy runs per user
// (the entry point holds the lock, see InstanceLock.h), and it gives way to a plug-in editor: when one opens, the
// editor's hand-over probe shows its message and then asks this application to quit.
class DizodaEditorApplication : public juce::JUCEApplication
{
public:
    DizodaEditorApplication() = default;
    ~DizodaEditorApplication() override;

    static constexpr const char* applicationName = "Dizoda Editor Standalone";
    static constexpr const char* applicationVersion = dizoda::versions::standalone;
    static constexpr const char* windowTitle = "Dizoda Editor";

    const juce::String getApplicationName() override { return applicationName; }
    const juce::String getApplicationVersion() override { return applicationVersion; }

    // JUCE's own single-instance check locks a file in /var/tmp that every user shares: a file left there by one
    // user would keep every other user's editor from starting, and two users could not run the editor at once.
    // The entry point keeps one instance per user instead (InstanceLock), before this application is made.
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String& commandLine) override;
    void systemRequestedQuit() override;

    class MainWindow : public dizoda::standalone::EditorWindow<PluginAudioProcessor>
    {
    public:
        MainWindow();
        void closeButtonPressed() override;

        // JUCE's light grey.
        static juce::Colour backgroundColour() { return juce::Colours::lightgrey; }
    };

    MainWindow* getMainWindow() const noexcept { return mainWindow.get(); }

private:
    std::unique_ptr<MainWindow> mainWindow;
};

// The window icon: the larger of the application's two icons.
juce::Image getStandaloneWindowIcon();
