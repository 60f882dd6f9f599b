/*
 * Opens or creates the named shared memory and its mutex, and translates mutex waits into claim
 * results. Open comes first. Each successful claim is paired with one unlock on the same thread,
 * since a Windows mutex belongs to the thread that took it.
 */
#include "win32_block_host.h"

I2C_SharedBlock *Win32BlockHost::Open() {
    mapping_ = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, mappingName_);
    if (mapping_ == nullptr) {
        // If another process creates the mapping between the two calls, this returns a handle to
        // that same mapping.
        mapping_ = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                      sizeof(I2C_SharedBlock), mappingName_);
    }
    if (mapping_ == nullptr) {
        return nullptr;
    }
    // A length of zero maps the whole section.
    view_ = MapViewOfFile(mapping_, FILE_MAP_ALL_ACCESS, 0, 0, 0);
    if (view_ == nullptr) {
        Close();
        return nullptr;
    }
    // Without the lock the busy byte still serialises; only recovery from a dead holder
    // is lost.
    lock_ = CreateMutexA(nullptr, FALSE, lockName_);
    return static_cast<I2C_SharedBlock *>(view_);
}

void Win32BlockHost::Close() {
    if (lock_ != nullptr) {
        CloseHandle(lock_);
        lock_ = nullptr;
    }
    if (view_ != nullptr) {
        UnmapViewOfFile(view_);
        view_ = nullptr;
    }
    if (mapping_ != nullptr) {
        CloseHandle(mapping_);
        mapping_ = nullptr;
    }
}

ClaimLock Win32BlockHost::LockClaim() {
    if (lock_ == nullptr) {
        return ClaimLock::Unavailable;
    }
    switch (WaitForSingleObject(lock_, INFINITE)) {
    case WAIT_OBJECT_0:
        return ClaimLock::Held;
    // An abandoned mutex is still granted to the waiter, so this result needs an unlock too.
    case WAIT_ABANDONED:
        return ClaimLock::HeldAfterOwnerDied;
    default:
        return ClaimLock::Unavailable;
    }
}

void Win32BlockHost::UnlockClaim() { ReleaseMutex(lock_); }
