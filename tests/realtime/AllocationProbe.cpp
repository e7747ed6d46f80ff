// Link-time wrappers (see CMakeLists.txt) that count, per thread, the heap allocations and the lock calls of the
// engine, JUCE and this program. operator new is replaced so that C++ allocations go through the counted malloc.
#include "AllocationProbe.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <pthread.h>
#include <semaphore.h>

namespace
{
// A probe raises this thread's flag, the wrappers below add to the thread's counters while it is
// up, and the probe reports how far they moved. As all three are thread-local, threads neither see
// nor disturb each other's counts and no atomics are needed. Constant initial values mean no
// initialiser has to run inside a malloc call.
thread_local bool probing = false;
thread_local std::size_t allocationCount = 0, lockCount = 0;

// Runs inside malloc itself, so it must not allocate or lock: an allocation here would re-enter
// the wrapper.
inline void countAllocation() noexcept
{
    if (probing)
        ++allocationCount;
}

inline void countLock() noexcept
{
    if (probing)
        ++lockCount;
}
} // namespace

// The linker's wrap option sends calls of malloc to __wrap_malloc and resolves __real_malloc to
// the library's function. It matches plain symbol names, so these need C linkage.
extern "C"
{
    void* __real_malloc (std::size_t);
    void* __real_calloc (std::size_t, std::size_t);
    void* __real_realloc (void*, std::size_t);
    int __real_posix_memalign (void**, std::size_t, std::size_t);
    void* __real_aligned_alloc (std::size_t, std::size_t);
    int __real_pthread_mutex_lock (pthread_mutex_t*);
    int __real_pthread_mutex_trylock (pthread_mutex_t*);
    int __real_pthread_rwlock_rdlock (pthread_rwlock_t*);
    int __real_pthread_rwlock_wrlock (pthread_rwlock_t*);
    int __real_sem_wait (sem_t*);
    int __real_pthread_cond_wait (pthread_cond_t*, pthread_mutex_t*);

    void* __wrap_malloc (std::size_t);
    void* __wrap_calloc (std::size_t, std::size_t);
    void* __wrap_realloc (void*, std::size_t);
    int __wrap_posix_memalign (void**, std::size_t, std::size_t);
    void* __wrap_aligned_alloc (std::size_t, std::size_t);
    int __wrap_pthread_mutex_lock (pthread_mutex_t*);
    int __wrap_pthread_mutex_trylock (pthread_mutex_t*);
    int __wrap_pthread_rwlock_rdlock (pthread_rwlock_t*);
    int __wrap_pthread_rwlock_wrlock (pthread_rwlock_t*);
    int __wrap_sem_wait (sem_t*);
    int __wrap_pthread_cond_wait (pthread_cond_t*, pthread_mutex_t*);

    void* __wrap_malloc (std::size_t n)
    {
        // Counted before the call, so a failed attempt counts too.
        countAllocation();
        return __real_malloc (n);
    }
    void* __wrap_calloc (std::size_t n, std::size_t s)
    {
        countAllocation();
        return __real_calloc (n, s);
    }
    void* __wrap_realloc (void* p, std::size_t n)
    {
        // One call counts once, even if the block only shrinks or stays in place.
        countAllocation();
        return __real_realloc (p, n);
    }
    int __wrap_posix_memalign (void** p, std::size_t a, std::size_t n)
    {
        countAllocation();
        return __real_posix_memalign (p, a, n);
    }
    void* __wrap_aligned_alloc (std::size_t a, std::size_t n)
    {
        countAllocation();
        return __real_aligned_alloc (a, n);
    }
    int __wrap_pthread_mutex_lock (pthread_mutex_t* m)
    {
        countLock();
        return __real_pthread_mutex_lock (m);
    }
    int __wrap_pthread_mutex_trylock (pthread_mutex_t* m)
    {
        // Counts even when the mutex is busy and the call returns at once without it.
        countLock();
        return __real_pthread_mutex_trylock (m);
    }
    int __wrap_pthread_rwlock_rdlock (pthread_rwlock_t* l)
    {
        countLock();
        return __real_pthread_rwlock_rdlock (l);
    }
    int __wrap_pthread_rwlock_wrlock (pthread_rwlock_t* l)
    {
        countLock();
        return __real_pthread_rwlock_wrlock (l);
    }
    int __wrap_sem_wait (sem_t* s)
    {
        countLock();
        return __real_sem_wait (s);
    }
    int __wrap_pthread_cond_wait (pthread_cond_t* c, pthread_mutex_t* m)
    {
        // Counts as one, on top of the lock call that took the mutex beforehand.
        countLock();
        return __real_pthread_cond_wait (c, m);
    }
}

void* operator new (std::size_t n)
{
    // malloc (0) may return null, which would look like a failure here, so an empty request asks
    // for one byte.
    if (auto* p = std::malloc (n == 0 ? 1 : n))
        return p;

    throw std::bad_alloc();
}

void* operator new[] (std::size_t n) { return operator new (n); }
// Failure is reported as null instead of an exception.
void* operator new (std::size_t n, const std::nothrow_t&) noexcept { return std::malloc (n == 0 ? 1 : n); }
void* operator new[] (std::size_t n, const std::nothrow_t&) noexcept { return std::malloc (n == 0 ? 1 : n); }

void* operator new (std::size_t n, std::align_val_t a)
{
    void* p = nullptr;

    // posix_memalign accepts only powers of two that are multiples of a pointer's size. With
    // 8-byte pointers an alignment of 4 is raised to 8, while 64 stays 64.
    if (posix_memalign (&p, std::max ((std::size_t) a, sizeof (void*)), n == 0 ? 1 : n) != 0)
        throw std::bad_alloc();

    return p;
}

void* operator new[] (std::size_t n, std::align_val_t a) { return operator new (n, a); }
// Memory from malloc and from posix_memalign is both released with free, so all the delete forms
// can do the same. Frees are not counted.
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
// <new> declares the sized forms only where the compiler uses sized deallocation; they are replaced for every one.
void operator delete (void*, std::size_t) noexcept;
void operator delete[] (void*, std::size_t) noexcept;
void operator delete (void*, std::size_t, std::align_val_t) noexcept;
void operator delete[] (void*, std::size_t, std::align_val_t) noexcept;
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
// Size and alignment are ignored, as free needs only the pointer.
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }

namespace dizoda::test
{
// The counters are never reset, so the probe remembers where they stood: starting at 5 and now at
// 8 gives 3.
ScopedAudioThreadProbe::ScopedAudioThreadProbe() noexcept
    : allocationsBefore (allocationCount), locksBefore (lockCount)
{
    probing = true;
}

// The flag does not nest: the end of an inner probe also stops the counting for an outer one on
// the same thread. A probe must end on the thread that made it.
ScopedAudioThreadProbe::~ScopedAudioThreadProbe() noexcept { probing = false; }

// Call this on the probe's own thread, since another thread would subtract from its own counter.
std::size_t ScopedAudioThreadProbe::allocations() const noexcept { return allocationCount - allocationsBefore; }
std::size_t ScopedAudioThreadProbe::locks() const noexcept { return lockCount - locksBefore; }
} // namespace dizoda::test
