// NS_Utilities: the atomic counter, the GUI-thread and cancel tests, the delay and 16-bit string copies.
#pragma once

#include "utilities/hresult.h"
#include "utilities/utilities_global.h"

#include <QtCore/QString>

#include <cstdint>

// Adds `amount` to the 32-bit counter as one atomic, sequentially consistent operation and
// returns the value the counter held before the addition. Pass 0 to read the counter; the
// last release of a reference count sees an old value of 1. Safe from any thread.
KALO_UTILITIES_EXPORT std::int32_t InterlockedExchangeAdd(std::int32_t *counter, std::int32_t amount);

// A new 0-terminated copy of `count` 16-bit units, allocated with malloc (the caller frees it
// with free); null when the allocation fails or `count` is negative.
KALO_UTILITIES_EXPORT char16_t *copyWideString(const char16_t *source, int count);
// New 0-terminated copies (see copyWideString); a null or empty argument gives a one-unit
// block holding 0, never null unless memory is exhausted.
KALO_UTILITIES_EXPORT char16_t *CreateOLEString(const char16_t *source);
KALO_UTILITIES_EXPORT char16_t *CreateOLEString(const QString &source);

namespace NS_Utilities {

// True on the thread that runs the Qt application; false on every other thread and while no
// Qt application exists.
KALO_UTILITIES_EXPORT bool mainThreadRunning();

// True exactly for the two cancel codes, ERROR_CANCELLED (1223) and E_ABORT (0x80000007).
KALO_UTILITIES_EXPORT bool aborted(HRes result);

// Puts the calling thread to sleep for `ms` milliseconds.
KALO_UTILITIES_EXPORT void milisecondDelay(long ms);

// Number of 16-bit units before the first 0 unit; 0 for a null pointer.
KALO_UTILITIES_EXPORT int wideStrLen(const char16_t *s);

} // namespace NS_Utilities
