#pragma once

#include "PluginEditor.h"

#include <juce_opengl/juce_opengl.h>

namespace dizoda::standalone
{
// The standalone editor's OpenGL context: attached to the editor when it is made, so that the editor and all its
// children are drawn through OpenGL once the editor shows in its window; detached when it is deleted.
//
// Where the display offers no OpenGL (no GLX, no matching visual), it is not attached and the editor is drawn by
// JUCE's software renderer, as without it.
class EditorOpenGLContext : public PluginAudioProcessorEditor::RenderingContext
{
public:
    explicit EditorOpenGLContext (juce::Component& editor);
    ~EditorOpenGLContext() override;

    // True while the context is attached to the editor.
    bool isAttached() const noexcept { return context.isAttached(); }

    // True once the context has made its native OpenGL context (on its render thread, after the editor showed).
    bool hasNativeContext() const noexcept { return context.getRawContext() != nullptr; }

    // Whether the X display can give the editor an OpenGL context: it offers GLX and a visual of the kind the
    // context asks for.
    static bool displayOffersOpenGL();

    // Tells the application's editors to draw through a context of this kind (call before the editor opens).
    static void useForStandaloneEditors();

private:
    juce::OpenGLContext context;
};
} // namespace dizoda::standalone
