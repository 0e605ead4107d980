// CVEQ: the vintage-equaliser signal model (six bands, analog and class-A paths, output meters) and its response.
#pragma once

#include "widgets/widgets_global.h"
#include "widgets/graphs/cnlclassa.h"
#include "widgets/graphs/filter.h"
#include "widgets/graphs/filter2peq.h"
#include "widgets/graphs/myvumater.h"

#include <cstdint>

// One channel's chain: band 1, the peaking bands 2 to 5, band 6. Does not own what it points to.
struct CEqAll
{
    FILTER *first = nullptr;
    FILTER2PEQ *peq[4] = {nullptr, nullptr, nullptr, nullptr};
    FILTER *last = nullptr;
};

// A stereo six-band equaliser: band 1 a high-pass or low shelf, band 6 a low-pass or high shelf,
// bands 2 to 5 paired peaking filters (boosts in parallel, cuts solved in one feedback loop).
// Settings arrive as effect parameters 0 ... 35 (setParameter); filterPower reports the response
// of the whole equaliser (band 0) or of one band in dB, on the left channel's filters.
//
// Not thread-safe: one thread uses an object at a time. The per-sample paths allocate nothing.
// Values that are not finite numbers and indices outside 0 ... 35 change nothing.
class KALO_WIDGETS_EXPORT CVEQ
{
public:
    CVEQ();
    ~CVEQ();

    // Stores fs for the next designs and passes it to both stages; filters and meters are not
    // redesigned. A rate that is not positive and finite is ignored.
    void setSampleRate(double fs);
    double sampleRate() const { return m_fs; }

    void setParameter(long index, float value);

    // Response in dB at f (limited to 0.48 fs): band 0 the switched-on bands together, 1 ... 6 one
    // band whatever its switch, any other band 0.0.
    double filterPower(double f, short band) const;

    int GetEqSwValue(short band) const;      // bands 1 ... 6, else -1
    double GetEqFreqValue(short band) const; // bands 1 ... 6, else -1.0
    double GetEqLevValue(short band) const;  // bands 1 ... 6, else -1.0
    double GetEqQValue(short band) const;    // bands 2 ... 5, else -1.0

    // Design band 1 (by the band-1 type) and band 6 (by the band-6 type) into f; null: nothing.
    void FirstEQSet(FILTER *f, double freq, double fs, double gain);
    void LastEQSet(FILTER *f, double freq, double fs, double gain);

    // One output sample of one channel; a null chain passes x.
    double filterMainAnalog(double x, CEqAll *chain);
    double filterMainClassA(double x, CEqAll *chain, CNLClassA *stage);

    // Stereo block: in[0], out[0] left, in[1], out[1] right; nothing when a pointer is null.
    void DoProcess(float **in, float **out, long frames);
    void suspend();
    void resume() {}

    // Meter position 0 ... 1 of a peak value: eleven steps of 3.01 dB below full scale.
    static double _peak2db(double x);

    short mode() const { return m_mode; }
    CEqAll *leftChain() { return &m_chainL; }
    CEqAll *rightChain() { return &m_chainR; }
    CNLClassA *leftStage() { return &m_stageL; }
    CNLClassA *rightStage() { return &m_stageR; }
    const MyVuMater &leftMeter() const { return m_vuL; }
    const MyVuMater &rightMeter() const { return m_vuR; }

private:
    CVEQ(const CVEQ &) = delete;
    CVEQ &operator=(const CVEQ &) = delete;

    void redesign(int band);
    void redesignAll();
    void updateStagesLsv();
    double loopInput(double x, CEqAll *chain) const;
    double boostSum(double v, CEqAll *chain) const;
    void advancePeaking(double v, CEqAll *chain);

    double m_fs = 44100.0;
    std::int16_t m_mode = 0;
    double m_level[7] = {};      // by band 1 ... 6; [0] unused
    double m_q[7] = {};          // bands 2 ... 5
    double m_freq[7] = {};       // by band 1 ... 6
    double m_inGain = 1.0;
    double m_outGain = 1.0;
    std::int16_t m_type1 = 2;
    std::int16_t m_type6 = 2;
    std::int16_t m_switch[7] = {}; // by band 1 ... 6
    FILTER m_band1L, m_band1R;
    FILTER2PEQ m_peqL[4], m_peqR[4];
    FILTER m_band6L, m_band6R;
    CEqAll m_chainL, m_chainR;
    CNLClassA m_stageL, m_stageR;
    std::int16_t m_routing = 0;
    double m_lsvFreq = 1000.0;
    double m_lsvGain = 0.0;
    double m_sqMix = 0.0;
    double m_drive = 1.0;
    double m_stageOut = 1.0;
    std::int16_t m_tapeSw = 0;
    std::int16_t m_trSw = 0;
    MyVuMater m_vuL{44100.0};
    MyVuMater m_vuR{44100.0};
};
