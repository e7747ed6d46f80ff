#pragma once

namespace dizoda
{
// The counters that all processors of one loaded module share.
struct InstanceCounters
{
    int howMuchInstances = 0; // processors alive
    int instancesCounter = 0; // processors created so far
    int activeInstanceID = -1; // the instance that may talk to the instrument, -1 for none
};

// A new processor: counts it and returns its number (1, 2, 3, ... never reused).
int countNewInstance (InstanceCounters& counters);

// A processor goes away: uncounts it and frees the active number when it held it.
void uncountInstance (InstanceCounters& counters, int instanceID);

// What opening an editor decides for its instance.
struct EditorOpeningDecision
{
    bool active; // the instance's flag after the opening
    int activeInstanceID; // the shared active number after the opening
};

// The active-instance rule, applied when an instance's editor opens. An instance becomes inactive when another
// instance holds the active number (unless it restored a state that loaded a preset, in which case it keeps its flag
// only if nobody else holds the number). An instance that is inactive takes the number, and becomes active again,
// when it is alone or nobody holds the number.
EditorOpeningDecision decideOnEditorOpening (const InstanceCounters& counters,
                                             int instanceID,
                                             bool stateRestoredAndLoaded);
} // namespace dizoda
