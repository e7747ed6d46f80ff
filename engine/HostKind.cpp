/*
 * Names the host kind by asking JUCE's detection, unless an override is held in two atomics, which
 * are read first.
 */
#include "HostKind.h"

#include <atomic>

namespace dizoda
{
namespace
{
    std::atomic<bool> overridden { false };
    std::atomic<HostKind> overrideKind { HostKind::other };
} // namespace

const juce::PluginHostType& getHostOfThisProcess()
{
    static const juce::PluginHostType host;
    return host;
}

HostKind detectHostKind()
{
    if (overridden)
        return overrideKind;

    const auto& host = getHostOfThisProcess();

    if (host.isAbletonLive())
        return HostKind::abletonLive;
    if (host.isLogic())
        return HostKind::logic;
    if (host.isProTools())
        return HostKind::proTools;

    return HostKind::other;
}

void setHostKindForTesting (HostKind kind, bool overrideDetection)
{
    // Kind before flag, so a thread that sees the override on reads the kind stored with it.
    overrideKind = kind;
    overridden = overrideDetection;
}
} // namespace dizoda
