// The meter binding helpers: meter strips of a window re-bound to the console's meter points over the console memory API.
#include "../../console/memapi/apifixture.h"

#include "meter/common/nsmetercommon.h"
#include "widgets/graphs/cmeter.h"

#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>

#include <memory>

using namespace NSMeterCommon;

namespace {

// A window's strip list: strips made like the windows' (a QFrame holding a level meter and,
// unless told otherwise, a sigma/clip meter), owned by one parent widget.
class MeterStrips : public apitest::ApiFixture
{
protected:
    void SetUp() override
    {
        ApiFixture::SetUp();
        associate();
    }
    void TearDown() override
    {
        // Every strip and its meters are destroyed before the base fixture tears down its memory
        // API.
        m_owner.reset();
        ApiFixture::TearDown();
    }
    // The level meter is created first and the optional sigma/clip meter second. That creation
    // order is what level() and sigma() rely on through stripMeters.
    QWidget *strip(bool sigma = true)
    {
        auto *frame = new QFrame(m_owner.get());
        new CMeter(frame);
        if (sigma)
            (new CMeter(frame))->setMeterSelector(CMeter::eMtr_Sigma);
        new QLabel(frame);
        return frame;
    }
    // Strips are appended, so a second call extends the list; a test calls strips.clear() to start
    // over.
    void fill(int count)
    {
        for (int i = 0; i < count; ++i)
            strips << strip();
    }
    // The parameter a meter is bound to, "element/param/channel", or empty when unbound.
    static QString bound(const CMeter *m)
    {
        if (!m || !m->memAPI() || !m->memAPIReady())
            return QString();
        return QStringLiteral("%1/%2/%3").arg(m->element).arg(m->param).arg(m->channel);
    }
    // The parameter that the named address `text` resolves to.
    QString resolved(const QString &text) const
    {
        // An empty text stands for an unbound meter and yields an empty string, so a case without
        // a sigma address compares like an unbound one.
        if (text.isEmpty())
            return QString();
        IMemAPI::TCompleteAddress parsed;
        EXPECT_EQ(m_api->MAPI_parse(parsed, &text), S_OK);
        EXPECT_GT(parsed.count, 0) << text.toStdString();
        const QString out = parsed.count > 0 ? QStringLiteral("%1/%2/%3")
                                                   .arg(parsed.entries[0].element)
                                                   .arg(parsed.entries[0].param)
                                                   .arg(parsed.entries[0].channel)
                                             : QString();
        // MAPI_parse fills entries with an array that the caller frees.
        delete[] parsed.entries;
        return out;
    }
    QString resolved(const char *text) const { return resolved(QString::fromLatin1(text)); }
    static QString level(QWidget *s) { return bound(stripMeters(s).value(0)); }
    static QString sigma(QWidget *s) { return bound(stripMeters(s).value(1)); }
    // The bindings of every meter of the list, in list order.
    QStringList addresses() const
    {
        // Each strip adds its level binding first and then its sigma binding, so two lists taken
        // at different times compare position by position.
        QStringList out;
        for (QWidget *s : strips)
            for (CMeter *m : stripMeters(s))
                out << bound(m);
        return out;
    }

    std::unique_ptr<QWidget> m_owner = std::make_unique<QWidget>();
    QList<QWidget *> strips;
};

// kind selects the meter set passed to meterModeChange, listSize the number of strips made, point
// the meter point, and strip the zero-based index checked.
struct StripCase
{
    const char *name;
    int kind;
    int listSize;
    int point;
    int strip;
    const char *level;
    const char *sigma; // null: the strip's sigma/clip meter stays unbound
};

class MeterStripBinding : public MeterStrips, public ::testing::WithParamInterface<StripCase>
{
};

TEST_P(MeterStripBinding, LevelAndSigmaMetersGetTheirChannelAndKey)
{
    const StripCase &c = GetParam();
    fill(c.listSize);
    // Strips are bound by their place in the list. The hex prefix of the expected address is the
    // channel within the key's group.
    meterModeChange(m_api, strips, c.point, c.kind);
    QWidget *s = strips.at(c.strip);
    EXPECT_EQ(level(s), resolved(c.level));
    EXPECT_EQ(sigma(s), resolved(c.sigma ? c.sigma : ""));
    // This guards against a case where both sides are empty, which would otherwise pass unnoticed.
    EXPECT_FALSE(level(s).isEmpty());
}

// Mix24 (index 23) gives channel 0x17. Matrix1 at index 24 gives channel 0, and Stereo2 at index
// 33 gives channel 1. Their shared sigma bank starts at 24, so Stereo2's sigma channel is 33 - 24
// = 9.
INSTANTIATE_TEST_SUITE_P(
    Strips, MeterStripBinding,
    ::testing::Values(
        StripCase{"Input26", kInputMeters, 64, 2, 25, "19kMeterInputRaw/kMeterInPreFader",
                  "01kMeterSigmaClip/kMeterInput25_48"},
        StripCase{"Input31", kInputMeters, 64, 2, 30, "1ekMeterInputRaw/kMeterInPreFader",
                  "06kMeterSigmaClip/kMeterInput25_48"},
        StripCase{"Input51", kInputMeters, 64, 0, 50, "32kMeterInputRaw/kMeterInPreAtt",
                  "02kMeterSigmaClip/kMeterStIn_FxRtn"},
        StripCase{"Input57", kInputMeters, 64, 4, 56, "38kMeterInputRaw/kMeterInPostOn",
                  "08kMeterSigmaClip/kMeterStIn_FxRtn"},
        StripCase{"Mix24", kOutputMeters, 41, 0, 23, "17kMeterMixRaw/kMeterOutPreEQ", "17kMeterSigmaClip/kMeterMix"},
        StripCase{"Matrix1", kOutputMeters, 41, 1, 24, "00kMeterMatrixRaw/kMeterOutPreFader",
                  "00kMeterSigmaClip/kMeterMatrix_Stereo"},
        StripCase{"Stereo2", kOutputMeters, 41, 4, 33, "01kMeterStereoRaw/kMeterOutPostDelay",
                  "09kMeterSigmaClip/kMeterMatrix_Stereo"},
        StripCase{"Monitor2", kCueMonitorMeters, 41, 1, 37, "01kMeterMonitorRaw/kMeterMonPostDelay", nullptr},
        StripCase{"Cue2", kCueMonitorMeters, 41, 1, 40, "01kMeterCueRaw/kMeterCuePostDelay", nullptr}),
    [](const ::testing::TestParamInfo<StripCase> &info) { return std::string(info.param.name); });

TEST_F(MeterStrips, AnInputPointChangeRebindsEveryLevelMeterAndKeepsTheSigmaBanks)
{
    fill(64);
    meterModeChange(m_api, strips, 0, kInputMeters);
    // The sigma bindings at point 0 are recorded so they can be compared after the point changes.
    QStringList sigmas;
    for (QWidget *s : strips)
        sigmas << sigma(s);
    meterModeChange(m_api, strips, 3, kInputMeters);
    for (int i = 0; i < 64; ++i) {
        // The channel is formatted as two lowercase hex digits, so i = 63 expects "3f…" and i = 25
        // expects "19…".
        EXPECT_EQ(level(strips.at(i)),
                  resolved(QStringLiteral("%1kMeterInputRaw/kMeterInPostFader").arg(i, 2, 16, QLatin1Char('0'))));
        EXPECT_EQ(sigma(strips.at(i)), sigmas.at(i));
    }
    EXPECT_EQ(level(strips.at(63)), resolved("3fkMeterInputRaw/kMeterInPostFader"));
}

// Points and kinds the key tables do not have: every meter keeps its binding.
TEST_F(MeterStrips, PointsAndKindsWithoutKeysKeepTheMeters)
{
    // Binding both kinds first gives every strip a binding that the invalid calls below must leave
    // untouched.
    fill(41);
    meterModeChange(m_api, strips, 1, kOutputMeters);
    meterModeChange(m_api, strips, 0, kCueMonitorMeters);
    const QStringList before = addresses();
    // Points beyond each kind's table, negative points, and kinds 3 and -1 are all expected to
    // change nothing.
    const std::pair<int, int> outside[] = {{5, kOutputMeters},       {-1, kOutputMeters}, {2, kCueMonitorMeters},
                                           {255, kCueMonitorMeters}, {5, kInputMeters},   {-7, kInputMeters},
                                           {1, 3},                   {1, -1}};
    for (const auto &[point, kind] : outside) {
        meterModeChange(m_api, strips, point, kind);
        EXPECT_EQ(addresses(), before) << "point " << point << " kind " << kind;
    }
    // With a null memory API, even a valid point and kind change nothing.
    meterModeChange(nullptr, strips, 2, kOutputMeters);
    EXPECT_EQ(addresses(), before);
}

// Lists shorter or longer than the window's: only strips that have a console meter are bound.
TEST_F(MeterStrips, OnlyStripsOfTheListThatHaveAConsoleMeterAreBound)
{
    // The monitor strips start at index 36, so a list of 36 has none of them.
    fill(36);
    meterModeChange(m_api, strips, 1, kCueMonitorMeters);
    EXPECT_EQ(addresses().join(QString()), QString()) << "no monitor or cue strip";
    // The monitor strips begin at index 36 and the cue strips at 39, so strips 41 to 44 have no
    // console meter.
    fill(9); // 45 strips: monitor 1-3, cue 1-2 and four more
    meterModeChange(m_api, strips, 1, kCueMonitorMeters);
    EXPECT_EQ(level(strips.at(36)), resolved("00kMeterMonitorRaw/kMeterMonPostDelay"));
    EXPECT_EQ(level(strips.at(39)), resolved("00kMeterCueRaw/kMeterCuePostDelay"));
    for (int i = 41; i < 45; ++i)
        EXPECT_EQ(level(strips.at(i)), QString()) << i;

    strips.clear();
    fill(20);
    // In a list of 20, index 19 still binds to mix channel 0x13, which is 19.
    meterModeChange(m_api, strips, 2, kOutputMeters);
    EXPECT_EQ(level(strips.at(19)), resolved("13kMeterMixRaw/kMeterOutPostFader"));

    strips.clear();
    fill(66);
    // A list of 66 binds the first 64 and leaves 64 and 65 unbound.
    meterModeChange(m_api, strips, 2, kInputMeters);
    EXPECT_EQ(level(strips.at(63)), resolved("3fkMeterInputRaw/kMeterInPreFader"));
    EXPECT_EQ(level(strips.at(64)), QString()) << "the console has 64 input meters";
}

// Entries that are no strip are skipped, the others still bound.
TEST_F(MeterStrips, EntriesThatAreNoMeterStripAreSkipped)
{
    QWidget notAFrame(m_owner.get());
    new CMeter(&notAFrame);
    auto *empty = new QFrame(m_owner.get());
    // Order: a strip, a null, a plain widget with a meter, an empty frame, a strip without a sigma
    // meter, and a strip. Skipped entries still use up their positions.
    strips << strip() << nullptr << &notAFrame << empty << strip(false) << strip();
    meterModeChange(m_api, strips, 1, kInputMeters);
    EXPECT_EQ(level(strips.at(0)), resolved("00kMeterInputRaw/kMeterInPreGate"));
    EXPECT_EQ(notAFrame.findChild<CMeter *>()->namedAddress(), QString());
    ASSERT_EQ(stripMeters(strips.at(4)).size(), 1);
    // The strip at index 4 gets channel 4, not 1: channels follow list positions and not the count
    // of strips bound so far.
    EXPECT_EQ(level(strips.at(4)), resolved("04kMeterInputRaw/kMeterInPreGate"));
    EXPECT_EQ(sigma(strips.at(5)), resolved("05kMeterSigmaClip/kMeterInput1_24"));
}

struct LabelCase
{
    const char *display;
    const char *label;
};

class FaderLabelText : public ::testing::TestWithParam<LabelCase>
{
};

TEST_P(FaderLabelText, KeepsTheValueWithoutItsUnitAndLastDigit)
{
    EXPECT_EQ(faderLabelText(QString::fromUtf8(GetParam().display)), QString::fromUtf8(GetParam().label));
}

// "-12.50dB" loses "dB" and its last digit, giving "-12.5". "abc" loses its last three characters
// and becomes empty. The two-character "ab" and the empty string come back unchanged.
INSTANTIATE_TEST_SUITE_P(Texts, FaderLabelText,
                         ::testing::Values(LabelCase{"-\u20ACdB", "-\u20AC"}, LabelCase{"0.00dB", "0.0"},
                                           LabelCase{"-12.50dB", "-12.5"}, LabelCase{"10.00dB", "10.0"},
                                           LabelCase{"-1.0dB", "-1."}, LabelCase{"abc", ""},
                                           LabelCase{"ab", "ab"}, LabelCase{"", ""}));

} // namespace
