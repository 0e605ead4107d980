// The six channel kinds shown once each: what the window shows and hides, and the resolved addresses of its visible controls; screenshots at ratio 1 and 2.
#include "addonfixture.h"

#include <QtCore/QDir>
#include <QtGui/QPainter>

namespace selchaddontest {
namespace {

struct KindCase
{
    const char *name;
    int channel;
    int block;               // first strip channel of the kind's block
    const char *fader;       // the fader's symbolic address
    const char *eqGain;      // eqG_2's symbolic address
    const char *compThreshold; // "" when the compressor section is hidden
    bool headAmp;
    bool gate;
    bool secondSends;
    bool firstSends;
};

class ChannelKinds : public AddOnFixture, public ::testing::WithParamInterface<KindCase>
{
};

TEST_P(ChannelKinds, ShowTheirSectionsBoundToTheChannel)
{
    const KindCase &c = GetParam();
    QWidget *w = openMain();
    ASSERT_NE(w, nullptr);
    selectChannel(w, c.channel);
    const int local = c.channel - c.block;
    const auto expect = [&](const char *control, const char *name) {
        const auto [e, p] = symbol(name);
        ASSERT_GE(e, 0) << name;
        EXPECT_EQ(resolved(child(w, control)), std::make_tuple(e, p, local)) << control << " " << name;
    };
    expect("stereoFader", c.fader);
    expect("eqG_2", c.eqGain);
    EXPECT_EQ(child(w, "compGroup")->isVisibleTo(w), *c.compThreshold != 0);
    if (*c.compThreshold)
        expect("compThreshold", c.compThreshold);
    EXPECT_EQ(child(w, "HAGroup")->isVisibleTo(w), c.headAmp);
    EXPECT_EQ(child(w, "gateGroup")->isVisibleTo(w), c.gate);
    EXPECT_EQ(child(w, "mixDialFrame_9")->isVisibleTo(w), c.secondSends);
    EXPECT_EQ(child(w, "mixDialFrame_1")->isVisibleTo(w), c.firstSends);
    // The channel's name is shown whole.
    auto *label = child<QLabel>(w, "ch_label");
    EXPECT_FALSE(label->text().isEmpty());
    EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(label->text()), label->contentsRect().width())
        << label->text().toStdString();

    // Screenshots for a reader, at ratio 1 and 2.
    const QString dir = QStringLiteral(KALO_SELCH_SCREENSHOT_DIR);
    QDir().mkpath(dir);
    for (int ratio : {1, 2}) {
        QPixmap shot(w->size() * ratio);
        shot.setDevicePixelRatio(ratio);
        shot.fill(Qt::black);
        w->render(&shot);
        EXPECT_TRUE(shot.save(QStringLiteral("%1/%2@%3x.png").arg(dir, QLatin1String(c.name)).arg(ratio)));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ChannelKinds,
    ::testing::Values(
        KindCase{"input", 5, 0, "kInputFader/kFader", "kInputEQ/kEQ2G", "kInputComp/kCompThreshold", true, true, true, true},
        KindCase{"stereoinput", 49, 0, "kInputFader/kFader", "kInputEQ/kEQ2G", "kInputComp/kCompThreshold", true, true,
                 true, true},
        KindCase{"effectreturn", 58, 0, "kInputFader/kFader", "kInputEQ/kEQ2G", "", true, false, true, true},
        KindCase{"mix", 67, 64, "kMixFader/kFader", "kMixEQ/kEQ2G", "kMixComp/kCompThreshold", false, false, false, true},
        KindCase{"matrix", 90, 88, "kMatrixFader/kFader", "kMatrixEQ/kEQ2G", "kMatrixComp/kCompThreshold", false, false,
                 false, false},
        KindCase{"stereo", 97, 96, "kStereoFader/kFader", "kStereoEQ/kEQ2G", "kStereoComp/kCompThreshold", false, false,
                 false, true}),
    [](const auto &info) { return info.param.name; });

} // namespace
} // namespace selchaddontest
