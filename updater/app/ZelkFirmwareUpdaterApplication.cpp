/*
 * Starts and ends the program around one window, whose menu opens the about box and the
 * preferences of its MainComponent. The close button asks the application to quit, and shutdown
 * then destroys the window.
 */
#include "ZelkFirmwareUpdaterApplication.h"
#include "UpdaterLog.h"

void ZelkFirmwareUpdaterApplication::initialise (const juce::String&)
{
    const juce::String deviceName ("Dizoda");
    vfu_log_enable (deviceName);
    mainWindow = std::make_unique<MainWindow> (getApplicationName(), deviceName);
}

void ZelkFirmwareUpdaterApplication::shutdown()
{
    vfu_log ("shutdown");
    vfu_log_stop();
    mainWindow = nullptr;
}

ZelkFirmwareUpdaterApplication::MainWindow::MainWindow (const juce::String& name, const juce::String& deviceName)
    : juce::DocumentWindow (name, juce::Colour (0xFFD3D3D3), juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton)
{
    setUsingNativeTitleBar (true);
    setResizable (false, false);
    auto* content = new MainComponent (deviceName);
    menuBar = std::make_unique<MenuBar> (content);
    // The bar is attached before the content, so its 24 pixels already count when the content sets
    // the window size.
    setMenuBar (menuBar.get(), 24);
    setContentOwned (content, true); // the window follows the content's size, menu bar included
    centreWithSize (getWidth(), getHeight());
    setVisible (true);
}

ZelkFirmwareUpdaterApplication::MainWindow::~MainWindow()
{
    // The window must let go of the menu model before it is deleted, and the model goes before the
    // content because it holds a plain pointer to it.
    setMenuBar (nullptr);
    menuBar = nullptr;
    clearContentComponent();
}

void ZelkFirmwareUpdaterApplication::MainWindow::closeButtonPressed()
{
    juce::JUCEApplication::getInstance()->systemRequestedQuit();
}

juce::PopupMenu ZelkFirmwareUpdaterApplication::MainWindow::MenuBar::getMenuForIndex (int, const juce::String&)
{
    juce::PopupMenu menu;
    menu.addItem (1, "About Dizoda Firmware Updater", true, false);
    menu.addSeparator();
    menu.addItem (2, TRANS ("Preferences..."), true, false);
    return menu;
}

void ZelkFirmwareUpdaterApplication::MainWindow::MenuBar::menuItemSelected (int menuItemID, int)
{
    // The numbers must match the item ids given in getMenuForIndex.
    if (menuItemID == 1)
        mainComponent->showAbout();
    else if (menuItemID == 2)
        mainComponent->showPreferences();
}
