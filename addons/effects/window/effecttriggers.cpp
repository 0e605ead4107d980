// The effect trigger message, its sending through the memory API, and the tap-tempo measurement.
#include "effects/window/effecttriggers.h"

#include "memapi/imemapi.h"
#include "memapi/stdimemapi.h"

#include <cstring>

namespace NSEffectEditor {

IMemAPIxtnd *consoleInterface(IMemAPI *api) { return api ? api->MAPI_xtndInterface() : nullptr; }

QByteArray effectTriggerMessage(std::uint8_t device, const char *command, int unit, int state)
{
    QByteArray m;
    m.reserve(25);
    // Only the low nibble of the device number goes into the third byte. For example, device 2
    // gives 0x12 and device 0x12 also gives 0x12.
    m.append(char(0xF0)).append(char(0x43)).append(char(0x10 | (device & 0x0F)));
    m.append(char(0x3E)).append(char(0x0F)).append(char(0x00));
    m.append("ModFxTrg", 8);
    // strnlen stops at 8, so a longer or unterminated command is cut. A null command becomes eight
    // '_', and the padding keeps the message at 25 bytes.
    const std::size_t length = command ? strnlen(command, 8) : 0;
    m.append(command, qsizetype(length));
    m.append(qsizetype(8 - length), '_');
    // Unit and state are masked to 7 bits because data bytes inside a System Exclusive message
    // must stay below 0x80.
    m.append(char(unit & 0x7F)).append(char(state & 0x7F)).append(char(0xF7));
    return m;
}

HRes sendEffectTrigger(IMemAPI *api, const char *command, int unit, int state)
{
    IMemAPIxtnd *console = consoleInterface(api);
    if (!console)
        return E_FAIL;
    const QByteArray m = effectTriggerMessage(console->deviceNumber(), command, unit, state);
    return console->MAPI_writeMIDI(m.constData(), int(m.size()));
}

int TapTempo::tap(std::int64_t nowMs)
{
    // The very first tap has no previous time, so d is 0. That tap only sets the reference time
    // and returns -1.
    const float d = m_started ? float(nowMs - m_previousMs) : 0.0f;
    m_previousMs = nowMs;
    m_started = true;
    // A gap of 3000 ms or more, or a clock that went backwards, empties the intervals. The tap
    // still becomes the new reference, so the next tap measures from it.
    if (d > 0.0f && d < kMaxIntervalMs) {
        set(d);
        return elapsedMs();
    }
    clear();
    return -1;
}

void TapTempo::set(float intervalMs)
{
    if (m_intervals.size() >= kLimit)
        m_intervals.removeFirst();
    m_intervals.append(intervalMs);
}

int TapTempo::elapsedMs() const
{
    if (m_intervals.isEmpty())
        return 0;
    float sum = 0.0f;
    for (float d : m_intervals)
        sum += d;
    // For example, intervals of 500, 500 and 520 ms have a mean of 506.67, and 1000 / 506.67 × 60
    // = 118.4, which truncates to 118.
    return int(1000.0f / (sum / float(m_intervals.size())) * 60.0f);
}

} // namespace NSEffectEditor
