/*
 * Builds the requests to the sharing service and sends them with libcurl. upload wraps one file in
 * a multipart body, and requestEmail fetches an address such as emailRequestAddress makes; both go
 * through perform, which checks the address before it connects. perform blocks its thread until
 * the transfer ends, fails or is stopped. Failures come back as text in the Reply, and what the
 * service wrote in its answer is not passed on.
 */
#include "ShareClient.h"

#include <curl/curl.h>

#include <mutex>

namespace dizoda::share
{
const char* const defaultServiceAddress = "https://share.zelkmusic.com/dizoda";

namespace
{
    // Matches the literal address only: "localhost" does not pass. The port is not part of the
    // domain, so it may be any.
    bool isLoopbackHttp (const juce::URL& url)
    {
        return url.getScheme() == "http" && url.getDomain() == "127.0.0.1";
    }

    void initialiseCurl()
    {
        // libcurl's global set-up must be finished before handles are used, and several threads
        // may get here at once; call_once makes the later ones wait for the first.
        static std::once_flag once;
        std::call_once (once, [] { curl_global_init (CURL_GLOBAL_DEFAULT); });
    }

    size_t keepReply (char* data, size_t size, size_t count, void* target)
    {
        auto* reply = static_cast<juce::MemoryBlock*> (target);
        // Returning any count other than the one received makes curl abort the transfer, so a
        // reply over 1 MiB ends as an error in perform.
        const auto bytes = size * count;

        // The reply is read and dropped; a runaway reply is cut off.
        if (reply->getSize() + bytes > 1024 * 1024)
            return 0;

        reply->append (data, bytes);
        return bytes;
    }

    int stopWhenCancelled (void* shouldStop, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
    {
        const auto* stop = static_cast<const std::function<bool()>*> (shouldStop);
        // A nonzero result makes curl end the transfer with CURLE_ABORTED_BY_CALLBACK. An empty
        // function means the request cannot be cancelled.
        return *stop && (*stop)() ? 1 : 0;
    }

    Reply perform (const juce::String& address, const juce::StringArray& headers, const juce::MemoryBlock* postBody, long timeoutMs,
                   std::function<bool()> shouldStop)
    {
        Reply reply;

        // Checked before a curl handle or header list exists, so this return has nothing to free.
        if (const auto refused = checkServiceAddress (address); refused.isNotEmpty())
        {
            reply.error = refused;
            return reply;
        }

        initialiseCurl();
        auto* curl = curl_easy_init();

        if (curl == nullptr)
        {
            reply.error = "The network library could not be started.";
            return reply;
        }

        const bool loopback = isLoopbackHttp (juce::URL (address));
        juce::MemoryBlock received;
        curl_slist* headerList = nullptr;

        // curl copies each string into the list, but the list itself must live until the transfer
        // is over; it is freed at the end.
        for (const auto& h : headers)
            headerList = curl_slist_append (headerList, h.toRawUTF8());

        curl_easy_setopt (curl, CURLOPT_URL, address.toRawUTF8());
        curl_easy_setopt (curl, CURLOPT_PROTOCOLS_STR, loopback ? "http" : "https");
        // Redirects must lead to https even when the first request went to the loopback address.
        // Any other scheme stops the transfer with CURLE_UNSUPPORTED_PROTOCOL, which gets its own
        // message below.
        curl_easy_setopt (curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
        curl_easy_setopt (curl, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt (curl, CURLOPT_MAXREDIRS, 5L);
        // Keeps curl from using signals for its timeouts, which would disturb a program with
        // several threads.
        curl_easy_setopt (curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt (curl, CURLOPT_CONNECTTIMEOUT_MS, 10000L);
        // Limits the whole request, connecting included, so the connection limit above adds no
        // time to it.
        curl_easy_setopt (curl, CURLOPT_TIMEOUT_MS, timeoutMs);
        curl_easy_setopt (curl, CURLOPT_WRITEFUNCTION, keepReply);
        curl_easy_setopt (curl, CURLOPT_WRITEDATA, &received);
        curl_easy_setopt (curl, CURLOPT_HTTPHEADER, headerList);
        curl_easy_setopt (curl, CURLOPT_XFERINFOFUNCTION, stopWhenCancelled);
        curl_easy_setopt (curl, CURLOPT_XFERINFODATA, &shouldStop);
        // curl calls the progress function only when this is off; without it shouldStop would
        // never be asked.
        curl_easy_setopt (curl, CURLOPT_NOPROGRESS, 0L);

        if (postBody != nullptr)
        {
            curl_easy_setopt (curl, CURLOPT_POST, 1L);
            // curl keeps this pointer without copying the bytes, so the caller's block must
            // outlive the transfer. The size is given because a preset may contain zero bytes,
            // where curl would otherwise end the text.
            curl_easy_setopt (curl, CURLOPT_POSTFIELDS, postBody->getData());
            curl_easy_setopt (curl, CURLOPT_POSTFIELDSIZE_LARGE, (curl_off_t) postBody->getSize());
        }

        const auto result = curl_easy_perform (curl);
        long status = 0;
        curl_easy_getinfo (curl, CURLINFO_RESPONSE_CODE, &status);
        reply.status = (int) status;

        // Transfer errors are tested before the status, because a transfer can break off after a
        // good status has arrived.
        if (result == CURLE_UNSUPPORTED_PROTOCOL)
            reply.error = "The sharing service sent the request to an address that is not secure (https); it was not followed.";
        else if (result == CURLE_ABORTED_BY_CALLBACK)
            reply.error = "Cancelled.";
        else if (result != CURLE_OK)
            reply.error = "The sharing service could not be reached (" + juce::String (curl_easy_strerror (result)) + ").";
        else if (status < 200 || status > 299)
            reply.error = "The sharing service answered with an error (HTTP " + juce::String (status) + ").";

        curl_slist_free_all (headerList);
        curl_easy_cleanup (curl);
        return reply;
    }
} // namespace

// An empty result means the address is accepted. Only the scheme and the domain count, so perform
// can pass a full request address as well as a base.
juce::String checkServiceAddress (const juce::String& baseAddress)
{
    const juce::URL url (baseAddress);

    if (url.getScheme() == "https" && url.getDomain().isNotEmpty())
        return {};

    if (isLoopbackHttp (url))
        return {};

    return "The sharing service address \"" + baseAddress + "\" is not a secure (https) address.";
}

// Judges the form of the address only, not whether it exists.
bool isPlausibleAddress (const juce::String& address) { return juce::URL::isProbablyAnEmailAddress (address); }

juce::String safeShareName (const juce::File& preset)
{
    // Each character of the first set is replaced by the one at the same place in the second, so
    // both must have the same length. "My Pad.v2.syx" becomes "My_Pad_v2", and "80s Bass.syx" ends
    // as "Dizoda80s_Bass". A name with no permitted character comes out empty.
    auto name = preset.getFileNameWithoutExtension().replaceCharacters (" .", "__");
    name = name.retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_0123456789");
    name = juce::File::createLegalFileName (name);

    if (name.isNotEmpty() && juce::CharacterFunctions::isDigit (name[0]))
        name = "Dizoda" + name;

    return name;
}

// Only works out the path; nothing is copied. "80s Bass.syx" with number 3 gives
// "Dizoda80s_Bass_3.syx". The number keeps apart presets whose names become equal, such as "My
// Pad" and "My.Pad".
juce::File temporaryCopyFor (const juce::File& preset, int number)
{
    return juce::File::getSpecialLocation (juce::File::tempDirectory)
        .getChildFile (safeShareName (preset) + "_" + juce::String (number) + preset.getFileExtension());
}

juce::String encode (const juce::String& text)
{
    juce::String out;
    const auto utf8 = text.toUTF8();

    // Goes byte by byte through the UTF-8 text, so "é" becomes "%C3%A9". The bytes are read as
    // unsigned, since a negative value would give a longer hex number; padding turns a line feed
    // into "%0A".
    for (auto* p = reinterpret_cast<const juce::uint8*> (utf8.getAddress()); *p != 0; ++p)
    {
        const auto c = *p;

        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.' || c == '(' || c == ')')
            out << (char) c;
        else
            out << '%' << juce::String::toHexString ((int) c).toUpperCase().paddedLeft ('0', 2);
    }

    return out;
}

juce::String emailRequestAddress (const juce::String& baseAddress, const juce::StringArray& fileNames, const juce::String& subject,
                                  const juce::String& body, const juce::String& sender, const juce::String& recipient)
{
    auto address = baseAddress + "/sendEmail.php?";
    auto add = [&address] (const char* name, const juce::String& value)
    {
        // Each field brings its own "&", so the query starts with "?&". An empty value leaves the
        // bare name without "=", as can happen for the sender and recipient, which are added
        // unconditionally.
        address << '&' << encode (name);

        if (value.isNotEmpty())
            address << '=' << encode (value);
    };

    // The same name is repeated for each file; PHP gathers names ending in "[]" into an array.
    for (const auto& name : fileNames)
        add ("files[]", name);

    if (subject.isNotEmpty())
        add ("Subject", subject);

    if (body.isNotEmpty())
        add ("emailBody", body);

    add ("userEmail", sender);
    add ("destEmail", recipient);
    return address;
}

juce::MemoryBlock multipartBody (const juce::String& boundary, const juce::String& fileName, const juce::MemoryBlock& bytes)
{
    juce::MemoryOutputStream data;
    data << "--" << boundary;
    data << "\r\nContent-Disposition: form-data; name=\"userfile\"; filename=\"" << fileName << "\"\r\n";
    data << "Content-Type: text/plain\r\n";
    // The empty line ends the part's headers. The line break written after the bytes belongs to
    // the boundary, not to the file, and the final "--" marks the last part.
    data << "Content-Transfer-Encoding: binary\r\n\r\n";
    data << bytes;
    data << "\r\n--" << boundary;
    data << "--\r\n";
    return data.getMemoryBlock();
}

Reply upload (const juce::String& baseAddress, const juce::File& file, std::function<bool()> shouldStop)
{
    juce::MemoryBlock bytes;

    if (! file.loadFileAsData (bytes))
        return { "The preset " + file.getFileName() + " could not be read.", 0 };

    // The boundary must not occur in the file's bytes; a random 64-bit number makes that very
    // unlikely.
    const auto boundary = juce::String::toHexString (juce::Random::getSystemRandom().nextInt64());
    const auto body = multipartBody (boundary, file.getFileName(), bytes);
    // The bare "Expect:" removes the header with which curl may ask for permission before a larger
    // body and then wait for the answer. body stays alive here because perform returns only after
    // the transfer.
    return perform (baseAddress + "/upload.php", { "Content-Type: multipart/form-data; boundary=" + boundary, "Expect:" }, &body, 60000, std::move (shouldStop));
}

Reply requestEmail (const juce::String& address) { return perform (address, {}, nullptr, 10000, {}); }
} // namespace dizoda::share
