// The console's fader law, its screen and fade calculations and the fader dB table.
#include "console/procs/faderlaw.h"

#include "console/engine/librarymapnames_p.h"

#include <array>

namespace NS_FaderLaw {

namespace {

constexpr std::uint32_t kU = 16384; // one travel unit in 14-bit fixed point

// Level scale A in hundredths of a dB: runs of equal steps, the end of one the start of the next.
constexpr std::array<std::int16_t, kLevelCount> makeDbTable()
{
    std::array<std::int16_t, kLevelCount> t{};
    // -32768, the lowest int16, marks no signal; entries 1-1023 follow the runs below.
    t[0] = -32768;
    for (int i = 1; i < kLevelCount; ++i) {
        int v;
        // Runs of 3, 1, 0.2, 0.1 and 0.05 dB per level, each starting where the last ended; level
        // 823 gives -2000 + 400 x 5 = 0, unity.
        if (i <= 15)
            v = -13800 + (i - 1) * 300;
        else if (i <= 33)
            v = -9600 + (i - 15) * 100;
        else if (i <= 223)
            v = -7800 + (i - 33) * 20;
        else if (i <= 423)
            v = -4000 + (i - 223) * 10;
        else
            v = -2000 + (i - 423) * 5;
        t[i] = std::int16_t(v);
    }
    return t;
}

constexpr std::array<std::int16_t, kLevelCount> kDbTable = makeDbTable();
static_assert(kDbTable[1] == -13800 && kDbTable[15] == -9600 && kDbTable[33] == -7800);
static_assert(kDbTable[223] == -4000 && kDbTable[423] == -2000 && kDbTable[1023] == 1000);

} // namespace

std::uint32_t FadIntDatToPointCalc(std::uint16_t level)
{
    // Four lines of slope 2, 6, 3 and 6 meet at levels 123, 423 and 623 (positions 246, 2046 and
    // 2646); level 1023 gives kTravel.
    const std::uint32_t l = level;
    if (l <= 123)
        return 2 * l;
    if (l <= 423)
        return 6 * l - 492;
    if (l <= 623)
        return 3 * l + 777;
    return 6 * l - 1092;
}

std::uint16_t FadPointToIntDatCalc(std::uint32_t v)
{
    // Each branch inverts one piece, offset by half a level so the division rounds half up:
    // position 249 gives (249 - 243) / 6 + 123 = 124.
    if (v <= 246 * kU)
        return std::uint16_t((v + kU) / (2 * kU));
    if (v <= 2046 * kU)
        return std::uint16_t((v - 243 * kU) / (6 * kU) + 123);
    if (v <= 2646 * kU)
        return std::uint16_t((v - (2044 * kU + kU / 2)) / (3 * kU) + 423);
    if (v <= 5046 * kU)
        return std::uint16_t((v - 2643 * kU) / (6 * kU) + 623);
    return 1023;
}

std::uint8_t ViewFadPointCalc(std::uint16_t level, std::uint8_t height)
{
    const std::uint32_t p = FadIntDatToPointCalc(level);
    // Without the clamp, full travel would map to height + 1. Level 823 (position 3846) at height
    // 100 gives 3846 x 101 / 5046 = 76.
    if (p > kTravel - 1)
        return height;
    return std::uint8_t((p * (std::uint32_t(height) + 1)) / kTravel);
}

std::uint16_t DragFadIntDatCalc(std::uint8_t screenPosition, std::uint8_t height)
{
    if (height == 0)
        return 0;
    // 1024 x 16 = kU, so v is the travel position in 14-bit fixed point.
    const std::uint32_t v = ((std::uint32_t(screenPosition) * kTravel * 1024) / height) * 16;
    return FadPointToIntDatCalc(v);
}

std::uint16_t NextFadPointCalc(std::uint16_t targetLevel, std::uint16_t startLevel, std::int32_t startTime,
                               std::int32_t fadeTime, std::int32_t now)
{
    // Taking the difference in 64 bits keeps now - startTime from overflowing.
    const std::int64_t elapsed = std::int64_t(now) - startTime;
    if (fadeTime <= 0 || elapsed >= fadeTime)
        return targetLevel;
    if (elapsed <= 0)
        return startLevel;
    const std::int32_t pT = std::int32_t(FadIntDatToPointCalc(targetLevel));
    const std::int32_t pS = std::int32_t(FadIntDatToPointCalc(startLevel));
    // f is the elapsed fraction, where 16384 is the whole fade. From level 0 to 823 at half time:
    // f = 8192, v = 1923 x kU, and the level is 403.
    const std::int32_t d = std::int16_t(pT - pS);
    std::int64_t f;
    if (elapsed > 65535)
        f = std::int64_t(float(elapsed) / float(fadeTime) * 16384.0f);
    else
        f = (elapsed * 16384) / fadeTime;
    std::int64_t v = std::int64_t(pS) * kU + f * d;
    // The clamp keeps the cast to unsigned from wrapping.
    if (v < 0)
        v = 0;
    return FadPointToIntDatCalc(std::uint32_t(v));
}

const std::int16_t *fad_p10dB()
{
    // The table is static, has kLevelCount entries and is built at compile time.
    return kDbTable.data();
}

bool isFaderElement(int element)
{
    using namespace NS_LibMap;
    return element == kInputFader || element == kMixFader || element == kMatrixFader || element == kStereoFader
        || element == kDCAFader;
}

HRes faderConvertLinearToNonLinear(int &span, short element, short, int screenPosition)
{
    if (!isFaderElement(element))
        return E_FAIL;
    // Only the low byte of each input is used.
    span = DragFadIntDatCalc(std::uint8_t(screenPosition & 0xFF), std::uint8_t(span & 0xFF));
    return S_OK;
}

HRes faderConvertNonLinearToLinear(int &span, short element, short, int value)
{
    if (!isFaderElement(element))
        return E_FAIL;
    span = ViewFadPointCalc(std::uint16_t(value & 0xFFFF), std::uint8_t(span & 0xFF));
    return S_OK;
}

} // namespace NS_FaderLaw
