// RevShape: the reverb model behind the reverb graph — twelve parameters, three envelope lines, four filters, three curves.
#pragma once

#include "widgets/widgets_global.h"
#include "widgets/graphs/filter.h"
#include "widgets/graphs/revline.h"

// Holds the twelve reverb parameters as the console stores them (each setter limits its value to the
// parameter's range first), turns them into physical quantities and computes the envelope lines of three
// bands, the high-/low-pass curve and the reverb time over frequency. The filters are used only for their
// magnitude responses. GUI thread only; not copyable.
class KALO_WIDGETS_EXPORT RevShape
{
public:
    enum Family : short { Hall = 0, Room = 1, Plate = 2 };

    // Prepares the hall, room and plate lines with their prototypes and base values; the hall line is
    // current; every parameter is zero until the graph applies its values.
    RevShape();
    ~RevShape();
    Q_DISABLE_COPY(RevShape)

    // Setters (value limited to the range given, then stored and applied).
    void SetReverbType(short type);           // 0 … 2; the family's line takes over every stored value
    void SetReverbTime_param(short index);    // 0 … 69
    void SetInitialDelay_param(short tenths); // 0 … 1250 tenths of a millisecond
    void SetDiffusion(short value);           // 0 … 10
    void SetRoomSize(short value);            // 0 … 31
    void SetDecay(short value);               // 0 … 63
    void SetHPF_param(short index);           // 0 … 52 (frequency table)
    void SetLPF_param(short index);           // 34 … 60
    void SetHighRatio_param(short ratio);     // 1 … 10 tenths: high shelf at 4 kHz, −20 … 0 dB
    void SetLowRatio_param(short ratio);      // 1 … 14 tenths: low shelf, −20 … +2.92 dB
    void SetLowFreq_param(short index);       // 1 … 59: the low shelf's frequency
    void SetMix(short value);                 // 1 … 127

    // Gives the current line the reverb-time ratios at 100 Hz, 1 kHz and 10 kHz that the two shelves
    // make, and recomputes its warp.
    void SetRevTimeRatio();

    // Envelope line of band 0 (100 Hz), 1 (1 kHz) or 2 (10 kHz; a band outside is limited) in dB over the
    // envelope span. The two-argument forms write envelopePointCount() values: the buffer must hold that
    // many. The sized forms write at most `capacity` values and return how many they wrote.
    void GetEnvelopeLine(float *out, long band) const;
    void GetEnvelopeLine(long band, float *out) const;
    long GetEnvelopeLine(long band, float *out, long capacity) const;
    // n values in dB on a logarithmic axis from 20 Hz (20 Hz · 1000^(i/n)): the high- and low-pass
    // magnitude together, floored at −96 dB. Nothing for n ≤ 0 or a null buffer.
    void GetFilterCurve(float *out, long n) const;
    // n values in ms on the same axis: the reverb time the two shelves give there, plus the initial delay.
    void GetReverbTimeCurve(float *out, long n) const;
    // The decay knob's time in ms: on the envelope grid, at least three grid steps after the initial delay.
    float GetDecayEditNob() const;

    // Envelope grid: span in ms (800 at construction) and point count (1024). The graph sets both; a span
    // that is not positive or a count below 1 is refused (the value stays).
    void setEnvelopeSpan(float ms);
    float envelopeSpan() const { return m_envelopeSpan; }
    void setEnvelopePointCount(long n);
    long envelopePointCount() const { return m_pointCount; }

    // The stored parameters.
    short reverbType() const { return m_sType; }
    short reverbTime() const { return m_sRevTime; }
    short initialDelay() const { return m_sInitDly; }
    short diffusion() const { return m_sDiffusion; }
    short roomSize() const { return m_sRoomSize; }
    short decay() const { return m_sDecay; }
    short hpf() const { return m_sHPF; }
    short lpf() const { return m_sLPF; }
    short highRatio() const { return m_sHighRatio; }
    short lowRatio() const { return m_sLowRatio; }
    short lowFreq() const { return m_sLowFreq; }
    short mix() const { return m_sMix; }

    // Physical values of the stored parameters.
    float initialDelayMs() const { return m_initialDelayMs; }
    float hpfHz() const { return m_hpfHz; }
    float lpfHz() const { return m_lpfHz; }
    float lowShelfHz() const { return m_lowShelfHz; }
    double sampleRate() const { return m_sampleRate; }

    // The line of the selected family (knob positions and inverse conversions go to it directly), and
    // the line of any family (limited to 0 … 2).
    RevLine &currentLine() { return *m_curLine; }
    const RevLine &currentLine() const { return *m_curLine; }
    const RevLine &line(short family) const;

    const FILTER &highPassFilter() const { return m_hpf; }
    const FILTER &lowPassFilter() const { return m_lpf; }
    const FILTER &highShelfFilter() const { return m_highShelf; }
    const FILTER &lowShelfFilter() const { return m_lowShelf; }

private:
    // Frequency of point i of n on the curves' logarithmic axis.
    static double curveFrequency(long i, long n);
    // Magnitude of the two shelves together at f, in dB.
    double shelfPower(double f) const;
    // Magnitude of the two cut filters together at f, in dB.
    double cutPower(double f) const;

    short m_sType = 0;
    short m_sRevTime = 0;
    short m_sInitDly = 0;
    short m_sDiffusion = 0;
    short m_sRoomSize = 0;
    short m_sDecay = 0;
    short m_sHPF = 0;
    short m_sLPF = 0;
    short m_sHighRatio = 0;
    short m_sLowRatio = 0;
    short m_sLowFreq = 0;
    short m_sMix = 0;

    float m_envelopeSpan = 800.0f;
    long m_pointCount = 1024;
    double m_sampleRate = 44100.0;

    float m_initialDelayMs = 0;
    float m_hpfHz = 0;
    float m_lpfHz = 0;
    float m_lowShelfHz = 0;

    RevLine m_lines[3];
    RevLine *m_curLine = &m_lines[Hall];

    FILTER m_hpf;
    FILTER m_lpf;
    FILTER m_highShelf;
    FILTER m_lowShelf;
};
