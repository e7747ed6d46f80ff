#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The asynchronous dialogs the editor and its pages open. The defaults show JUCE's asynchronous windows and menus;
// tests put their own answers here. No function blocks: each one calls its continuation later, or never when
// cancelled.
struct EditorDialogs
{
    // A message with one OK button; `closed` runs when it has been dismissed.
    std::function<void (const juce::String& title, const juce::String& text, std::function<void()> closed)> showMessage;

    // A question with OK and Cancel; `answered` gets true for OK and false for Cancel.
    std::function<void (const juce::String& title, const juce::String& text, std::function<void (bool)> answered)> askOkCancel;

    // Asks for a line of text; `accepted` gets the text on OK, nothing happens on Cancel.
    std::function<void (const juce::String& title, const juce::String& prompt, const juce::String& initialText,
                        std::function<void (juce::String)> accepted)>
        askForText;

    // Asks for a file to save to; `chosen` gets the file (never called when cancelled).
    std::function<void (const juce::String& title, const juce::File& startingPoint, const juce::String& pattern,
                        std::function<void (juce::File)> chosen)>
        chooseFileToSave;

    // Asks for an existing file to open; `chosen` gets the file (never called when cancelled).
    std::function<void (const juce::String& title, const juce::File& startingPoint, const juce::String& pattern,
                        std::function<void (juce::File)> chosen)>
        chooseFileToOpen;

    // Shows a pop-up menu; `chosen` gets the result (0 when dismissed).
    std::function<void (const juce::PopupMenu& menu, const juce::PopupMenu::Options& options, std::function<void (int)> chosen)>
        showMenu;

    // Asks a yes/no question; `confirmed` runs only when the user agrees.
    std::function<void (const juce::String& title, const juce::String& question, std::function<void()> confirmed)> confirm;

    // Asks the application to quit (the standalone's hand-over).
    std::function<void()> quitApplication;

    static EditorDialogs makeDefault();
};
