// RevLine: the decay envelope of one reverb family, warped by reverb time, room size, decay and band ratios.
#pragma once

#include "widgets/widgets_global.h"

#include <QtCore/qglobal.h>

#include <cmath>
#include <memory>

// Prototype attack of a family: a linear rise over `length` samples at 44.1 kHz, `slope` per sample.
struct AttackCurve
{
    qint32 length;
    double slope;
};

// One decay segment of 4000 samples: amplitude · exp(rate · k) for k samples into the segment.
// The last segment continues beyond its 4000 samples.
struct ReleaseCurve
{
    qint32 amplitude;
    double rate;
};

// The prototype records of a family.
struct RevPrototype
{
    const AttackCurve *attack;
    const ReleaseCurve *release;
    short count;
};

// Prototype of family 0 hall, 1 room or 2 plate (a family outside 0 … 2 is limited to it).
KALO_WIDGETS_EXPORT RevPrototype revPrototype(short family);

// Holds the family's prototype envelope as one level in dB per millisecond and answers, for drawing,
// the warped level at any time and where the reverb graph's edit knobs sit; converts knob times back
// to parameter values. Belongs to one reverb shape; GUI thread only (no locking).
class KALO_WIDGETS_EXPORT RevLine
{
public:
    RevLine() = default;
    ~RevLine() = default;
    Q_DISABLE_COPY(RevLine)

    // Set-up, in this order: SetEnvelope, SetSampleRate, SetAtkMaxAdress, SetReleaseRate,
    // SetBaseRevTime, SetBaseDecayInit.
    // Keeps the (static, not owned) prototype and builds the table of
    // (count · 4000 + attack length)/sample rate · 1000 entries. Null records or a count ≤ 0 give no table.
    void SetEnvelope(const AttackCurve *attack, const ReleaseCurve *release, short count);
    void SetSampleRate(float sampleRate);
    void SetAtkMaxAdress();
    void SetReleaseRate();
    // family is limited to 0 … 2, revTimeIndex to the reverb-time table.
    void SetBaseRevTime(short family, short roomSize, short revTimeIndex);
    void SetBaseDecayInit(short decay);

    // Prototype level in dB at i ms (i ≤ 0 gives the level the table holds at entry 0).
    float CalcEnvelope(long i) const;

    // Each stores its value, limited to its range (index 0 … 69, room size 0 … 31, decay 0 … 63), and
    // recomputes the warp.
    void SetReverbTime(short revTimeIndex);
    void SetRoomSize(short roomSize);
    void SetDecayTime(short decay);
    void CalcRatio();

    // Written by the reverb shape.
    void SetInitialDelay(float ms) { m_initialDelay = ms; }
    void SetHighRatio(short ratio) { m_highRatio = ratio; }
    void SetLowRatio(short ratio) { m_lowRatio = ratio; }
    // Reverb-time ratios of the bands at 100 Hz, 1 kHz and 10 kHz; takes effect at the next CalcRatio.
    // A ratio that is not positive (or not a number) counts as 1e-6: that band dies away at once.
    void SetBandRatios(float ratio100, float ratio1k, float ratio10k);

    // Warped level in dB at t ms after the initial delay for band 0 (100 Hz), 1 (1 kHz) or 2 (10 kHz);
    // a band outside 0 … 2 is limited to it. Before the table's start the level is entry 0's; beyond its end
    // the last level continues downward at the last segment's rate. Without a table: 0 dB.
    float GetEnvelope(short band, float t) const;

    // Knob positions in ms on the graph's time axis.
    float GetInitialDelayEditNob() const;
    float GetReverbTimeEditNob() const;
    float GetIRoomSizeEditNob() const;
    float GetDecayEditNob() const;
    float GetHighRatioNob() const;
    float GetLowRatioNob() const;

    // Inverse conversions from a knob time x in ms; every result lies in its parameter's range, also for
    // times at or before the initial delay (where a logarithm would be undefined) and for x not a number.
    // The reverb-time index and the room size are the nearest ones, so that a knob dragged back to where
    // it is drawn keeps its value.
    short GetInitialDelayParam(float x) const;
    short GetReverbTimeParam(float x) const;
    short GetRoomSizeParam(float x) const;
    float GetRoomSizeParam_Float(float x) const;
    short GetDecayParam(float x) const;
    short GetHighRatioParam(float x) const;
    float GetHighRatioParam_Float(float x) const;
    short GetLowRatioParam(float x) const;
    float GetLowRatioParam_Float(float x) const;

    // Read access for drawing and tests.
    int tableLength() const { return m_length; }
    float tableEntry(int i) const;
    float attackTime() const { return m_attackTime; }
    float preDecaySlope() const { return m_s0; }
    float bandSlope(int band) const;
    float bandOffset(int band) const;
    float decayStart() const { return m_decayStart; }
    float releaseRate() const { return m_releaseRate; }
    float initialDelay() const { return m_initialDelay; }
    short reverbTimeIndex() const { return m_revTimeIndex; }
    short roomSize() const { return m_roomSize; }
    short decay() const { return m_decay; }
    short highRatio() const { return m_highRatio; }
    short lowRatio() const { return m_lowRatio; }
    short family() const { return m_family; }
    float baseReverbTime() const { return m_baseRevTime; }
    float baseDecayRatio() const { return m_baseDecayRatio; }
    float sampleRate() const { return m_sampleRate; }

private:
    // Current reverb time in ms at the line's room size: T(index).
    float reverbTimeMs(short index) const;
    // d/T(reverb-time index)·10 for the ratio knobs.
    float ratioFromTime(float x) const;

    int m_length = 0;
    float m_attackTime = 0;
    const AttackCurve *m_attack = nullptr;
    const ReleaseCurve *m_release = nullptr;
    short m_releaseCount = 0;
    std::unique_ptr<float[]> m_table;
    float m_s0 = 1.0f;
    float m_slope[3] = {1.0f, 1.0f, 1.0f};
    float m_offset[3] = {0, 0, 0};
    float m_decayStart = 0;
    float m_releaseRate = 0;
    float m_initialDelay = 0;
    short m_revTimeIndex = 0;
    short m_roomSize = 0;
    short m_decay = 0;
    short m_highRatio = 0;
    short m_lowRatio = 0;
    float m_baseRevTime = 0;
    float m_baseAttackTime = 0;
    float m_baseDecayRatio = 0;
    float m_sampleRate = 44100.0f;
    short m_family = 0;
    short m_baseRevTimeIndex = 0;
    short m_baseRoomSize = 0;
    short m_baseDecay = 0;
    float m_ratio10k = 1.0f;
    float m_ratio1k = 1.0f;
    float m_ratio100 = 1.0f;
    float m_decayStep = float(std::log(16.0) / 63.0); // 0.0440093…
};
