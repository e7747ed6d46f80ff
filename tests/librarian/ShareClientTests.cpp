// The sharing service's requests: addresses, safe names, the e-mail request's exact text, the upload's body, and
// what a failing or misbehaving service gives, against a stand-in service on 127.0.0.1.
#include "ShareClient.h"
#include "support/ShareStandIn.h"

#include <gtest/gtest.h>

namespace dizoda::test
{
TEST (ShareAddresses, PlausibleEmailAddresses)
{
    struct Case { const char* address; bool ok; };
    for (const auto& c : { Case { "a@b.c", true }, Case { "me@example.com", true }, Case { "me@.com", false }, Case { "@example.com", false },
                           Case { "me@example", false }, Case { "me@example.com.", false }, Case { "", false }, Case { "plain", false } })
        EXPECT_EQ (share::isPlausibleAddress (c.address), c.ok) << c.address;
}

TEST (ShareAddresses, OnlySecureServicesOrTheLocalStandIn)
{
    struct Case { const char* address; bool ok; };
    for (const auto& c : { Case { "https://share.example.com", true }, Case { "https://share.example.com/api", true },
                           Case { "http://127.0.0.1:8080", true }, Case { "http://share.example.com", false },
                           Case { "http://127.0.0.1.example.com", false }, Case { "http://localhost:80", false }, Case { "ftp://127.0.0.1", false },
                           Case { "file:///etc", false }, Case { "", false }, Case { "https://", false } })
        EXPECT_EQ (share::checkServiceAddress (c.address).isEmpty(), c.ok) << c.address;
}

TEST (ShareNames, SafeNamesOfTheTemporaryCopies)
{
    struct Case { const char* file; const char* name; };
    // Only the file's own name counts, not its folder. In "My.Lead #2" the dot becomes an
    // underscore and the blank with the "#" gives a single one; in "a;rm -rf" the semicolon
    // vanishes and " -" gives one underscore. Letters outside ASCII are dropped, and a name that
    // starts with a digit gets "Dizoda" in front.
    for (const auto& c : { Case { "/x/01 Bass.syx", "Dizoda01_Bass" }, Case { "/x/My.Lead #2.syx", "My_Lead_2" },
                           Case { "/x/../\xc3\xa9t\xc3\xa9.syx", "t" }, Case { "/x/a;rm -rf.syx", "arm_rf" } })
        EXPECT_EQ (share::safeShareName (juce::File (juce::String::fromUTF8 (c.file))), c.name) << c.file;

    // The number goes behind the safe name, and the copy lies directly in the temporary folder,
    // whatever folder the original is in.
    const auto copy = share::temporaryCopyFor (juce::File ("/x/01 Bass.syx"), 77);
    EXPECT_EQ (copy.getFileName(), "Dizoda01_Bass_77.syx");
    EXPECT_EQ (copy.getParentDirectory(), juce::File::getSpecialLocation (juce::File::tempDirectory));
}

TEST (ShareRequests, TheEmailRequestsExactText)
{
    // Each file repeats the key files[] with its brackets encoded. A blank is %20, and the plus in
    // "you+1" must be %2B, since a bare plus in a query is commonly read as a blank. Parentheses
    // stay as they are while "~" and "*" are encoded.
    EXPECT_EQ (share::emailRequestAddress ("https://s.example.com", { "A_1.syx", "B_2.syx" }, "New presets", "Hi,\nsee (these) ~ *", "me@x.org", "you+1@y.org"),
               "https://s.example.com/sendEmail.php?&files%5B%5D=A_1.syx&files%5B%5D=B_2.syx&Subject=New%20presets"
               "&emailBody=Hi%2C%0Asee%20(these)%20%7E%20%2A&userEmail=me%40x.org&destEmail=you%2B1%40y.org");

    // Empty subject and body are left out; the addresses always go.
    EXPECT_EQ (share::emailRequestAddress ("https://s", { "A.syx" }, "", "", "a@b.c", "d@e.f"),
               "https://s/sendEmail.php?&files%5B%5D=A.syx&userEmail=a%40b.c&destEmail=d%40e.f");
    // Encoding works on the UTF-8 bytes, so one accented letter gives two escapes.
    EXPECT_EQ (share::encode (juce::String::fromUTF8 ("\xc3\xa9")), "%C3%A9");
}

TEST (ShareRequests, UploadSendsOneMultipartPart)
{
    ShareStandIn service;
    juce::TemporaryFile temp (".syx");
    juce::MemoryBlock bytes;
    // Copies one byte of the counter per round, so the values run through 0 to 255 and start
    // again. The data thus holds zeros, carriage returns and line feeds, which would show any
    // handling of the upload as text.
    for (int i = 0; i < 756; ++i)
        bytes.append (&i, 1);
    ASSERT_TRUE (temp.getFile().replaceWithData (bytes.getData(), bytes.getSize()));

    const auto reply = share::upload (service.address(), temp.getFile());
    EXPECT_TRUE (reply.ok()) << reply.error;

    const auto requests = service.requests();
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (requests[0].method, "POST");
    EXPECT_EQ (requests[0].target, "/upload.php");
    const auto type = requests[0].headers["Content-Type"];
    ASSERT_TRUE (type.startsWith ("multipart/form-data; boundary="));
    // The client picks the boundary, so it is read back from the header before the expected body
    // can be built.
    const auto boundary = type.fromFirstOccurrenceOf ("boundary=", false, false);
    EXPECT_EQ (requests[0].body, share::multipartBody (boundary, temp.getFile().getFileName(), bytes));

    const auto& body = requests[0].body;
    // Spelled out by hand: the comparison above uses multipartBody on both sides and would not
    // notice a change of the format itself.
    const juce::String prefix ("--" + boundary + "\r\nContent-Disposition: form-data; name=\"userfile\"; filename=\"" + temp.getFile().getFileName()
                               + "\"\r\nContent-Type: text/plain\r\nContent-Transfer-Encoding: binary\r\n\r\n");
    const juce::String suffix ("\r\n--" + boundary + "--\r\n");
    // This has to be an ASSERT, because the comparisons below read prefix.length() + 756 bytes
    // through raw pointers. Using length() as a byte count holds only while the text, file name
    // included, is plain ASCII.
    ASSERT_EQ (body.getSize(), (size_t) (prefix.length() + 756 + suffix.length()));
    EXPECT_EQ (juce::MemoryBlock (body.getData(), (size_t) prefix.length()), juce::MemoryBlock (prefix.toRawUTF8(), (size_t) prefix.length()));
    EXPECT_EQ (juce::MemoryBlock (static_cast<const char*> (body.getData()) + prefix.length(), 756), bytes);
}

TEST (ShareRequests, FailuresAreReported)
{
    ShareStandIn service;
    service.answerWith (500);
    EXPECT_TRUE (share::requestEmail (service.address() + "/sendEmail.php?&userEmail=a").error.contains ("HTTP 500"));

    service.answerWith (302, "http://127.0.0.1:1/elsewhere");
    const auto redirected = share::requestEmail (service.address() + "/sendEmail.php?");
    EXPECT_FALSE (redirected.ok());
    EXPECT_TRUE (redirected.error.contains ("not secure")) << redirected.error;
    // One request for the 500 and one for the redirect: neither failure was tried again on this
    // service.
    EXPECT_EQ (service.requests().size(), 2u);

    // A service that is down.
    juce::String downAddress;
    {
        ShareStandIn gone;
        downAddress = gone.address();
    }
    EXPECT_TRUE (share::requestEmail (downAddress + "/sendEmail.php?").error.contains ("could not be reached"));
    // Both the address and the file are unusable here, so the test asks only for some error and
    // not for its wording.
    EXPECT_TRUE (share::upload ("http://share.example.com", juce::File ("/nonexistent")).error.isNotEmpty());
    EXPECT_TRUE (share::requestEmail ("http://share.example.com/sendEmail.php?").error.contains ("not a secure"));
}
} // namespace dizoda::test
