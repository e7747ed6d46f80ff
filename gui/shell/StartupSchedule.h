// The editor's start-up sequence as a table: on which tick of the start-up timer each thing happens, and the
// timer periods that decide when those ticks come. The ticks from `firstPollTick` on are the change poll's.
#pragma once

namespace dizoda::startup
{
enum class StartupAction
{
    requestCurrentNrpn,    // the instrument is asked for its current NRPN values
    requestMapping,        // the instrument is asked for its CC mapping
    setTickPeriod,         // the start-up timer ticks every `periodMs` from now on
    updateSelectors,       // the category and preset selectors show what is known
    warnIfNotConnected,    // the no-connection warning, when it is due
    startSelectorTimer     // the selectors follow the librarian every `periodMs`
};

struct StartupStep
{
    int tick;
    StartupAction action;
    int periodMs; // for setTickPeriod and startSelectorTimer
};

/** The start-up timer's period when the editor opens. */
constexpr int firstTickPeriodMs = 500;

/** The change poll's period once the start-up sequence is over. */
constexpr int pollPeriodMs = 50;

/** What each tick does, in the order it does it. */
constexpr StartupStep schedule[] = {
    { 1, StartupAction::requestCurrentNrpn, 0 },
    { 3, StartupAction::requestMapping, 0 },
    { 3, StartupAction::setTickPeriod, 200 },
    { 3, StartupAction::updateSelectors, 0 },
    { 7, StartupAction::warnIfNotConnected, 0 },
    { 8, StartupAction::setTickPeriod, pollPeriodMs },
    { 8, StartupAction::startSelectorTimer, 60 },
};

/** From this tick on every tick is the change poll's. */
constexpr int firstPollTick = 9;
} // namespace dizoda::startup
