// The "Zq" transfer tool: sends and receives SysEx files and sample dumps, converts WAV and AIFF files.
#include "DizodaVersions.h"
#include "MainWindow.h"

#include <midi/AlsaMidiService.h>

namespace
{
// With ZQ_SCREENSHOT set to a folder, the program writes pictures of both windows and its status text there,
// then quits: the check that it starts on a machine without MIDI (run under Xvfb by the tests).
void writeScreenshots (zq::MainWindow& window, const juce::File& folder)
{
    folder.createDirectory();
    auto& main = window.getMain();
    const auto save = [&folder] (juce::Component& c, const char* name)
    {
        const auto image = c.createComponentSnapshot (c.getLocalBounds());
        juce::FileOutputStream out (folder.getChildFile (name));
        if (out.openedOk())
        {
            out.setPosition (0);
            out.truncate();
            juce::PNGImageFormat().writeImageToStream (image, out);
        }
    };
    save (window, "zq-main.png");
    main.run (zq::command::configure);
    if (auto* config = main.getConfigComponent())
        save (*config, "zq-config.png");
    main.getCommands().perform (zq::command::close);
    folder.getChildFile ("zq-status.txt").replaceWithText (main.getStatusText());
}
} // namespace

class ZqApplication : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "Zq"; }
    const juce::String getApplicationVersion() override { return dizoda::versions::transferTool; }
    bool moreThanOneInstanceAllowed() override { return false; }

    void initialise (const juce::String&) override
    {
        auto content = std::make_unique<zq::MainComponent> (std::make_unique<dizoda::transfer::AlsaMidiService>(), zq::Preferences::defaultFile());
        auto* main = content.get();
        main->start();
        window = std::make_unique<zq::MainWindow> (std::move (content));
        window->setVisible (true);

        const auto shots = juce::SystemStats::getEnvironmentVariable ("ZQ_SCREENSHOT", {});
        if (shots.isNotEmpty())
            juce::Timer::callAfterDelay (1500, [this, shots]
                                         {
                if (window != nullptr)
                    writeScreenshots (*window, juce::File (shots));
                systemRequestedQuit(); });
    }

    void shutdown() override
    {
        if (window != nullptr)
            window->saveState();
        window = nullptr;
    }

    void systemRequestedQuit() override
    {
        if (window != nullptr)
            window->saveState();
        quit();
    }

private:
    std::unique_ptr<zq::MainWindow> window;
};

START_JUCE_APPLICATION (ZqApplication)
