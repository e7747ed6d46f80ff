/*
 * Uploads the copies one after another on the window's thread, then requests the e-mail, and hands
 * the result to the callback. run() stores the outcome before the thread ends and threadComplete
 * reads it afterwards, so the two do not use it at the same time. uploadAll gets its stop test and
 * progress display as functions and so needs no window.
 */
#include "UploadSysexThread.h"

#include "ShareClient.h"

UploadSysexThread::UploadSysexThread (juce::StringArray p, juce::String service, juce::String email, Finished f)
    : juce::ThreadWithProgressWindow ("Sharing Presets...", true, true, 10000, {}, nullptr),
      paths (std::move (p)), serviceAddress (std::move (service)), emailAddress (std::move (email)), finished (std::move (f))
{
}

UploadSysexThread::~UploadSysexThread() { stopThread (10000); }

void UploadSysexThread::run()
{
    outcome = uploadAll (paths, serviceAddress, emailAddress, [this] { return threadShouldExit(); }, [this] (double p) { setProgress (p); });
}

void UploadSysexThread::threadComplete (bool userPressedCancel)
{
    // A press of Cancel counts even when the work had already run to its end.
    if (finished)
        finished (outcome.cancelled || userPressedCancel, outcome.error);
}

UploadSysexThread::Outcome UploadSysexThread::uploadAll (const juce::StringArray& paths, const juce::String& serviceAddress,
                                                        const juce::String& emailRequestAddress, const std::function<bool()>& shouldExit,
                                                        const std::function<void (double)>& progress)
{
    Outcome outcome;
    const int n = paths.size();

    for (int i = 0; i < n && outcome.error.isEmpty(); ++i)
    {
        if (shouldExit())
        {
            outcome.cancelled = true;
            break;
        }

        const juce::File copy (paths[i]);
        const auto reply = dizoda::share::upload (serviceAddress, copy, shouldExit);

        // Asked again because a cancel can cut the upload short; that must not be reported as a
        // failure.
        if (shouldExit())
            outcome.cancelled = true;
        else if (! reply.ok())
            outcome.error = "The preset " + copy.getFileName() + " could not be uploaded. " + reply.error;

        copy.deleteFile();
        // After the second of four copies this gives 0.5.
        progress ((double) (i + 1) / (double) n);

        if (outcome.cancelled)
            break;
    }

    // The e-mail is requested only when no upload failed and none was cancelled.
    if (! outcome.cancelled && outcome.error.isEmpty())
    {
        const auto reply = dizoda::share::requestEmail (emailRequestAddress);

        if (! reply.ok())
            outcome.error = "The presets were uploaded, but the e-mail could not be sent. " + reply.error;
    }

    // Copies not uploaded (after a failure or a cancel) go too.
    for (const auto& path : paths)
        juce::File (path).deleteFile();

    return outcome;
}
