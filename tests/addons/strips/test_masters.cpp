// The master strip windows loaded through the shell: the DCA window's size, its lamps and its fold mask.
#include "stripsession.h"

#include "memapi/ieditorextensions.h"
#include "utilities/layerbase.h"
#include "widgets/controls/statedisplaywidget.h"

#include <QtCore/QBuffer>
#include <QtWidgets/QLabel>

using namespace stripstest;

namespace {

QList<QWidget *> stripsOf(QWidget *window)
{
    QList<QWidget *> strips;
    for (QWidget *w : window->findChildren<QWidget *>())
        if (w->objectName().startsWith(QLatin1String("ChannelStrip")))
            strips.append(w);
    return strips;
}

StateDisplayWidget *lamp(QWidget *window, int strip, const char *name)
{
    QWidget *s = stripsOf(window).value(strip);
    return s ? s->findChild<StateDisplayWidget *>(QLatin1String(name)) : nullptr;
}

// Saves the shell's window layout, closes `w`, loads the layout and answers the reopened window.
QWidget *reopenThroughASavedSession(CUserInterfaceServer *server, QMdiArea *area, QWidget *w,
                                    const QUuid &kind, int number)
{
    QByteArray layout;
    {
        QBuffer buffer(&layout);
        buffer.open(QIODevice::WriteOnly);
        QDataStream stream(&buffer);
        EXPECT_EQ(server->CS_saveViaStream(stream), S_OK);
    }
    delete w->parentWidget();
    EXPECT_TRUE(pumpUntil([&] { return area->subWindowList().isEmpty(); }));
    {
        QBuffer buffer(&layout);
        buffer.open(QIODevice::ReadOnly);
        QDataStream stream(&buffer);
        EXPECT_EQ(server->CS_loadViaStream(stream), S_OK);
    }
    EXPECT_TRUE(server->UI_reopenSavedEditorWindows());
    QWidget *again = nullptr;
    EXPECT_EQ(server->CS_isEditorOpened(kind, number, &again), S_OK);
    return again;
}

TEST_F(StripSession, TheDcaWindowHoldsEightStripsOfItsOutlineSize)
{
    QWidget *w = open(kDCA, 1);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->size(), QSize(306, 265));
    EXPECT_EQ(w->windowTitle(), QLatin1String("DCA"));
    const QList<QWidget *> strips = stripsOf(w);
    ASSERT_EQ(strips.size(), 8);
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(strips[k]->geometry(), QRect(38 * k, 0, 38, 263)) << k;
        EXPECT_EQ(strips[k]->findChild<QLabel *>(QStringLiteral("hotTitle"))->text(), QStringLiteral("DCA%1").arg(k + 1));
    }
    // Every editor number makes a DCA window.
    HRes status = -1;
    std::unique_ptr<QWidget> second(addOn(kDCA)->GP_create(2, &status));
    EXPECT_EQ(status, S_OK);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(stripsOf(second.get()).size(), 8);
}

// The window has no layers: no saved mask can fold it, directly or through a saved session.
TEST_F(StripSession, ASavedFoldMaskNeverCollapsesTheDcaWindow)
{
    QWidget *w = open(kDCA, 1);
    ASSERT_NE(w, nullptr);
    auto *ext = dynamic_cast<IEditorExtensions *>(w);
    ASSERT_NE(ext, nullptr);
    const QVariant folded = QVariant::fromValue(uint(0));
    EXPECT_EQ(ext->ppd_load(&folded), S_OK);
    EXPECT_EQ(w->height(), 265);
    QWidget *again = reopenThroughASavedSession(server, area, w, kDCA, 1);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(pumpUntil([&] { return dynamic_cast<layerBase *>(again)->getVisibility() == 0u; }));
    EXPECT_EQ(again->size(), QSize(306, 265));
}

struct Nominal
{
    const char *label;
    int fader;
    int frame;
};

class NominalLamp : public StripSession, public ::testing::WithParamInterface<Nominal>
{
};

// Strip 3's lamp lights exactly at the nominal fader value.
TEST_P(NominalLamp, LightsOnlyAtTheNominalFaderValue)
{
    QWidget *w = open(kDCA, 1);
    StateDisplayWidget *nominal = lamp(w, 2, "NominalDisplay");
    ASSERT_NE(nominal, nullptr);
    setParam("kDCAFader/kFader", 2, GetParam().fader);
    ASSERT_TRUE(pumpUntil([&] { return nominal->value() == GetParam().fader; }));
    EXPECT_EQ(nominal->pixmapId(nominal->value()), GetParam().frame);
    // The neighbours stay dark.
    StateDisplayWidget *neighbour = lamp(w, 1, "NominalDisplay");
    EXPECT_EQ(neighbour->pixmapId(neighbour->value()), 0);
}

INSTANTIATE_TEST_SUITE_P(Faders, NominalLamp,
                         ::testing::Values(Nominal{"At823", 823, 1}, Nominal{"At822", 822, 0},
                                           Nominal{"At824", 824, 0}, Nominal{"AtZero", 0, 0}),
                         [](const ::testing::TestParamInfo<Nominal> &info) { return std::string(info.param.label); });

// The recall-safe lamp shows whichever of the scene and the setup parameter changed last.
TEST_F(StripSession, TheDcaRecallSafeLampFollowsTheLastChange)
{
    QWidget *w = open(kDCA, 1);
    StateDisplayWidget *safe = lamp(w, 4, "RecallSafePixmap");
    ASSERT_NE(safe, nullptr);
    const struct
    {
        const char *parameter;
        int value;
    } steps[] = {{"kSceneRecallSafeDCA/kRecallSafeOn", 1}, {"kSetupRecallSafeDCA/kRecallSafeOn", 1},
                 {"kSetupRecallSafeDCA/kRecallSafeOn", 0}, {"kSceneRecallSafeDCA/kRecallSafeOn", 0},
                 {"kSceneRecallSafeDCA/kRecallSafeOn", 1}};
    for (const auto &step : steps) {
        setParam(step.parameter, 4, step.value);
        EXPECT_TRUE(pumpUntil([&] { return safe->value() == step.value; })) << step.parameter << " " << step.value;
        EXPECT_EQ(safe->pixmapId(safe->value()), step.value);
    }
    EXPECT_EQ(lamp(w, 3, "RecallSafePixmap")->value(), 0);
}

} // namespace
