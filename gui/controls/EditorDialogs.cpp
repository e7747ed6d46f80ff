/*
 * Supplies the standard set of dialogs as function objects built on JUCE's asynchronous windows.
 * Each dialog function opens its window and returns at once; the answer arrives later through the
 * continuation the caller passed. The continuations are captured by copy because the caller's
 * arguments are gone by then, and each is tested first, so an empty one is allowed. None of the
 * functions refers to the struct it is stored in, so the struct can be copied, or single members
 * replaced, freely.
 */
#include "EditorDialogs.h"

EditorDialogs EditorDialogs::makeDefault()
{
    EditorDialogs d;

    d.showMessage = [] (const juce::String& title, const juce::String& text, std::function<void()> closed) {
        juce::NativeMessageBox::showAsync (juce::MessageBoxOptions()
                                               .withIconType (juce::MessageBoxIconType::WarningIcon)
                                               .withTitle (title)
                                               .withMessage (text)
                                               .withButton ("OK"),
                                           [closed] (int) {
                                               // The button number is ignored: any way of closing
                                               // the message continues the caller's work.
                                               if (closed)
                                                   closed();
                                           });
    };

    d.askOkCancel = [] (const juce::String& title, const juce::String& text, std::function<void (bool)> answered) {
        juce::NativeMessageBox::showOkCancelBox (juce::MessageBoxIconType::WarningIcon, title, text, nullptr,
                                                 juce::ModalCallbackFunction::create ([answered] (int result) {
                                                     if (answered)
                                                         answered (result != 0);
                                                 }));
    };

    d.askForText = [] (const juce::String& title, const juce::String& prompt, const juce::String& initialText,
                       std::function<void (juce::String)> accepted) {
        // Created with new and not deleted here: the last argument of enterModalState() hands the
        // window to JUCE, which deletes it after it is dismissed.
        auto* window = new juce::AlertWindow (title, prompt, juce::MessageBoxIconType::NoIcon);
        window->addTextEditor ("text", initialText);
        // The numbers given to the buttons are the results the callback receives. Escape gives 0
        // and Return gives 1, and only 1 passes the text on.
        window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
        window->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));
        window->enterModalState (true, juce::ModalCallbackFunction::create ([window, accepted] (int result) {
                                     // The window is deleted only after this callback has run, so
                                     // its text can still be read here. The text must not be
                                     // fetched any later.
                                     if (result == 1 && accepted)
                                         accepted (window->getTextEditorContents ("text"));
                                 }),
                                 true);
    };

    d.chooseFileToSave = [] (const juce::String& title, const juce::File& start, const juce::String& pattern,
                             std::function<void (juce::File)> chosen) {
        // The callback holds a copy of this pointer, which keeps the chooser alive after the
        // function returns. Without it the chooser, and the dialog with it, would be destroyed at
        // once.
        auto chooser = std::make_shared<juce::FileChooser> (title, start, pattern);
        chooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                  | juce::FileBrowserComponent::warnAboutOverwriting,
                              [chooser, chosen] (const juce::FileChooser& fc) {
                                  const auto file = fc.getResult();
                                  // A cancelled dialog yields an empty File, which is filtered out
                                  // here, so the continuation receives only a real choice.
                                  if (file != juce::File() && chosen)
                                      chosen (file);
                              });
    };

    d.chooseFileToOpen = [] (const juce::String& title, const juce::File& start, const juce::String& pattern,
                             std::function<void (juce::File)> chosen) {
        // Held by its own callback for the same reason as in chooseFileToSave.
        auto chooser = std::make_shared<juce::FileChooser> (title, start, pattern);
        chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                              [chooser, chosen] (const juce::FileChooser& fc) {
                                  const auto file = fc.getResult();
                                  if (file != juce::File() && chosen)
                                      chosen (file);
                              });
    };

    d.confirm = [] (const juce::String& title, const juce::String& question, std::function<void()> confirmed) {
        juce::NativeMessageBox::showAsync (juce::MessageBoxOptions()
                                               .withIconType (juce::MessageBoxIconType::QuestionIcon)
                                               .withTitle (title)
                                               .withMessage (question)
                                               .withButton ("Replace")
                                               .withButton ("Cancel"),
                                           [confirmed] (int result) {
                                               // The result is the index of the button in the order
                                               // added, so 0 is "Replace". Swapping the two
                                               // withButton() calls would make Cancel confirm.
                                               if (result == 0 && confirmed)
                                                   confirmed();
                                           });
    };

    d.showMenu = [] (const juce::PopupMenu& menu, const juce::PopupMenu::Options& options, std::function<void (int)> chosen) {
        // Works on a copy, because showMenuAsync() cannot be called on the caller's const menu.
        // The result is passed on unfiltered, so the continuation must handle 0 itself.
        juce::PopupMenu (menu).showMenuAsync (options, [chosen] (int result) {
            if (chosen)
                chosen (result);
        });
    };

    d.quitApplication = [] {
        // There may be no application object, as in a plug-in, and then nothing happens.
        // systemRequestedQuit() asks the application, which can still decide how to close.
        if (auto* app = juce::JUCEApplicationBase::getInstance())
            app->systemRequestedQuit();
    };

    return d;
}
