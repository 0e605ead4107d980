// Vintage-equaliser parameter mappings: the index and range tables and the four converters.
#include "widgets/graphs/veqparam.h"

#include "widgets/graphs/saturate_p.h"

#include <array>
#include <cmath>

namespace {

// Effect index of each memory index: per band (type or Q), frequency, level, switch; then the two gains.
constexpr std::array<int, kVEQMemoryCount> kMemoryToEffect = {
    3, 6, 5, 4,     // band 1: type, frequency, level, switch
    9, 10, 8, 7,    // band 2: Q, frequency, level, switch
    13, 14, 12, 11, // band 3
    17, 18, 16, 15, // band 4
    21, 22, 20, 19, // band 5
    23, 26, 25, 24, // band 6: type, frequency, level, switch
    2, 27};         // input gain, output gain

constexpr VEQParamRow linRow(float lo, float hi) { return {lo, hi, VEQParam::Linear}; }
constexpr VEQParamRow logRow(float lo, float hi) { return {lo, hi, VEQParam::Logarithmic}; }
constexpr VEQParamRow idRow() { return {0, 1, VEQParam::Identity}; }
constexpr VEQParamRow freqRow() { return {16, 20000, VEQParam::FrequencyTable}; }

constexpr std::array<VEQParamRow, kVEQEffectCount> kRows = {
    // 0, 1, 2 (input gain)
    linRow(0, 1), linRow(0, 1), linRow(-18, 18),
    // 3 … 6 band 1: type, switch, level, frequency
    idRow(), linRow(0, 1), linRow(-18, 18), freqRow(),
    // 7 … 22 bands 2 to 5: switch, level, Q, frequency
    linRow(0, 1), linRow(-18, 18), logRow(0.5f, 16), freqRow(),
    linRow(0, 1), linRow(-18, 18), logRow(0.5f, 16), freqRow(),
    linRow(0, 1), linRow(-18, 18), logRow(0.5f, 16), freqRow(),
    linRow(0, 1), linRow(-18, 18), logRow(0.5f, 16), freqRow(),
    // 23 … 26 band 6: type, switch, level, frequency
    idRow(), linRow(0, 1), linRow(-18, 18), freqRow(),
    // 27 output gain
    linRow(-18, 18),
    // 28 … 36, reached by no memory index (36: the sample rate)
    linRow(0, 1), logRow(16, 20000), linRow(0, 20), linRow(0, 0.1f), linRow(-20, 20), linRow(-20, 20),
    linRow(0, 1), linRow(0, 1), logRow(44100, 96000)};

// The frequency table as doubles and as the floats that toEffect hands out.
struct FrequencyTable
{
    std::array<double, FreqTblVEQParam::kEntries> hz;
    std::array<float, FreqTblVEQParam::kEntries> asFloat;

    FrequencyTable()
    {
        for (int k = 0; k < FreqTblVEQParam::kEntries; ++k) {
            hz[std::size_t(k)] = std::pow(10.0, double(k + 48) / 40.0);
            asFloat[std::size_t(k)] = float(hz[std::size_t(k)]);
        }
    }
};

const FrequencyTable &frequencyTable()
{
    static const FrequencyTable table;
    return table;
}

} // namespace

int memAPI2Effect(int i)
{
    if (i < 0 || i >= kVEQMemoryCount)
        return -1;
    return kMemoryToEffect[std::size_t(i)];
}

int effect2MemAPI(int e)
{
    for (int i = 0; i < kVEQMemoryCount; ++i)
        if (kMemoryToEffect[std::size_t(i)] == e)
            return i;
    return -1;
}

const VEQParamRow *veqParamRow(int e)
{
    if (e < 0 || e >= kVEQEffectCount)
        return nullptr;
    return &kRows[std::size_t(e)];
}

VEQParam::VEQParam(int memMin, int memMax, float effMin, float effMax)
    : m_memMin(memMin), m_memMax(memMax), m_effMin(effMin), m_effMax(effMax)
{
}

VEQParam::~VEQParam() = default;

std::unique_ptr<VEQParam> VEQParam::createParam(int type, int memMin, int memMax, float effMin, float effMax)
{
    switch (type) {
    case Linear: return std::make_unique<LinearVEQParam>(memMin, memMax, effMin, effMax);
    case Logarithmic: return std::make_unique<LogVEQParam>(memMin, memMax, effMin, effMax);
    case Identity: return std::make_unique<NullVEQParam>(memMin, memMax, effMin, effMax);
    case FrequencyTable: return std::make_unique<FreqTblVEQParam>(memMin, memMax, effMin, effMax);
    default: return nullptr;
    }
}

float LinearVEQParam::toEffect(int m) const
{
    if (m_memMax == m_memMin)
        return m_effMin;
    const float share = float(double(m) - m_memMin) / float(double(m_memMax) - m_memMin);
    return share * (m_effMax - m_effMin) + m_effMin;
}

int LinearVEQParam::toMem(float e) const
{
    if (m_effMax == m_effMin || std::isnan(e))
        return m_memMin;
    const float v = (e - m_effMin) / (m_effMax - m_effMin) * float(double(m_memMax) - m_memMin) + float(m_memMin);
    return Saturate::truncAbsorbingNoise(v, m_memMin);
}

float LogVEQParam::toEffect(int m) const
{
    if (m_memMax == m_memMin || !(m_effMin > 0.0f) || !(m_effMax > 0.0f))
        return m_effMin;
    const double share = (double(m) - m_memMin) / (double(m_memMax) - m_memMin);
    return float(double(m_effMin) * std::exp(std::log(double(m_effMax) / m_effMin) * share));
}

int LogVEQParam::toMem(float e) const
{
    // e ≤ 0 (or not a number) has no logarithm: the memory minimum, as for every value below the range.
    if (!(e > 0.0f) || !(m_effMin > 0.0f) || !(m_effMax > 0.0f) || m_effMax == m_effMin)
        return m_memMin;
    const float share = float(std::log(double(e) / m_effMin) / std::log(double(m_effMax) / m_effMin));
    return Saturate::truncAbsorbingNoise(share * float(double(m_memMax) - m_memMin) + float(m_memMin), m_memMin);
}

float NullVEQParam::toEffect(int m) const
{
    return float(m);
}

int NullVEQParam::toMem(float e) const
{
    return std::isnan(e) ? m_memMin : Saturate::truncInt(e);
}

double FreqTblVEQParam::entry(int k)
{
    return frequencyTable().hz[std::size_t(Saturate::truncLimited(k, 0, kEntries - 1))];
}

float FreqTblVEQParam::toEffect(int m) const
{
    return frequencyTable().asFloat[std::size_t(Saturate::truncLimited(m, 0, kEntries - 1))];
}

int FreqTblVEQParam::toMem(float e) const
{
    const auto &table = frequencyTable().asFloat;
    if (std::isnan(e) || e <= table[0])
        return 0;
    for (int k = 1; k < kEntries - 1; ++k)
        if (e <= table[std::size_t(k)])
            return k;
    return kEntries - 1;
}
