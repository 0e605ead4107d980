// The strip windows loaded through the shell: editor records, strip numbering and binding, pairing, the layer menu and folding, private data, surround sends and the editor openers.
#include "stripsession.h"

#include "utilities/clayerhandler.h"
#include "utilities/layerbase.h"
#include "utilities/widgethelpers.h"
#include "widgets/controls/ccompositeaux.h"
#include "widgets/controls/clabeldisplay.h"
#include "widgets/controls/cstatedisplaymulti.h"
#include "widgets/controls/cfader.h"
#include "widgets/controls/cpopup.h"
#include "memapi/csimplenotifier.h"
#include "memapi/iprefsquery.h"
#include "utilities/fakeuserdialogs.h"

#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QScrollArea>

#include <thread>

using namespace stripstest;

namespace {

// The channel a strip's fader is bound to.
int boundChannel(QWidget *strip)
{
    // Looks the fader up by object name and reads its bound channel through TMemProxy. A strip
    // with no fader, or one that is not a TMemProxy, yields -1, so the list comparisons below fail
    // visibly instead of crashing.
    auto *proxy = dynamic_cast<TMemProxy *>(strip->findChild<QWidget *>(QStringLiteral("fadFader")));
    return proxy ? proxy->channel : -1;
}

// One entry per strip in stripsOf order, so comparing with run() checks the order of the bindings
// as well as their values.
QList<int> boundChannels(QWidget *window)
{
    QList<int> channels;
    for (QWidget *strip : stripsOf(window))
        channels.append(boundChannel(strip));
    return channels;
}

// Builds an arithmetic run: run(1, 24, 2) gives 1, 3, …, 47. A count of zero or less gives an
// empty list.
QList<int> run(int first, int count, int step)
{
    QList<int> list;
    for (int i = 0; i < count; ++i)
        list.append(first + i * step);
    return list;
}

// The information record one editor is expected to report. The flags are compared only in their
// upper 16 bits (see the mask in the test), and a null accelerator means none is expected.
struct Record
{
    const QUuid *id;
    int number;
    const char *title;
    const char *accelerator;
    const char *menuPath;
    int sortKey2;
    std::uint32_t flags;
    const char *control;
};

// The layer add-on appears twice because it has two editor numbers. The last entry asks the matrix
// add-on for editor number 5 and expects the same record as its number 1.
const Record kRecords[] = {
    {&kLayer, 1, "CH 1-24", "Ctrl+2", "&Windows[/]INPUT CH[/]CH 1-24", 101, 0x82800000u, "LAYER___"},
    {&kLayer, 2, "CH25-48", "Ctrl+Alt+2", "&Windows[/]INPUT CH[/]CH25-48", 102, 0x80800000u, "LAYER___"},
    {&kStereo, 1, "ST IN", nullptr, "&Windows[/]ST IN", 204, 0x80800000u, "STIN____"},
    {&kDCA, 1, "DCA", nullptr, "&Windows[/]DCA", 209, 0x80000000u, "DCA_____"},
    {&kMix, 1, "MIX", nullptr, "&Windows[/]MIX", 206, 0x80800000u, "MIX_____"},
    {&kFxRtn, 1, "FX RTN", nullptr, "&Windows[/]FX RTN", 205, 0x80800000u, "FXRTN___"},
    {&kMatrix, 1, "MATRIX", nullptr, "&Windows[/]MATRIX", 207, 0x80800000u, "MATRIX__"},
    {&kMainStereo, 1, "STEREO", nullptr, "&Windows[/]STEREO", 208, 0x80800000u, "STEREO__"},
    {&kMatrix, 5, "MATRIX", nullptr, "&Windows[/]MATRIX", 207, 0x80800000u, "MATRIX__"},
};

class EditorRecords : public StripSession, public ::testing::WithParamInterface<Record>
{
};

// Checks the editor count, each field of the record that GP_inforamtion returns, then the release
// call, including release of a null record.
TEST_P(EditorRecords, AreTheWindowsOwn)
{
    const Record &r = GetParam();
    IGenericEditorPluginInterface *a = addOn(*r.id);
    ASSERT_NE(a, nullptr);
    HRes status = -1;
    // Only the layer add-on reports two editors; every other kind in the table reports one.
    EXPECT_EQ(a->GP_editorCount(&status), *r.id == kLayer ? 2 : 1);
    TGP_Information *info = a->GP_inforamtion(r.number, &status);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(status, S_OK);
    EXPECT_EQ(info->classId, *r.id);
    EXPECT_EQ(*info->title, QLatin1String(r.title));
    // A null accelerator is compared as an empty QString, so null rows expect none.
    EXPECT_EQ(info->accelerator ? info->accelerator->toString() : QString(), QLatin1String(r.accelerator));
    EXPECT_EQ(*info->menuPath, QLatin1String(r.menuPath));
    EXPECT_EQ(info->sortKey1, 300);
    EXPECT_EQ(info->sortKey2, r.sortKey2);
    // Only the upper half of the flag word is checked, so the lower 16 bits may take any value.
    EXPECT_EQ(info->flagWord() & 0xFFFF0000u, r.flags);
    EXPECT_STREQ(info->windowControlId, r.control);
    EXPECT_EQ(info->popupMenuId, -1);
    EXPECT_EQ(a->GP_releaseInformation(info), S_OK);
    // Releasing null answers the same status as the unknown editor numbers in NoSuchEditor.
    EXPECT_EQ(a->GP_releaseInformation(nullptr), HRes(0x80000008));
}

// Test names join kindName and the editor number. This keeps the two matrix rows (1 and 5)
// distinct, as gtest requires unique names.
INSTANTIATE_TEST_SUITE_P(Editors, EditorRecords, ::testing::ValuesIn(kRecords),
                         [](const ::testing::TestParamInfo<Record> &info) {
                             return kindName(*info.param.id) + std::to_string(info.param.number);
                         });

// Editor numbers the add-ons do not have make nothing (the input window would otherwise number
// its strips past channel 48).
struct BadNumber
{
    const QUuid *id;
    int number;
};
class NoSuchEditor : public StripSession, public ::testing::WithParamInterface<BadNumber>
{
};

// Both the information call and creation must answer null with 0x80000008. The status is preset to
// 0 before each call, so a call that leaves it untouched fails.
TEST_P(NoSuchEditor, AnswersNullWithBadArgument)
{
    IGenericEditorPluginInterface *a = addOn(*GetParam().id);
    ASSERT_NE(a, nullptr);
    HRes status = 0;
    EXPECT_EQ(a->GP_inforamtion(GetParam().number, &status), nullptr);
    EXPECT_EQ(status, HRes(0x80000008));
    status = 0;
    QWidget *made = a->GP_create(GetParam().number, &status);
    EXPECT_EQ(made, nullptr);
    // Deleting null does nothing, and a widget returned despite the expectation above is still
    // freed.
    delete made;
    EXPECT_EQ(status, HRes(0x80000008));
}

// The layer kind is named "Input", and a negative number is spelled "Minus1", because gtest names
// allow only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Numbers, NoSuchEditor,
                         ::testing::Values(BadNumber{&kLayer, 0}, BadNumber{&kLayer, 3}, BadNumber{&kLayer, -1},
                                           BadNumber{&kStereo, 0}, BadNumber{&kStereo, 2},
                                           BadNumber{&kMix, 0}, BadNumber{&kMix, 2}, BadNumber{&kFxRtn, 0},
                                           BadNumber{&kFxRtn, 2}),
                         [](const ::testing::TestParamInfo<BadNumber> &info) {
                             return (*info.param.id == kLayer ? std::string("Input") : kindName(*info.param.id))
                                    + (info.param.number < 0 ? "Minus" + std::to_string(-info.param.number)
                                                             : std::to_string(info.param.number));
                         });

// Walks the menu bar's "&Windows" menu. Top-level entries are recorded by text alone, and entries
// of a submenu as "text=shortcut". So "ST IN" must be a top-level entry, while the CH entries must
// sit in a submenu with their shortcuts.
TEST_F(StripSession, TheWindowsOpenFromTheWindowsMenu)
{
    QStringList titles;
    for (QAction *action : window->menuBar()->actions())
        if (action->menu() && action->text() == QLatin1String("&Windows"))
            for (QAction *entry : action->menu()->actions()) {
                titles << entry->text();
                if (entry->menu())
                    for (QAction *sub : entry->menu()->actions())
                        titles << sub->text() + QLatin1Char('=') + sub->shortcut().toString();
            }
    EXPECT_TRUE(titles.contains(QStringLiteral("CH 1-24=Ctrl+2"))) << titles.join(',').toStdString();
    EXPECT_TRUE(titles.contains(QStringLiteral("CH25-48=Ctrl+Alt+2"))) << titles.join(',').toStdString();
    EXPECT_TRUE(titles.contains(QStringLiteral("ST IN"))) << titles.join(',').toStdString();
}

// firstStrip is the number shown on the first strip (from 1); firstChannel is its unpaired channel
// (from 0); pairedFirst is its channel under pair mode 1.
struct InputWindow
{
    int number;
    const char *caption;
    int firstStrip;
    int firstChannel;
    int pairedFirst; // pairing mode 1
};
class InputWindows : public StripSession, public ::testing::WithParamInterface<InputWindow>
{
};

TEST_P(InputWindows, NumberAndBindTheirStripsAndFollowThePairingMode)
{
    const InputWindow &p = GetParam();
    QWidget *w = open(kLayer, p.number);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QLatin1String(p.caption));
    const QList<QWidget *> strips = stripsOf(w);
    ASSERT_EQ(strips.size(), 24);
    for (int k = 0; k < 24; ++k) {
        EXPECT_EQ(strips[k]->objectName(), QStringLiteral("ChannelStrip%1").arg(p.firstStrip + k));
        EXPECT_EQ(strips[k]->findChild<CHotspotLabel *>(QStringLiteral("hotChannel"))->text(),
                  QString::number(p.firstStrip + k));
    }
    // Unpaired strips bind consecutive channels: window 2 binds 24 to 47.
    EXPECT_EQ(boundChannels(w), run(p.firstChannel, 24, 1));

    // Under pair mode 1 strip k binds pairedFirst + 2k. Window 1 then binds 0, 2, …, 46 and window
    // 2 binds 1, 3, …, 47, so the two windows interleave.
    setParam("kSetupPairMode/kPairMode", 0, 1);
    // The rebinding follows a parameter notification, so the test pumps events until it arrives
    // rather than checking at once.
    EXPECT_TRUE(pumpUntil([&] { return boundChannels(w) == run(p.pairedFirst, 24, 2); }))
        << QDebug::toString(boundChannels(w)).toStdString();
    // The labels keep their numbers.
    EXPECT_EQ(strips[1]->findChild<CHotspotLabel *>(QStringLiteral("hotChannel"))->text(),
              QString::number(p.firstStrip + 1));
    // Returning to mode 0 must restore the consecutive binding, so the pairing is reversible.
    setParam("kSetupPairMode/kPairMode", 0, 0);
    EXPECT_TRUE(pumpUntil([&] { return boundChannels(w) == run(p.firstChannel, 24, 1); }));
}

INSTANTIATE_TEST_SUITE_P(Editors, InputWindows,
                         ::testing::Values(InputWindow{1, "CH 1-24", 1, 0, 0}, InputWindow{2, "CH25-48", 25, 24, 1}),
                         [](const ::testing::TestParamInfo<InputWindow> &info) {
                             return std::string(info.param.number == 1 ? "First" : "Second");
                         });

// Strips stand side by side at their outline size, whatever size their form asks for.
TEST_F(StripSession, StripsAreFixedAtTheirOutlineSize)
{
    // Each kind has its own strip outline: input strips are 38 by 809 and stereo strips 77 by 813,
    // laid out left to right from x = 0.
    for (const auto &[id, width, height] : {std::tuple{kLayer, 38, 809}, std::tuple{kStereo, 77, 813}}) {
        QWidget *w = open(id, 1);
        ASSERT_NE(w, nullptr);
        const QList<QWidget *> strips = stripsOf(w);
        for (int k = 0; k < strips.size(); ++k)
            EXPECT_EQ(strips[k]->geometry(), QRect(width * k, 0, width, height)) << strips[k]->objectName().toStdString();
        // The width cap is the strips plus 2: 24 × 38 + 2 = 914 for the input window, and 4 × 77 +
        // 2 = 310 for the stereo window.
        EXPECT_EQ(w->maximumWidth(), width * int(strips.size()) + 2);
    }
}

// Menu order of the foldable layers. A layer's index is its bit in the fold mask as the tests use
// it: "MIX 5-8" is index 12 and bit 12, "HA Gain" is 2 and "Pan/Balance" is 17. The stereo window
// uses the same list.
const QStringList kLayerNames = {"Source", "+48V", "HA Gain", "HPF", "Phase", "Insert", "Direct Out", "Gate", "Comp",
                                 "EQ", "Delay", "MIX 1-4", "MIX 5-8", "MIX 9-12", "MIX 13-16", "MIX 17-20",
                                 "MIX 21-24", "Pan/Balance"};

const QStringList kFxRtnLayerNames = {"Source",    "+48V",      "HA Gain",   "HPF",       "Phase",
                                      "EQ",        "MIX 1-4",   "MIX 5-8",   "MIX 9-12",  "MIX 13-16",
                                      "MIX 17-20", "MIX 21-24", "Pan/Balance"};
// The matrix window's layers, starting with its six mix send groups.
const QStringList kMatrixLayerNames = {"MIX 1-4",   "MIX 5-8", "MIX 9-12", "MIX 13-16", "MIX 17-20", "MIX 21-24",
                                       "Stereo",    "EQ",      "Comp",     "Insert",    "Delay"};
const QStringList kMainStereoLayerNames = {"EQ", "Comp", "Insert", "Delay", "Matrix 1-4", "Matrix 5-8", "Balance"};
// Index 5 "Matrix 5-8" and index 8 "Vari/Fix" are the bits that the MIX fold tests clear.
const QStringList kMixLayerNames = {"EQ",         "Comp",  "Insert",  "Delay",   "Matrix 1-4",
                                    "Matrix 5-8", "To ST", "Mix Pan", "Vari/Fix"};

// Points at one of the name lists above instead of holding a copy.
struct Menu
{
    const QUuid *id;
    const QStringList *names;
};
class LayerMenus : public StripSession, public ::testing::WithParamInterface<Menu>
{
};

// Separators are skipped. The menu must read "Show All", "Fold All", then "Show <name>" for each
// layer, in list order.
TEST_P(LayerMenus, ListTheFoldableLayers)
{
    QWidget *w = open(*GetParam().id, 1);
    auto *layers = dynamic_cast<layerBase *>(w);
    ASSERT_NE(layers, nullptr);
    QMenu menu;
    ASSERT_TRUE(layers->layerHandler()->populateLayerMenu(&menu, layers));
    QStringList items;
    for (QAction *action : menu.actions())
        if (!action->isSeparator())
            items << action->text();
    QStringList expected = {"Show All", "Fold All"};
    for (const QString &name : *GetParam().names)
        expected << QStringLiteral("Show %1").arg(name);
    EXPECT_EQ(items, expected);
}

INSTANTIATE_TEST_SUITE_P(Windows, LayerMenus,
                         ::testing::Values(Menu{&kLayer, &kLayerNames}, Menu{&kStereo, &kLayerNames},
                                           Menu{&kMix, &kMixLayerNames}, Menu{&kFxRtn, &kFxRtnLayerNames},
                                           Menu{&kMatrix, &kMatrixLayerNames},
                                           Menu{&kMainStereo, &kMainStereoLayerNames}),
                         [](const ::testing::TestParamInfo<Menu> &info) { return kindName(*info.param.id); });

TEST_F(StripSession, FoldingMix5To8FoldsOnlyThatGroupAndMovesTheLaterLayersUp)
{
    QWidget *w = open(kLayer, 1);
    auto *layers = dynamic_cast<layerBase *>(w);
    ASSERT_NE(layers, nullptr);
    // A newly opened window starts with every mask bit set, so every layer is shown.
    EXPECT_EQ(layers->getVisibility(), 0xFFFFFFFFu);
    const QList<QWidget *> strips = stripsOf(w);
    QWidget *pan = strips.last()->findChild<QWidget *>(QStringLiteral("Pan"));
    auto *sends = strips.last()->findChild<CCompositeAux *>(QStringLiteral("CompositeAux"));
    // Positions and heights are taken before folding so the test can check the exact 35-pixel
    // shift afterwards.
    const int panY = pan->y();
    const int height = w->height();
    const int sendsHeight = sends->height();

    QMenu menu;
    ASSERT_TRUE(layers->layerHandler()->populateLayerMenu(&menu, layers));
    QAction *mix5 = nullptr;
    for (QAction *action : menu.actions())
        if (action->text() == QLatin1String("Show MIX 5-8"))
            mix5 = action;
    ASSERT_NE(mix5, nullptr);
    // The item is checked while its layer shows; triggering it unchecks the item and folds the
    // layer.
    EXPECT_TRUE(mix5->isChecked());
    mix5->trigger();

    // Only bit 12 is cleared; the neighbouring MIX 1-4 group (bit 11) stays shown.
    EXPECT_EQ(layers->getVisibility(), ~(1u << 12));
    EXPECT_TRUE(layers->isLayerHidden(12));
    EXPECT_FALSE(layers->isLayerHidden(11));
    // The MIX 5-8 group is 35 pixels tall. The send grid loses that much, and Pan, below it, moves
    // up by the same amount.
    EXPECT_EQ(sends->height(), sendsHeight - 35);
    EXPECT_EQ(pan->y(), panY - 35);
    // The layers hold 815 pixels of which the outline shows 809 while all are shown.
    EXPECT_EQ(height, 809 + 2);
    // The height is 815 − 35 + 2 = 782, not 809 − 35 + 2. The fully shown layers (815) were capped
    // at 809, while the folded content (780) fits under the cap.
    EXPECT_EQ(w->height(), 815 - 35 + 2);
    // Folding applies to every strip, not only the last one measured.
    for (QWidget *strip : strips) {
        auto *composite = strip->findChild<CCompositeAux *>(QStringLiteral("CompositeAux"));
        EXPECT_EQ(composite->height(), sendsHeight - 35);
    }
}

TEST_F(StripSession, FoldAllLeavesTheFixedLayersAndShowAllBringsBackTheWholeStrip)
{
    QWidget *w = open(kLayer, 1);
    auto *layers = dynamic_cast<layerBase *>(w);
    // A mask of 0 folds every foldable layer at once; only the fixed layers keep their height.
    layers->setVisibility(0);
    EXPECT_EQ(w->height(), 15 + 259 + 2); // channel number and fader section
    // Setting every bit brings the height back to the 809-pixel cap plus the frame.
    layers->setVisibility(0xFFFFFFFFu);
    EXPECT_EQ(w->height(), 809 + 2);
}

// A session's window layout keeps the fold mask: the reopened window is folded as it was.
TEST_F(StripSession, TheFoldMaskSurvivesASavedSession)
{
    QWidget *w = open(kLayer, 2);
    // Clears MIX 5-8, HA Gain and Pan/Balance (bits 12, 2 and 17) on window 2.
    const unsigned int mask = ~((1u << 12) | (1u << 2) | (1u << 17));
    dynamic_cast<layerBase *>(w)->setVisibility(mask);
    const int folded = w->height();
    QWidget *again = reopenThroughASavedSession(w, kLayer, 2);
    ASSERT_NE(again, nullptr);
    // The reopened window may take the mask only after it appears, so the test pumps until it
    // does.
    EXPECT_TRUE(pumpUntil([&] { return dynamic_cast<layerBase *>(again)->getVisibility() == mask; }));
    EXPECT_EQ(again->height(), folded);
    // The title confirms that the session reopened editor 2 rather than editor 1.
    EXPECT_EQ(again->windowTitle(), QLatin1String("CH25-48"));
}

// The fold mask is the window's private data; a mask that arrives from another thread is applied
// on the GUI thread.
TEST_F(StripSession, ThePrivateDataIsTheFoldMaskFromAnyThread)
{
    QWidget *w = open(kLayer, 2);
    auto *layers = dynamic_cast<layerBase *>(w);
    auto *ext = dynamic_cast<IEditorExtensions *>(w);
    ASSERT_TRUE(layers && ext);
    const unsigned int mask = ~((1u << 12) | (1u << 2) | (1u << 17));
    layers->setVisibility(mask);
    QVariant saved;
    // ppd_save writes the current mask into the QVariant. A null pointer, whether given to save or
    // to load, answers 0x80000008.
    EXPECT_EQ(ext->ppd_save(&saved), S_OK);
    EXPECT_EQ(ext->ppd_save(nullptr), HRes(0x80000008));
    EXPECT_EQ(ext->ppd_load(nullptr), HRes(0x80000008));
    const int folded = w->height();

    IGenericEditorPluginInterface *a = addOn(kLayer);
    HRes status = -1;
    // This window is made straight from the add-on, outside the shell. It is owned by the
    // unique_ptr, and GP_extension gives its extension interface.
    std::unique_ptr<QWidget> fresh(a->GP_create(2, &status));
    auto *freshLayers = dynamic_cast<layerBase *>(fresh.get());
    auto *freshExt = a->GP_extension(fresh.get(), &status);
    ASSERT_TRUE(freshLayers && freshExt);
    // The fresh window starts unfolded, so any fold seen later comes from the load.
    EXPECT_EQ(freshLayers->getVisibility(), 0xFFFFFFFFu);
    HRes fromThread = -1;
    // The load runs on a worker thread that is joined at once. It answers S_OK there, but the mask
    // reaches the widget only when the GUI thread handles events, which pumpUntil does.
    std::thread([&] { fromThread = freshExt->ppd_load(&saved); }).join();
    EXPECT_EQ(fromThread, S_OK);
    EXPECT_TRUE(pumpUntil([&] { return freshLayers->getVisibility() == mask; }));
    // The fresh window ends up as tall as the folded original.
    EXPECT_EQ(fresh->height(), folded);
}

TEST_F(StripSession, WindowCallsOfTheExtensionsInterface)
{
    QWidget *w = open(kStereo, 1);
    IEditorExtensions *ext = dynamic_cast<IEditorExtensions *>(w);
    ASSERT_NE(ext, nullptr);
    // This window answers 0x80000001 to EX_execute.
    EXPECT_EQ(ext->EX_execute(), HRes(0x80000001));
    IGenericEditorPluginInterface *owner = nullptr;
    EXPECT_EQ(ext->EX_module(&owner), S_OK);
    EXPECT_EQ(owner, addOn(kStereo));
    // A null out-pointer answers 0x80000008, as the private-data calls do.
    EXPECT_EQ(ext->EX_module(nullptr), HRes(0x80000008));
    EXPECT_EQ(ext->EX_postInitialize(api), S_OK); // the same API again binds nothing anew
    // The four stereo strips bind their faders to 48, 50, 52 and 54.
    EXPECT_EQ(boundChannels(w), run(48, 4, 2)); // the faders of the left channels
}

// The shared direct-out button switches the left channel's direct out, as the other shared buttons do.
TEST_F(StripSession, StereoDirectOutSwitchesTheLeftChannel)
{
    QWidget *w = open(kStereo, 1);
    // Mouse clicks need the main window to be exposed on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // The second stereo strip covers channels 50 and 51, so its left channel is 50.
    QWidget *button = stripsOf(w).at(1)->findChild<QWidget *>(QStringLiteral("onofDirectRL"));
    const IMemAPI::TSymbolQuery s = symbol("kInputDirectOut/kDirectOutOn");
    // The left channel's direct out starts off, so the click must be what turns it on.
    EXPECT_EQ(api->MAPI_getIndParam(s.element, s.param, 50, false), 0);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(pumpUntil([&] { return api->MAPI_getIndParam(s.element, s.param, 50, false) == 1; }));
}

// A window of input pairs: strip k drives input channels first + 2k (left) and first + 2k + 1.
struct PairWindow
{
    // number is the object name of the strip's number label, and numberText its text with %1
    // standing for the strip number. left and right name the controls of each side, and first is
    // the left channel of strip 1.
    const QUuid *id;
    const char *number;
    const char *numberText;
    const char *left;
    const char *right;
    int first;
};
class PairStrips : public StripSession, public ::testing::WithParamInterface<PairWindow>
{
};

// For example, FX RTN strip 3 (k = 2) must show "FX RTN3" and bind 60 on the left and 61 on the
// right.
TEST_P(PairStrips, DriveTheirInputPairs)
{
    const PairWindow &p = GetParam();
    QWidget *w = open(*p.id, 1);
    const QList<QWidget *> strips = stripsOf(w);
    ASSERT_EQ(strips.size(), 4);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(strips[k]->findChild<CHotspotLabel *>(QLatin1String(p.number))->text(),
                  QString::fromLatin1(p.numberText).arg(k + 1));
        auto *left = dynamic_cast<TMemProxy *>(strips[k]->findChild<QWidget *>(QLatin1String(p.left)));
        auto *right = dynamic_cast<TMemProxy *>(strips[k]->findChild<QWidget *>(QLatin1String(p.right)));
        EXPECT_EQ(left->channel, p.first + 2 * k);
        EXPECT_EQ(right->channel, p.first + 1 + 2 * k);
    }
}

// The stereo inputs start at channel 48 and the FX returns at 56, so the four returns cover 56 to
// 63.
INSTANTIATE_TEST_SUITE_P(Windows, PairStrips,
                         ::testing::Values(PairWindow{&kStereo, "hotChan", "STIN %1", "onofPhaseL", "onofPhaseR", 48},
                                           PairWindow{&kFxRtn, "hotChannel", "FX RTN%1", "cOnOffButton126",
                                                      "cOnOffButton127", 56}),
                         [](const ::testing::TestParamInfo<PairWindow> &info) { return kindName(*info.param.id); });

// Under the patch-confirmation preference, each source pop-up of returns 1 and 4 asks about its
// own side's input channel.
TEST_F(StripSession, EachFxReturnSideConfirmsItsOwnChannel)
{
    QWidget *w = open(kFxRtn, 1);
    ASSERT_NE(api->MAPI_prefs(), nullptr);
    api->MAPI_prefs()->setProperty(5, true);
    const QList<QWidget *> strips = stripsOf(w);
    const struct
    {
        int strip;
        const char *popup;
        int channel;
        const char *name;
    } sides[] = {{0, "popSourceL", 56, "FXRTN1L"}, {0, "popSourceR", 57, "FXRTN1R"},
                 {3, "popSourceL", 62, "FXRTN4L"}, {3, "popSourceR", 63, "FXRTN4R"}};
    for (const auto &side : sides) {
        auto *popup = strips[side.strip]->findChild<CPopup *>(QLatin1String(side.popup));
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->channel, side.channel) << side.popup;
        ASSERT_NE(popup->userConfirmAction(), nullptr);
        // A fresh FakeUserDialogs for each side records only that side's boxes and answers the one
        // queued No.
        FakeUserDialogs dialogs;
        dialogs.answers.push_back(QMessageBox::No);
        EXPECT_NE(popup->userConfirmAction()->CUA_accept(popup, 1, 2), 0);
        // Exactly one box per side, and its text must start with that side's name; strip 4's right
        // source, for example, names FXRTN4R on channel 63.
        ASSERT_EQ(dialogs.boxes.size(), 1u) << side.popup;
        EXPECT_TRUE(dialogs.boxes.front().text.startsWith(QStringLiteral("Change Patch?\n[%1]").arg(QLatin1String(side.name))))
            << dialogs.boxes.front().text.toStdString();
    }
}

// firstFixed and lastFixed are send numbers from 1, with 0 meaning that no send is fixed.
struct Surround
{
    int mode;
    int group;
    int firstFixed; // from 1; 0: none
    int lastFixed;
};
class SurroundSends : public StripSession, public ::testing::WithParamInterface<Surround>
{
};

TEST_P(SurroundSends, FixTheSurroundBusesOfEveryStrip)
{
    const Surround &s = GetParam();
    QWidget *input = open(kLayer, 1);
    QWidget *stereo = open(kStereo, 1);
    // Writes the bus group first, then the surround mode.
    setParam("kSetupSurrBusGroup/kSurrBusGroup", 0, s.group);
    setParam("kSceneSurroundMode/kSurroundMode", 0, s.mode);
    // Collects the 1-based numbers of the sends that report themselves fixed.
    auto fixedSends = [](QWidget *strip) {
        QList<int> fixed;
        const QList<CAuxChild *> sends = strip->findChild<CCompositeAux *>(QStringLiteral("CompositeAux"))->auxChildren();
        for (int i = 0; i < sends.size(); ++i)
            if (sends[i]->isFixed())
                fixed.append(i + 1);
        return fixed;
    };
    // For example, mode 2 with group 1 expects sends 9 to 14; mode 0 expects none.
    const QList<int> expected = s.firstFixed ? run(s.firstFixed, s.lastFixed - s.firstFixed + 1, 1) : QList<int>{};
    // Checks the first and last strip of both the input and stereo windows, waiting for each to
    // update.
    for (QWidget *w : {input, stereo})
        for (QWidget *strip : {stripsOf(w).first(), stripsOf(w).last()})
            EXPECT_TRUE(pumpUntil([&] { return fixedSends(strip) == expected; }))
                << strip->objectName().toStdString() << QDebug::toString(fixedSends(strip)).toStdString();
}

// Group 0 starts the fixed run at send 1 and group 1 at send 9. Modes 1, 2 and 3 fix 4, 6 and 7
// sends, and mode 0 fixes none.
INSTANTIATE_TEST_SUITE_P(Modes, SurroundSends,
                         ::testing::Values(Surround{0, 0, 0, 0}, Surround{0, 1, 0, 0}, Surround{1, 0, 1, 4},
                                           Surround{1, 1, 9, 12}, Surround{2, 0, 1, 6}, Surround{2, 1, 9, 14},
                                           Surround{3, 0, 1, 7}, Surround{3, 1, 9, 15}),
                         [](const ::testing::TestParamInfo<Surround> &info) {
                             return "Mode" + std::to_string(info.param.mode) + "Group" + std::to_string(info.param.group);
                         });

struct Opening
{
    const char *label;
    const QUuid *kind;
    int window;
    int strip; // from 0
    const char *number;
    Qt::KeyboardModifiers modifiers;
    const char *editor; // null: none opens
    int channel;
};
class NumberDoubleClick : public StripSession, public ::testing::WithParamInterface<Opening>
{
};

TEST_P(NumberDoubleClick, OpensTheSelectedChannelAtTheStripsChannel)
{
    const Opening &o = GetParam();
    QWidget *w = open(*o.kind, o.window);
    // Double-clicks need the main window to be exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QWidget *strip = stripsOf(w).at(o.strip);
    auto *number = strip->findChild<CHotspotLabel *>(QLatin1String(o.number));
    ASSERT_NE(number, nullptr);
    // Clicks at (10, 7) inside the number label, with the row's modifiers.
    QTest::mouseDClick(number, Qt::LeftButton, o.modifiers, QPoint(10, 7));
    QWidget *opened = nullptr;
    // Any widget whose object name begins with "selch:" counts as an opened editor; if several
    // exist, the last one found is kept.
    for (QWidget *candidate : QApplication::allWidgets())
        if (candidate->objectName().startsWith(QLatin1String("selch:")))
            opened = candidate;
    // A row with a null editor passes only when no such widget exists.
    if (!o.editor) {
        EXPECT_EQ(opened, nullptr);
        return;
    }
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->objectName(), QLatin1String(o.editor));
    EXPECT_EQ(opened->property("channel").toInt(), o.channel);
}

// A plain double-click opens "selch:1", Control opens "selch:2", and Shift opens nothing. The
// channels follow from the strip: window 2 strip 3 gives 26 (24 + 2), MIX strip 3 gives 66, STEREO
// B 98 and MATRIX 8 gives 95. A DCA title opens nothing.
INSTANTIATE_TEST_SUITE_P(
    Modifiers, NumberDoubleClick,
    ::testing::Values(Opening{"Plain", &kLayer, 2, 2, "hotChannel", Qt::NoModifier, "selch:1", 26},
                      Opening{"Control", &kLayer, 2, 2, "hotChannel", Qt::ControlModifier, "selch:2", 26},
                      Opening{"Shift", &kLayer, 2, 2, "hotChannel", Qt::ShiftModifier, nullptr, 0},
                      Opening{"Mix3Plain", &kMix, 1, 2, "hotChannel", Qt::NoModifier, "selch:1", 66},
                      Opening{"Mix3Control", &kMix, 1, 2, "hotChannel", Qt::ControlModifier, "selch:2", 66},
                      Opening{"Mix3Shift", &kMix, 1, 2, "hotChannel", Qt::ShiftModifier, nullptr, 0},
                      Opening{"Dca1Plain", &kDCA, 1, 0, "hotTitle", Qt::NoModifier, nullptr, 0},
                      Opening{"StereoBPlain", &kMainStereo, 1, 1, "hotChannel", Qt::NoModifier, "selch:1", 98},
                      Opening{"Matrix8Plain", &kMatrix, 1, 7, "chIndex_Display", Qt::NoModifier, "selch:1", 95},
                      Opening{"Matrix8ShiftControl", &kMatrix, 1, 7, "chIndex_Display",
                              Qt::ShiftModifier | Qt::ControlModifier, nullptr, 0}),
    [](const ::testing::TestParamInfo<Opening> &info) { return std::string(info.param.label); });

// strip is used only to name the test; popups lists the object names of the source pop-ups on each
// strip.
struct SourcePopups
{
    const QUuid *id;
    const char *strip;
    QStringList popups;
};
class SourceLists : public StripSession, public ::testing::WithParamInterface<SourcePopups>
{
};

// Each source pop-up has its own patch confirmation and offers no graphic-equaliser output; a
// second initialisation with the same memory API makes nothing anew.
TEST_P(SourceLists, ConfirmPatchChangesAndLeaveOutTheGraphicEqualiserOutputs)
{
    QWidget *w = open(*GetParam().id, 1);
    // Counts the notifiers before a second EX_postInitialize so the test can check that it added
    // none.
    const int notifiers = int(w->findChildren<CSimpleNotifier *>().size());
    EXPECT_EQ(dynamic_cast<IEditorExtensions *>(w)->EX_postInitialize(api), S_OK);
    EXPECT_EQ(w->findChildren<CSimpleNotifier *>().size(), notifiers);
    // Collects each pop-up's confirm object. Equality with strips × pop-ups at the end (for
    // example 4 × 2 = 8 for the stereo window) shows that no two pop-ups share one.
    QSet<const void *> hooks;
    for (QWidget *strip : stripsOf(w))
        for (const QString &name : GetParam().popups) {
            auto *popup = strip->findChild<CPopup *>(name);
            ASSERT_NE(popup, nullptr);
            ASSERT_NE(popup->userConfirmAction(), nullptr) << name.toStdString();
            hooks.insert(popup->userConfirmAction());
            // The dynamic list is built before labelList is read.
            popup->createDynamicStringList();
            const QStringList labels = popup->labelList();
            EXPECT_TRUE(labels.contains(QStringLiteral("FX8R"))) << name.toStdString();
            // None of GEQOUT1 to GEQOUT12 may appear, while FX8R must.
            for (int n = 1; n <= 12; ++n)
                EXPECT_FALSE(labels.contains(QStringLiteral("GEQOUT%1").arg(n))) << name.toStdString();
        }
    EXPECT_EQ(hooks.size(), stripsOf(w).size() * GetParam().popups.size());
}

INSTANTIATE_TEST_SUITE_P(Windows, SourceLists,
                         ::testing::Values(SourcePopups{&kLayer, "Input", {"patchinput_popup"}},
                                           SourcePopups{&kStereo, "Stereo", {"popSourceL", "popSourceR"}},
                                           SourcePopups{&kFxRtn, "FxRtn", {"popSourceL", "popSourceR"}}),
                         [](const ::testing::TestParamInfo<SourcePopups> &info) {
                             return std::string(info.param.strip);
                         });

struct GainCase
{
    const char *label;
    const QUuid *id;
    bool leftUsable;
    bool rightUsable; // the stereo strip's right dial; ignored for the input strip
    const char *background;
};
class HeadAmpBackground : public StripSession, public ::testing::WithParamInterface<GainCase>
{
};

// The head-amp layer shows which gain dials the patched sources let the user turn.
TEST_P(HeadAmpBackground, ShowsWhichGainsAreUsable)
{
    // Only the first strip of the window is checked.
    const GainCase &g = GetParam();
    QWidget *strip = stripsOf(open(*g.id, 1)).first();
    const bool stereo = *g.id == kStereo;
    // The object names differ between kinds, and even between the two stereo sides ("dialHAGainL"
    // and "dialHaGainR").
    QWidget *left = strip->findChild<QWidget *>(QLatin1String(stereo ? "dialHAGainL" : "dialHaGain"));
    QWidget *right = stereo ? strip->findChild<QWidget *>(QStringLiteral("dialHaGainR")) : nullptr;
    ASSERT_NE(left, nullptr);
    // As the dials do when their channel's patch changes: enable or disable, then report.
    for (auto [dial, usable] : {std::pair{left, g.leftUsable}, std::pair{right, g.rightUsable}})
        if (dial) {
            dial->setEnabled(usable);
            // The slot is called by name; the assertion also fails if the dial has no such slot.
            ASSERT_TRUE(QMetaObject::invokeMethod(dial, "enabledUpdate", Q_ARG(bool, usable)));
        }
    QWidget *layer = strip->findChild<QWidget *>(QStringLiteral("HA_Gain"));
    // The shown background is the texture of the layer's Window brush, compared pixel for pixel
    // with the image loaded by name.
    const QImage shown = layer->palette().brush(QPalette::Window).texture().toImage();
    EXPECT_EQ(shown, NS_Utilities::loadPixmap(QLatin1String(g.background)).toImage()) << g.background;
}

// A stereo strip with only one usable side shows one of the two one-sided "fxrtn" images.
INSTANTIATE_TEST_SUITE_P(
    Strips, HeadAmpBackground,
    ::testing::Values(GainCase{"InputUsable", &kLayer, true, false, "kalo_layr_bak_ch_hagain.png"},
                      GainCase{"InputNot", &kLayer, false, false, "kalo_layr_bak_ch_hagain_disabled.png"},
                      GainCase{"StereoBoth", &kStereo, true, true, "kalo_stin_layr_bak_stin_hagain.png"},
                      GainCase{"StereoLeft", &kStereo, true, false, "kalo_stin_layr_bak_fxrtn_hagain_l.png"},
                      GainCase{"StereoRight", &kStereo, false, true, "kalo_stin_layr_bak_fxrtn_hagain_r.png"},
                      GainCase{"StereoNeither", &kStereo, false, false, "kalo_stin_layr_bak_stin_hagain_disabled.png"}),
    [](const ::testing::TestParamInfo<GainCase> &info) { return std::string(info.param.label); });

// Counts the paint events of the widgets it watches.
class PaintCounter : public QObject
{
public:
    // Counts each paint event by the watched object and returns false, so the widget still paints.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++counts[watched];
        return false;
    }
    QHash<QObject *, int> counts;
};

// A burst of 1000 console changes (one write after another to the 24 faders) repaints each
// fader once.
TEST_F(StripSession, ABurstOfConsoleChangesRepaintsEachControlOnce)
{
    QWidget *w = open(kLayer, 1);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QList<CFader *> faders;
    for (QWidget *strip : stripsOf(w))
        faders.append(strip->findChild<CFader *>(QStringLiteral("fadFader")));
    ASSERT_EQ(faders.size(), 24);
    // Flushes the paints already queued before the counter is installed, so the first paint of the
    // window is not counted.
    QCoreApplication::processEvents();
    PaintCounter counter;
    for (CFader *fader : faders)
        fader->installEventFilter(&counter);
    const IMemAPI::TSymbolQuery s = symbol("kInputFader/kFader");
    // The thousand writes are made between lock and unlock, and the test expects one repaint per
    // fader for the whole burst.
    api->MAPI_lock(true);
    // Write i goes to channel i % 24 with the value 10 + i / 2.
    for (int i = 0; i < 1000; ++i)
        api->MAPI_setIndParam(s.element, s.param, short(i % 24), 10 + i / 2, api->MAPI_dirtyAllFlags(),
                              IMemAPI::kPostNone);
    api->MAPI_lock(false);
    // A channel's last write is the largest i below 1000 with i % 24 == c. That is 984 + c for c <
    // 16 and 960 + c otherwise, so channel 0 ends at 502 and channel 23 at 501.
    const auto finalValue = [](int channel) { return 10 + (channel < 16 ? 984 + channel : 960 + channel) / 2; };
    EXPECT_TRUE(pumpUntil([&] {
        for (int c = 0; c < 24; ++c)
            if (faders[c]->value() != finalValue(c))
                return false;
        return true;
    }));
    // Extra event rounds let any paints queued after the values arrive be counted.
    for (int round = 0; round < 3; ++round)
        QCoreApplication::processEvents();
    // Each fader must have painted exactly once.
    for (int c = 0; c < 24; ++c)
        EXPECT_EQ(counter.counts.value(faders[c]), 1) << "fader " << c + 1;
}

// The group-and-safe lamps of each strip read their own channel.
TEST_F(StripSession, EachStripShowsItsOwnChannelsMuteGroupsAndSafes)
{
    QWidget *w = open(kLayer, 1);
    const QList<QWidget *> strips = stripsOf(w);
    // Grabs the lamp widget's current look as an image.
    auto face = [&](int k) {
        return strips[k]->findChild<CStateDisplayMulti *>(QStringLiteral("cStateDisplayMulti1"))->grab().toImage();
    };
    // Strip 4 (channel 3) before any change serves as the quiet picture; strip 5 starts out
    // identical to it.
    const QImage quiet = face(3);
    EXPECT_EQ(face(4), quiet);
    // Both writes go to channel 3 alone.
    setParam("kInputMute/kMuteAssign", 3, 0xFF);
    setParam("kMuteSafeInput/kMuteSafeOn", 3, 1);
    EXPECT_TRUE(pumpUntil([&] { return face(3) != quiet; }));
    EXPECT_EQ(face(4), quiet);
    // Both neighbours keep the quiet face, so each lamp reads only its own channel.
    EXPECT_EQ(face(2), quiet);
}

} // namespace
