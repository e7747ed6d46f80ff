// The upload of the shared presets' temporary copies, the work its progress window runs, against a stand-in
// service on 127.0.0.1.
#include "UploadSysexThread.h"
#include "support/ShareStandIn.h"

#include <gtest/gtest.h>

namespace dizoda::test
{
TEST (ShareUpload, CancelStopsAfterTheCurrentFileAndNoCopyIsLeft)
{
    ShareStandIn service;
    juce::TemporaryFile a (".syx"), b (".syx"), c (".syx");
    juce::StringArray paths;
    for (auto* t : { &a, &b, &c })
    {
        ASSERT_TRUE (t->getFile().replaceWithText ("preset"));
        paths.add (t->getFile().getFullPathName());
    }

    std::vector<double> progress;
    const auto outcome = UploadSysexThread::uploadAll (
        paths, service.address(), service.address() + "/sendEmail.php?", [&] { return service.requests().size() >= 1; },
        [&] (double p) { progress.push_back (p); });

    EXPECT_TRUE (outcome.cancelled);
    ASSERT_EQ (service.requests().size(), 1u); // no e-mail request
    EXPECT_EQ (service.requests()[0].target, "/upload.php");
    for (auto* t : { &a, &b, &c })
        EXPECT_FALSE (t->getFile().exists());
}
} // namespace dizoda::test
