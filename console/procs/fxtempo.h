// Tempo synchronisation of effect delays and modulation rates: notes, BPM and their limits.
#pragma once

#include "console/console_global.h"

#include <cstdint>

namespace NS_Effect {

struct FX_PRM;

// BPM range of the effect units; every BPM below is taken into it first.
inline constexpr int kMinBpm = 25;
inline constexpr int kMaxBpm = 300;
inline constexpr int kLastDelayNote = 14; // delay notes 1-14 (0: none)
inline constexpr int kLastModNote = 12;   // modulation notes 0-12 (entries 2-14)

// A BPM taken into 25-300.
KALO_CONSOLE_EXPORT int fx_clampBpm(int bpm);

// Integer arithmetic, divisions truncating. Delays in tenths of a millisecond; rates as their word
// (rate proportional to word + 1). Every BPM argument is clamped to 25-300 and every note index to
// its range, so no call divides by zero.
KALO_CONSOLE_EXPORT int dlyToNote(std::uint32_t delay, int bpm);
KALO_CONSOLE_EXPORT int modToNote(std::uint32_t rate, int bpm);
KALO_CONSOLE_EXPORT std::uint32_t noteToDelay(int note, int bpm);
KALO_CONSOLE_EXPORT std::uint32_t noteToMod(int note, int bpm);
KALO_CONSOLE_EXPORT std::uint32_t bpmToDelay(int newBpm, int baseBpm, std::uint32_t delay);
KALO_CONSOLE_EXPORT std::uint32_t bpmToMod(int newBpm, int baseBpm, std::uint32_t rate);
// The BPM at which the delay reaches maxDelay (0 for a delay of 0) or the rate its maximum.
KALO_CONSOLE_EXPORT int dlyMaxToBpm(std::uint32_t maxDelay, int baseBpm, std::uint32_t delay);
KALO_CONSOLE_EXPORT int freqMaxToBpm(std::uint32_t maxRate, int baseBpm, std::uint32_t rate);
// The largest of n values; 0 when n <= 0.
KALO_CONSOLE_EXPORT std::uint32_t compareDly(const std::uint32_t *delays, int n);
// Mode 0: the BPM `value` limited so that every rescaled delay and rate of buf (the tempo base, at
// `bpm`) stays within its maximum. Mode 1: the note `value`, or the longest note whose delay at
// buf.bpm fits. Other modes: value.
KALO_CONSOLE_EXPORT int checkTempoRange(int mode, const FX_PRM &buf, int value, int bpm);

// The tempo relation of an effect type's offset: kind (high byte) and related offset (low byte);
// 0x00FF for none, a type without a tempo row, or an offset out of range.
KALO_CONSOLE_EXPORT std::uint16_t fx_prmAdrTempo(int type, int offset);

} // namespace NS_Effect
