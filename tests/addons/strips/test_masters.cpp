// The DCA and MIX windows loaded through the shell: sizes, folding and saved fold masks, the DCA lamps and the MIX bus-type and surround labels.
#include "stripsession.h"

#include "memapi/ieditorextensions.h"
#include "utilities/clayerhandler.h"
#include "utilities/layerbase.h"
#include "widgets/controls/statedisplaywidget.h"

#include "widgets/controls/ccompositeaux.h"
#include "widgets/controls/clabeldisplay.h"

#include <QtGui/QAction>
#include <QtWidgets/QMenu>
#include <QtWidgets/QLabel>

using namespace stripstest;

namespace {

StateDisplayWidget *lamp(QWidget *window, int strip, const char *name)
{
    QWidget *s = stripsOf(window).value(strip);
    return s ? s->findChild<StateDisplayWidget *>(QLatin1String(name)) : nullptr;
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
    QWidget *again = reopenThroughASavedSession(w, kDCA, 1);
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

namespace {

// The MIX window's label refreshes: run so far, and notifications waiting for the next one.
int refreshes(QWidget *mix) { return mix->property("labelRefreshes").toInt(); }
int pending(QWidget *mix) { return mix->property("pendingRefresh").toInt(); }

CLabelDisplay *variFix(QWidget *strip) { return strip->findChild<CLabelDisplay *>(QStringLiteral("VariFix")); }

QAction *menuItem(QMenu &menu, const char *text)
{
    for (QAction *action : menu.actions())
        if (action->text() == QLatin1String(text))
            return action;
    return nullptr;
}

TEST_F(StripSession, TheMixWindowFoldsToItsFixedLayersAndBack)
{
    QWidget *w = open(kMix, 1);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QLatin1String("MIX"));
    EXPECT_EQ(stripsOf(w).size(), 24);
    EXPECT_LE(w->width(), 914);
    EXPECT_LE(w->height(), 529);
    // The layers hold 525 of the outline's 527 pixels.
    EXPECT_EQ(w->size(), QSize(914, 525 + 2));
    auto *layers = dynamic_cast<layerBase *>(w);
    QMenu menu;
    ASSERT_TRUE(layers->layerHandler()->populateLayerMenu(&menu, layers));
    QAction *foldAll = menuItem(menu, "Fold All");
    ASSERT_NE(foldAll, nullptr);
    foldAll->trigger();
    // The number row and the fader section: 14 + 248, and the frame.
    EXPECT_EQ(w->height(), 264);
    QWidget *fader = stripsOf(w).last()->findChild<QWidget *>(QStringLiteral("MixFader"));
    EXPECT_EQ(fader->y(), 14);
    QMenu again;
    ASSERT_TRUE(layers->layerHandler()->populateLayerMenu(&again, layers));
    menuItem(again, "Show All")->trigger();
    EXPECT_EQ(w->size(), QSize(914, 525 + 2));
    EXPECT_EQ(fader->y(), 277);
}

TEST_F(StripSession, TheMixFoldStateSurvivesASavedSession)
{
    QWidget *w = open(kMix, 1);
    const unsigned int mask = ~((1u << 0) | (1u << 5) | (1u << 8));
    dynamic_cast<layerBase *>(w)->setVisibility(mask);
    const int folded = w->height();
    EXPECT_EQ(folded, 525 - 45 - 35 - 14 + 2); // EQ, "Matrix 5-8" and "Vari/Fix"
    QWidget *again = reopenThroughASavedSession(w, kMix, 1);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(pumpUntil([&] { return dynamic_cast<layerBase *>(again)->getVisibility() == mask; }));
    EXPECT_EQ(again->height(), folded);
}

// A surround setting and the labels it gives: bus `surround` (from 0) shows `text` (orange for a
// surround channel, white for a bus type), bus `plain`, outside the surround group, its bus type
// in white.
struct SurroundLabel
{
    const char *label;
    int mode;
    int group;
    int position; // the assignment set, or −1: bus `surround` made fixed instead
    int assigned;
    int surround;
    const char *text;
    int plain;
};

class MixSurroundLabels : public StripSession, public ::testing::WithParamInterface<SurroundLabel>
{
};

TEST_P(MixSurroundLabels, ShowTheBusTypeOrTheSurroundChannelAfterOneRefreshPerBurst)
{
    const SurroundLabel &c = GetParam();
    QWidget *w = open(kMix, 1);
    ASSERT_NE(w, nullptr);
    // The notifiers' first values make one burst and one refresh.
    ASSERT_TRUE(pumpUntil([&] { return refreshes(w) >= 1 && pending(w) == 0; }));
    const int before = refreshes(w);
    const auto write = [this](const char *name, int channel, int value) {
        const IMemAPI::TSymbolQuery s = symbol(name);
        EXPECT_EQ(api->MAPI_setIndParam(s.element, s.param, short(channel), value, api->MAPI_dirtyAllFlags(),
                                        IMemAPI::kPostNone),
                  S_OK)
            << name;
    };
    static const char *const kAssign[] = {"kSetupSurrBusAssign/kSurr31BusAssign",
                                          "kSetupSurrBusAssign/kSurr51BusAssign",
                                          "kSetupSurrBusAssign/kSurr61BusAssign"};
    api->MAPI_lock(true);
    write("kSetupSurrBusGroup/kSurrBusGroup", 0, c.group);
    if (c.position >= 0)
        write(kAssign[c.mode - 1], c.position, c.assigned);
    else
        write("kMixType/kMixTypeFix", c.surround, 1);
    write("kMixType/kMixTypeFix", c.plain, 0);
    write("kSceneSurroundMode/kSurroundMode", 0, c.mode);
    api->MAPI_lock(false);
    const QList<QWidget *> strips = stripsOf(w);
    CLabelDisplay *label = variFix(strips[c.surround]);
    ASSERT_TRUE(pumpUntil([&] { return label->text() == QLatin1String(c.text) && pending(w) == 0; }))
        << label->text().toStdString();
    EXPECT_EQ(refreshes(w), before + 1);
    EXPECT_EQ(label->palette().color(QPalette::WindowText), c.position >= 0 ? QColor(255, 128, 0) : QColor(Qt::white));
    CLabelDisplay *plain = variFix(strips[c.plain]);
    // The console may fix buses as the surround mode changes: the label shows the type it holds.
    const IMemAPI::TSymbolQuery type = symbol("kMixType/kMixTypeFix");
    const bool fixed = api->MAPI_getIndParam(type.element, type.param, short(c.plain), false) == 1;
    EXPECT_EQ(plain->text(), QLatin1String(fixed ? "FIXED" : "VARI"));
    EXPECT_EQ(plain->palette().color(QPalette::WindowText), QColor(Qt::white));
}

INSTANTIATE_TEST_SUITE_P(
    Modes, MixSurroundLabels,
    ::testing::Values(SurroundLabel{"StereoFixedBus", 0, 0, -1, 0, 3, "FIXED", 4},
                      SurroundLabel{"FivePointOneGroup1", 2, 1, 0, 2, 8, "Ls", 14},
                      SurroundLabel{"FivePointOneGroup1Lowest", 2, 1, 5, 5, 13, "LFE", 0},
                      SurroundLabel{"SixPointOneGroup0", 3, 0, 6, 6, 6, "LFE", 7},
                      SurroundLabel{"ThreePointOneS", 1, 0, 3, 3, 3, "S", 4},
                      SurroundLabel{"ThreePointOneC", 1, 1, 1, 2, 9, "C", 12}),
    [](const ::testing::TestParamInfo<SurroundLabel> &info) { return std::string(info.param.label); });

} // namespace

namespace {

// Strips 1 and 8: send i of the mix grid is mix i's send to that matrix, send i of the stereo grid
// stereo channel i's.
TEST_F(StripSession, MatrixSendsComeFromEveryMixAndStereoChannel)
{
    QWidget *w = open(kMatrix, 1);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->size(), QSize(8 * 38 + 2, 636 + 2));
    const QList<QWidget *> strips = stripsOf(w);
    ASSERT_EQ(strips.size(), 8);
    const struct
    {
        const char *grid;
        const char *element;
        int count;
    } grids[] = {{"CompositeAux", "kMixToMatrixLevel/kToMatrix1Level", 24},
                 {"Stereo", "kStereoToMatrixLevel/kToMatrix1Level", 4}};
    for (int k : {0, 7}) {
        EXPECT_EQ(strips[k]->findChild<QLabel *>(QStringLiteral("chIndex_Display"))->text(), QStringLiteral("MTRX%1").arg(k + 1));
        for (const auto &g : grids) {
            const IMemAPI::TSymbolQuery s = symbol(g.element);
            const QList<CAuxChild *> sends = strips[k]->findChild<CCompositeAux *>(QLatin1String(g.grid))->auxChildren();
            ASSERT_EQ(sends.size(), g.count) << g.grid;
            for (int i = 0; i < g.count; ++i) {
                EXPECT_EQ(sends[i]->element, s.element) << g.grid << " " << i;
                EXPECT_EQ(sends[i]->param, s.param + k) << g.grid << " " << i;
                EXPECT_EQ(sends[i]->channel, i) << g.grid << " " << i;
            }
        }
    }
}

} // namespace

namespace {

// STEREO A and B: the labels the window gives, and each half's matrix sends on its own channel.
TEST_F(StripSession, StereoMastersNameTheirStripsAndSendEachSideToTheMatrices)
{
    QWidget *w = open(kMainStereo, 1);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->size(), QSize(2 * 78 + 2, 494 + 2));
    const QList<QWidget *> strips = stripsOf(w);
    ASSERT_EQ(strips.size(), 2);
    const char *const names[] = {"STEREO A", "STEREO B"};
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(strips[k]->findChild<QLabel *>(QStringLiteral("hotChannel"))->text(), QLatin1String(names[k]));
        for (const auto &[grid, side] : {std::pair<const char *, int>{"CompositeAuxL", 0}, {"CompositeAuxR", 1}}) {
            const QList<CAuxChild *> sends = strips[k]->findChild<CCompositeAux *>(QLatin1String(grid))->auxChildren();
            ASSERT_EQ(sends.size(), 8) << grid;
            for (int n = 0; n < 8; ++n) {
                const IMemAPI::TSymbolQuery s =
                    symbol(QStringLiteral("kStereoToMatrixLevel/kToMatrix%1Level").arg(n + 1).toLatin1().constData());
                EXPECT_EQ(sends[n]->element, s.element) << grid << " " << n;
                EXPECT_EQ(sends[n]->param, s.param) << grid << " " << n;
                EXPECT_EQ(sends[n]->channel, 2 * k + side) << grid << " " << n;
            }
        }
    }
    // Folding "Matrix 5-8" folds both grids alike.
    auto *layers = dynamic_cast<layerBase *>(w);
    layers->setVisibility(~(1u << 5));
    auto *left = strips[1]->findChild<CCompositeAux *>(QStringLiteral("CompositeAuxL"));
    auto *right = strips[1]->findChild<CCompositeAux *>(QStringLiteral("CompositeAuxR"));
    EXPECT_EQ(left->height(), 77 - 35);
    EXPECT_EQ(right->height(), left->height());
    EXPECT_EQ(right->y(), left->y());
}

} // namespace
