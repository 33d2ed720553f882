// A critical section that knows whether it is held, so that its owner can
// leave a section still held before deleting it.
#pragma once
#include "platform/base/sync.h"

class CriticalLock {
public:
    CriticalLock() { InitializeCriticalSection(&section_); }
    ~CriticalLock()
    {
        if (held_)
            LeaveCriticalSection(&section_);
        DeleteCriticalSection(&section_);
    }
    CriticalLock(const CriticalLock&) = delete;
    CriticalLock& operator=(const CriticalLock&) = delete;

    void Enter()
    {
        EnterCriticalSection(&section_);
        held_ = true;
    }
    void Leave()
    {
        held_ = false;
        LeaveCriticalSection(&section_);
    }

private:
    CRITICAL_SECTION section_{};
    bool held_ = false;
};

class CriticalLockGuard {
public:
    explicit CriticalLockGuard(CriticalLock& lock) : lock_(lock) { lock_.Enter(); }
    ~CriticalLockGuard() { lock_.Leave(); }
    CriticalLockGuard(const CriticalLockGuard&) = delete;
    CriticalLockGuard& operator=(const CriticalLockGuard&) = delete;

private:
    CriticalLock& lock_;
};
