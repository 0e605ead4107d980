// CVEQ: parameters, band designs, the analog and class-A sample paths, block processing and the response.
#include "widgets/graphs/cveq.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>

namespace {

constexpr double kPi = 3.141592653589793;
// Indexed by band like m_freq, with [0] unused; the constructor and the full reset of parameter 1
// both copy these values.
constexpr double kDefaultFreq[7] = {0.0, 100.0, 200.0, 400.0, 800.0, 1600.0, 3200.0};

// A gain in dB as a factor; -100 dB and below is silence.
double dbToFactor(double v)
{
    // 0 dB gives exactly 1, and -6 dB gives about 0.501.
    return v <= -100.0 ? 0.0 : std::pow(10.0, v / 20.0);
}

// A parameter value for an integer field, truncated toward zero (the caller has checked it is finite).
std::int16_t toShort(float v)
{
    // Clamped before the cast, so 2.9 gives 2, -2.9 gives -2 and 40000 gives 32767.
    return static_cast<std::int16_t>(std::clamp(std::trunc(v), -32768.0f, 32767.0f));
}

// tan(pi f/fs) with f kept where the filter designs keep it, so that a band at or above half
// the rate does not fold over into a negative corner.
double prewarped(double freq, double fs)
{
    // For 1000 Hz at 44100 Hz the clamped ratio is about 0.0227 and the result about 0.0714.
    return std::tan(kPi * std::clamp(freq / fs, FILTER::kMinFreqFraction, FILTER::kMaxFreqFraction));
}

double peakingG(double level)
{
    // The gain above unity, taken from the size of the level, so a cut and a boost of equal dB
    // share it: 0 dB gives 0, so a flat band adds nothing, and 6 dB gives about 0.995.
    return std::pow(10.0, std::fabs(level) / 20.0) - 1.0;
}

// Denormal guard: a value far below any audible level.
double noise()
{
    // Scaled by 1e-23, so any rand() value stays far below a sample; each call draws on the shared
    // rand() state.
    return (std::rand() - 16384) * 1e-16 * 1e-7;
}

} // namespace

CVEQ::CVEQ()
{
    // All bands start switched on at their default frequencies, with peaking Q 1 and levels 0. No
    // filter is designed until setParameter redesigns it; index 0 or 1 redesigns all six.
    for (int band = 1; band <= 6; ++band) {
        m_freq[band] = kDefaultFreq[band];
        m_switch[band] = 1;
    }
    for (int band = 2; band <= 5; ++band)
        m_q[band] = 1.0;
    m_chainL.first = &m_band1L;
    m_chainR.first = &m_band1R;
    for (int k = 0; k < 4; ++k) {
        m_chainL.peq[k] = &m_peqL[k];
        m_chainR.peq[k] = &m_peqR[k];
    }
    m_chainL.last = &m_band6L;
    m_chainR.last = &m_band6R;
    setSampleRate(44100.0);
}

CVEQ::~CVEQ() = default;

void CVEQ::setSampleRate(double fs)
{
    // The negated test also rejects NaN, so a zero, negative, infinite or NaN rate keeps the old
    // rate.
    if (!(std::isfinite(fs) && fs > 0.0))
        return;
    m_fs = fs;
    m_stageL.setNLSampleRate(fs);
    m_stageR.setNLSampleRate(fs);
}

void CVEQ::FirstEQSet(FILTER *f, double freq, double fs, double gain)
{
    if (!f)
        return;
    // Types 0 and 1 are high-passes and ignore gain. Type 2 is a low shelf whose prewarped tangent
    // is multiplied by 10, so 100 Hz at 44100 Hz gives a corner of about 998 Hz. Every other value
    // uses the square root of 10 instead.
    switch (m_type1) {
    case 0:
        f->setCoefHPF(2, freq, fs);
        break;
    case 1:
        f->setDcfHPF(freq, fs);
        break;
    case 2:
        f->setCoefLOWS(fs / kPi * std::atan(10.0 * prewarped(freq, fs)), gain, fs);
        break;
    default:
        f->setCoefLOWS_2(fs / kPi * std::atan(std::sqrt(10.0) * prewarped(freq, fs)), gain, fs);
        break;
    }
}

void CVEQ::LastEQSet(FILTER *f, double freq, double fs, double gain)
{
    if (!f)
        return;
    // Mirrors FirstEQSet: 0 and 1 are low-passes without gain, and 2 is a high shelf with the
    // tangent divided by 10 (3200 Hz at 44100 Hz gives about 326 Hz). Any other value uses the
    // square root of 10.
    switch (m_type6) {
    case 0:
        f->setCoefLPF(2, freq, fs);
        break;
    case 1:
        f->setDcfLPF(freq, fs);
        break;
    case 2:
        f->setCoefHIGS(fs / kPi * std::atan(0.1 * prewarped(freq, fs)), gain, fs);
        break;
    default:
        f->setCoefHIGS_2(fs / kPi * std::atan(prewarped(freq, fs) / std::sqrt(10.0)), gain, fs);
        break;
    }
}

void CVEQ::redesign(int band)
{
    if (band == 1) {
        FirstEQSet(&m_band1L, m_freq[1], m_fs, m_level[1]);
        FirstEQSet(&m_band1R, m_freq[1], m_fs, m_level[1]);
    } else if (band == 6) {
        LastEQSet(&m_band6L, m_freq[6], m_fs, m_level[6]);
        LastEQSet(&m_band6R, m_freq[6], m_fs, m_level[6]);
    } else if (band >= 2 && band <= 5) {
        // Designed once on the left filter and copied to the right, so both channels share these
        // coefficients.
        FILTER2PEQ &left = m_peqL[band - 2];
        left.setCoefBPF_C(m_freq[band], m_fs, m_q[band], m_level[band]);
        m_peqR[band - 2].setCoefByCopy(&left);
    }
}

void CVEQ::redesignAll()
{
    for (int band = 1; band <= 6; ++band)
        redesign(band);
}

void CVEQ::updateStagesLsv()
{
    m_stageL.setLsvCoef(m_lsvFreq, m_lsvGain, m_fs);
    m_stageR.setLsvCoef(m_lsvFreq, m_lsvGain, m_fs);
}

void CVEQ::setParameter(long index, float value)
{
    // Index map: 0 mode, 1 reset, 2 input gain, 3 … 6 band 1 (type, switch, level, frequency), 7 …
    // 22 bands 2 … 5, 23 … 26 band 6, 27 output gain, 28 routing, 29 … 35 the stages.
    if (index < 0 || index > 35 || !std::isfinite(value))
        return;
    const double v = value;
    if (index >= 7 && index <= 22) {
        // Four fields per band, in the order switch, level, Q, frequency. Index 18 gives band 2 +
        // 11 / 4 = 4 and field 11 % 4 = 3, its frequency.
        const int band = 2 + static_cast<int>((index - 7) / 4);
        switch ((index - 7) % 4) {
        case 0:
            // A switch needs no redesign, because the paths and filterPower test it at each use.
            m_switch[band] = toShort(value);
            return;
        case 1:
            m_level[band] = v;
            break;
        case 2:
            m_q[band] = v;
            break;
        default:
            m_freq[band] = v;
            break;
        }
        redesign(band);
        return;
    }
    switch (index) {
    case 0:
        m_mode = toShort(value);
        redesignAll();
        // Mode 0 also re-applies the stored lsv, square-mix, tape and tr settings to both stages.
        if (m_mode == 0) {
            updateStagesLsv();
            for (CNLClassA *stage : {&m_stageL, &m_stageR}) {
                stage->setSqMix(m_sqMix);
                stage->setTapeSw(m_tapeSw);
                stage->setTrSw(m_trSw);
            }
        }
        break;
    case 1:
        // Exactly 2 only flattens the levels and makes a switched-on band 1 or 6 a type-2 shelf,
        // keeping frequencies, Q and gains. Any other value resets everything to the defaults with
        // unity gains.
        if (value == 2.0f) {
            for (int band = 1; band <= 6; ++band)
                m_level[band] = 0.0;
            if (m_switch[1] == 1)
                m_type1 = 2;
            if (m_switch[6] == 1)
                m_type6 = 2;
        } else {
            for (int band = 1; band <= 6; ++band) {
                m_freq[band] = kDefaultFreq[band];
                m_level[band] = 0.0;
                m_switch[band] = 1;
            }
            for (int band = 2; band <= 5; ++band)
                m_q[band] = 1.0;
            m_inGain = m_outGain = 1.0;
            m_type1 = m_type6 = 2;
        }
        redesignAll();
        break;
    case 2:
        // Gains are stored as factors, so a setting of -100 dB or less mutes.
        m_inGain = dbToFactor(v);
        break;
    case 3:
        m_type1 = toShort(value);
        redesign(1);
        break;
    case 4:
        m_switch[1] = toShort(value);
        break;
    case 5:
        m_level[1] = v;
        redesign(1);
        break;
    case 6:
        m_freq[1] = v;
        redesign(1);
        break;
    case 23:
        m_type6 = toShort(value);
        redesign(6);
        break;
    case 24:
        m_switch[6] = toShort(value);
        break;
    case 25:
        m_level[6] = v;
        redesign(6);
        break;
    case 26:
        m_freq[6] = v;
        redesign(6);
        break;
    case 27:
        m_outGain = dbToFactor(v);
        break;
    case 28:
        // With 0, filterMainClassA passes only the boost part through the stage; any other value
        // passes the whole signal.
        m_routing = toShort(value);
        break;
    case 29:
        m_lsvFreq = v;
        updateStagesLsv();
        break;
    case 30:
        m_lsvGain = v;
        updateStagesLsv();
        break;
    case 31:
        m_sqMix = v;
        m_stageL.setSqMix(v);
        m_stageR.setSqMix(v);
        break;
    case 32:
        m_drive = dbToFactor(v);
        break;
    case 33:
        m_stageOut = dbToFactor(v);
        break;
    case 34:
        m_tapeSw = toShort(value);
        m_stageL.setTapeSw(m_tapeSw);
        m_stageR.setTapeSw(m_tapeSw);
        break;
    case 35:
        m_trSw = toShort(value);
        m_stageL.setTrSw(m_trSw);
        m_stageR.setTrSw(m_trSw);
        break;
    default:
        break;
    }
}

double CVEQ::filterPower(double f, short band) const
{
    // 0.48 fs is 21168 Hz at 44100 Hz. Band 0 adds the dB values of the switched-on bands 1 and 6,
    // then the peaking bands as |1 + boost sum|² over |1 + cut sum|², matching boosts in parallel
    // and cuts in the loop.
    f = std::min(f, 0.48 * m_fs);
    if (band == 0) {
        double p = 0.0;
        if (m_switch[1] != 0)
            p += m_band1L.power(f, m_fs);
        if (m_switch[6] != 0)
            p += m_band6L.power(f, m_fs);
        std::complex<double> boost(1.0, 0.0), cut(1.0, 0.0);
        for (int k = 2; k <= 5; ++k) {
            if (m_switch[k] == 0)
                continue;
            const std::complex<double> h = m_peqL[k - 2].response_bpf(f, m_fs);
            (m_level[k] >= 0.0 ? boost : cut) += peakingG(m_level[k]) * h;
        }
        const double q = std::norm(boost / cut);
        // Written so that a ratio that is not a number also takes the floor.
        return q > 0.0 ? p + 10.0 * std::log10(q) : p - 100.0;
    }
    if (band == 1)
        return m_band1L.power(f, m_fs);
    if (band == 6)
        return m_band6L.power(f, m_fs);
    if (band >= 2 && band <= 5) {
        const FILTER2PEQ &peq = m_peqL[band - 2];
        const double g = peakingG(m_level[band]);
        // Level 0 uses the boost formula with G equal to 0.
        return m_level[band] < 0.0 ? peq.power_cut(f, m_fs, g) : peq.power_boost(f, m_fs, g);
    }
    return 0.0;
}

int CVEQ::GetEqSwValue(short band) const
{
    return band >= 1 && band <= 6 ? m_switch[band] : -1;
}

double CVEQ::GetEqFreqValue(short band) const
{
    return band >= 1 && band <= 6 ? m_freq[band] : -1.0;
}

double CVEQ::GetEqLevValue(short band) const
{
    return band >= 1 && band <= 6 ? m_level[band] : -1.0;
}

double CVEQ::GetEqQValue(short band) const
{
    return band >= 2 && band <= 5 ? m_q[band] : -1.0;
}

// The loop input v = (x - sum G*cut part)/(1 + sum direct loop gain) over the switched-on cut bands.
double CVEQ::loopInput(double x, CEqAll *chain) const
{
    // Only switched-on bands in cut mode take part; with none of them, v equals x.
    double stored = 0.0, direct = 0.0;
    for (int k = 0; k < 4; ++k) {
        const FILTER2PEQ *peq = chain->peq[k];
        if (m_switch[k + 2] == 0 || !peq || peq->mode() != FILTER2PEQ::kModeCut)
            continue;
        stored += peq->G() * peq->cal_cut();
        direct += peq->directLoopGain();
    }
    return (x - stored) / (1.0 + direct);
}

double CVEQ::boostSum(double v, CEqAll *chain) const
{
    double s = 0.0;
    for (int k = 0; k < 4; ++k) {
        const FILTER2PEQ *peq = chain->peq[k];
        if (m_switch[k + 2] != 0 && peq && peq->mode() == FILTER2PEQ::kModeBoost)
            s += peq->G() * peq->cal_boost(v);
    }
    return s;
}

void CVEQ::advancePeaking(double v, CEqAll *chain)
{
    // Every switched-on band advances with v, after loopInput and boostSum have read the stored
    // state.
    for (int k = 0; k < 4; ++k) {
        if (m_switch[k + 2] != 0 && chain->peq[k])
            chain->peq[k]->dlyupdate_bpf(v);
    }
}

double CVEQ::filterMainAnalog(double x, CEqAll *chain)
{
    if (!chain)
        return x;
    if (m_switch[1] != 0 && chain->first)
        x = chain->first->cal(x);
    const double v = loopInput(x, chain);
    double y = v + boostSum(v, chain);
    advancePeaking(v, chain);
    if (m_switch[6] != 0 && chain->last)
        y = chain->last->cal(y);
    return y;
}

double CVEQ::filterMainClassA(double x, CEqAll *chain, CNLClassA *stage)
{
    if (!chain)
        return x;
    // Unlike the analog path, bands 1 and 6 both run before the peaking loop.
    if (m_switch[1] != 0 && chain->first)
        x = chain->first->cal(x);
    if (m_switch[6] != 0 && chain->last)
        x = chain->last->cal(x);
    const double v = loopInput(x, chain);
    const double s = boostSum(v, chain);
    advancePeaking(v, chain);
    if (!stage)
        return v + s;
    // Routing 0 keeps v dry and drives only the boost part, with its own noise, through the stage.
    if (m_routing == 0)
        return v + m_stageOut * stage->cal(m_drive * s + noise());
    return m_stageOut * stage->cal(m_drive * (v + s));
}

void CVEQ::DoProcess(float **in, float **out, long frames)
{
    if (!in || !out || !in[0] || !in[1] || !out[0] || !out[1])
        return;
    m_vuL.setSampleframes(frames);
    m_vuR.setSampleframes(frames);
    for (long i = 0; i < frames; ++i) {
        // One noise value serves both channels, and the meters see the signal after the output
        // gain.
        const double n = noise();
        const double xL = in[0][i] * m_inGain + n;
        const double xR = in[1][i] * m_inGain + n;
        double yL, yR;
        if (m_mode == 0) {
            yL = filterMainClassA(xL, &m_chainL, &m_stageL);
            yR = filterMainClassA(xR, &m_chainR, &m_stageR);
        } else {
            yL = filterMainAnalog(xL, &m_chainL);
            yR = filterMainAnalog(xR, &m_chainR);
        }
        yL *= m_outGain;
        yR *= m_outGain;
        m_vuL.setValue(yL);
        m_vuR.setValue(yR);
        out[0][i] = static_cast<float>(yL);
        out[1][i] = static_cast<float>(yR);
    }
}

void CVEQ::suspend()
{
    m_vuL.clearVu();
    m_vuR.clearVu();
}

double CVEQ::_peak2db(double x)
{
    // Written so that a value that is not a number is the bottom of the scale.
    if (!(x > 0.001))
        return 0.0;
    if (x >= 1.0)
        return 1.0;
    // An x of 0.5 is 6.02 dB down, two steps, giving (10.5 - 2 + 0.001) / 11 ≈ 0.773; from about
    // 31.6 dB down the clamp gives 0.
    const float v = static_cast<float>((10.5 - (-20.0 * std::log10(x)) / 3.01029995664 + 0.001) / 11.0);
    return std::clamp(v, 0.0f, 1.0f);
}
