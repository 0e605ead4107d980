// The effect unit's trigger message (freeze record and play) and the tap-tempo measurement.
#pragma once

#include "utilities/hresult.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>

#include <cstdint>

class IMemAPI;
class IMemAPIxtnd;

namespace NSEffectEditor {

// The console memory API behind `api`, asked for by interface (MAPI_xtndInterface), or null when
// `api` is null or is not one. Windows take it as the sign that the console's model is there.
IMemAPIxtnd *consoleInterface(IMemAPI *api);

// The trigger commands: eight ASCII characters each.
inline constexpr char kFreezeRecord[] = "FRZREC__";
inline constexpr char kFreezePlay[] = "FRZPLAY_";

// The 25-byte System Exclusive trigger: F0 43 (10 | device) 3E 0F 00, "ModFxTrg", the 8-character
// command (shorter commands are padded with '_', longer ones cut), unit & 7F, state & 7F, F7.
QByteArray effectTriggerMessage(std::uint8_t device, const char *command, int unit, int state);

// Writes the trigger for `unit` through the memory API (MAPI_writeMIDI) with the console's device
// number. E_FAIL without a console memory API; otherwise what the write answers.
HRes sendEffectTrigger(IMemAPI *api, const char *command, int unit, int state);

// Tap tempo: the last three intervals between taps, in milliseconds. A tap 0 < d < 3000 ms after
// the previous one adds its interval (the oldest is dropped beyond three) and gives a tempo; any
// other tap empties the intervals and gives none.
class TapTempo
{
public:
    static constexpr int kLimit = 3;
    static constexpr float kMaxIntervalMs = 3000.0f;

    // A tap at `nowMs`: the tempo in beats per minute, or -1 when this tap gives none.
    int tap(std::int64_t nowMs);
    void set(float intervalMs);
    void clear() { m_intervals.clear(); }
    // 1000 / mean interval × 60, truncated; 0 without intervals.
    int elapsedMs() const;
    const QList<float> &intervals() const { return m_intervals; }

private:
    QList<float> m_intervals;
    std::int64_t m_previousMs = 0;
    bool m_started = false;
};

} // namespace NSEffectEditor
