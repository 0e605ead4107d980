// The six channel kinds shown once each: what the window shows and hides, and the resolved addresses of its visible controls; screenshots at ratio 1 and 2.
#include "common/testpaths.h"
#include "addonfixture.h"

#include "addons/common/formtable.h"

#include <QtGui/QPainter>

namespace selchaddontest {
namespace {

struct KindCase
{
    const char *name;
    int channel;
    int block;          // first strip channel of the kind's block
    const char *family; // the kind's element names: "k<family>Fader", "k<family>EQ", …
    bool comp;          // the compressor section is shown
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
    // Visible controls and the parameter each must be bound to, at the kind's own channel.
    const std::pair<const char *, const char *> controls[] = {
        {"stereoFader", "k%1Fader/kFader"}, {"faderOn", "k%1On/kChannelOn"}, {"eqOn", "k%1EQ/kEQOn"},
        {"eqF_1", "k%1EQ/kEQ1F"},           {"eqQ_3", "k%1EQ/kEQ3Q"},        {"eqG_2", "k%1EQ/kEQ2G"},
        {"compOn", "k%1Comp/kCompOn"},       {"compThreshold", "k%1Comp/kCompThreshold"}};
    for (const auto &[control, pattern] : controls) {
        QWidget *widget = child(w, control);
        ASSERT_NE(widget, nullptr) << control;
        if (!widget->isVisibleTo(w))
            continue;
        const QByteArray name = QString::fromLatin1(pattern).arg(QLatin1String(c.family)).toLatin1();
        const auto [e, p] = symbol(name.constData());
        ASSERT_GE(e, 0) << name.constData();
        EXPECT_EQ(resolved(widget), std::make_tuple(e, p, local)) << control << " " << name.constData();
    }
    EXPECT_EQ(child(w, "compGroup")->isVisibleTo(w), c.comp);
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
    addontest::saveScreenshots(w, kalotest::qpath("KALO_SELCH_SCREENSHOT_DIR"), QLatin1String(c.name));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ChannelKinds,
    ::testing::Values(
        KindCase{"input", 5, 0, "Input", true, true, true, true, true},
        KindCase{"stereoinput", 49, 0, "Input", true, true, true, true, true},
        KindCase{"effectreturn", 58, 0, "Input", false, true, false, true, true},
        KindCase{"mix", 67, 64, "Mix", true, false, false, false, true},
        KindCase{"matrix", 90, 88, "Matrix", true, false, false, false, false},
        KindCase{"stereo", 97, 96, "Stereo", true, false, false, false, true}),
    [](const auto &info) { return info.param.name; });

} // namespace
} // namespace selchaddontest
