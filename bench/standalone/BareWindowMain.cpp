// The yardstick for the standalone editor's start: a bare JUCE application with one window of the editor's size
// that paints a line of text.
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
struct Content : juce::Component
{
    Content() { setSize (1440, 852); }
    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colours::darkgrey);
        g.setColour (juce::Colours::white);
        g.drawText ("Bare JUCE window", getLocalBounds(), juce::Justification::centred);
    }
};

// The window's close button and a window manager's close request end the application, as any application's do.
struct BareWindow : juce::DocumentWindow
{
    BareWindow()
        : juce::DocumentWindow ("Bare JUCE Window", juce::Colours::lightgrey,
                                juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton)
    {
    }

    void closeButtonPressed() override { juce::JUCEApplication::getInstance()->systemRequestedQuit(); }
};

class BareWindowApplication : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "Bare JUCE Window"; }
    const juce::String getApplicationVersion() override { return "1.0"; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String&) override
    {
        window = std::make_unique<BareWindow>();
        window->setUsingNativeTitleBar (true);
        window->setContentOwned (new Content(), true);
        window->centreWithSize (window->getWidth(), window->getHeight());
        window->setVisible (true);
    }

    void shutdown() override { window = nullptr; }

private:
    std::unique_ptr<BareWindow> window;
};
} // namespace

START_JUCE_APPLICATION (BareWindowApplication)
