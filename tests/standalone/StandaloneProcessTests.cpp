// "Dizoda Editor Standalone" as a real process on the test's own X server, with a fresh HOME and a private runtime
// folder of its own: it starts and shows its window (a picture is written to the build folder), quits on a close
// request with its preferences written, lets no second copy run, and gives way to a plug-in editor.
#include "EditorFixture.h"
#include "MessagePump.h"
#include "XSession.h"

#include <gtest/gtest.h>

using namespace dizoda::test;

namespace
{
// Starting the engine under the sanitizers on a loaded machine takes a while; these are upper bounds, not waits.
constexpr int startTimeoutMs = 120000;
constexpr int exitTimeoutMs = 60000;

const juce::String windowTitle = "Dizoda Editor";
const juce::String handOverTitle = "Warning : Zelk Dizoda";

bool waitFor (const std::function<bool()>& condition, int timeoutMs)
{
    return pumpUntil (condition, timeoutMs);
}

// The no-connection overlay's Continue button is the only light lavender the editor shows.
int countOverlayButtonPixels (const juce::Image& image)
{
    int count = 0;
    for (int y = 0; y < image.getHeight(); y += 2)
        for (int x = 0; x < image.getWidth(); x += 2)
        {
            const auto c = image.getPixelAt (x, y);
            if (c.getRed() > 120 && c.getBlue() > 160 && c.getBlue() - c.getRed() > 25 && c.getBlue() - c.getGreen() > 25)
                ++count;
        }
    return count;
}

class StandaloneProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (home.createDirectory());
        ASSERT_TRUE (runtime.createDirectory());
        ::chmod (runtime.getFullPathName().toRawUTF8(), 0700);
        display = juce::String (std::getenv ("DISPLAY"));
        ASSERT_TRUE (display.isNotEmpty());
    }

    void TearDown() override
    {
        programs.clear();
        home.deleteRecursively();
        runtime.deleteRecursively();
    }

    Process& launch() { return launch (runtime.getFullPathName()); }

    Process& launch (const juce::String& runtimeFolder)
    {
        programs.push_back (std::make_unique<Process> (
            juce::StringArray { DIZODA_STANDALONE_PROGRAM },
            environmentWith ({ "HOME=" + home.getFullPathName(), "XDG_RUNTIME_DIR=" + runtimeFolder, "DISPLAY=" + display,
                               "ASAN_OPTIONS=detect_leaks=0" })));
        return *programs.back();
    }

    // The editor may put its window on a new native window after it first showed (always-on-top is a property of
    // the native window here), so windows are looked up by their title each time, never kept by their id.
    TopLevelWindow waitForWindow (const juce::String& title, int timeoutMs = startTimeoutMs)
    {
        TopLevelWindow found;
        waitFor ([&] {
            const auto windows = findWindows (display, title);
            if (windows.isEmpty())
                return false;
            found = windows.getFirst();
            return true;
        }, timeoutMs);
        return found;
    }

    // The editor's window once it has its place and has drawn itself: the native window appears at 128 x 128 in
    // the corner before it takes the editor's size and position.
    TopLevelWindow waitForDrawnWindow (const juce::String& title)
    {
        TopLevelWindow found;
        waitFor ([&] {
            found = waitForWindow (title);
            if (found.id == 0)
                return false;
            const auto picture = grabWindow (display, found.id);
            return picture.isValid() && countOverlayButtonPixels (picture) > 20
                   && findWindows (display, title).getFirst().bounds == found.bounds;
        }, startTimeoutMs);
        return found;
    }

    // Asks the window with this title to close, as a window manager would, until the program has ended. JUCE puts
    // a window on a new native window when it changes its always-on-top state, and a request that reached the
    // window just replaced is lost, so the request is repeated for whichever window holds the title now.
    bool closeUntilEnded (const juce::String& title, Process& program, int& exitCode)
    {
        auto nextRequest = 0.0;
        const bool ended = waitFor ([&] {
            if (! program.isRunning())
                return true;

            if (juce::Time::getMillisecondCounterHiRes() >= nextRequest)
            {
                const auto windows = findWindows (display, title);
                if (! windows.isEmpty())
                    requestClose (display, windows.getFirst().id);
                nextRequest = juce::Time::getMillisecondCounterHiRes() + 2000.0;
            }
            return false;
        }, exitTimeoutMs);

        return ended && program.waitForExit (0, exitCode);
    }

    juce::File preferencesFile() const
    {
        return home.getChildFile (".config/Zelk Music Inc./Dizoda/Dizoda Editor Standalone.prefs");
    }

    juce::File home { juce::File::createTempFile ("standalone-home") };
    juce::File runtime { juce::File::createTempFile ("standalone-runtime") };
    juce::String display;
    std::vector<std::unique_ptr<Process>> programs;
};
} // namespace

TEST_F (StandaloneProgram, StartsShowsItsWindowAndQuitsOnCloseWithItsPreferencesWritten)
{
    auto& program = launch();
    ASSERT_TRUE (program.started());

    const auto window = waitForWindow (windowTitle);
    ASSERT_NE (window.id, 0u) << "no window titled \"Dizoda Editor\" appeared";

    // Without a MIDI device the editor covers itself with its no-connection message.
    juce::Image picture;
    EXPECT_TRUE (waitFor ([&] {
        picture = grabWindow (display, waitForWindow (windowTitle).id);
        return picture.isValid() && countOverlayButtonPixels (picture) > 20;
    }, startTimeoutMs));
    ASSERT_TRUE (picture.isValid());

    const juce::File folder (DIZODA_STANDALONE_SCREENSHOTS);
    folder.createDirectory();
    const auto png = folder.getChildFile ("standalone-window.png");
    png.deleteFile();
    {
        juce::FileOutputStream out (png);
        ASSERT_TRUE (out.openedOk());
        juce::PNGImageFormat().writeImageToStream (picture, out);
    }

    const auto shown = waitForWindow (windowTitle);
    int exitCode = -1;
    ASSERT_TRUE (closeUntilEnded (windowTitle, program, exitCode));
    EXPECT_EQ (exitCode, 0);

    juce::PropertiesFile saved (preferencesFile(), dizoda::getPreferencesOptions (true));
    EXPECT_EQ (saved.getIntValue ("previousX"), shown.bounds.getX());
    EXPECT_EQ (saved.getIntValue ("previousY"), shown.bounds.getY());
    EXPECT_FALSE (saved.getBoolValue ("HardwareIsConnected", true));

    // The next start opens where this one closed.
    auto& again = launch();
    TopLevelWindow reopened;
    EXPECT_TRUE (waitFor ([&] {
        reopened = waitForWindow (windowTitle);
        return reopened.bounds.getPosition() == shown.bounds.getPosition();
    }, startTimeoutMs)) << "the window reopened at " << reopened.bounds.getPosition().toString();
    ASSERT_TRUE (closeUntilEnded (windowTitle, again, exitCode));
}

TEST_F (StandaloneProgram, ASecondLaunchOpensNoWindowAndEnds)
{
    auto& first = launch();
    const auto window = waitForDrawnWindow (windowTitle);
    ASSERT_NE (window.id, 0u);

    auto& second = launch();
    int exitCode = -1;
    ASSERT_TRUE (second.waitForExit (exitTimeoutMs, exitCode));
    EXPECT_EQ (exitCode, 0);

    const auto windows = findWindows (display, windowTitle);
    ASSERT_EQ (windows.size(), 1);
    EXPECT_EQ (windows.getFirst().bounds, window.bounds);
    EXPECT_TRUE (first.isRunning());

    ASSERT_TRUE (closeUntilEnded (windowTitle, first, exitCode));
    EXPECT_EQ (exitCode, 0);
}

TEST_F (StandaloneProgram, GivesWayToAPluginEditorAfterItsMessageIsDismissed)
{
    // The host: this process, with a runtime folder of its own that the standalone shares (same user, same session).
    EditorRigOptions options;
    options.variant = Variant::plugin;
    EditorRig host (options);
    const juce::String sharedRuntime (std::getenv ("XDG_RUNTIME_DIR"));
    ASSERT_TRUE (sharedRuntime.isNotEmpty());

    auto& program = launch (sharedRuntime);
    ASSERT_NE (waitForWindow (windowTitle).id, 0u);

    // A plug-in editor opens.
    host.openEditor();
    ASSERT_TRUE (host.editor()->handOverPipeCreated);

    // The standalone's probe finds the editor within about a second and says why it quits; it waits for the message
    // to be dismissed.
    const auto message = waitForWindow (handOverTitle);
    ASSERT_NE (message.id, 0u) << "the standalone showed no hand-over message";
    EXPECT_TRUE (program.isRunning());

    int exitCode = -1;
    ASSERT_TRUE (closeUntilEnded (handOverTitle, program, exitCode));
    EXPECT_EQ (exitCode, 0);

    // The plug-in editor is left as it was; the standalone saved its place as on any close.
    EXPECT_FALSE (host.editor()->showsInactiveOverlay);
    juce::PropertiesFile saved (preferencesFile(), dizoda::getPreferencesOptions (true));
    EXPECT_TRUE (saved.containsKey ("previousX"));
    EXPECT_FALSE (saved.getBoolValue ("HardwareIsConnected", true));
}
