// The share form on the librarian page, against a stand-in sharing service on 127.0.0.1: address checks, the
// remembered fields, the uploads and the e-mail request on the wire, failures that keep the form open, and the
// temporary copies, which never outlive a send.
#include "EditorFixture.h"
#include "PanelShare.h"
#include "PresetsDisplay.h"
#include "ShareClient.h"
#include "support/ShareStandIn.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <unistd.h>

namespace dizoda::test
{
namespace
{
    // Each test builds one of these: an editor on its librarian page, with dialogs recorded in
    // messages and uploads run in place. The order of the members matters. temporaryFolder comes
    // first, so TMPDIR is changed before the editor exists and restored after it is gone; service
    // comes before rig, so it outlives the editor that talks to it; the references follow rig
    // because they are taken from it.
    struct ShareRig
    {
        ShareRig()
            : editor (rig.openEditor()), page (*editor.panelLibrarian), form (*page.panelShare)
        {
            // Stopped before messages are pumped for the first time, so its callback can't run in
            // the middle of the steps below.
            editor.stopTimer (PluginAudioProcessorEditor::startupTimer);
            editor.showLibrarian_k->triggerClick();
            drainMessages();
            // Each dialog becomes one "title / text" entry, and its closed callback runs at once,
            // so code waiting for the user to dismiss it carries on. The callback may be empty,
            // hence the check.
            editor.dialogs.showMessage = [this] (const juce::String& title, const juce::String& text, std::function<void()> closed)
            {
                messages.add (title + " / " + text);
                if (closed)
                    closed();
            };
            // The upload runs here and now, without its progress window.
            form.launch = [] (const juce::StringArray& paths, const juce::String& base, const juce::String& email, UploadSysexThread::Finished finished)
            {
                // The cancel question is answered with no and progress is dropped. finished is
                // called before launch returns, so a test can look at the outcome as soon as the
                // click has been handled.
                const auto outcome = UploadSysexThread::uploadAll (paths, base, email, [] { return false; }, [] (double) {});
                finished (outcome.cancelled, outcome.error);
            };
            // Written before a test gets the rig, so a test that needs another address can simply
            // overwrite it afterwards.
            rig.prefs().setValue ("shareServiceAddress", service.address());

            folder = rig.processor().getDataFolderPaths().presetsLibraryFolder.getChildFile ("Share");
            folder.createDirectory();
            // The names cover a leading digit, punctuation with a space, and a plain word;
            // UploadsEachCopyThenAsksForTheEmail checks what each turns into as an upload name.
            for (const char* name : { "01 Bass", "My.Lead #2", "Pad" })
            {
                SysexReader r;
                r.setPresetName (name);
                EXPECT_TRUE (r.writePresetToFile (folder.getChildFile (juce::String (name) + ".syx")));
            }
            page.presetsDisplay->loadData (folder);
        }

        // The row range is inclusive, so three presets give 0 to 2. triggerClick only posts the
        // click, so the form has not reacted until the messages are drained.
        void selectAllAndShare()
        {
            page.presetsDisplay->table->selectRangeOfRows (0, page.presetsDisplay->getNumRows() - 1);
            page.shareButton->triggerClick();
            drainMessages();
        }

        void fill (const juce::String& sender, const juce::String& recipient)
        {
            form.senderEditor.setText (sender);
            form.recipientEditor.setText (recipient);
        }

        // Counts are compared before and after a send. The pattern wants an underscore, which the
        // name of an uploaded copy has, as in "Pad_" and what follows it.
        juce::Array<juce::File> temporaryCopies() const
        {
            return juce::File::getSpecialLocation (juce::File::tempDirectory).findChildFiles (juce::File::findFiles, false, "*_*.syx");
        }

        // The temporary copies go to a folder of this test's own: tests running side by side make and remove
        // copies of theirs in the shared temporary folder, which would change the counts here.
        struct PrivateTemporaryFolder
        {
            PrivateTemporaryFolder()
            {
                // Copied into a string because setenv may invalidate the pointer getenv returned.
                // The optional keeps "not set" apart from "set to nothing", which the destructor
                // has to tell apart.
                if (const char* was = std::getenv ("TMPDIR"))
                    previous = was;
                folder.createDirectory();
                setenv ("TMPDIR", folder.getFullPathName().toRawUTF8(), 1);
            }
            // Runs after the other members of the rig are destroyed. The variable belongs to the
            // whole process, so it is put back for the tests that follow, or removed if it was not
            // there before.
            ~PrivateTemporaryFolder()
            {
                if (previous.has_value())
                    setenv ("TMPDIR", previous->c_str(), 1);
                else
                    unsetenv ("TMPDIR");
                folder.deleteRecursively();
            }
            // The process id keeps test processes running side by side apart, and a name already
            // taken is passed over.
            juce::File folder = juce::File ("/tmp").getNonexistentChildFile ("dizoda-share-test-" + juce::String (getpid()), {}, false);
            std::optional<std::string> previous;
        } temporaryFolder;

        ShareStandIn service;
        EditorRig rig;
        PluginAudioProcessorEditor& editor;
        PanelLibrarian& page;
        PanelShare& form;
        juce::File folder;
        juce::StringArray messages;
    };

    // Returns the values of the files[] parameters in order and still percent-encoded. For
    // "/sendEmail.php?&files%5B%5D=x&userEmail=y" the tokens are an empty one, the file and the
    // address, and the result is just "x". A target without "?" gives an empty list.
    juce::StringArray fileParameters (const juce::String& target)
    {
        juce::StringArray names;
        for (const auto& p : juce::StringArray::fromTokens (target.fromFirstOccurrenceOf ("?", false, false), "&", {}))
            if (p.startsWith ("files%5B%5D="))
                names.add (p.fromFirstOccurrenceOf ("=", false, false));
        return names;
    }
} // namespace

TEST (ShareForm, OpensOnlyWithSelectedPresetsAndStartsWithTheRememberedFields)
{
    ShareRig r;
    r.page.shareButton->triggerClick();
    drainMessages();
    EXPECT_FALSE (r.form.isVisible());

    r.selectAllAndShare();
    EXPECT_TRUE (r.form.isVisible());
    EXPECT_EQ (r.form.files.size(), 3);
    EXPECT_EQ (r.form.subjectEditor.getText(), "Check out these new Dizoda presets");
    EXPECT_TRUE (r.form.bodyEditor.getText().startsWith ("Hi,\n\nI have just created"));
    EXPECT_EQ (r.form.getBounds(), r.page.getLocalBounds());
    r.rig.screenshotShowing ("librarian-share", r.form);

    EXPECT_TRUE (r.form.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (r.form.isVisible());
    // An unhandled key must return false, so that it can travel on to other components.
    EXPECT_FALSE (r.form.keyPressed (juce::KeyPress ('a')));

    r.rig.prefs().setValue ("shareSenderEmail", "me@example.org");
    // An empty stored subject counts as none: a form built afterwards shows the standard text
    // again, while the stored sender is taken as it is.
    r.rig.prefs().setValue ("shareSubject", "");
    PanelShare again (&r.rig.processor());
    EXPECT_EQ (again.senderEditor.getText(), "me@example.org");
    EXPECT_EQ (again.subjectEditor.getText(), "Check out these new Dizoda presets");
}

TEST (ShareForm, AddressesAreCheckedInOrderAndNothingIsSentOrStored)
{
    ShareRig r;
    r.selectAllAndShare();

    struct Case { const char* sender; const char* recipient; const char* message; };
    for (const auto& c : { Case { "", "a@b.c", "Sender's" }, Case { "a@b.c", "", "Recipient's" }, Case { "@b.c", "", "Recipient's" },
                           Case { "me@.com", "a@b.c", "Sender's" }, Case { "a@b.c", "you@example", "Recipient's" } })
    {
        // Cleared for each row, so the count below covers this click alone.
        r.messages.clear();
        r.fill (c.sender, c.recipient);
        r.form.sendButton.triggerClick();
        drainMessages();
        ASSERT_EQ (r.messages.size(), 1);
        EXPECT_EQ (r.messages[0], "Please correct the following error/s: / " + juce::String (c.message) + " email address is missing or is not valid.");
    }

    EXPECT_TRUE (r.service.requests().empty());
    EXPECT_FALSE (r.rig.prefs().containsKey ("shareReceiverEmail"));
    EXPECT_TRUE (r.form.isVisible());
}

TEST (ShareForm, UploadsEachCopyThenAsksForTheEmail)
{
    ShareRig r;
    // Taken before the send, to be compared with the count once it is over.
    const auto before = r.temporaryCopies().size();
    r.selectAllAndShare();
    r.fill ("a@b.c", "you@example.org");
    r.form.subjectEditor.setText ("");
    r.form.bodyEditor.setText ("Two lines\nhere");
    r.form.sendButton.triggerClick();
    drainMessages();

    const auto requests = r.service.requests();
    // Three uploads, then one request for the e-mail.
    ASSERT_EQ (requests.size(), 4u);
    juce::StringArray uploaded;

    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (requests[(size_t) i].method, "POST");
        EXPECT_EQ (requests[(size_t) i].target, "/upload.php");
        const auto body = requests[(size_t) i].body.toString();
        uploaded.add (body.fromFirstOccurrenceOf ("filename=\"", false, false).upToFirstOccurrenceOf ("\"", false, false));
        // What follows the part's header is the file and the closing delimiter: a line break, two
        // dashes, the boundary, two dashes and a line break, which is 8 characters plus the
        // boundary. A boundary of 20 characters gives 756 + 8 + 20 = 784. The 4 skips the blank
        // line's own characters.
        EXPECT_EQ (requests[(size_t) i].body.getSize() - (size_t) body.indexOf ("\r\n\r\n") - 4, 756 + 8 + juce::String (requests[(size_t) i].headers["Content-Type"]).fromFirstOccurrenceOf ("boundary=", false, false).length());
    }

    // In the table's order: 01 Bass, My.Lead #2, Pad.
    EXPECT_TRUE (uploaded[0].startsWith ("Dizoda01_Bass_")) << uploaded[0];
    // The dot becomes an underscore, and the space and "#" together become a single one.
    EXPECT_TRUE (uploaded[1].startsWith ("My_Lead_2_")) << uploaded[1];
    EXPECT_TRUE (uploaded[2].startsWith ("Pad_")) << uploaded[2];

    EXPECT_EQ (requests[3].method, "GET");
    // The names must be the very ones sent in the uploads, since they tell the service which files
    // the e-mail is about. Space, line break and @ arrive as %20, %0A and %40.
    EXPECT_EQ (requests[3].target, "/sendEmail.php?&files%5B%5D=" + uploaded.joinIntoString ("&files%5B%5D=")
                                       + "&emailBody=Two%20lines%0Ahere&userEmail=a%40b.c&destEmail=you%40example.org");
    EXPECT_EQ (fileParameters (requests[3].target), uploaded);

    EXPECT_FALSE (r.form.isVisible());
    EXPECT_TRUE (r.messages.isEmpty());
    EXPECT_EQ (r.rig.prefs().getValue ("shareReceiverEmail"), "you@example.org");
    EXPECT_EQ (r.rig.prefs().getValue ("shareSubject"), "");
    EXPECT_EQ (r.temporaryCopies().size(), before);
}

TEST (ShareForm, AFailingServiceSaysSoAndKeepsTheForm)
{
    struct Case { const char* what; std::function<void (ShareRig&)> arrange; const char* expected; size_t requests; };
    const Case cases[] = {
        { "server error", [] (ShareRig& r) { r.service.answerWith (500); }, "HTTP 500", 1 },
        { "redirect to http", [] (ShareRig& r) { r.service.answerWith (302, "http://127.0.0.1:1/upload.php"); }, "not secure", 1 },
        { "service down", [] (ShareRig& r) { r.rig.prefs().setValue ("shareServiceAddress", "http://127.0.0.1:1"); }, "could not be reached", 0 },
        { "insecure service", [] (ShareRig& r) { r.rig.prefs().setValue ("shareServiceAddress", "http://share.example.com"); }, "not a secure", 0 },
    };

    for (const auto& c : cases)
    {
        // A new rig for each row, so answers, preferences, messages and request counts don't carry
        // over.
        ShareRig r;
        const auto before = r.temporaryCopies().size();
        c.arrange (r);
        r.selectAllAndShare();
        r.fill ("a@b.c", "d@e.f");
        r.form.sendButton.triggerClick();
        drainMessages();

        ASSERT_EQ (r.messages.size(), 1) << c.what;
        EXPECT_TRUE (r.messages[0].startsWith ("Error / ")) << c.what;
        EXPECT_TRUE (r.messages[0].contains (c.expected)) << c.what << ": " << r.messages[0];
        EXPECT_EQ (r.service.requests().size(), c.requests) << c.what;
        EXPECT_TRUE (r.form.isVisible()) << c.what;
        EXPECT_EQ (r.form.senderEditor.getText(), "a@b.c");
        EXPECT_EQ (r.temporaryCopies().size(), before) << c.what;
    }
}

TEST (ShareForm, AFailedEmailRequestIsReportedToo)
{
    ShareRig r;
    r.selectAllAndShare();
    r.fill ("a@b.c", "d@e.f");

    // Uploads succeed; the e-mail request is answered with an error.
    r.service.answerRequestWith (3, 500);
    r.form.sendButton.triggerClick();
    drainMessages();

    // All four arrived, so the error comes from the last request and not from an upload.
    ASSERT_EQ (r.service.requests().size(), 4u);
    ASSERT_EQ (r.messages.size(), 1);
    EXPECT_TRUE (r.messages[0].contains ("e-mail could not be sent")) << r.messages[0];
    EXPECT_TRUE (r.form.isVisible());
}

// Return starts a new line in the message alone: the one-line fields (the form's addresses and subject, the page's
// search field) keep their text as it was.
TEST (ShareForm, ReturnStartsANewLineOnlyInTheMessage)
{
    ShareRig r;
    r.selectAllAndShare();
    ASSERT_TRUE (r.form.isVisible());

    const std::pair<juce::TextEditor*, bool> rows[] = {
        { &r.form.bodyEditor, true },      { &r.form.subjectEditor, false }, { &r.form.senderEditor, false },
        { &r.form.recipientEditor, false }, { r.page.searchField.get(), false },
    };

    for (const auto& [field, takesNewLine] : rows)
    {
        SCOPED_TRACE (field->getName().toStdString());
        field->setText ("ab");
        // Puts the caret behind the text, so a new line gives "ab\n" and not "\nab".
        field->moveCaretToEnd();
        field->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        EXPECT_EQ (field->getText(), takesNewLine ? "ab\n" : "ab");
        EXPECT_EQ (field->isMultiLine(), takesNewLine);
    }
}
} // namespace dizoda::test
