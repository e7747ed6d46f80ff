/*
 * Keeps the time of the last check in the preferences, so the interval also holds between objects
 * that share them.
 */
#include "CubaseChecker.h"

#include <atomic>

static std::atomic<int> checksRun { 0 };

CubaseChecker::CubaseChecker (juce::PropertySet* preferences)
{
    if (preferences == nullptr)
        return;

    const auto last = preferences->getValue ("CubaseCheckerWarningTime").getLargeIntValue();
    const auto now = juce::Time::currentTimeMillis();

    // A missing time reads as 0 and lets the check run; after a check at 100000 the next can run
    // from 120001.
    if (last + minimumIntervalMs < now)
    {
        checkCubaseCompatibility();
        preferences->setValue ("CubaseCheckerWarningTime", juce::var (now));
    }
}

void CubaseChecker::checkCubaseCompatibility() { ++checksRun; }

int CubaseChecker::getNumChecksRun() { return checksRun.load(); }
