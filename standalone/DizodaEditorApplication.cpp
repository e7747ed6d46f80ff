/*
 * Carries the standalone application from start to quit. initialise sets up what the editor needs
 * and then makes the window, whose base class builds the processor and its editor in the same
 * step, so every registration has to come before it. Closing the window only requests a quit; the
 * window is deleted later, in shutdown.
 */
#include "DizodaEditorApplication.h"

#include "EditorShell.h"

#if DIZODA_STANDALONE_OPENGL
    #include "EditorOpenGLContext.h"
#endif

#include <BinaryData.h>

DizodaEditorApplication::~DizodaEditorApplication()
{
    mainWindow = nullptr;
}

void DizodaEditorApplication::initialise (const juce::String&)
{
    mainWindow = nullptr;

    // The processor learns from its wrapper type that it runs in the standalone application (its own preferences
    // file, the direct MIDI transport, the editor's standalone variant).
    dizoda::registerEditorShell();
#if DIZODA_STANDALONE_OPENGL
    dizoda::standalone::EditorOpenGLContext::useForStandaloneEditors();
#endif
    // The AudioProcessor constructor picks this type up, and the processor is a member of the
    // window, so the type must be set before MainWindow is made. It is put back afterwards so that
    // no later processor counts as standalone.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    mainWindow = std::make_unique<MainWindow>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
}

void DizodaEditorApplication::shutdown()
{
    mainWindow = nullptr;
}

void DizodaEditorApplication::anotherInstanceStarted (const juce::String&) {}

void DizodaEditorApplication::systemRequestedQuit()
{
    quit();
}

//==============================================================================
DizodaEditorApplication::MainWindow::MainWindow()
    : EditorWindow (windowTitle, backgroundColour(), dizoda::standalone::getStandalonePreferencesFile())
{
    if (auto icon = getStandaloneWindowIcon(); icon.isValid())
        setIcon (icon);
}

void DizodaEditorApplication::MainWindow::closeButtonPressed()
{
    if (auto* app = juce::JUCEApplicationBase::getInstance())
        app->systemRequestedQuit();
}

//==============================================================================
juce::Image getStandaloneWindowIcon()
{
    return juce::ImageCache::getFromMemory (BinaryData::editorIcon_256_png, BinaryData::editorIcon_256_pngSize);
}
