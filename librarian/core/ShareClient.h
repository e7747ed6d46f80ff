#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// The two requests of the preset-sharing service, over https only (plain http is allowed to 127.0.0.1 alone, for a
// local stand-in service). Redirects are followed, at most five, and only to https. Every reply is checked: no
// connection, a refused redirect or a status outside 200..299 is a failure with a sentence saying which.
// No key or password is involved: the requests carry the presets, their names, the form's texts and addresses.
namespace dizoda::share
{
// The service used when the preferences name none ("shareServiceAddress").
extern const char* const defaultServiceAddress;

// Empty when requests may go to this base address; otherwise why not.
juce::String checkServiceAddress (const juce::String& baseAddress);

// JUCE's e-mail plausibility rule: an at sign that is not the first character, at least one character between it
// and the last full stop, no full stop at the end.
bool isPlausibleAddress (const juce::String& address);

// The name a preset's temporary copy is built from: blanks and full stops to "_", only ASCII letters, digits and
// "_" kept, at most 128 characters, "Dizoda" in front of a leading digit.
juce::String safeShareName (const juce::File& preset);

// The temporary copy's file: <temp folder>/<safe name>_<number><extension>.
juce::File temporaryCopyFor (const juce::File& preset, int number);

// Percent-encodes UTF-8 bytes: letters, digits, "_", "-", "." and both parentheses stay as they are.
juce::String encode (const juce::String& text);

// The e-mail request's address: base + "/sendEmail.php?" then "&files%5B%5D=<name>" per file, "&Subject=",
// "&emailBody=" (each only when not empty), "&userEmail=" and "&destEmail=".
juce::String emailRequestAddress (const juce::String& baseAddress, const juce::StringArray& fileNames, const juce::String& subject,
                                  const juce::String& body, const juce::String& sender, const juce::String& recipient);

// The upload's body: one form-data part "userfile" with the file's name, "text/plain", binary.
juce::MemoryBlock multipartBody (const juce::String& boundary, const juce::String& fileName, const juce::MemoryBlock& bytes);

struct Reply
{
    juce::String error; // empty on success
    int status = 0;
    bool ok() const noexcept { return error.isEmpty(); }
};

// Posts one file to base + "/upload.php".
Reply upload (const juce::String& baseAddress, const juce::File& file, std::function<bool()> shouldStop = {});

// Asks the service to e-mail the uploaded files (GET, 10 s time-out).
Reply requestEmail (const juce::String& address);
} // namespace dizoda::share
