// The yardstick for the standalone editor's start: a bare JUCE application with one window of the editor's size
// that paints a line of text. With "--opengl" on its command line its content is drawn through an OpenGL context
// attached the way the standalone editor attaches its own (component painting on), so that the two are compared
// like with like: the standalone draws through OpenGL wherever the display offers it.
//
// With "--opengl" the program ends with code 3 when its content was never painted through OpenGL, so that a
// benchmark never times the software renderer in its place. (On a display without GLX, JUCE's context takes the
// program down before that: the run fails either way.)
#include <juce_gui_basics/juce_gui_basics.h>

#if DIZODA_BARE_WINDOW_OPENGL
 #include <juce_opengl/juce_opengl.h>
#endif

#include <atomic>

namespace
{
std::atomic<bool> paintedThroughOpenGL { false };

struct Content : juce::Component
{
    explicit Content (bool useOpenGL)
    {
        setSize (1440, 852);
#if DIZODA_BARE_WINDOW_OPENGL
        if (useOpenGL)
        {
            openGL.setComponentPaintingEnabled (true);
            openGL.attachTo (*this);
        }
#else
        juce::ignoreUnused (useOpenGL);
#endif
    }

    ~Content() override
    {
#if DIZODA_BARE_WINDOW_OPENGL
        openGL.detach();
#endif
    }

    void paint (juce::Graphics& g) override
    {
#if DIZODA_BARE_WINDOW_OPENGL
        if (juce::OpenGLContext::getCurrentContext() == &openGL)
            paintedThroughOpenGL = true;
#endif
        g.fillAll (juce::Colours::darkgrey);
        g.setColour (juce::Colours::white);
        g.drawText ("Bare JUCE window", getLocalBounds(), juce::Justification::centred);
    }

#if DIZODA_BARE_WINDOW_OPENGL
    juce::OpenGLContext openGL;
#endif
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

    void initialise (const juce::String& commandLine) override
    {
        useOpenGL = commandLine.contains ("--opengl");
        window = std::make_unique<BareWindow>();
        window->setUsingNativeTitleBar (true);
        window->setContentOwned (new Content (useOpenGL), true);
        window->centreWithSize (window->getWidth(), window->getHeight());
        window->setVisible (true);
    }

    void shutdown() override
    {
        window = nullptr;
        if (useOpenGL && ! paintedThroughOpenGL)
            setApplicationReturnValue (3);
    }

private:
    std::unique_ptr<BareWindow> window;
    bool useOpenGL = false;
};
} // namespace

START_JUCE_APPLICATION (BareWindowApplication)
