#pragma once

namespace thread {

// A recursive lock: the owning thread may enter again and must leave as often.
class CCriticalSection {
public:
    class CImpl;

    CCriticalSection();
    ~CCriticalSection();
    CCriticalSection(const CCriticalSection&) = delete;
    CCriticalSection& operator=(const CCriticalSection&) = delete;

    void Lock();
    void Unlock();

private:
    CImpl* impl_;
};

// How many times the calling thread has entered a section it has not left yet.
int HeldCriticalSections();

// Holds a section from construction until Unlock or destruction.
class CCriticalLock {
public:
    explicit CCriticalLock(CCriticalSection& section);
    ~CCriticalLock();
    CCriticalLock(const CCriticalLock&) = delete;
    CCriticalLock& operator=(const CCriticalLock&) = delete;

    void Unlock();

private:
    CCriticalSection& section_;
    bool held_;
};

} // namespace thread
