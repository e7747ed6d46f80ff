#include "HostKind.h"

#include <atomic>

namespace dizoda
{
namespace
{
    std::atomic<bool> overridden { false };
    std::atomic<HostKind> overrideKind { HostKind::other };
} // namespace

HostKind detectHostKind()
{
    if (overridden)
        return overrideKind;

    juce::PluginHostType host;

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
    overrideKind = kind;
    overridden = overrideDetection;
}
} // namespace dizoda
