// The output meter and output gain-reduction meter pages: records, forms, pictures, and meters, pair indicators and fader labels following real console memory.
#include "common/testpaths.h"
#include "meterfixture.h"

#include "console/engine/librarymapnames_p.h"
#include "meter/common/nsmetercommon.h"
#include "shell/igenericeditorplugininterface.h"
#include "shell/taddonlist.h"
#include "utilities/widgethelpers.h"
#include "widgets/controls/clabeldisplay.h"
#include "widgets/controls/conoffbutton.h"
#include "widgets/controls/cpopup.h"
#include "widgets/controls/statedisplaywidget.h"
#include "widgets/graphs/cmeter.h"

#include <QtCore/QDir>
#include <QtCore/QPointer>
#include <QtTest/QTest>
#include <QtWidgets/QFrame>

#include <vector>

namespace Lib = NS_LibMap;
using metertest::screenshot;

namespace {

// The class ids that addOn() looks for in record 1 of each loaded add-on; PageRecords also expects
// them back unchanged in that record's classId.
const QUuid kOutputMeter = QUuid::fromString(QStringLiteral("{C743D322-4638-4F51-9992-90DFE9B1DD45}"));
const QUuid kOutputGRMeter = QUuid::fromString(QStringLiteral("{B9F5AD79-0E54-4591-9079-2BDD88EAD51E}"));

// The meter add-ons loaded from the plug-in folder through the shell's loader and initialised over
// a console memory API that reads the console's messages from a fake port.
class OutputMeterPages : public apitest::ApiFixture
{
protected:
    // Each step needs the one before: the base fixture makes m_api, the port gets that API before
    // associate() runs, and the add-ons are initialised over it only after discovery found at
    // least one; a fatal failure here skips the test body.
    void SetUp() override
    {
        ApiFixture::SetUp();
        m_port.api = m_api;
        associate();
        ASSERT_GT(m_addOns.discover(kalotest::qpath("KALO_PLUGIN_DIR")), 0);
        m_addOns.initialize(m_api, &m_services);
    }
    // The QPointer is already null when a test deleted its own window, so this delete is then a
    // no-op; the window goes before the base fixture tears down the API it was bound to.
    void TearDown() override
    {
        delete m_window.data();
        ApiFixture::TearDown();
    }
    // The loaded add-on whose first record names `id`.
    IGenericEditorPluginInterface *addOn(const QUuid &id)
    {
        // Each add-on is asked for record 1 with no status pointer, and the record is released
        // whether or not it matched, even when it is null; the first match wins, and nullptr means
        // no loaded add-on carries `id`.
        for (int i = 0; i < m_addOns.count(); ++i) {
            IGenericEditorPluginInterface *candidate = m_addOns.at(i)->addOn;
            TGP_Information *info = candidate->GP_inforamtion(1, nullptr);
            const bool match = info && info->classId == id;
            candidate->GP_releaseInformation(info);
            if (match)
                return candidate;
        }
        return nullptr;
    }
    // Editor 1 of the add-on `id`, created, bound as the shell does (unless `bind` is false) and shown.
    QWidget *open(const QUuid &id, bool bind = true)
    {
        // Without a matching add-on nothing is created and nullptr comes back.
        IGenericEditorPluginInterface *object = addOn(id);
        if (!object)
            return nullptr;
        QWidget *widget = object->GP_create(1, nullptr);
        // m_window tracks only the latest window opened, so TearDown deletes only that one.
        m_window = widget;
        // Without EX_postInitialize the page stays unbound, and its controls keep the addresses
        // written in the form, which the form tests compare.
        if (IEditorExtensions *extensions = object->GP_extension(widget, nullptr); extensions && bind)
            extensions->EX_postInitialize(m_api);
        if (widget)
            widget->show();
        return widget;
    }
    void set(int element, int param, int channel, int value)
    {
        // Writes console memory with every dirty flag and no posting; a negative result fails this
        // assertion, which ends only this helper, not the calling test.
        ASSERT_GE(api().MAPI_setIndParam(short(element), short(param), short(channel), value, api().MAPI_dirtyAllFlags(),
                                         IMemAPI::kPostNone),
                  0);
    }
    // Meter data as the console sends them: the levels of element `element` at `point` from channel `first`.
    void receiveLevels(int element, int point, int first, const std::vector<int> &levels)
    {
        // The message is framed by the system-exclusive start and end bytes 0xF0 and 0xF7; the
        // element byte is counted from Lib::kMeterInputRaw, and the point and first channel each
        // follow as one byte.
        std::vector<std::uint8_t> m{0xF0, 0x43, 0x10, 0x3E, 0x0F, 0x21, std::uint8_t(element - Lib::kMeterInputRaw),
                                    std::uint8_t(point), std::uint8_t(first)};
        for (int v : levels) {
            // Each level becomes two 7-bit bytes, high then low: 3000 gives 23 (3000 >> 7) and 56
            // (3000 & 0x7F), and 8191, the largest value that fits, gives 63 and 127.
            m.push_back(std::uint8_t((v >> 7) & 0x7F));
            m.push_back(std::uint8_t(v & 0x7F));
        }
        m.push_back(0xF7);
        // The port is handed the message without its leading 0xF0, hence the size minus one and
        // the pointer past the first byte.
        m_port.read(int(m.size()) - 1, m.data() + 1, true, false);
    }
    // `level` at `channel` of a group of `count` from `first`, silence (or no reduction) elsewhere.
    void receiveLevel(int element, int point, int first, int count, int channel, int level, int rest = 0)
    {
        // A group of `count` values, all `rest`, with only index channel - first replaced: for
        // first 0, count 24 and channel 5 the level lands at index 5, so `channel` must lie in
        // [first, first + count).
        std::vector<int> levels(std::size_t(count), rest);
        levels[std::size_t(channel - first)] = level;
        receiveLevels(element, point, first, levels);
    }
    // On the output meter page the tests rely on 41 strips in this order: 24 mix (entries 0–23), 8
    // matrix (24–31), 4 stereo (32–35), 3 monitor (36–38) and 2 cue (39–40).
    QList<QFrame *> strips() const { return metertest::meterStrips(m_window); }
    // Takes the first CMeter found, which the strip test shows is the normal level meter even in
    // strips that also hold a sigma/clip meter.
    static CMeter *levelMeter(QFrame *strip) { return strip ? strip->findChild<CMeter *>() : nullptr; }

    TAddOnList m_addOns;
    // A QPointer, so it turns null whenever the window is deleted, whether by a test or by closing
    // with WA_DeleteOnClose.
    QPointer<QWidget> m_window;
};

// --- records ------------------------------------------------------------------------------------

struct RecordCase
{
    // name is both the test-name suffix and what PrintTo shows; id points at one of the class ids
    // above; title and objectName are what the record and the created widget must report.
    const char *name;
    const QUuid *id;
    const char *title;
    const char *objectName;
};

// Lets gtest show a failing case by its name instead of dumping its bytes.
void PrintTo(const RecordCase &c, std::ostream *os) { *os << c.name; }

class PageRecords : public OutputMeterPages, public ::testing::WithParamInterface<RecordCase>
{
};

// One editor kind without menu entry; other editor numbers are refused.
TEST_P(PageRecords, OfferOneKindWithoutMenuEntry)
{
    const RecordCase &c = GetParam();
    IGenericEditorPluginInterface *object = addOn(*c.id);
    ASSERT_NE(object, nullptr);
    HRes status = 1;
    EXPECT_EQ(object->GP_editorCount(&status), 1);
    TGP_Information *info = object->GP_inforamtion(1, &status);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(status, S_OK);
    EXPECT_EQ(info->classId, *c.id);
    EXPECT_EQ(*info->title, QString::fromLatin1(c.title));
    // No accelerator and no menu path: the page has no menu entry of its own, unlike the four
    // meter tab entries.
    EXPECT_EQ(info->accelerator, nullptr);
    EXPECT_EQ(info->menuPath, nullptr);
    EXPECT_EQ(info->sortKey1, 2100);
    EXPECT_EQ(info->sortKey2, 2100);
    EXPECT_EQ(std::uint32_t(info->flagBits) << 16, 0x80000000u);
    EXPECT_STREQ(info->windowControlId, "");
    EXPECT_EQ(info->instance, 0);
    EXPECT_EQ(object->GP_releaseInformation(info), S_OK);
    EXPECT_EQ(object->GP_releaseInformation(nullptr), E_FAIL);

    // Both calls refuse any editor number other than 1, with the same status.
    EXPECT_EQ(object->GP_inforamtion(2, &status), nullptr);
    EXPECT_EQ(status, std::int32_t(0x80000008u));
    EXPECT_EQ(object->GP_create(2, &status), nullptr);
    EXPECT_EQ(status, std::int32_t(0x80000008u));

    // Created directly rather than through open(), so m_window does not track it and the test
    // deletes it itself at the end.
    QWidget *widget = object->GP_create(1, &status);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(status, S_OK);
    EXPECT_EQ(widget->objectName(), QString::fromLatin1(c.objectName));
    EXPECT_EQ(widget->parent(), nullptr);
    EXPECT_TRUE(widget->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_EQ(widget->windowTitle(), QStringLiteral("METER"));
    // The extension belongs to this widget only; a widget the add-on did not create gets nullptr.
    IEditorExtensions *extensions = object->GP_extension(widget, &status);
    ASSERT_NE(extensions, nullptr);
    QWidget other;
    EXPECT_EQ(object->GP_extension(&other, &status), nullptr);
    IGenericEditorPluginInterface *module = nullptr;
    EXPECT_EQ(extensions->EX_module(&module), S_OK);
    EXPECT_EQ(module, object);
    EXPECT_EQ(extensions->EX_module(nullptr), E_FAIL);
    // Neither page keeps private data, so saving and loading both fail, unlike the meter tab
    // window, which stores its selected tab.
    QVariant data;
    EXPECT_EQ(extensions->ppd_save(&data), E_FAIL);
    EXPECT_EQ(extensions->ppd_load(&data), E_FAIL);
    EXPECT_EQ(extensions->EX_execute(), E_NOTIMPL);
    delete widget;
}

// The name generator appends each case's name, giving test names such as
// AddOns/PageRecords.OfferOneKindWithoutMenuEntry/OutputMeter.
INSTANTIATE_TEST_SUITE_P(
    AddOns, PageRecords,
    ::testing::Values(RecordCase{"OutputMeter", &kOutputMeter, "output Meter", "OutputMeter"},
                      RecordCase{"OutputGRMeter", &kOutputGRMeter, "output GR Meter", "outputGRMeter"}),
    [](const ::testing::TestParamInfo<RecordCase> &info) { return std::string(info.param.name); });

// --- forms ----------------------------------------------------------------------------------------

// Unbound, so that the named addresses are the texts the form gives.
TEST_F(OutputMeterPages, OutputMeterFormIsItsTable)
{
    QWidget *w = open(kOutputMeter, false);
    ASSERT_NE(w, nullptr);
    // Each row gives object name, class name, parent name, geometry and named address, as
    // expectRows compares them.
    metertest::expectRows(w, {
                     {"output_meter", "QWidget", "OutputMeter", {0, 0, 704, 577}, nullptr},
                     {"output_base", "QFrame", "output_meter", {0, 0, 703, 576}, nullptr},
                     {"onoff_peakhold2", "COnOffButton", "output_base", {472, 30, 51, 11},
                      "00kSetupMeterSetup/kMeterSetupPeakHold"},
                     {"popup_cuepoint", "CPopup", "output_base", {218, 31, 71, 9}, "00kSetupMeterSetup/kMeterSetupCuePoint"},
                     {"popup_meterpoint", "CPopup", "output_base", {385, 31, 71, 9},
                      "00kSetupMeterSetup/kMeterSetupOutPoint"},
                 });
    EXPECT_EQ(w->size(), QSize(704, 577));
    auto *cue = w->findChild<CPopup *>(QStringLiteral("popup_cuepoint"));
    auto *point = w->findChild<CPopup *>(QStringLiteral("popup_meterpoint"));
    // A pop-up's index is the console value: output points 0–4 run PRE EQ to POST DELAY and cue
    // points 0–1 are PRE DELAY and POST DELAY, which is why the level cases pair point 2 with
    // kMeterOutPostFader and cue point 0 with kMeterCuePreDelay.
    EXPECT_EQ(cue->labels(), QStringLiteral("PRE DELAY;POST DELAY"));
    EXPECT_EQ(point->labels(), QStringLiteral("PRE EQ;PRE FADER;POST FADER;POST ON;POST DELAY"));
    EXPECT_EQ(point->tableId(), -1);
    EXPECT_EQ(point->columnsCount(), 1);
    EXPECT_EQ(point->labelSize(), QSize(66, 16));
    // Three sub-images, like the three frames of kalo_metr_nsw_peakhold.png: 51×33 split three
    // ways gives 51×11, the button's size.
    EXPECT_EQ(w->findChild<COnOffButton *>(QStringLiteral("onoff_peakhold2"))->nSubImages(), 3);
    EXPECT_EQ(w->findChild<COnOffButton *>(QStringLiteral("onoff_peakhold2"))->focusPolicy(), Qt::NoFocus);
}

// Strip index (list entry), position in its group, whether it has a sigma/clip meter.
struct StripCase
{
    int entry;
    QPoint at;
    bool sigma;
};

TEST_F(OutputMeterPages, OutputMeterStripsAndPairIndicatorsSitInTheirRows)
{
    QWidget *w = open(kOutputMeter, false);
    ASSERT_NE(w, nullptr);
    const QList<QFrame *> s = strips();
    // The strips form two rows, entries 0–23 on top and 24–40 165 pixels lower, inside a group
    // placed at (59, 71).
    ASSERT_EQ(s.size(), 41);
    EXPECT_EQ(s.first()->parentWidget()->pos(), QPoint(59, 71));
    // Strips step 25 pixels with an 8-pixel gap after every 8: entry 7 sits at 7 × 25 = 175, entry
    // 8 at 200 + 8 = 208 and entry 23 at 575 + 2 × 8 = 591; only entries up to 35 (mix, matrix,
    // stereo) carry a sigma/clip meter.
    for (const StripCase &c : {StripCase{0, {0, 0}, true}, {7, {175, 0}, true}, {8, {208, 0}, true},
                               {23, {591, 0}, true}, {24, {0, 165}, true}, {31, {175, 165}, true},
                               {34, {332, 165}, true}, {35, {357, 165}, true}, {36, {466, 165}, false},
                               {38, {516, 165}, false}, {39, {566, 165}, false}, {40, {591, 165}, false}}) {
        SCOPED_TRACE(c.entry);
        QFrame *strip = s.at(c.entry);
        EXPECT_EQ(strip->geometry(), QRect(c.at, QSize(20, 137)));
        const QList<CMeter *> m = strip->findChildren<CMeter *>();
        ASSERT_EQ(m.size(), c.sigma ? 2 : 1);
        // Meter sizes match their pictures: the level meter is 11×121 like
        // kalo_metr_lmt_levelmeter.png, and the sigma meter 11×3 like
        // kalo_metr_lmt_sigmameter.png.
        EXPECT_EQ(m.at(0)->geometry(), QRect(5, 6, 11, 121));
        EXPECT_EQ(m.at(0)->meterSelector(), CMeter::eMtr_Normal);
        if (c.sigma) {
            EXPECT_EQ(m.at(1)->geometry(), QRect(5, 0, 11, 3));
            EXPECT_EQ(m.at(1)->meterSelector(), CMeter::eMtr_Sigma);
        }
        auto *label = strip->findChild<CLabelDisplay *>();
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->geometry(), QRect(0, 130, 20, 7));
        EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(74, 94, 166));
    }
    // Pair indicators: 12 mix pairs from (78, 211), 4 matrix pairs from (78, 376).
    const QList<StateDisplayWidget *> pairs = w->findChildren<StateDisplayWidget *>();
    // There is one indicator per pair of channels, and its address carries the pair's first
    // channel as two hex digits: indicator 4 is channel 8 (08) and indicator 11 is channel 22
    // (16).
    ASSERT_EQ(pairs.size(), 16);
    struct PairCase
    {
        int n;
        QPoint onBase;
        const char *address;
    };
    // Indicators step 50 pixels, two strips, with the 8-pixel gap after every 4: indicator 11 sits
    // at 78 + 11 × 50 + 2 × 8 = 644, matrix indicator 15, the fourth of its row, at 78 + 3 × 50 =
    // 228, and the rows lie 165 apart like the strips.
    for (const PairCase &c : {PairCase{0, {78, 211}, "00kMixPair/kPair"}, {4, {286, 211}, "08kMixPair/kPair"},
                              {11, {644, 211}, "16kMixPair/kPair"}, {12, {78, 376}, "00kMatrixPair/kPair"},
                              {15, {228, 376}, "06kMatrixPair/kPair"}}) {
        SCOPED_TRACE(c.n);
        StateDisplayWidget *p = pairs.at(c.n);
        EXPECT_EQ(p->mapTo(w->findChild<QFrame *>(QStringLiteral("output_base")), QPoint(0, 0)), c.onBase);
        EXPECT_EQ(p->size(), QSize(8, 7));
        EXPECT_EQ(p->nSubImages(), 2);
        EXPECT_EQ(p->namedAddress(), QString::fromLatin1(c.address));
    }
}

TEST_F(OutputMeterPages, OutputGRMeterFormIsItsTable)
{
    QWidget *w = open(kOutputGRMeter, false);
    ASSERT_NE(w, nullptr);
    // Frames, meters and labels count from 1, so frame 9 is the ninth mix channel at x 208 and
    // frame 25 the first matrix one in the second row; indicators count from 0 inside the frame
    // one higher, so outgr_state4 sits in outgr_stateFrame5.
    metertest::expectRows(w, {
                     {"output_gr", "QWidget", "outputGRMeter", {0, 0, 703, 577}, nullptr},
                     {"outgr_base", "QFrame", "output_gr", {0, 0, 703, 576}, nullptr},
                     {"outgr_meterFrame1", "QFrame", "", {0, 0, 20, 121}, nullptr},
                     {"outgr_meter1", "CMeter", "outgr_meterFrame1", {5, 0, 11, 111}, ""},
                     {"outgr_level1", "CLabelDisplay", "outgr_meterFrame1", {0, 114, 20, 7}, nullptr},
                     {"outgr_meterFrame9", "QFrame", "", {208, 0, 20, 121}, nullptr},
                     {"outgr_meterFrame24", "QFrame", "", {591, 0, 20, 121}, nullptr},
                     {"outgr_meterFrame25", "QFrame", "", {0, 164, 20, 121}, nullptr},
                     {"outgr_meter30", "CMeter", "outgr_meterFrame30", {5, 0, 11, 111}, ""},
                     {"outgr_meterFrame33", "QFrame", "", {283, 164, 20, 121}, nullptr},
                     {"outgr_meter36", "CMeter", "outgr_meterFrame36", {5, 0, 11, 111}, ""},
                     {"outgr_stateFrame1", "QFrame", "", {0, 0, 8, 7}, nullptr},
                     {"outgr_state0", "StateDisplayWidget", "outgr_stateFrame1", {0, 0, 8, 7}, "00kMixPair/kPair"},
                     {"outgr_stateFrame5", "QFrame", "", {208, 0, 8, 7}, nullptr},
                     {"outgr_state4", "StateDisplayWidget", "outgr_stateFrame5", {0, 0, 8, 7}, "08kMixPair/kPair"},
                     {"outgr_state11", "StateDisplayWidget", "outgr_stateFrame12", {0, 0, 8, 7}, "16kMixPair/kPair"},
                 });
    EXPECT_EQ(w->size(), QSize(703, 577));
    auto *base = w->findChild<QFrame *>(QStringLiteral("outgr_base"));
    const auto frame = [&](const char *name) { return w->findChild<QFrame *>(QString::fromLatin1(name)); };
    EXPECT_EQ(frame("outgr_meterFrame1")->mapTo(base, QPoint()), QPoint(59, 81));
    EXPECT_EQ(frame("outgr_stateFrame5")->mapTo(base, QPoint()), QPoint(286, 204));
    // The matrix indicators: a second group, one pixel higher relative to its meters.
    const QList<StateDisplayWidget *> matrix = {w->findChildren<StateDisplayWidget *>().mid(12)};
    ASSERT_EQ(matrix.size(), 4);
    // The matrix indicators sit at y 367 against 204 for the mix ones, 163 apart while meter rows
    // are 164 apart.
    EXPECT_EQ(matrix.at(0)->mapTo(base, QPoint()), QPoint(78, 367));
    EXPECT_EQ(matrix.at(3)->mapTo(base, QPoint()), QPoint(228, 367));
    EXPECT_EQ(matrix.at(3)->namedAddress(), QStringLiteral("06kMatrixPair/kPair"));
    // Every meter of this page reads gain reduction; 36 = 24 mix + 8 matrix + 4 stereo, with no
    // monitor or cue meters.
    for (CMeter *m : w->findChildren<CMeter *>())
        EXPECT_EQ(m->meterSelector(), CMeter::eMtr_GR);
    EXPECT_EQ(w->findChildren<CMeter *>().size(), 36);
}

// --- meters following the console -----------------------------------------------------------------

struct LevelCase
{
    const char *name;
    int pointParam; // kMeterSetupOutPoint or kMeterSetupCuePoint
    // point is written to pointParam before the first levels, and otherPoint replaces it
    // afterwards; both are pop-up entries, so both rebind the strip.
    int point;
    int otherPoint;
    int element;
    int first; // first channel and size of the element's meter group
    int count;
    int channel;
    int entry; // strip list entry
    const char *address;
};

void PrintTo(const LevelCase &c, std::ostream *os) { *os << c.name; }

class OutputLevels : public OutputMeterPages, public ::testing::WithParamInterface<LevelCase>
{
};

// The strip's level meter is bound to the meter point the console names and moves with the levels
// of that point; after a change of the point it takes the new point's levels.
TEST_P(OutputLevels, FollowTheMeterPoint)
{
    const LevelCase &c = GetParam();
    // Bound this time, so the meter's address follows the console's meter point instead of the
    // form's text.
    QWidget *w = open(kOutputMeter);
    ASSERT_NE(w, nullptr);
    set(Lib::kSetupMeterSetup, c.pointParam, 0, c.point);
    const QList<QFrame *> s = strips();
    ASSERT_EQ(s.size(), 41);
    CMeter *meter = levelMeter(s.at(c.entry));
    // The neighbour is the strip before, or strip 1 for entry 0; in every case it is in the same
    // group and gets silence from receiveLevel, so it must stay at the silence index.
    CMeter *neighbour = levelMeter(s.at(c.entry == 0 ? 1 : c.entry - 1));
    ASSERT_TRUE(waitFor([&] { return meter->namedAddress() == QLatin1String(c.address); }))
        << meter->namedAddress().toStdString();

    // silence is the index the meter maps level 0 to, and the 3000 message must lift the display
    // above it.
    const int silence = meter->meterLevelIndex(0);
    receiveLevel(c.element, c.point, c.first, c.count, c.channel, 3000);
    ASSERT_TRUE(waitFor([&] { return meter->displayedLevelIndex() > silence; }));
    const int loud = meter->displayedLevelIndex();
    EXPECT_EQ(neighbour->displayedLevelIndex(), silence);

    set(Lib::kSetupMeterSetup, c.pointParam, 0, c.otherPoint);
    ASSERT_TRUE(waitFor([&] { return meter->namedAddress() != QLatin1String(c.address); }));
    // The 2000 index must lie strictly between silence and the 3000 index, so the exact match
    // below can only come from the message sent at otherPoint.
    const int quiet = meter->meterLevelIndex(2000);
    ASSERT_GT(quiet, silence);
    ASSERT_LT(quiet, loud);
    receiveLevel(c.element, c.otherPoint, c.first, c.count, c.channel, 2000);
    ASSERT_TRUE(waitFor([&] { return meter->displayedLevelIndex() == quiet; })) << meter->displayedLevelIndex();
}

// Mix6PostFader takes point 2 (POST FADER) and mix channel 5 on strip 5 with address
// 05…/kMeterOutPostFader; the other cases map to strips 24 + 3 = 27, 32 + 2 = 34, 36 + 1 = 37 and
// 39 + 1 = 40, with monitor and cue strips following the cue point.
INSTANTIATE_TEST_SUITE_P(
    Outputs, OutputLevels,
    ::testing::Values(
        LevelCase{"Mix6PostFader", Lib::P_kSetupMeterSetup::kMeterSetupOutPoint, 2, 0, Lib::kMeterMixRaw, 0, 24, 5, 5,
                  "05kMeterMixRaw/kMeterOutPostFader"},
        LevelCase{"Matrix4PreEQ", Lib::P_kSetupMeterSetup::kMeterSetupOutPoint, 0, 3, Lib::kMeterMatrixRaw, 0, 8, 3,
                  27, "03kMeterMatrixRaw/kMeterOutPreEQ"},
        LevelCase{"Stereo3PostDelay", Lib::P_kSetupMeterSetup::kMeterSetupOutPoint, 4, 1, Lib::kMeterStereoRaw, 0, 4,
                  2, 34, "02kMeterStereoRaw/kMeterOutPostDelay"},
        LevelCase{"Monitor2PostDelay", Lib::P_kSetupMeterSetup::kMeterSetupCuePoint, 1, 0, Lib::kMeterMonitorRaw, 0,
                  3, 1, 37, "01kMeterMonitorRaw/kMeterMonPostDelay"},
        LevelCase{"Cue2PreDelay", Lib::P_kSetupMeterSetup::kMeterSetupCuePoint, 0, 1, Lib::kMeterCueRaw, 0, 2, 1, 40,
                  "01kMeterCueRaw/kMeterCuePreDelay"}),
    [](const ::testing::TestParamInfo<LevelCase> &info) { return std::string(info.param.name); });

// The two meter points are separate: each re-binds its own strips only, and the sigma/clip meters
// keep their bank addresses.
TEST_F(OutputMeterPages, EachMeterPointRebindsItsOwnStrips)
{
    QWidget *w = open(kOutputMeter);
    ASSERT_NE(w, nullptr);
    const QList<QFrame *> s = strips();
    ASSERT_EQ(s.size(), 41);
    set(Lib::kSetupMeterSetup, Lib::P_kSetupMeterSetup::kMeterSetupOutPoint, 0, 1);
    set(Lib::kSetupMeterSetup, Lib::P_kSetupMeterSetup::kMeterSetupCuePoint, 0, 0);
    // Output point 1 (PRE FADER) rebinds stereo strip 34, and cue point 0 rebinds monitor strip 36
    // to its pre-delay address.
    ASSERT_TRUE(waitFor([&] { return levelMeter(s.at(34))->namedAddress() == u"02kMeterStereoRaw/kMeterOutPreFader"; }));
    ASSERT_TRUE(waitFor([&] { return levelMeter(s.at(36))->namedAddress() == u"00kMeterMonitorRaw/kMeterMonPreDelay"; }));
    // The sigma/clip meters keep their bank addresses: in kMeterMatrix_Stereo, stereo 3 follows
    // the 8 matrix entries at 8 + 2 = 10 (0a), and mix 4 is entry 03 of kMeterMix.
    EXPECT_EQ(s.at(34)->findChildren<CMeter *>().at(1)->namedAddress(), QStringLiteral("0akMeterSigmaClip/kMeterMatrix_Stereo"));
    EXPECT_EQ(s.at(3)->findChildren<CMeter *>().at(1)->namedAddress(), QStringLiteral("03kMeterSigmaClip/kMeterMix"));

    set(Lib::kSetupMeterSetup, Lib::P_kSetupMeterSetup::kMeterSetupCuePoint, 0, 1);
    // A change of the cue point alone moves the cue and monitor strips (36 to post delay), while
    // the output point's strips stay on PRE FADER.
    ASSERT_TRUE(waitFor([&] { return levelMeter(s.at(40))->namedAddress() == u"01kMeterCueRaw/kMeterCuePostDelay"; }));
    EXPECT_EQ(levelMeter(s.at(36))->namedAddress(), QStringLiteral("00kMeterMonitorRaw/kMeterMonPostDelay"));
    EXPECT_EQ(levelMeter(s.at(34))->namedAddress(), QStringLiteral("02kMeterStereoRaw/kMeterOutPreFader"));
    EXPECT_EQ(levelMeter(s.at(0))->namedAddress(), QStringLiteral("00kMeterMixRaw/kMeterOutPreFader"));
}

// A meter point the pop-up does not offer, written by the console, leaves every meter where it was.
TEST_F(OutputMeterPages, AMeterPointOutsideTheTableLeavesTheMeters)
{
    QWidget *w = open(kOutputMeter);
    ASSERT_NE(w, nullptr);
    const QList<QFrame *> s = strips();
    ASSERT_EQ(s.size(), 41);
    set(Lib::kSetupMeterSetup, Lib::P_kSetupMeterSetup::kMeterSetupOutPoint, 0, 3);
    // Point 3 is POST ON for matrix strip 24; the loop then writes 5 and 200, both outside the
    // pop-up's entries 0–4.
    ASSERT_TRUE(waitFor([&] { return levelMeter(s.at(24))->namedAddress() == u"00kMeterMatrixRaw/kMeterOutPostOn"; }));
    int cue = 0;
    // cue alternates 1 then 0, so each pass writes a real change that the cue strips can be
    // awaited on.
    for (int point : {5, 200}) {
        set(Lib::kSetupMeterSetup, Lib::P_kSetupMeterSetup::kMeterSetupOutPoint, 0, point);
        // The cue point's change arrives after it: once the cue strips follow, the bad point was seen.
        cue = 1 - cue;
        set(Lib::kSetupMeterSetup, Lib::P_kSetupMeterSetup::kMeterSetupCuePoint, 0, cue);
        const QString cueAddress = cue ? QStringLiteral("00kMeterCueRaw/kMeterCuePostDelay")
                                       : QStringLiteral("00kMeterCueRaw/kMeterCuePreDelay");
        ASSERT_TRUE(waitFor([&] { return levelMeter(s.at(39))->namedAddress() == cueAddress; }));
        // Console memory keeps the out-of-table value; only the meters ignore it, so matrix 24 and
        // stereo 35 both stay on POST ON.
        EXPECT_EQ(api().MAPI_getIndParam(Lib::kSetupMeterSetup, Lib::P_kSetupMeterSetup::kMeterSetupOutPoint, 0, false),
                  point);
        EXPECT_EQ(levelMeter(s.at(24))->namedAddress(), QStringLiteral("00kMeterMatrixRaw/kMeterOutPostOn"));
        EXPECT_EQ(levelMeter(s.at(35))->namedAddress(), QStringLiteral("03kMeterStereoRaw/kMeterOutPostOn"));
    }
}

// A choice in a meter-point pop-up is written to the console setup and the meters follow it; a click
// on the peak-hold switch toggles the console's peak hold.
TEST_F(OutputMeterPages, ThePopUpsAndThePeakHoldSwitchWriteTheConsoleSetup)
{
    QWidget *w = open(kOutputMeter);
    ASSERT_NE(w, nullptr);
    const QList<QFrame *> s = strips();
    ASSERT_EQ(s.size(), 41);
    const auto setup = [&](int param) {
        return api().MAPI_getIndParam(Lib::kSetupMeterSetup, short(param), 0, false);
    };
    // A confirmed choice of entry 4, POST DELAY, reaches console memory before the next check
    // without waiting, and mix strip 8 (address 08) then rebinds to it.
    w->findChild<CPopup *>(QStringLiteral("popup_meterpoint"))->setSelectionConfirm(4);
    EXPECT_EQ(setup(Lib::P_kSetupMeterSetup::kMeterSetupOutPoint), 4);
    ASSERT_TRUE(waitFor([&] { return levelMeter(s.at(8))->namedAddress() == u"08kMeterMixRaw/kMeterOutPostDelay"; }));
    w->findChild<CPopup *>(QStringLiteral("popup_cuepoint"))->setSelectionConfirm(1);
    EXPECT_EQ(setup(Lib::P_kSetupMeterSetup::kMeterSetupCuePoint), 1);
    ASSERT_TRUE(waitFor([&] { return levelMeter(s.at(39))->namedAddress() == u"00kMeterCueRaw/kMeterCuePostDelay"; }));

    auto *hold = w->findChild<COnOffButton *>(QStringLiteral("onoff_peakhold2"));
    // 1 - before expects peak hold to be 0 or 1 and the click to flip it.
    const int before = setup(Lib::P_kSetupMeterSetup::kMeterSetupPeakHold);
    QTest::mouseClick(hold, Qt::LeftButton, {}, hold->rect().center());
    ASSERT_TRUE(waitFor([&] { return setup(Lib::P_kSetupMeterSetup::kMeterSetupPeakHold) == 1 - before; }));
}

struct PairCase
{
    const char *name;
    // page points at the class id of the page that open() should create for the case.
    const QUuid *page;
    int element;
    int param;
    int channel;
    int indicator; // index among the window's pair indicators
};

void PrintTo(const PairCase &c, std::ostream *os) { *os << c.name; }

class PairIndicators : public OutputMeterPages, public ::testing::WithParamInterface<PairCase>
{
};

TEST_P(PairIndicators, ShowThePairingOfTheirFirstChannel)
{
    const PairCase &c = GetParam();
    QWidget *w = open(*c.page);
    ASSERT_NE(w, nullptr);
    const QList<StateDisplayWidget *> pairs = w->findChildren<StateDisplayWidget *>();
    ASSERT_EQ(pairs.size(), 16);
    StateDisplayWidget *indicator = pairs.at(c.indicator);
    // It writes 1 and then 0, so the last check proves the indicator follows a return to unpaired,
    // whatever the starting value was.
    for (int paired : {1, 0}) {
        set(c.element, c.param, c.channel, paired);
        ASSERT_TRUE(waitFor([&] { return indicator->value() == paired; })) << indicator->value();
        // The frame shown equals the value, frame 0 unpaired and frame 1 paired: the two frames of
        // kalo_metr_bak_pairheart.png, 8×14 split into 8×7 each.
        EXPECT_EQ(indicator->pixmapId(indicator->value()), paired);
    }
}

// The indicator index is channel / 2 for mix pairs (8 → 4, 22 → 11) and 12 + channel / 2 for
// matrix pairs (6 → 15, 0 → 12), on either page.
INSTANTIATE_TEST_SUITE_P(
    Pages, PairIndicators,
    ::testing::Values(PairCase{"OutputMix9", &kOutputMeter, Lib::kMixPair, Lib::P_kMixPair::kPair, 8, 4},
                      PairCase{"OutputMatrix7", &kOutputMeter, Lib::kMatrixPair, Lib::P_kMatrixPair::kPair, 6, 15},
                      PairCase{"GRMix23", &kOutputGRMeter, Lib::kMixPair, Lib::P_kMixPair::kPair, 22, 11},
                      PairCase{"GRMatrix1", &kOutputGRMeter, Lib::kMatrixPair, Lib::P_kMatrixPair::kPair, 0, 12}),
    [](const ::testing::TestParamInfo<PairCase> &info) { return std::string(info.param.name); });

struct FaderCase
{
    const char *name;
    const QUuid *page;
    int element;
    int param;
    int channel;
    const char *label; // object name of the label (gain-reduction page), or null
    int entry;         // strip list entry (output meter page)
};

void PrintTo(const FaderCase &c, std::ostream *os) { *os << c.name; }

class FaderLabels : public OutputMeterPages, public ::testing::WithParamInterface<FaderCase>
{
};

// The label under a meter shows its channel's fader level, shortened to fit.
TEST_P(FaderLabels, ShowTheFaderLevel)
{
    const FaderCase &c = GetParam();
    QWidget *w = open(*c.page);
    ASSERT_NE(w, nullptr);
    // A named label is looked up on the gain-reduction page; otherwise the test takes the first
    // label of strip `entry` on the output page.
    CLabelDisplay *label = c.label ? w->findChild<CLabelDisplay *>(QString::fromLatin1(c.label))
                                   : strips().value(c.entry)->findChild<CLabelDisplay *>();
    ASSERT_NE(label, nullptr);
    set(c.element, c.param, c.channel, 0);
    // At fader 0 the text is two characters beginning with a minus; at 1023 it reads 10.0.
    ASSERT_TRUE(waitFor([&] { return label->text().size() == 2; })) << label->text().toStdString();
    EXPECT_EQ(label->text().at(0), QLatin1Char('-'));
    set(c.element, c.param, c.channel, 1023);
    ASSERT_TRUE(waitFor([&] { return label->text() == u"10.0"; })) << label->text().toStdString();
}

// Gain-reduction labels count from 1 across mix, matrix and stereo: matrix channel 5 is
// outgr_level30 (24 + 6) and stereo channel 0 is outgr_level33 (32 + 1); entry is not used for
// them.
INSTANTIATE_TEST_SUITE_P(
    Pages, FaderLabels,
    ::testing::Values(FaderCase{"OutputMix24", &kOutputMeter, Lib::kMixFader, Lib::P_kMixFader::kFader, 23, nullptr, 23},
                      FaderCase{"OutputMatrix2", &kOutputMeter, Lib::kMatrixFader, Lib::P_kMatrixFader::kFader, 1,
                                nullptr, 25},
                      FaderCase{"OutputStereo4", &kOutputMeter, Lib::kStereoFader, Lib::P_kStereoFader::kFader, 3,
                                nullptr, 35},
                      FaderCase{"GRMix1", &kOutputGRMeter, Lib::kMixFader, Lib::P_kMixFader::kFader, 0, "outgr_level1", 0},
                      FaderCase{"GRMatrix6", &kOutputGRMeter, Lib::kMatrixFader, Lib::P_kMatrixFader::kFader, 5,
                                "outgr_level30", 0},
                      FaderCase{"GRStereo1", &kOutputGRMeter, Lib::kStereoFader, Lib::P_kStereoFader::kFader, 0,
                                "outgr_level33", 0}),
    [](const ::testing::TestParamInfo<FaderCase> &info) { return std::string(info.param.name); });

// Monitor and cue strips have no fader: their labels stay empty.
TEST_F(OutputMeterPages, MonitorAndCueLabelsStayEmpty)
{
    QWidget *w = open(kOutputMeter);
    ASSERT_NE(w, nullptr);
    const QList<QFrame *> s = strips();
    ASSERT_EQ(s.size(), 41);
    set(Lib::kStereoFader, Lib::P_kStereoFader::kFader, 3, 1023);
    // Waiting for stereo 4's label first shows the page has handled the console's changes, so the
    // empty labels checked below are not merely early.
    ASSERT_TRUE(waitFor([&] { return s.at(35)->findChild<CLabelDisplay *>()->text() == u"10.0"; }));
    for (int entry = 36; entry < 41; ++entry)
        EXPECT_TRUE(s.at(entry)->findChild<CLabelDisplay *>()->text().isEmpty()) << entry;
}

struct ReductionCase
{
    const char *name;
    int element;
    int count;
    int channel;
    const char *meter;
    const char *neighbour;
    const char *address;
};

void PrintTo(const ReductionCase &c, std::ostream *os) { *os << c.name; }

class GainReduction : public OutputMeterPages, public ::testing::WithParamInterface<ReductionCase>
{
};

// Each meter shows its own channel's compressor gain reduction, from rest and back.
TEST_P(GainReduction, FollowsItsChannelsCompressor)
{
    const ReductionCase &c = GetParam();
    QWidget *w = open(kOutputGRMeter);
    ASSERT_NE(w, nullptr);
    auto *meter = w->findChild<CMeter *>(QString::fromLatin1(c.meter));
    auto *neighbour = w->findChild<CMeter *>(QString::fromLatin1(c.neighbour));
    ASSERT_NE(meter, nullptr);
    ASSERT_NE(neighbour, nullptr);
    EXPECT_EQ(meter->namedAddress(), QString::fromLatin1(c.address));
    // rest is the last index of the gain-reduction table, where each meter sits with no reduction.
    const int rest = int(CMeter::levelTable(CMeter::eMtr_GR).size()) - 1;
    ASSERT_TRUE(waitFor([&] { return meter->displayedLevelIndex() == rest; })) << meter->displayedLevelIndex();
    // The rest of the group gets 8191, the largest 14-bit value, as no reduction; the whole group
    // is sent from channel 0, and matrix and stereo groups use the same kMeterOutCompGR point as
    // mix.
    receiveLevel(c.element, Lib::P_kMeterMixRaw::kMeterOutCompGR, 0, c.count, c.channel, 3000, 8191);
    ASSERT_TRUE(waitFor([&] { return meter->displayedLevelIndex() < rest; })) << meter->displayedLevelIndex();
    EXPECT_EQ(neighbour->displayedLevelIndex(), rest);
    receiveLevel(c.element, Lib::P_kMeterMixRaw::kMeterOutCompGR, 0, c.count, c.channel, 8191);
    ASSERT_TRUE(waitFor([&] { return meter->displayedLevelIndex() == rest; })) << meter->displayedLevelIndex();
}

// Mix12 is channel 11, meter outgr_meter12 with address 0b (11 in hex); Matrix6 is channel 5,
// outgr_meter30 = 24 + 6; Stereo4 is channel 3, outgr_meter36 = 32 + 4.
INSTANTIATE_TEST_SUITE_P(
    Outputs, GainReduction,
    ::testing::Values(ReductionCase{"Mix12", Lib::kMeterMixRaw, 24, 11, "outgr_meter12", "outgr_meter13",
                                    "0bkMeterMixRaw/kMeterOutCompGR"},
                      ReductionCase{"Matrix6", Lib::kMeterMatrixRaw, 8, 5, "outgr_meter30", "outgr_meter29",
                                    "05kMeterMatrixRaw/kMeterOutCompGR"},
                      ReductionCase{"Stereo4", Lib::kMeterStereoRaw, 4, 3, "outgr_meter36", "outgr_meter35",
                                    "03kMeterStereoRaw/kMeterOutCompGR"}),
    [](const ::testing::TestParamInfo<ReductionCase> &info) { return std::string(info.param.name); });

// A second binding with the same memory API makes no second set of notifiers.
TEST_F(OutputMeterPages, ASecondBindingWithTheSameApiDoesNothing)
{
    for (const QUuid *page : {&kOutputMeter, &kOutputGRMeter}) {
        QWidget *w = open(*page);
        ASSERT_NE(w, nullptr);
        // Counting every descendant before and after shows that the second binding adds no
        // notifier objects.
        const auto before = w->findChildren<QObject *>().size();
        EXPECT_EQ(addOn(*page)->GP_extension(w, nullptr)->EX_postInitialize(m_api), S_OK);
        EXPECT_EQ(w->findChildren<QObject *>().size(), before);
        // Deleting here nulls m_window, so TearDown has nothing left to delete for this page.
        delete w;
    }
}

// --- pictures and screenshots ---------------------------------------------------------------------

struct PictureCase
{
    const char *name;
    QSize size;
};

// Every picture the two pages name is found by name once the add-ons are initialised, at its size.
TEST_F(OutputMeterPages, EveryPictureOfThePagesIsFound)
{
    // deviceIndependentSize divides out the device pixel ratio, so the size check holds for
    // high-resolution variants too.
    for (const PictureCase &c : {PictureCase{"kalo_metr_bak_output.png", {702, 570}},
                                 {"kalo_metr_nsw_peakhold.png", {51, 33}},
                                 {"kalo_metr_bak_inpop.png", {71, 9}},
                                 {"kalo_metr_bak_outgr.png", {702, 570}},
                                 // The meter tab add-on's collection.
                                 {"kalo_metr_lmt_levelmeter.png", {11, 121}},
                                 {"kalo_metr_bak_meter.png", {11, 121}},
                                 {"kalo_metr_lmt_sigmameter.png", {11, 3}},
                                 {"kalo_metr_bak_sigma.png", {11, 3}},
                                 {"kalo_metr_lmt_gr.png", {11, 111}},
                                 {"kalo_metr_lmt_comp_gr.png", {11, 111}},
                                 {"kalo_metr_bak_pairheart.png", {8, 14}}}) {
        const QPixmap pixmap = NS_Utilities::loadPixmap(QString::fromLatin1(c.name));
        EXPECT_EQ(pixmap.deviceIndependentSize().toSize(), c.size) << c.name;
    }
}

TEST_F(OutputMeterPages, Screenshots)
{
    set(Lib::kMixPair, Lib::P_kMixPair::kPair, 2, 1);
    set(Lib::kMatrixPair, Lib::P_kMatrixPair::kPair, 0, 1);
    // The console state is written before the page opens, so the page reads it when bound: a mix
    // pair at channel 2 (indicator 1), a matrix pair at channel 0, mix faders rising 40 per
    // channel up to 920 at channel 23, and output point 2, POST FADER.
    for (int ch = 0; ch < 24; ++ch)
        set(Lib::kMixFader, Lib::P_kMixFader::kFader, ch, 40 * ch);
    set(Lib::kSetupMeterSetup, Lib::P_kSetupMeterSetup::kMeterSetupOutPoint, 0, 2);
    QWidget *w = open(kOutputMeter);
    ASSERT_NE(w, nullptr);
    const QList<QFrame *> s = strips();
    ASSERT_EQ(s.size(), 41);
    std::vector<int> levels;
    // Levels rise from 300 at channel 0 to 150 × 23 + 300 = 3750 at channel 23, and go out at
    // point 2 in one message for the whole mix group.
    for (int ch = 0; ch < 24; ++ch)
        levels.push_back(150 * ch + 300);
    receiveLevels(Lib::kMeterMixRaw, 2, 0, levels);
    // Strip 23 holds the last channel of that message, so once it moves the message has been
    // handled.
    ASSERT_TRUE(waitFor([&] { return levelMeter(s.at(23))->displayedLevelIndex() > 0; }));
    screenshot(w, QStringLiteral("outputMeter"));
    // Deleting before reopening leaves m_window tracking only the gain-reduction page.
    delete w;

    w = open(kOutputGRMeter);
    ASSERT_NE(w, nullptr);
    // Only channel 4, shown by outgr_meter5, gets reduction; every other mix channel is sent 8191.
    receiveLevel(Lib::kMeterMixRaw, Lib::P_kMeterMixRaw::kMeterOutCompGR, 0, 24, 4, 3000, 8191);
    auto *meter = w->findChild<CMeter *>(QStringLiteral("outgr_meter5"));
    ASSERT_TRUE(waitFor([&] { return meter->displayedLevelIndex() < int(CMeter::levelTable(CMeter::eMtr_GR).size()) - 1; }));
    screenshot(w, QStringLiteral("outputGRMeter"));
}

} // namespace
