// The 32-bit result type of every interface of the system and its named codes.
#pragma once

#include <cstdint>

// Result codes and status words are 32 bits on every host: 0x80000008 must stay negative.
using HRes = std::int32_t;

inline constexpr HRes S_OK = 0;
inline constexpr HRes E_NOTIMPL = HRes(0x80000001u);     // not implemented
inline constexpr HRes E_INVALIDARG = HRes(0x80000003u);  // invalid argument
inline constexpr HRes E_NOINTERFACE = HRes(0x80000004u); // no such interface
inline constexpr HRes E_POINTER = HRes(0x80000005u);     // null pointer or block too short
inline constexpr HRes E_ABORT = HRes(0x80000007u);       // cancelled
inline constexpr HRes E_FAIL = HRes(0x80000008u);        // failure; also "false" of predicates
inline constexpr HRes E_UNEXPECTED = HRes(0x8000FFFFu);  // unexpected
inline constexpr HRes ERROR_BUSY = 170;                 // refused: the same operation is under way
inline constexpr HRes ERROR_CANCELLED = 1223;            // cancelled by the user
inline constexpr HRes ERROR_TIMEOUT = 1460;              // no reply in time

inline constexpr bool SUCCEEDED(HRes r) { return r >= 0; }
inline constexpr bool FAILED(HRes r) { return r < 0; }
