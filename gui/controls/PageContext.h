#pragma once

#include "EditorDialogs.h"

#include <memory>

// What a page tells the editor it sits in. The main editor answers these; a page built without an editor tells
// nobody (the defaults do nothing). Message thread.
class EditorEvents
{
public:
    virtual ~EditorEvents() = default;

    // The librarian found the instrument's presets differing from its mirror: the editor shows its "not
    // synchronized" warning, whose OK asks for every preset.
    virtual void syncWarningRequested() {}

    // The librarian's share form opens: a folded editor unfolds.
    virtual void expandRequested() {}

    // The setup page lost the instrument's input port: the librarian shows "HARDWARE DISCONNECTED".
    virtual void instrumentInputDisconnected() {}
};

// What a page is handed at its construction besides the processor: the dialogs it opens and the events it raises.
// The main editor hands every page its own dialogs (tests answer them there) and itself as the events. A page built
// without an editor gets the default context: JUCE's own dialogs (EditorDialogs::makeDefault()), kept by the
// context, and events that go nowhere.
class PageContext
{
public:
    PageContext()
        : ownDialogs (std::make_shared<EditorDialogs> (EditorDialogs::makeDefault())),
          dialogsInUse (ownDialogs.get()),
          eventsInUse (&nobody())
    {
    }

    // The editor's dialogs and events; both outlive the page.
    PageContext (EditorDialogs& editorDialogs, EditorEvents& editorEvents)
        : dialogsInUse (&editorDialogs), eventsInUse (&editorEvents)
    {
    }

    EditorDialogs& dialogs() const noexcept { return *dialogsInUse; }
    EditorEvents& events() const noexcept { return *eventsInUse; }

private:
    static EditorEvents& nobody()
    {
        static EditorEvents none;
        return none;
    }

    std::shared_ptr<EditorDialogs> ownDialogs;
    EditorDialogs* dialogsInUse = nullptr;
    EditorEvents* eventsInUse = nullptr;
};
