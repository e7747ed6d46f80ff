#include "LibraryFolderList.h"

LibraryFolderList::LibraryFolderList (juce::TimeSliceThread& t) : thread (t) {}

LibraryFolderList::~LibraryFolderList() { stopWalking(); }

void LibraryFolderList::stopWalking()
{
    {
        const std::lock_guard<std::mutex> l (lock);
        walkPending = false;
        stop = true;
    }

    // Waits for a walk under way, which the flag ends at its next entry.
    thread.removeTimeSliceClient (this);
    cancelPendingUpdate();
}

void LibraryFolderList::setDirectory (const juce::File& newRoot)
{
    root = newRoot;
    refresh();
}

void LibraryFolderList::refresh()
{
    ++requestedGeneration;

    {
        const std::lock_guard<std::mutex> l (lock);
        rootToWalk = root;
        generationToWalk = requestedGeneration;
        walkPending = true;
        stop = true; // a walk still under way is stale
    }

    thread.addTimeSliceClient (this);
}

int LibraryFolderList::useTimeSlice()
{
    juce::File folder;
    int generation = 0;

    {
        const std::lock_guard<std::mutex> l (lock);

        // Idle: looked at again now and then (a client that leaves the thread could miss a refresh made meanwhile).
        if (! walkPending)
            return 1000;

        folder = rootToWalk;
        generation = generationToWalk;
        walkPending = false;
        stop = false;
    }

    auto rows = dizoda::library::listFolderTree (folder, &stop);

    {
        const std::lock_guard<std::mutex> l (lock);

        if (generation != generationToWalk)
            return 0; // a newer refresh came meanwhile: its walk is next

        if (stop.load())
            return 1000; // the list is going away

        finished = std::move (rows);
        finishedGeneration = generation;
    }

    triggerAsyncUpdate();
    return 1000;
}

void LibraryFolderList::handleAsyncUpdate()
{
    {
        const std::lock_guard<std::mutex> l (lock);

        if (finishedGeneration != requestedGeneration)
            return;

        folders = std::move (finished);
        finished.clear();
        finishedGeneration = -1;
    }

    shownGeneration = requestedGeneration;

    if (onListed)
        onListed();
}
