#pragma once

#include "StartPosition.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace dizoda::standalone
{
// A document window that holds one processor by value and the processor's editor as its content. The window takes
// the editor's size and follows it (the editor container has its own resize border); the user cannot resize the
// window itself. It opens where the editor last closed (clamped, see StartPosition.h), or centred.
//
// Shutdown order: the editor goes first, so it can save the window keys into the processor's preferences while the
// processor still exists; then the processor (which marks the instrument disconnected); then the window, which no
// longer holds the editor as content and so never deletes it a second time.
template <class Processor>
class EditorWindow : public juce::DocumentWindow
{
public:
    EditorWindow (const juce::String& title, juce::Colour background, const juce::File& preferencesFile)
        : juce::DocumentWindow (title, background, juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, true)
    {
        editor = nullptr;
        setVisible (true);
        setUsingNativeTitleBar (true);
        setResizable (false, false);

        editor.reset (processor.createEditor());

        if (editor == nullptr)
            return;

        setContentNonOwned (editor.get(), true);

        const auto start = chooseStartPosition (readStoredPosition (preferencesFile), editor->getLocalBounds(), getDisplayUserAreas());

        if (start.has_value())
            setBounds (start->x, start->y, editor->getWidth(), editor->getHeight());
        else
            centreWithSize (editor->getWidth(), editor->getHeight());
    }

    ~EditorWindow() override
    {
        // The editor goes while it still sits in the window, so it saves where the window stands; the window then
        // finds no content left (it never owned it).
        editor.reset();
        clearContentComponent();
    }

    void resized() override
    {
        if (editor != nullptr)
            editor->resized();
    }

    Processor& getProcessor() noexcept { return processor; }
    juce::AudioProcessorEditor* getEditor() const noexcept { return editor.get(); }

private:
    Processor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorWindow)
};
} // namespace dizoda::standalone
