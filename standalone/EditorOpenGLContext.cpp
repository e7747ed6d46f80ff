/*
 * Draws the standalone editor through OpenGL where the X display can do it.
 * useForStandaloneEditors registers a maker, which builds one of these objects for the editor it
 * is handed. The constructor probes the display first and attaches only on success, so a failed
 * probe leaves a valid but unattached object.
 */
#include "EditorOpenGLContext.h"

#include <GL/glx.h>
#include <X11/Xlib.h>

namespace dizoda::standalone
{
EditorOpenGLContext::EditorOpenGLContext (juce::Component& editor)
{
    if (! displayOffersOpenGL())
        return;

    // Set before attachTo, because JUCE does not allow this setting to change on an attached
    // context.
    context.setComponentPaintingEnabled (true);
    context.attachTo (editor);
}

EditorOpenGLContext::~EditorOpenGLContext()
{
    // Does nothing if the constructor returned early and never attached.
    context.detach();
}

bool EditorOpenGLContext::displayOffersOpenGL()
{
    // A connection of its own, so the answer does not depend on how far JUCE's window system has started.
    auto* display = ::XOpenDisplay (nullptr);

    if (display == nullptr)
        return false;

    int errorBase = 0, eventBase = 0;
    bool offered = ::glXQueryExtension (display, &errorBase, &eventBase) == True;

    if (offered)
    {
        // The attributes the context chooses its visual with (JUCE's default pixel format).
        const juce::OpenGLPixelFormat format;
        // Name and value pairs, ended by None. GLX takes the colour, depth and stencil sizes as
        // minimums, so a config with more bits than the format asks for also matches.
        const int attributes[] = { GLX_RENDER_TYPE,      GLX_RGBA_BIT,
                                   GLX_DOUBLEBUFFER,     True,
                                   GLX_RED_SIZE,         format.redBits,
                                   GLX_GREEN_SIZE,       format.greenBits,
                                   GLX_BLUE_SIZE,        format.blueBits,
                                   GLX_ALPHA_SIZE,       format.alphaBits,
                                   GLX_DEPTH_SIZE,       format.depthBufferBits,
                                   GLX_STENCIL_SIZE,     format.stencilBufferBits,
                                   GLX_ACCUM_RED_SIZE,   format.accumulationBufferRedBits,
                                   GLX_ACCUM_GREEN_SIZE, format.accumulationBufferGreenBits,
                                   GLX_ACCUM_BLUE_SIZE,  format.accumulationBufferBlueBits,
                                   GLX_ACCUM_ALPHA_SIZE, format.accumulationBufferAlphaBits,
                                   None };
        int numConfigs = 0;
        auto* configs = ::glXChooseFBConfig (display, DefaultScreen (display), attributes, &numConfigs);
        // GLX alone is not enough: without a matching config the call returns null and the answer
        // turns to false. A returned array belongs to the caller, hence the XFree.
        offered = configs != nullptr && numConfigs > 0;

        if (configs != nullptr)
            ::XFree (configs);
    }

    ::XCloseDisplay (display);
    return offered;
}

void EditorOpenGLContext::useForStandaloneEditors()
{
    PluginAudioProcessorEditor::setStandaloneRenderingContextMaker ([] (juce::Component& editor) {
        return std::make_unique<EditorOpenGLContext> (editor);
    });
}
} // namespace dizoda::standalone
