/*
 * Puts the main component into a desktop window, restores the frame kept in the preferences and
 * hands the final frame back for saving once.
 */
#include "MainWindow.h"

namespace zq
{
MainWindow::MainWindow (std::unique_ptr<MainComponent> content)
    : juce::DocumentWindow ("Zq", juce::Colour (0xffececec), juce::DocumentWindow::allButtons)
    , main (content.get())
{
    setUsingNativeTitleBar (true);
    setResizable (true, false);
    setMenuBar (main);
    setContentOwned (content.release(), true);

    const auto& s = main->getPreferences().settings;
    if (s.locationX < 0 || s.locationY < 0)
        centreWithSize (674, 373);
    else
    {
        const int w = s.windowW > 0 ? s.windowW : 674;
        const int h = s.windowH > 0 ? s.windowH : 373;
        setBounds (s.locationX, s.locationY, w, h);
        // A frame stored on a larger or since removed screen is moved back into the visible area.
        if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
            setBounds (getBounds().constrainedWithin (display->userArea));
    }
}

// The menu bar uses main as its model, so it is detached before the base class deletes main.
MainWindow::~MainWindow() { setMenuBar (nullptr); }

void MainWindow::saveState()
{
    // The close button, a quit request and shutdown can each lead here; the first call counts.
    if (saved)
        return;
    saved = true;
    main->quitting (getBounds());
}

void MainWindow::closeButtonPressed()
{
    saveState();
    juce::JUCEApplicationBase::quit();
}
} // namespace zq
