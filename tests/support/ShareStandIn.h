/*
 * Runs an HTTP server that handles one connection at a time on a background thread. run() accepts
 * a client and hands it to serve(), which reads the head, then as many body bytes as
 * Content-Length names, picks the status, stores the request and replies. The test thread steers
 * this through the two answer methods and reads the result with requests(). Both threads share
 * received, statusOf, status and location, so these are touched only under the lock.
 */
#pragma once

// A stand-in for the preset-sharing service on 127.0.0.1: answers each request with the status (and redirect) the
// test sets, closes every connection, and records what it was sent.
#include <juce_core/juce_core.h>

#include <map>
#include <mutex>
#include <vector>

namespace dizoda::test
{
class ShareStandIn : private juce::Thread
{
public:
    struct Request
    {
        juce::String method, target; // target: path and query as sent
        juce::StringPairArray headers;
        juce::MemoryBlock body;
    };

    ShareStandIn()
        : juce::Thread ("share stand-in")
    {
        // Port 0 lets the system pick a free port. The bind comes before the thread starts, so
        // address() has the real port as soon as the constructor returns.
        listener.createListener (0, "127.0.0.1");
        startThread();
    }

    ~ShareStandIn() override
    {
        // The flag goes up before the socket closes: closing ends the wait in run(), and the loop
        // must then find the flag set.
        signalThreadShouldExit();
        listener.close();
        stopThread (5000);
    }

    juce::String address() const { return "http://127.0.0.1:" + juce::String (listener.getBoundPort()); }

    // Leaving out newLocation clears an earlier redirect.
    void answerWith (int newStatus, juce::String newLocation = {})
    {
        const std::lock_guard<std::mutex> l (lock);
        status = newStatus;
        location = std::move (newLocation);
    }

    // Answers the request numbered `index` (from 0) with its own status.
    void answerRequestWith (size_t index, int requestStatus)
    {
        const std::lock_guard<std::mutex> l (lock);
        statusOf[index] = requestStatus;
    }

    std::vector<Request> requests() const
    {
        const std::lock_guard<std::mutex> l (lock);
        return received;
    }

private:
    void run() override
    {
        while (! threadShouldExit())
        {
            std::unique_ptr<juce::StreamingSocket> client (listener.waitForNextConnection());

            if (client == nullptr)
                continue;

            serve (*client);
        }
    }

    static bool readSome (juce::StreamingSocket& s, juce::MemoryBlock& into)
    {
        if (s.waitUntilReady (true, 5000) != 1)
            return false;

        char buffer[4096];
        const int n = s.read (buffer, sizeof (buffer), false);

        if (n <= 0)
            return false;

        into.append (buffer, (size_t) n);
        return true;
    }

    void serve (juce::StreamingSocket& s)
    {
        juce::MemoryBlock data;
        int headerEnd = -1;

        while (headerEnd < 0)
        {
            if (! readSome (s, data))
                return;

            headerEnd = data.toString().indexOf ("\r\n\r\n");
        }

        Request r;
        const auto head = juce::String::fromUTF8 (static_cast<const char*> (data.getData()), headerEnd);
        auto lines = juce::StringArray::fromLines (head);
        const auto requestLine = juce::StringArray::fromTokens (lines[0], " ", {});
        r.method = requestLine[0];
        r.target = requestLine[1];

        for (int i = 1; i < lines.size(); ++i)
            r.headers.set (lines[i].upToFirstOccurrenceOf (":", false, false).trim(), lines[i].fromFirstOccurrenceOf (":", false, false).trim());

        // Without a Content-Length the text is empty and reads as 0, so the body is empty too.
        const auto length = (size_t) r.headers["Content-Length"].getLargeIntValue();
        // The head ends before the four bytes CR LF CR LF: with headerEnd 100 the body starts at
        // 104.
        const auto bodyStart = (size_t) headerEnd + 4;

        while (data.getSize() < bodyStart + length)
            if (! readSome (s, data))
                return;

        r.body = juce::MemoryBlock (static_cast<const char*> (data.getData()) + bodyStart, length);

        juce::String reply;
        {
            const std::lock_guard<std::mutex> l (lock);
            // Before push_back the size is this request's own index: 0 for the first.
            const auto it = statusOf.find (received.size());
            const int answer = it != statusOf.end() ? it->second : status;
            // Stored before the reply is written, so once a client has its answer, requests()
            // holds the request.
            received.push_back (r);
            reply << "HTTP/1.1 " << answer << (answer < 300 ? " OK" : answer < 400 ? " Found" : " Error") << "\r\n";

            if (location.isNotEmpty())
                reply << "Location: " << location << "\r\n";
        }

        reply << "Content-Length: 2\r\nConnection: close\r\n\r\nok";
        s.write (reply.toRawUTF8(), (int) reply.getNumBytesAsUTF8());
        s.close();
    }

    juce::StreamingSocket listener;
    mutable std::mutex lock;
    std::vector<Request> received;
    std::map<size_t, int> statusOf;
    int status = 200;
    juce::String location;
};
} // namespace dizoda::test
