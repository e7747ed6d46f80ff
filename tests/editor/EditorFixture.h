#pragma once

// An editor on a real processor with the simulated instrument behind the virtual ports, in a fresh HOME. Tests
// build and destroy the editor, drive its timers and command messages directly, read what the instrument and the
// host received and write screenshots into the build folder.
#include "EditorShell.h"
#include "PanelEditor.h"
#include "PanelExtended.h"
#include "PanelLibrarian.h"
#include "PanelMapping.h"
#include "PanelSequencer.h"
#include "PanelSetup.h"
#include "PipeConnection.h"
#include "PluginAudioProcessorEditorContainer.h"
#include "PluginEditor.h"
#include "ProcessorLinkSupport.h"

#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>

namespace dizoda::test
{
enum class Variant
{
    plugin,
    standalone
};

inline const char* toString (Variant v)
{
    return v == Variant::plugin ? "plugin" : "standalone";
}

// Makes processors built meanwhile believe they run in the given wrapper (the standalone application or a
// plug-in), as the editor decides its variant from the processor's wrapper at run time.
struct ScopedWrapperType
{
    explicit ScopedWrapperType (Variant variant)
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin (variant == Variant::standalone ? juce::AudioProcessor::wrapperType_Standalone
                                                                                     : juce::AudioProcessor::wrapperType_Undefined);
    }

    ~ScopedWrapperType() { juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined); }
};

// A fixed display, so the container sizes itself the same way with or without a screen.
struct ScopedDisplays
{
    explicit ScopedDisplays (juce::Rectangle<int> monitor = { 0, 0, 1920, 1080 }, juce::Rectangle<int> all = { 0, 0, 1920, 1080 })
    {
        PluginAudioProcessorEditorContainer::setDisplayAreaProvider ([monitor, all] (const juce::Component&) {
            return PluginAudioProcessorEditorContainer::DisplayAreas { monitor, all };
        });
    }

    ~ScopedDisplays() { PluginAudioProcessorEditorContainer::setDisplayAreaProvider (nullptr); }
};

// A private runtime folder of the test's own, so the hand-over pipe of one test never meets another test's
// (the pipe layer keeps its pipes in $XDG_RUNTIME_DIR/dizoda).
struct ScopedRuntimeFolder
{
    ScopedRuntimeFolder()
    {
        folder.createDirectory();
        ::chmod (folder.getFullPathName().toRawUTF8(), 0700);

        if (auto* old = std::getenv ("XDG_RUNTIME_DIR"))
            previous = old;

        setenv ("XDG_RUNTIME_DIR", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~ScopedRuntimeFolder()
    {
        if (previous.isNotEmpty())
            setenv ("XDG_RUNTIME_DIR", previous.toRawUTF8(), 1);
        else
            unsetenv ("XDG_RUNTIME_DIR");

        folder.deleteRecursively();
    }

    juce::File folder { juce::File::createTempFile ("dizoda-runtime") };
    juce::String previous;
};

// What a picture of the editor shows: read back from its file, it has the container's size, and every control the
// given component shows is drawn in it where the component laid it out (the control's own opaque pixels, drawn on
// their own, are found there). Pixels that a later sibling covers, or that lie under the frame strips or outside
// the component, are not compared. Returns the number of controls compared.
inline int expectPictureShows (const juce::File& picture, const PluginAudioProcessorEditorContainer& container, const juce::Component& component)
{
    const auto image = juce::ImageFileFormat::loadFrom (picture);
    EXPECT_TRUE (image.isValid()) << picture.getFullPathName();
    if (! image.isValid())
        return 0;

    EXPECT_EQ (image.getBounds(), container.getLocalBounds()) << picture.getFileName();

    const auto visible = container.getVisibleArea().getIntersection (container.getLocalArea (&component, component.getLocalBounds()));
    const juce::Image::BitmapData shot (image, juce::Image::BitmapData::readOnly);
    const auto& children = component.getChildren();
    int compared = 0;

    for (int i = 0; i < children.size(); ++i)
    {
        const auto* child = children[i];
        if (! child->isVisible() || child->getWidth() < 4 || child->getHeight() < 4)
            continue;

        const auto own = const_cast<juce::Component*> (child)->createComponentSnapshot (child->getLocalBounds(), true, 1.0f).convertedToFormat (juce::Image::ARGB);
        const juce::Image::BitmapData pixels (own, juce::Image::BitmapData::readOnly);
        const auto origin = container.getLocalPoint (child, juce::Point<int>());
        int opaque = 0, matching = 0;

        for (int y = 0; y < own.getHeight(); ++y)
            for (int x = 0; x < own.getWidth(); ++x)
            {
                const auto at = origin + juce::Point<int> (x, y);
                const auto colour = pixels.getPixelColour (x, y);
                if (colour.getAlpha() != 255 || ! visible.contains (at))
                    continue;

                bool covered = false;
                for (int j = i + 1; j < children.size() && ! covered; ++j)
                    covered = children[j]->isVisible() && container.getLocalArea (&component, children[j]->getBounds()).contains (at);
                if (covered)
                    continue;

                ++opaque;
                const auto seen = shot.getPixelColour (at.x, at.y);
                if (std::abs (seen.getRed() - colour.getRed()) <= 8 && std::abs (seen.getGreen() - colour.getGreen()) <= 8
                    && std::abs (seen.getBlue() - colour.getBlue()) <= 8)
                    ++matching;
            }

        // Controls with too few pixels of their own in view tell nothing.
        if (opaque < 20)
            continue;

        ++compared;
        EXPECT_GE (matching * 10, opaque * 9) << picture.getFileName() << ": " << child->getName() << " at "
                                              << container.getLocalArea (&component, child->getBounds()).toString() << " is not drawn there ("
                                              << matching << " of " << opaque << " pixels)";
    }

    return compared;
}

struct EditorRigOptions
{
    Variant variant = Variant::plugin;
    HostKind host = HostKind::other;
    std::function<void (juce::File)> prepareDataFolder;
};

class EditorRig
{
public:
    explicit EditorRig (EditorRigOptions options = {})
        : wrapper (options.variant),
          link (options.host, options.prepareDataFolder)
    {
        registerEditorShell();
        link.settle();
    }

    ~EditorRig() { closeEditor(); }

    PluginAudioProcessor& processor() { return *link.processor; }
    SimulatedInstrument& instrument() { return *link.instrument; }
    dizoda::PreferencesFile& prefs() { return *link.processor->getPropertiesFile(); }

    // Opens the editor the way a host does (the active-instance rule of createEditor runs).
    PluginAudioProcessorEditor& openEditor()
    {
        closeEditor();
        container.reset (link.processor->createEditor());
        answerDialogs (*editor());
        return *editor();
    }

    // Builds the container straight on the processor, leaving its flags as the test set them; the processor
    // learns the main editor as createEditor would make it.
    PluginAudioProcessorEditor& openEditorDirectly()
    {
        closeEditor();
        auto* c = new PluginAudioProcessorEditorContainer (link.processor.get());
        container.reset (c);
        const juce::ScopedLock editorGuard (link.processor->editorLock);
        link.processor->editor = c->getEditor();
        answerDialogs (*editor());
        return *editor();
    }

    void closeEditor() { container.reset(); }

    // The editor's dialogs, answered here: messages are recorded, a text or file question gets the prepared
    // answer (or is cancelled when there is none), menus are dismissed unless a choice is prepared, a quit is
    // counted.
    void answerDialogs (PluginAudioProcessorEditor& e)
    {
        e.dialogs.showMessage = [this] (const juce::String& title, const juce::String& text, std::function<void()> closed) {
            messagesShown.push_back (title + ": " + text);
            if (closed)
                closed();
        };
        e.dialogs.askOkCancel = [this] (const juce::String& title, const juce::String& text, std::function<void (bool)> answered) {
            messagesShown.push_back (title + ": " + text);
            if (answered)
                answered (okCancelAnswer);
        };
        e.dialogs.askForText = [this] (const juce::String&, const juce::String&, const juce::String&, std::function<void (juce::String)> accepted) {
            if (textAnswer.has_value() && accepted)
                accepted (*textAnswer);
        };
        e.dialogs.chooseFileToSave = [this] (const juce::String&, const juce::File&, const juce::String&, std::function<void (juce::File)> chosen) {
            if (fileAnswer.has_value() && chosen)
                chosen (*fileAnswer);
        };
        e.dialogs.showMenu = [this] (const juce::PopupMenu& menu, const juce::PopupMenu::Options&, std::function<void (int)> chosen) {
            menusShown.push_back (menu);
            if (chosen)
                chosen (menuAnswer);
        };
        e.dialogs.quitApplication = [this] { ++quitRequests; };
    }

    std::vector<juce::String> messagesShown;
    std::vector<juce::PopupMenu> menusShown;
    std::optional<juce::String> textAnswer;
    std::optional<juce::File> fileAnswer;
    int menuAnswer = 0;
    bool okCancelAnswer = false;
    int quitRequests = 0;

    PluginAudioProcessorEditorContainer* getContainer() const
    {
        return dynamic_cast<PluginAudioProcessorEditorContainer*> (container.get());
    }

    PluginAudioProcessorEditor* editor() const
    {
        auto* c = getContainer();
        return c != nullptr ? c->getEditor() : nullptr;
    }

    void fireTimer (int id) { editor()->timerCallback (id); }
    void sendCommand (int id) { editor()->handleCommandMessage (id); }

    // Waits until the instrument has handled everything and its answers have reached the processor.
    void settle() { link.settle(); }

    // Every message the instrument received from index `from` on, as bytes.
    std::vector<std::vector<int>> received (size_t from = 0) { return link.receivedBytes (from); }

    // How many received SysEx messages start with the given bytes.
    int countReceived (const std::vector<int>& prefix, size_t from = 0)
    {
        int n = 0;
        for (const auto& m : received (from))
            if (m.size() >= prefix.size() && std::equal (prefix.begin(), prefix.end(), m.begin()))
                ++n;
        return n;
    }

    // Writes a picture of the whole editor (container and all) to build/tests/editor/screenshots/<name>.png.
    juce::File screenshot (const juce::String& name)
    {
        juce::Component* whole = container.get();
        const auto folder = juce::File (DIZODA_EDITOR_SCREENSHOTS);
        folder.createDirectory();
        const auto file = folder.getChildFile (name + ".png");
        const auto image = whole->createComponentSnapshot (whole->getLocalBounds());
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (image, out);
        return file;
    }

    // Writes the picture and checks that it shows the component's controls where they are laid out (at least the
    // given number of them compared).
    juce::File screenshotShowing (const juce::String& name, const juce::Component& shown, int atLeast = 3)
    {
        auto file = screenshot (name);
        EXPECT_GE (expectPictureShows (file, *getContainer(), shown), atLeast) << name;
        return file;
    }

    static juce::File handOverPipeFile()
    {
        return pipe::getPrivatePipeFolder().getChildFile (PluginAudioProcessorEditor::handOverPipeName);
    }

private:
    ScopedRuntimeFolder runtime;
    ScopedWrapperType wrapper;
    ScopedDisplays displays;

public:
    Link link;
    std::unique_ptr<juce::AudioProcessorEditor> container;
};

// The messages of the instrument's protocol the editor asks with.
inline const std::vector<int> globalsRequest { 0xF0, 0x04, 0x0C, 0x06, 0x04 };
inline const std::vector<int> editBufferRequest { 0xF0, 0x04, 0x0C, 0x06, 0x00 };
inline const std::vector<int> currentNrpnRequest { 0xF0, 0x04, 0x0C, 0x32 };
inline const std::vector<int> mappingRequest { 0xF0, 0x04, 0x0C, 0x18, 0x01 };
} // namespace dizoda::test
