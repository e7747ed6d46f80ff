#include "InstanceArbitration.h"

namespace dizoda
{
int countNewInstance (InstanceCounters& counters)
{
    ++counters.howMuchInstances;
    return ++counters.instancesCounter;
}

void uncountInstance (InstanceCounters& counters, int instanceID)
{
    --counters.howMuchInstances;

    if (counters.activeInstanceID == instanceID)
        counters.activeInstanceID = -1;
}

EditorOpeningDecision decideOnEditorOpening (const InstanceCounters& counters,
                                             int instanceID,
                                             bool stateRestoredAndLoaded)
{
    const bool numberHeldByOther = counters.activeInstanceID != -1 && counters.activeInstanceID != instanceID;

    // Another instance talks to the instrument: this one stays quiet.
    if (counters.howMuchInstances > 1 && ! stateRestoredAndLoaded && numberHeldByOther)
        return { false, counters.activeInstanceID };

    // Alone, or nobody holds the number, or this instance holds it: it takes the number. An instance that was
    // inactive becomes active again here; otherwise a project restored with a lone inactive instance could never
    // reach the instrument again.
    if (counters.howMuchInstances <= 1 || ! numberHeldByOther)
        return { true, instanceID };

    return { false, counters.activeInstanceID };
}
} // namespace dizoda
