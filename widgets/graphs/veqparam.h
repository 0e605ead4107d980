// Vintage-equaliser parameter mappings: memory index ↔ effect index, the effect range table, value converters.
#pragma once

#include "widgets/widgets_global.h"

#include <QtCore/qglobal.h>

#include <memory>

// The console stores the equaliser as 26 integer parameters (memory index i is effect parameter i + 1,
// console parameter 11 + i); the equaliser model takes effect indices 0 … 36 in physical units.
inline constexpr int kVEQMemoryCount = 26;
inline constexpr int kVEQEffectCount = 37;

// Effect index of memory index i (0 … 25); −1 for any other i.
KALO_WIDGETS_EXPORT int memAPI2Effect(int i);
// First memory index whose effect index is e; −1 when none (also for e = −1).
KALO_WIDGETS_EXPORT int effect2MemAPI(int e);

// One row of the effect parameter table.
struct VEQParamRow
{
    float effMin;
    float effMax;
    qint32 type; // VEQParam::Kind
};

// Row of effect index e (0 … 36); null for any other e.
KALO_WIDGETS_EXPORT const VEQParamRow *veqParamRow(int e);

// Converts one parameter between its integer memory value and its physical effect value. Immutable after
// creation: callable from any thread. Every conversion is defined for every input: a converter whose
// memory range or effect range is empty answers its minimum, a logarithm of a value ≤ 0 gives the
// memory minimum, a value that is not a number converts to the minimum, and memory values convert
// without wrapping (saturated to the int range; not limited to the memory range, which is the caller's).
class KALO_WIDGETS_EXPORT VEQParam
{
public:
    enum Kind { Linear = 0, Logarithmic = 1, Identity = 2, FrequencyTable = 3 };

    virtual ~VEQParam();
    Q_DISABLE_COPY(VEQParam)

    virtual float toEffect(int m) const = 0;
    virtual int toMem(float e) const = 0;

    // A converter of the kind `type` (see Kind); null for any other type. The caller owns it.
    static std::unique_ptr<VEQParam> createParam(int type, int memMin, int memMax, float effMin, float effMax);

    int memMin() const { return m_memMin; }
    int memMax() const { return m_memMax; }
    float effMin() const { return m_effMin; }
    float effMax() const { return m_effMax; }

protected:
    VEQParam(int memMin, int memMax, float effMin, float effMax);

    int m_memMin;
    int m_memMax;
    float m_effMin;
    float m_effMax;
};

// (m − lo)/(hi − lo)·(b − a) + a; back: truncated toward zero, where a result within 0.001 of a whole
// number counts as that number (single-precision noise), so toMem(toEffect(m)) is m.
class KALO_WIDGETS_EXPORT LinearVEQParam final : public VEQParam
{
public:
    LinearVEQParam(int memMin, int memMax, float effMin, float effMax)
        : VEQParam(memMin, memMax, effMin, effMax)
    {
    }
    float toEffect(int m) const override;
    int toMem(float e) const override;
};

// a·exp(ln(b/a)·(m − lo)/(hi − lo)); back: truncated toward zero as for the linear converter. Needs a, b > 0.
class KALO_WIDGETS_EXPORT LogVEQParam final : public VEQParam
{
public:
    LogVEQParam(int memMin, int memMax, float effMin, float effMax)
        : VEQParam(memMin, memMax, effMin, effMax)
    {
    }
    float toEffect(int m) const override;
    int toMem(float e) const override;
};

// The memory value itself; back: truncated toward zero.
class KALO_WIDGETS_EXPORT NullVEQParam final : public VEQParam
{
public:
    NullVEQParam(int memMin, int memMax, float effMin, float effMax)
        : VEQParam(memMin, memMax, effMin, effMax)
    {
    }
    float toEffect(int m) const override;
    int toMem(float e) const override;
};

// Entry m of the 137-entry frequency table 10^((m + 48)/40) Hz (m limited to 0 … 136); back: the
// first entry at or above the frequency (136 above entry 135). Entries are compared as the floats
// toEffect returns, so toMem(toEffect(m)) is m for every m in the table.
class KALO_WIDGETS_EXPORT FreqTblVEQParam final : public VEQParam
{
public:
    FreqTblVEQParam(int memMin, int memMax, float effMin, float effMax)
        : VEQParam(memMin, memMax, effMin, effMax)
    {
    }
    float toEffect(int m) const override;
    int toMem(float e) const override;

    static constexpr int kEntries = 137;
    // Entry k (0 … 136) in double precision; k is limited to the table.
    static double entry(int k);
};
