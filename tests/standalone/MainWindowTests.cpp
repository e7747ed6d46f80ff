// The standalone's window in this process, on the test's own X server: its shutdown order with recording fakes,
// and the real window on the real engine in a fresh HOME.
#include "DizodaEditorApplication.h"
#include "EditorShell.h"
#include "MessagePump.h"
#include "PluginAudioProcessorEditorContainer.h"
#include "XSession.h"

#if DIZODA_STANDALONE_OPENGL
    #include "EditorOpenGLContext.h"
#endif

#include <set>

#include <BinaryData.h>

#include <gtest/gtest.h>

using dizoda::standalone::EditorWindow;

namespace
{
// Shared log of the fakes and the test. It sits outside both fakes because its last entry is
// pushed from the processor's destructor and is read after both are gone.
std::vector<std::string> events;

// Declared ahead because each fake needs the other: the editor keeps a reference to its processor,
// and the processor creates the editor. The editor's bodies that use the processor therefore
// follow the full definition of FakeProcessor.
struct FakeProcessor;

// Stands for the editor container: its destructor writes the window keys through the processor.
struct FakeEditor : juce::AudioProcessorEditor
{
    explicit FakeEditor (FakeProcessor& p);
    ~FakeEditor() override;
    FakeProcessor& owner;
};

// Stands for the engine: alive until its destructor marks the instrument disconnected.
struct FakeProcessor : juce::AudioProcessor
{
    ~FakeProcessor() override
    {
        alive = false;
        events.push_back ("processor marks the instrument disconnected");
    }

    // Records the state the editor finds at the moment of its own destruction. A dead processor is
    // reported first, then a missing parent; only an editor still inside its window logs its
    // screen position, for example "300, 200".
    void writeWindowKeys (const juce::Component& editor)
    {
        if (! alive)
            events.push_back ("editor writes into a dead processor");
        else if (editor.getParentComponent() == nullptr)
            events.push_back ("editor writes the window keys outside its window");
        else
            events.push_back ("editor writes the window keys at " + editor.getScreenPosition().toString().toStdString());
    }

    bool alive = true;
    // Static, so the count can be read after the processor is gone. It carries over between
    // windows, so a test has to set it to zero first.
    static inline int editorsDeleted = 0;

    const juce::String getName() const override { return "fake"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }
    // The caller owns the returned editor, as JUCE's createEditor requires; deleting it twice or
    // never would show in editorsDeleted.
    juce::AudioProcessorEditor* createEditor() override { return new FakeEditor (*this); }
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};

FakeEditor::FakeEditor (FakeProcessor& p) : juce::AudioProcessorEditor (p), owner (p)
{
    setSize (720, 426);
}

FakeEditor::~FakeEditor()
{
    // This has to happen in the destructor body: the Component base detaches from its parent only
    // afterwards, so the parent and the screen position can still be read here.
    owner.writeWindowKeys (*this);
    ++FakeProcessor::editorsDeleted;
}

// Points HOME at an empty folder for one test and puts the old value back at the end. Declare it
// before the window, so that on an early return from a failed ASSERT the window is destroyed while
// the folder still exists.
struct ScopedHome
{
    ScopedHome()
    {
        folder.createDirectory();
        // Copied into a String before setenv, because setenv may invalidate the pointer that
        // getenv returned.
        previous = std::getenv ("HOME");
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }
    ~ScopedHome()
    {
        setenv ("HOME", previous.toRawUTF8(), 1);
        folder.deleteRecursively();
    }
    juce::File folder { juce::File::createTempFile ("standalone-home") };
    juce::String previous;
};
} // namespace

TEST (StandaloneWindow, DeletesTheEditorOnceAndBeforeTheProcessor)
{
    events.clear();
    FakeProcessor::editorsDeleted = 0;
    // createTempFile only picks an unused name and creates nothing, so the window starts without
    // stored preferences. The last check of the test relies on this file staying absent.
    const auto noPreferences = juce::File::createTempFile ("absent.prefs");

    {
        // The inner block ends the window's life, so the log below already contains everything its
        // destruction caused.
        EditorWindow<FakeProcessor> window ("Dizoda Editor", juce::Colours::lightgrey, noPreferences);
        ASSERT_NE (window.getEditor(), nullptr);
        EXPECT_EQ (window.getContentComponent(), window.getEditor());
        EXPECT_EQ (window.getWidth(), 720);
        EXPECT_EQ (window.getHeight(), 426);

        // The window follows the editor's size.
        window.getEditor()->setSize (800, 474);
        EXPECT_EQ (window.getWidth(), 800);
        EXPECT_EQ (window.getHeight(), 474);

        // This is the position the editor must still see while it is being destroyed; it comes
        // back as "300, 200" in the log.
        window.setTopLeftPosition (300, 200);
    }

    // Comparing the whole vector checks the order and also rules out extra entries, such as a
    // second write by the editor or one into a dead processor.
    EXPECT_EQ (events, (std::vector<std::string> { "editor writes the window keys at 300, 200", "processor marks the instrument disconnected" }));
    EXPECT_EQ (FakeProcessor::editorsDeleted, 1);
    EXPECT_FALSE (noPreferences.exists());
}

TEST (StandaloneWindow, RealWindowOnTheEngineOpensCentredAndSavesItsPlaceOnClose)
{
    ScopedHome home;
    dizoda::registerEditorShell();
    // The AudioProcessor constructor takes its wrapperType from this setting, so it must be in
    // place before the window builds its engine. It is set back right afterwards, or processors
    // created later would count as standalone too.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    auto window = std::make_unique<DizodaEditorApplication::MainWindow>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

    EXPECT_EQ (window->getName(), "Dizoda Editor");
    EXPECT_EQ (window->getBackgroundColour(), juce::Colour (211, 211, 211));
    EXPECT_TRUE (window->isUsingNativeTitleBar());
    EXPECT_TRUE (window->isOnDesktop());
    EXPECT_FALSE (window->isResizable());
    const auto flags = window->getDesktopWindowStyleFlags();
    EXPECT_NE (flags & juce::ComponentPeer::windowHasMinimiseButton, 0);
    EXPECT_NE (flags & juce::ComponentPeer::windowHasCloseButton, 0);
    EXPECT_EQ (flags & juce::ComponentPeer::windowHasMaximiseButton, 0);
    EXPECT_TRUE (window->getProcessor().wrapperType == juce::AudioProcessor::wrapperType_Standalone);

    auto* editor = window->getEditor();
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (window->getContentComponent(), editor);
    EXPECT_EQ (window->getWidth(), editor->getWidth());
    EXPECT_EQ (window->getHeight(), editor->getHeight());

    // First start: centred on the display.
    const auto display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    // One pixel of tolerance covers integer halving: a 1001 wide window on a 1920 wide display,
    // placed at x 459, has its centre at 459 + 500 = 959 and not 960.
    EXPECT_NEAR (window->getBounds().getCentreX(), display.getCentreX(), 1);
    EXPECT_NEAR (window->getBounds().getCentreY(), display.getCentreY(), 1);

    // Two different values reveal swapped axes. Both lie between 50 and 1000, the range stored
    // positions are clamped to, so the next window can take them unchanged.
    window->setTopLeftPosition (321, 123);
    // Lets the native move arrive before the window closes. The result is not checked here; a move
    // that never arrived would show up in the saved keys below.
    dizoda::test::pumpUntil ([&] { return window->getScreenPosition() == juce::Point<int> (321, 123); }, 5000);
    window = nullptr;

    // Opened only after the window is destroyed, because closing is what writes the keys and this
    // object loads them from disk.
    juce::PropertiesFile saved (dizoda::standalone::getStandalonePreferencesFile(), dizoda::getPreferencesOptions (true));
    EXPECT_EQ (saved.getValue ("previousX"), "321");
    EXPECT_EQ (saved.getValue ("previousY"), "123");
    // The default is true, so a missing key fails as well: the key must be present and stored as
    // false.
    EXPECT_FALSE (saved.getBoolValue ("HardwareIsConnected", true));

    // The next window opens where this one closed.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    window = std::make_unique<DizodaEditorApplication::MainWindow>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    EXPECT_EQ (window->getPosition(), juce::Point<int> (321, 123));
    window = nullptr;
}

TEST (StandaloneWindow, IconsAreDrawnAtEverySize)
{
    for (auto [name, size] : { std::pair { "editorIcon_16_png", 16 }, { "editorIcon_32_png", 32 }, { "editorIcon_48_png", 48 },
                               { "editorIcon_256_png", 256 }, { "toolsIcon_16_png", 16 }, { "toolsIcon_32_png", 32 },
                               { "toolsIcon_48_png", 48 }, { "toolsIcon_256_png", 256 } })
    {
        SCOPED_TRACE (name);
        int bytes = 0;
        // Sets bytes to the length of the resource; a name that is not embedded gives null, which
        // ends the test before decoding.
        const auto* data = BinaryData::getNamedResource (name, bytes);
        ASSERT_NE (data, nullptr);
        const auto image = juce::ImageFileFormat::loadFrom (data, (size_t) bytes);
        EXPECT_EQ (image.getWidth(), size);
        EXPECT_EQ (image.getHeight(), size);
        EXPECT_TRUE (image.hasAlphaChannel());
        // Transparent corners, an opaque middle.
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
        EXPECT_EQ (image.getPixelAt (size / 2, size / 2).getAlpha(), 255);
    }

    EXPECT_EQ (getStandaloneWindowIcon().getWidth(), 256);
}

#if DIZODA_STANDALONE_OPENGL
namespace
{
// How many different colours a grid of samples over the picture finds: a drawn editor shows many, an undrawn
// (black or empty) one a few.
int coloursIn (const juce::Image& picture)
{
    // A set keeps one entry per ARGB value, so a plain area counts once however many samples fall
    // into it.
    std::set<juce::uint32> colours;
    // Samples every ninth pixel, starting at 4. A 720 x 426 picture gives 80 columns and 47 rows,
    // 3760 samples, ample for the threshold of 100 colours used below. An empty image skips the
    // loops and gives 0.
    for (int y = 4; y < picture.getHeight(); y += 9)
        for (int x = 4; x < picture.getWidth(); x += 9)
            colours.insert (picture.getPixelAt (x, y).getARGB());
    return (int) colours.size();
}
} // namespace

TEST (StandaloneWindow, EditorIsDrawnThroughOpenGLWhereTheDisplayOffersIt)
{
    ScopedHome home;
    dizoda::registerEditorShell();
    // Must precede the window, whose editor is expected to hold its context as soon as it is
    // built.
    dizoda::standalone::EditorOpenGLContext::useForStandaloneEditors();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    auto window = std::make_unique<DizodaEditorApplication::MainWindow>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

    // The window's editor is the container; the rendering context belongs to the editor inside it.
    auto* container = dynamic_cast<PluginAudioProcessorEditorContainer*> (window->getEditor());
    ASSERT_NE (container, nullptr);
    auto* context = dynamic_cast<dizoda::standalone::EditorOpenGLContext*> (container->getEditor()->renderingContext.get());
    ASSERT_NE (context, nullptr) << "the standalone editor keeps an OpenGL context";

    // The test's Xvfb offers GLX (Mesa): the context is attached and makes its native context once the editor shows.
    const bool offered = dizoda::standalone::EditorOpenGLContext::displayOffersOpenGL();
    EXPECT_TRUE (offered) << "the test's X server offers no OpenGL";
    EXPECT_EQ (context->isAttached(), offered);

    if (offered)
        EXPECT_TRUE (dizoda::test::pumpUntil ([&] { return context->hasNativeContext(); }, 20000));

    // Either way the window shows the editor.
    const auto display = juce::String (std::getenv ("DISPLAY"));
    // Kept outside the lambda so that the last grab is still there for the failure message and the
    // screenshot.
    juce::Image picture;
    EXPECT_TRUE (dizoda::test::pumpUntil ([&] {
        picture = dizoda::test::grabWindow (display, (unsigned long) (juce::pointer_sized_uint) window->getWindowHandle());
        return picture.isValid() && coloursIn (picture) > 100;
    }, 20000)) << "colours seen: " << (picture.isValid() ? coloursIn (picture) : 0);

    if (picture.isValid())
    {
        const auto folder = juce::File (DIZODA_STANDALONE_SCREENSHOTS);
        folder.createDirectory();
        const auto file = folder.getChildFile ("standalone-opengl.png");
        // FileOutputStream appends to an existing file, so a picture from an earlier run has to go
        // first.
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (picture, out);
    }

    // The editor lets the context go first when it is destroyed.
    window = nullptr;
    // The maker is static and would otherwise still apply to editors created by later tests.
    PluginAudioProcessorEditor::setStandaloneRenderingContextMaker (nullptr);
}

TEST (StandaloneWindow, WithoutOpenGLOnTheDisplayTheContextStaysDetached)
{
    // A display that cannot be reached offers no OpenGL: the context is not attached, so the component keeps
    // JUCE's software renderer.
    const juce::String previous (std::getenv ("DISPLAY"));
    // Changes the whole process's environment, so the old value is restored at the end for the
    // tests that follow.
    setenv ("DISPLAY", ":65000", 1);
    EXPECT_FALSE (dizoda::standalone::EditorOpenGLContext::displayOffersOpenGL());
    {
        // Declared before the context, so the context is destroyed first, while its component
        // still exists.
        juce::Component editor;
        dizoda::standalone::EditorOpenGLContext context (editor);
        EXPECT_FALSE (context.isAttached());
        // An attached OpenGL context installs itself as the component's cached image; null means
        // painting does not go through OpenGL.
        EXPECT_EQ (editor.getCachedComponentImage(), nullptr);
    }
    setenv ("DISPLAY", previous.toRawUTF8(), 1);
}
#endif
