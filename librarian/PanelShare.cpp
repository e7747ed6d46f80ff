/*
 * Runs the form that e-mails presets. The constructor fills the fields from the preferences;
 * send() checks the input, stores the texts, copies each preset to a temporary file and hands the
 * copies, with the address of the e-mail request, to `launch`. The result comes back to finish(),
 * which clears the sending flag that send(), Escape and a click on the background all look at.
 * `files` has to be filled before send(), which does nothing while it is empty.
 */
#include "PanelShare.h"

#include "ControlFactories.h"
#include "EditorDialogs.h"
#include "PanelLibrarian.h"
#include "PluginProcessor.h"
#include "ShareClient.h"

namespace
{
// A field of the form, the preference that remembers it and its text until it is remembered.
struct Field
{
    // The member pointer lets one table drive both the restoring in the constructor and the saving
    // in send(), so a field added to the table takes part in both.
    const char* key;
    juce::TextEditor PanelShare::*editor;
    const char* firstText;
};

const Field fields[] = { { "shareSenderEmail", &PanelShare::senderEditor, "" },
                         { "shareReceiverEmail", &PanelShare::recipientEditor, "" },
                         { "shareSubject", &PanelShare::subjectEditor, "Check out these new Dizoda presets" },
                         { "shareBody", &PanelShare::bodyEditor,
                           "Hi,\n\nI have just created some great new Dizoda presets I'd like to share.\n\nYou may find them attached to this email.\n\nEnjoy !\n" } };
} // namespace

PanelShare::PanelShare (PluginAudioProcessor* p)
    : processor (p)
{
    for (auto* label : { &senderLabel, &recipientLabel, &subjectLabel, &bodyLabel })
    {
        addAndMakeVisible (label);
        label->setFont (juce::Font (15.0f, juce::Font::plain));
        label->setJustificationType (juce::Justification::centredLeft);
        label->setEditable (false, false, false);
        label->setColour (juce::Label::textColourId, juce::Colours::white);
    }

    for (auto* editor : { &senderEditor, &recipientEditor, &subjectEditor, &bodyEditor })
    {
        addAndMakeVisible (editor);
        dizoda::controls::setUpTextField (*editor, editor == &bodyEditor);
        editor->setColour (juce::TextEditor::textColourId, juce::Colours::black);
    }

    // Each field is laid out once, with its remembered text or else its first one.
    auto* prefs = processor->getPropertiesFile();

    for (const auto& f : fields)
    {
        // An empty remembered text counts as none, so a field that was saved blank comes back with
        // its first text.
        const bool remembered = prefs != nullptr && prefs->containsKey (f.key) && prefs->getValue (f.key).isNotEmpty();
        (this->*f.editor).setText (remembered ? prefs->getValue (f.key) : juce::String (f.firstText));
    }

    addAndMakeVisible (sendButton);
    sendButton.addListener (this);
    // The default way to run an upload. The form owns the thread object through `upload`, and a
    // new upload destroys the one before it.
    launch = [this] (const juce::StringArray& paths, const juce::String& service, const juce::String& email, UploadSysexThread::Finished finished)
    {
        upload = std::make_unique<UploadSysexThread> (paths, service, email, std::move (finished));
        upload->launchThread();
    };
    // Lets the form itself take the focus, so that Escape reaches keyPressed() also when no field
    // has it.
    setWantsKeyboardFocus (true);
    setSize (800, 400);
}

PanelShare::~PanelShare()
{
    sendButton.removeListener (this);
    // Goes while the fields still exist. A result that arrives after the form is gone finds a null
    // SafePointer in send()'s callback.
    upload = nullptr;
}

// 0xC0 of 255 is about 75 % opaque, so the page beneath stays visible but dark.
void PanelShare::paint (juce::Graphics& g) { g.fillAll (juce::Colours::black.withAlpha ((juce::uint8) 0xC0)); }

void PanelShare::mouseDown (const juce::MouseEvent& event)
{
    // Only a click that lands on the form's own background closes it, and not during an upload,
    // whose result the user still has to see.
    if (event.eventComponent == this && ! isSending())
        setVisible (false);
}

bool PanelShare::keyPressed (const juce::KeyPress& key)
{
    if (key != juce::KeyPress::escapeKey)
        return false;

    // Escape is used up even when an upload keeps the form open, so it does not travel on to a
    // parent component.
    if (! isSending())
        setVisible (false);

    return true;
}

void PanelShare::resized()
{
    struct Place
    {
        juce::Component* c;
        float x, y, w, h;
    };

    // The numbers are fractions of the form's size. At 800 by 400 the send button lands at x 157,
    // y 294, 75 wide and 16 high.
    for (const auto& p : { Place { &senderLabel, 0.0463f, 0.17f, 0.1338f, 0.06f }, Place { &recipientLabel, 0.0463f, 0.23f, 0.1438f, 0.06f },
                           Place { &subjectLabel, 0.0463f, 0.29f, 0.1438f, 0.06f }, Place { &bodyLabel, 0.0463f, 0.3475f, 0.1438f, 0.06f },
                           Place { &senderEditor, 0.1963f, 0.185f, 0.2838f, 0.04f }, Place { &recipientEditor, 0.1963f, 0.245f, 0.2838f, 0.04f },
                           Place { &subjectEditor, 0.1963f, 0.305f, 0.2838f, 0.04f }, Place { &bodyEditor, 0.1963f, 0.365f, 0.5038f, 0.315f },
                           Place { &sendButton, 0.1963f, 0.735f, 0.0938f, 0.04f } })
        p.c->setBounds (proportionOfWidth (p.x), proportionOfHeight (p.y), proportionOfWidth (p.w), proportionOfHeight (p.h));
}

juce::String PanelShare::getServiceAddress() const
{
    // A preference of blanks only counts as unset. Slashes at the end are cut from whichever
    // address is used.
    const auto configured = processor->getPropertiesFile()->getValue ("shareServiceAddress").trim();
    return (configured.isNotEmpty() ? configured : juce::String (dizoda::share::defaultServiceAddress)).trimCharactersAtEnd ("/");
}

void PanelShare::alert (const juce::String& title, const juce::String& text)
{
    // Within a page its dialogs are the only way out: with no showMessage set, nothing is shown.
    // The native box serves a form that has no page above it.
    if (auto* page = findParentComponentOfClass<PanelLibrarian>())
    {
        if (auto& show = page->getDialogs().showMessage)
            show (title, text, {});
        return;
    }

    juce::NativeMessageBox::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, text);
}

void PanelShare::buttonClicked (juce::Button* button)
{
    if (button == &sendButton)
        send();
}

void PanelShare::send()
{
    if (isSending() || files.isEmpty())
        return;

    const auto sender = senderEditor.getText().trim();
    const auto recipient = recipientEditor.getText().trim();
    juce::String problem;

    // The first problem found is the one reported. Both fields are checked for being empty before
    // either is checked for its form.
    if (sender.isEmpty())
        problem = "Sender's email address is missing or is not valid.";
    else if (recipient.isEmpty())
        problem = "Recipient's email address is missing or is not valid.";
    else if (! dizoda::share::isPlausibleAddress (sender))
        problem = "Sender's email address is missing or is not valid.";
    else if (! dizoda::share::isPlausibleAddress (recipient))
        problem = "Recipient's email address is missing or is not valid.";

    if (problem.isNotEmpty())
    {
        alert ("Please correct the following error/s:", problem);
        return;
    }

    const auto service = getServiceAddress();

    // An empty string means the address is accepted; any other text is the reason to show.
    if (const auto refused = dizoda::share::checkServiceAddress (service); refused.isNotEmpty())
    {
        alert ("Error", refused);
        return;
    }

    auto* prefs = processor->getPropertiesFile();

    // Stored after the checks and before the upload: refused input is not remembered, while the
    // texts of an upload that fails are.
    for (const auto& f : fields)
        prefs->setValue (f.key, (this->*f.editor).getText());

    prefs->saveIfNeeded();

    juce::Random random;
    juce::StringArray paths, names;

    for (const auto& preset : files)
    {
        const int second = juce::Time::getCurrentTime().getSeconds();
        // nextInt() gives 0 up to one below its bound. At second 30 the bound is 16354, so the
        // number lies between 0 and 16353.
        auto copy = dizoda::share::temporaryCopyFor (preset, random.nextInt (16384 - second));

        // Never over another file in the temporary folder.
        while (copy.exists())
            copy = dizoda::share::temporaryCopyFor (preset, random.nextInt (16384 - second));

        if (! preset.copyFileTo (copy))
        {
            // One failed copy ends the whole send. The copies made for the presets before it are
            // removed, and `sending` has not been set yet.
            for (const auto& p : paths)
                juce::File (p).deleteFile();

            alert ("Error", "The preset " + preset.getFileName() + " could not be prepared for sharing.");
            return;
        }

        paths.add (copy.getFullPathName());
        names.add (copy.getFileName());
    }

    const auto email = dizoda::share::emailRequestAddress (service, names, subjectEditor.getText(), bodyEditor.getText(), sender, recipient);
    juce::Component::SafePointer<PanelShare> self (this);
    // Set before the launch, because a `launch` that calls back before it returns would have its
    // finish() undone by a later assignment.
    sending = true;
    launch (paths, service, email, [self] (bool cancelled, const juce::String& error)
            {
                if (self != nullptr)
                    self->finish (cancelled, error); });
}

void PanelShare::finish (bool cancelled, const juce::String& error)
{
    sending = false;

    // The thread object is done with; let it go once its window has returned.
    juce::MessageManager::callAsync ([self = juce::Component::SafePointer<PanelShare> (this)]
                                     {
                                         // Deferred, because finish() can be running inside a call
                                         // from this very thread object. If another send has
                                         // started in the meantime, its running thread is left
                                         // alone.
                                         if (self != nullptr && self->upload != nullptr && ! self->upload->isThreadRunning())
                                             self->upload = nullptr; });

    // A cancelled upload gives no message and leaves the form open with its texts.
    if (cancelled)
        return;

    if (error.isNotEmpty())
    {
        alert ("Error", "Failed to share presets. " + error);
        return;
    }

    setVisible (false);
}
