// The patch group's add-ons: their records, the windows that come later, and the input and output patch windows driven by mouse clicks over the console memory API.
#include "../sync/syncfixture.h"
#include "patchform.h"

#include "widgets/controls/cgrid.h"
#include "utilities/widgethelpers.h"
#include "widgets/controls/conoffbutton.h"

#include <QtTest/QTest>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

using namespace synctest;

namespace {

// Class ids of the group's add-ons, handed to addOn() and open(). Each Records case checks that
// its add-on reports the same id back as the record's classId, and each later table picks its
// window by one of these.
const QUuid kPatch = QUuid::fromString(QStringLiteral("{E0F7CBE2-78CC-405C-AE96-6734DA916E08}"));
const QUuid kInputPatch = QUuid::fromString(QStringLiteral("{476D943C-48C1-45B5-BBE2-868F6D85BCD8}"));
const QUuid kOutputPatch = QUuid::fromString(QStringLiteral("{5BDE2640-6FD6-45AB-B501-6A532D9324FF}"));
const QUuid kDirectOutPatch = QUuid::fromString(QStringLiteral("{60689D89-8CA3-4A49-93DB-1FB8AEAE22D2}"));
const QUuid kInputInsertPatch = QUuid::fromString(QStringLiteral("{D7B66394-322B-490E-A063-C88AE1E4D36F}"));
const QUuid kOutputInsertPatch = QUuid::fromString(QStringLiteral("{7765F5C2-7A8A-4459-9161-8C228513D0FA}"));
const QUuid kPatchList = QUuid::fromString(QStringLiteral("{79454F45-1FE1-41D1-9EF6-3684D7FB48CA}"));

// Preference keys written into m_prefs.properties before a window opens. The first asks before
// every change, removals included; the second asks only when the destination already has another
// source (see the confirmation tables below).
constexpr int kPatchConfirmation = 5;
constexpr int kStealConfirmation = 13;

// The group's add-ons over a bound memory API; windows opened as the shell opens them.
class PatchAddOns : public SyncAddOns
{
protected:
    // The base setup runs first; after a fatal failure there, binding would act on a half-built
    // fixture, so it returns early.
    void SetUp() override
    {
        SyncAddOns::SetUp();
        if (HasFatalFailure())
            return;
        // Binds the fixture's port, so the windows opened later read and write the memory API this
        // fixture queries through api().
        bind(&m_port);
    }
    void TearDown() override
    {
        // m_window is a QPointer, so data() is null once the window has been deleted elsewhere (as
        // the loops below do), and deleting null does nothing.
        delete m_window.data();
        SyncAddOns::TearDown();
    }
    template <typename T = QWidget>
    T *open(const QUuid &id)
    {
        // Opened through the services as editor 1 of the add-on, as the shell opens it. The window
        // is kept for TearDown and for grid(), and shown so key, mouse and grab calls act on a
        // visible widget. The dynamic_cast yields null when the window is not of type T.
        QWidget *widget = nullptr;
        services.CS_openEditor(id, 1, &widget, nullptr, false);
        m_window = widget;
        if (widget)
            widget->show();
        return dynamic_cast<T *>(widget);
    }
    // The window's grids in the order they were made (the left one first).
    CGrid *grid(int index = 0) const { return m_window ? m_window->findChildren<CGrid *>().value(index) : nullptr; }
    // A real click in the middle of the cell (column, row) of grid `gridIndex`.
    void click(int column, int row, int gridIndex = 0)
    {
        // Clicking the real widget sends the press through the grid's own mouse handling, so
        // confirmation questions and memory writes run as they would for a user.
        CGrid *g = grid(gridIndex);
        ASSERT_NE(g, nullptr);
        // The rectangle starts invalid (right and bottom at -1), so the assertion below fails when
        // index2PixelRect leaves it alone for a cell the grid does not map, instead of clicking at
        // a meaningless centre.
        QRect rect(0, 0, 0, 0);
        rect.setRight(-1);
        rect.setBottom(-1);
        g->index2PixelRect(QPoint(column, row), rect);
        ASSERT_TRUE(rect.isValid());
        QTest::mouseClick(g, Qt::LeftButton, {}, rect.center());
    }
    // True once the button's pressed look has ended (it takes no click before).
    static bool released(COnOffButton *button)
    {
        // A button with no clickDelayTimer child has no pressed look to wait out. Callers pass
        // this to waitFor before clicking the same button again, because a click during the
        // pressed look is not taken.
        auto *timer = button->findChild<QTimer *>(QStringLiteral("clickDelayTimer"));
        return !timer || !timer->isActive();
    }
    IMemAPI::TSymbolQuery symbol(const char *name)
    {
        // The query list ends at an entry with a null name. An element left negative marks a name
        // the API could not resolve, and the expectation then names it.
        IMemAPI::TSymbolQuery q[2] = {{name, -1, -1}, {nullptr, -1, -1}};
        api().MAPI_translateSymbolicNames(q);
        EXPECT_GE(q[0].element, 0) << name;
        return q[0];
    }
    int value(const char *name, int channel, int paramOffset = 0)
    {
        const IMemAPI::TSymbolQuery q = symbol(name);
        // The symbol gives the first parameter of a block, and paramOffset counts on from it. For
        // kPatchOutSlotOutSrc/kSlotOut1 the channel picks the slot and the offset the output
        // within it: the Talkback case's offset 1 is slot 1's output 2.
        return api().MAPI_getIndParam(q.element, short(q.param + paramOffset), short(channel), false);
    }
    void setValue(const char *name, int channel, int v, int paramOffset = 0)
    {
        const IMemAPI::TSymbolQuery q = symbol(name);
        // Written with every dirty flag and no post step. A negative result from the API fails the
        // test here, at the write, not at a later read.
        ASSERT_GE(api().MAPI_setIndParam(q.element, short(q.param + paramOffset), short(channel), v,
                                         api().MAPI_dirtyAllFlags(), IMemAPI::kPostNone),
                  0);
    }

    // The window the last open() or direct GP_create made. Tests that make several windows delete
    // each one before making the next, so grid() always searches the current one.
    QPointer<QWidget> m_window;
};

// --- records and creation ---------------------------------------------------------------------

struct RecordCase
{
    // Case label: the test name (through the instantiation's name function) and what PrintTo
    // prints.
    const char *name;
    const QUuid *addOn;
    // Editor number within the add-on, passed as the first argument of GP_inforamtion.
    int editor;
    const char *title;
    const char *accelerator;
    const char *menuPath;
    int sortKey1;
    int sortKey2;
    // Expected flags in the upper 16 bits. The test shifts info->flagBits left by 16, so
    // 0x80000000 here means flagBits 0x8000, and 0 means no flag.
    std::uint32_t flags;
    const char *windowControlId;
    // Expected instance field: 1 for the three patch-tab entries and 0 for each page add-on.
    int instance;
};

// gtest prints this for a failing parameter in place of the struct's raw bytes.
void PrintTo(const RecordCase &c, std::ostream *os) { *os << c.name; }

class Records : public PatchAddOns, public ::testing::WithParamInterface<RecordCase>
{
};

TEST_P(Records, CarryTheirEntries)
{
    const RecordCase &c = GetParam();
    IGenericEditorPluginInterface *object = addOn(*c.addOn);
    ASSERT_NE(object, nullptr);
    // Primed to 1 so the check below sees that GP_inforamtion actually wrote S_OK into it.
    HRes status = 1;
    TGP_Information *info = object->GP_inforamtion(c.editor, &status);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(status, S_OK);
    EXPECT_EQ(info->classId, *c.addOn);
    EXPECT_EQ(info->title ? *info->title : QString(), QString::fromUtf8(c.title));
    // A null on either side becomes an empty QKeySequence. "Ctrl+5" is parsed from text, so the
    // comparison is by key, not by spelling.
    EXPECT_EQ(info->accelerator ? *info->accelerator : QKeySequence(),
              c.accelerator ? QKeySequence(QString::fromLatin1(c.accelerator)) : QKeySequence());
    EXPECT_EQ(info->menuPath ? *info->menuPath : QStringLiteral("<none>"),
              c.menuPath ? QString::fromUtf8(c.menuPath) : QStringLiteral("<none>"));
    EXPECT_EQ(info->sortKey1, c.sortKey1);
    EXPECT_EQ(info->sortKey2, c.sortKey2);
    EXPECT_EQ(std::uint32_t(info->flagBits) << 16, c.flags);
    // Compared as strings: the page add-ons must give an empty id, not a null pointer.
    EXPECT_STREQ(info->windowControlId, c.windowControlId);
    EXPECT_EQ(info->instance, c.instance);
    // The record is handed back to the add-on that made it; the release must succeed.
    EXPECT_EQ(object->GP_releaseInformation(info), S_OK);
}

// The three patch-tab entries share sort key 300, the tab window id and instance 1, and are told
// apart by editor number and second key (501, 502, 506). The page add-ons all sort at 2100 and
// carry no accelerator, menu path or flags.
INSTANTIATE_TEST_SUITE_P(
    AddOns, Records,
    ::testing::Values(
        RecordCase{"Input", &kPatch, 1, "Patch Editor -Input", "Ctrl+5", "&Windows[/]Patch Editor[/]Input", 300, 501,
                   0x80000000u, "PTCHEDIT", 1},
        RecordCase{"Output", &kPatch, 2, "Patch Editor -Output", nullptr, "&Windows[/]Patch Editor[/]Output", 300,
                   502, 0x80000000u, "PTCHEDIT", 1},
        RecordCase{"PatchListEntry", &kPatch, 6, "Patch Editor -Patch List", nullptr,
                   "&Windows[/]Patch Editor[/]Patch List", 300, 506, 0x80000000u, "PTCHEDIT", 1},
        RecordCase{"InputPatch", &kInputPatch, 1, "InputPatch Editor", nullptr, nullptr, 2100, 2100, 0, "", 0},
        RecordCase{"OutputPatch", &kOutputPatch, 1, "OutputPatch Editor", nullptr, nullptr, 2100, 2100, 0, "", 0},
        RecordCase{"DirectOut", &kDirectOutPatch, 1, "DirectOutPatch Editor", nullptr, nullptr, 2100, 2100, 0, "", 0},
        RecordCase{"InputInsert", &kInputInsertPatch, 1, "InputInsert Editor", nullptr, nullptr, 2100, 2100, 0, "", 0},
        RecordCase{"OutputInsert", &kOutputInsertPatch, 1, "OutputInsert Editor", nullptr, nullptr, 2100, 2100, 0, "",
                   0},
        RecordCase{"PatchList", &kPatchList, 1, "PatchList Editor", nullptr, nullptr, 2100, 2100, 0, "", 0}),
    [](const ::testing::TestParamInfo<RecordCase> &info) { return std::string(info.param.name); });

struct CreateCase
{
    const char *name;
    const QUuid *addOn;
    int editor;
    // Whether GP_create must make a widget (true) or refuse with a null widget and E_FAIL (false).
    bool window;
};

void PrintTo(const CreateCase &c, std::ostream *os) { *os << c.name; }

class Creation : public PatchAddOns, public ::testing::WithParamInterface<CreateCase>
{
};

// The input and output patch windows are made (the patch tab window: test_patchtab.cpp); the
// windows that come later and numbers out of
// range answer null with 0x80000008, and no record is made for a number out of range.
TEST_P(Creation, MakesItsWindowOrRefuses)
{
    const CreateCase &c = GetParam();
    IGenericEditorPluginInterface *object = addOn(*c.addOn);
    ASSERT_NE(object, nullptr);
    HRes status = 1;
    // Made directly by the add-on, not through the services, so the test owns the widget and must
    // delete it itself.
    QWidget *widget = object->GP_create(c.editor, &status);
    EXPECT_EQ(status, c.window ? S_OK : E_FAIL);
    // The raw codes are pinned as well as the named ones: success must be exactly 0, and a refusal
    // 0x80000008 read as a signed 32-bit value.
    EXPECT_EQ(status, c.window ? 0 : std::int32_t(0x80000008u));
    EXPECT_EQ(widget != nullptr, c.window);
    if (widget) {
        // A new window is top-level; the shell gives it its place after creation.
        EXPECT_EQ(widget->parent(), nullptr);
        // The add-on recognises its own widget and gives it an extension object.
        EXPECT_NE(object->GP_extension(widget, &status), nullptr);
        EXPECT_NE(widget->findChild<COnOffButton *>(QStringLiteral("libraryButton")), nullptr);
        // Deleted here because this widget never went into m_window, so TearDown would not free
        // it.
        delete widget;
    }
    HRes infoStatus = 1;
    // One past the add-on's editor count, whatever that count is, so no record exists for that
    // number. GP_editorCount gets a null status pointer.
    EXPECT_EQ(object->GP_inforamtion(object->GP_editorCount(nullptr) + 1, &infoStatus), nullptr);
    EXPECT_EQ(infoStatus, E_FAIL);
}

// Editor 7 of the patch tab and editor 2 of the input patch and direct-out add-ons are refused.
// Every page add-on makes its window as editor 1.
INSTANTIATE_TEST_SUITE_P(AddOns, Creation,
                         ::testing::Values(CreateCase{"PatchTabOutOfRange", &kPatch, 7, false},
                                           CreateCase{"InputPatch", &kInputPatch, 1, true},
                                           CreateCase{"InputPatchSecond", &kInputPatch, 2, false},
                                           CreateCase{"OutputPatch", &kOutputPatch, 1, true},
                                           CreateCase{"DirectOut", &kDirectOutPatch, 1, true},
                                           CreateCase{"DirectOutSecond", &kDirectOutPatch, 2, false},
                                           CreateCase{"InputInsert", &kInputInsertPatch, 1, true},
                                           CreateCase{"OutputInsert", &kOutputInsertPatch, 1, true}),
                         [](const ::testing::TestParamInfo<CreateCase> &info) { return std::string(info.param.name); });

TEST_F(PatchAddOns, PatchTabRefusesAPageForAForeignWidget)
{
    // GP_selectSubId turns a page of the patch tab into view. It must refuse a null widget and a
    // widget the add-on did not make.
    IGenericEditorPluginInterface *object = addOn(kPatch);
    ASSERT_NE(object, nullptr);
    QWidget foreign;
    EXPECT_EQ(object->GP_selectSubId(nullptr, 1), E_FAIL);
    EXPECT_EQ(object->GP_selectSubId(&foreign, 1), E_FAIL);
}

// --- input patch ------------------------------------------------------------------------------

struct InputCase
{
    const char *name;
    // The grid column clicked: the source the channel is patched from.
    int column;
    // The grid row clicked, and the input channel whose kPatchIn value is read back.
    int row;
    // The value the first click must write.
    int value;
};

void PrintTo(const InputCase &c, std::ostream *os) { *os << c.name; }

class InputColumns : public PatchAddOns, public ::testing::WithParamInterface<InputCase>
{
};

// Column c writes c + 1 up to column 135 and c + 13 from 136 on: the graphic-equaliser outputs
// have no column.
TEST_P(InputColumns, ClickWritesTheColumnsSource)
{
    const InputCase &c = GetParam();
    ASSERT_NE(open(kInputPatch), nullptr);
    // Clearing the channel first makes the first click a patch and not a removal, whatever an
    // earlier test left there.
    setValue("kPatchInInput/kPatchIn", c.row, 0);
    click(c.column, c.row);
    EXPECT_EQ(value("kPatchInInput/kPatchIn", c.row), c.value);
    // Same cell again: the set cell is the channel's present source, so the click takes it away.
    click(c.column, c.row);
    EXPECT_EQ(value("kPatchInInput/kPatchIn", c.row), 0) << "a second click removes the patch";
}

// Worked through the rule: column 0 writes 1 and column 135 writes 136 (c + 1). Column 136 writes
// 149 and column 145 writes 158 (c + 13). The rows only pick the channel.
INSTANTIATE_TEST_SUITE_P(InputPatch, InputColumns,
                         ::testing::Values(InputCase{"FirstAd", 0, 0, 1}, InputCase{"LastEffect", 135, 5, 136},
                                           InputCase{"FirstTwoTrack", 136, 10, 149},
                                           InputCase{"LastTwoTrack", 145, 63, 158}),
                         [](const ::testing::TestParamInfo<InputCase> &info) { return std::string(info.param.name); });

struct ConfirmCase
{
    const char *name;
    // Value of the patch confirmation key: ask before every change.
    bool always;
    // Value of the steal confirmation key: ask only when the channel already has another source.
    bool steal;
    // Channel 0's source before the click; 0 means none, 1 is the first column's source.
    int before;
    int column; // clicked in row 0
    // The reply every question gets during the click.
    QMessageBox::StandardButton answer;
    const char *question; // null: no question
    // Channel 0's value after the click and any question.
    int after;
};

void PrintTo(const ConfirmCase &c, std::ostream *os) { *os << c.name; }

class InputConfirmation : public PatchAddOns, public ::testing::WithParamInterface<ConfirmCase>
{
};

TEST_P(InputConfirmation, AsksAsThePreferencesSay)
{
    const ConfirmCase &c = GetParam();
    // Set before open(), so the window reads both preferences from its first click.
    m_prefs.properties.insert(kPatchConfirmation, c.always);
    m_prefs.properties.insert(kStealConfirmation, c.steal);
    ASSERT_NE(open(kInputPatch), nullptr);
    setValue("kPatchInInput/kPatchIn", 0, c.before);
    // Every question the window asks gets this reply, and its title and text are added to
    // dialogs.questions.
    dialogs.answer = c.answer;
    click(c.column, 0);
    // Each recorded question reads title, a bar, then the text.
    EXPECT_EQ(dialogs.questions, c.question ? QStringList{QString::fromUtf8(c.question)} : QStringList());
    EXPECT_EQ(value("kPatchInInput/kPatchIn", 0), c.after);
}

// Traced on channel 0 with source 1 set. Clicking column 1 proposes AD1 -> AD2, and with the first
// key set Yes writes 2 while No keeps 1. Clicking column 0, the set cell, proposes a removal (->
// NONE). With only the steal key, a taken channel asks, but a free channel (before 0) and a
// removal do not. With neither key every click writes at once.
INSTANTIATE_TEST_SUITE_P(
    InputPatch, InputConfirmation,
    ::testing::Values(
        ConfirmCase{"AlwaysYes", true, false, 1, 1, QMessageBox::Yes, "Confirmation|Change Patch?\n[CH 1] : AD1 -> AD2", 2},
        ConfirmCase{"AlwaysNo", true, false, 1, 1, QMessageBox::No, "Confirmation|Change Patch?\n[CH 1] : AD1 -> AD2", 1},
        ConfirmCase{"AlwaysRemoval", true, false, 1, 0, QMessageBox::Yes,
                    "Confirmation|Change Patch?\n[CH 1] : AD1 -> NONE", 0},
        ConfirmCase{"StealTakesOver", false, true, 1, 1, QMessageBox::No, "Confirmation|Change Patch?\n[CH 1] : AD1 -> AD2", 1},
        ConfirmCase{"StealFreeChannel", false, true, 0, 1, QMessageBox::No, nullptr, 2},
        ConfirmCase{"StealRemoval", false, true, 1, 0, QMessageBox::No, nullptr, 0},
        ConfirmCase{"Neither", false, false, 1, 1, QMessageBox::No, nullptr, 2}),
    [](const ::testing::TestParamInfo<ConfirmCase> &info) { return std::string(info.param.name); });

TEST_F(PatchAddOns, InputPresetAndClearAllAskFirst)
{
    QWidget *window = open(kInputPatch);
    ASSERT_NE(window, nullptr);
    auto *preset = window->findChild<COnOffButton *>(QStringLiteral("presetButton"));
    auto *clearAll = window->findChild<COnOffButton *>(QStringLiteral("clearAllButton"));
    ASSERT_TRUE(preset && clearAll);
    // A value no preset gives, so the first check shows that No left the table alone.
    setValue("kPatchInInput/kPatchIn", 3, 100);

    dialogs.answer = QMessageBox::No;
    QTest::mouseClick(preset, Qt::LeftButton);
    EXPECT_EQ(dialogs.questions, QStringList{QStringLiteral("Confirmation|Load Factory Presets to All Input Patches?")});
    EXPECT_EQ(value("kPatchInInput/kPatchIn", 3), 100);

    dialogs.answer = QMessageBox::Yes;
    // The preset button takes no second click until its pressed look from the first one has ended.
    ASSERT_TRUE(waitFor([&] { return released(preset); }));
    QTest::mouseClick(preset, Qt::LeftButton);
    // The Yes answer adds a second question. The table then shows the presets: channels 0 to 55
    // get channel + 1 (47 -> 48, 55 -> 56), and channels 56 to 63 get channel + 65 (56 -> 121, 63
    // -> 128).
    EXPECT_EQ(dialogs.questions.size(), 2);
    for (const auto &[channel, expected] : {std::pair{0, 1}, {47, 48}, {48, 49}, {55, 56}, {56, 121}, {63, 128}})
        EXPECT_EQ(value("kPatchInInput/kPatchIn", channel), expected) << channel;

    // Emptied so the next expectation sees only the clear-all question. dialogs.answer is still
    // Yes, so the clear goes ahead.
    dialogs.questions.clear();
    ASSERT_TRUE(waitFor([&] { return released(clearAll); }));
    QTest::mouseClick(clearAll, Qt::LeftButton);
    EXPECT_EQ(dialogs.questions, QStringList{QStringLiteral("Confirmation|Clear All Input Patches?")});
    for (int channel : {0, 56, 63})
        EXPECT_EQ(value("kPatchInInput/kPatchIn", channel), 0) << channel;
}

// --- output patch -----------------------------------------------------------------------------

struct OutputCase
{
    const char *name;
    // The grid column: the destination, named by symbol, channel and paramOffset below.
    int column;
    // The grid row: the source whose value the click writes.
    int row;
    const char *symbol;
    int channel;
    int paramOffset;
    int value;
};

void PrintTo(const OutputCase &c, std::ostream *os) { *os << c.name; }

class OutputCells : public PatchAddOns, public ::testing::WithParamInterface<OutputCase>
{
};

// Rows 0–35 write row + 1; monitors write 188 on; talkback and oscillator are swapped (192, 191).
TEST_P(OutputCells, ClickWritesTheRowsSource)
{
    // No value is set before the click: each destination is expected to start empty, so the click
    // patches and does not remove.
    const OutputCase &c = GetParam();
    ASSERT_NE(open(kOutputPatch), nullptr);
    click(c.column, c.row);
    EXPECT_EQ(value(c.symbol, c.channel, c.paramOffset), c.value);
}

// Rows 0 to 35 write row + 1 (row 23 -> 24). Row 36 writes 188, talkback (row 39) 192 and the
// oscillator (row 40) 191. Columns 0 to 15 are slot 1's outputs, so column 16 is channel 1, offset
// 0. Columns 64 and 65 are effect 1's left and right inputs, and column 85 is two-track channel 5.
// Row 24 (MTRX 1) writes nothing into an effect input.
INSTANTIATE_TEST_SUITE_P(
    OutputPatch, OutputCells,
    ::testing::Values(OutputCase{"Mix1ToSlot1Out1", 0, 0, "kPatchOutSlotOutSrc/kSlotOut1", 0, 0, 1},
                      OutputCase{"MonitorL", 0, 36, "kPatchOutSlotOutSrc/kSlotOut1", 0, 0, 188},
                      OutputCase{"Talkback", 1, 39, "kPatchOutSlotOutSrc/kSlotOut1", 0, 1, 192},
                      OutputCase{"Oscillator", 2, 40, "kPatchOutSlotOutSrc/kSlotOut1", 0, 2, 191},
                      OutputCase{"Slot2Out1", 16, 5, "kPatchOutSlotOutSrc/kSlotOut1", 1, 0, 6},
                      OutputCase{"Effect1Right", 65, 23, "kPatchOutEffectSrc/kEffectIn1", 0, 1, 24},
                      OutputCase{"EffectTakesNoMatrix", 64, 24, "kPatchOutEffectSrc/kEffectIn1", 0, 0, 0},
                      OutputCase{"TwoTrack3Right", 85, 33, "kPatchOutD2trSrc/kD2trOut", 5, 0, 34}),
    [](const ::testing::TestParamInfo<OutputCase> &info) { return std::string(info.param.name); });

struct OutputConfirmCase
{
    const char *name;
    bool always;
    int column;
    int row;
    // The one question expected, written as a joined list, so an extra question fails the
    // comparison too.
    const char *question;
};

void PrintTo(const OutputConfirmCase &c, std::ostream *os) { *os << c.name; }

class OutputConfirmation : public PatchAddOns, public ::testing::WithParamInterface<OutputConfirmCase>
{
};

// Slot outputs, effect inputs and two-track outputs ask with the destination's name, its present
// source and the new one; No leaves the destination as it was.
TEST_P(OutputConfirmation, AsksAndNoKeepsTheDestination)
{
    const OutputConfirmCase &c = GetParam();
    m_prefs.properties.insert(kPatchConfirmation, true);
    ASSERT_NE(open(kOutputPatch), nullptr);
    CGrid *g = grid();
    ASSERT_NE(g, nullptr);
    // The grid's value for the clicked column, read before the click, is the destination's present
    // source as the grid shows it.
    const int before = g->getValue(c.column, true);
    dialogs.answer = QMessageBox::No;
    click(c.column, c.row);
    EXPECT_EQ(dialogs.questions.join(u'/').toStdString(), c.question);
    // No must leave the grid's value, and so the destination, untouched.
    EXPECT_EQ(g->getValue(c.column, true), before);
    dialogs.answer = QMessageBox::Yes;
    // The same click answered Yes now changes the destination.
    click(c.column, c.row);
    EXPECT_NE(g->getValue(c.column, true), before);
}

// Each question names the destination the column stands for ([S2-1] is column 16, [FX1L] column
// 64, [2TD1L] column 80) and the source the row stands for (MIX1, MIX2, OSC).
INSTANTIATE_TEST_SUITE_P(
    OutputPatch, OutputConfirmation,
    ::testing::Values(OutputConfirmCase{"SlotOutput", true, 16, 0, "Confirmation|Change Patch?\n[S2-1] : NONE -> MIX1"},
                      OutputConfirmCase{"EffectInput", true, 64, 1, "Confirmation|Change Patch?\n[FX1L] : NONE -> MIX2"},
                      OutputConfirmCase{"TwoTrack", true, 80, 40, "Confirmation|Change Patch?\n[2TD1L] : NONE -> OSC"}),
    [](const ::testing::TestParamInfo<OutputConfirmCase> &info) { return std::string(info.param.name); });

// Bound through its placeholder address before its table is filled, the grid writes nothing: the
// placeholder names the input patch, which a click would otherwise change.
TEST_F(PatchAddOns, OutputGridRefusesWritesThroughThePlaceholder)
{
    IGenericEditorPluginInterface *object = addOn(kOutputPatch);
    ASSERT_NE(object, nullptr);
    // Made without open(), so the window is bound through assignServer with the grid's placeholder
    // address, before the page has filled its address table.
    m_window = object->GP_create(1, nullptr);
    ASSERT_NE(m_window, nullptr);
    m_window->show();
    ASSERT_EQ(api().MAPI_assignServer(m_window, 0), S_OK);
    // Both input channels are cleared, so any write the clicks made would show as a non-zero
    // value.
    for (int ch : {0, 3})
        setValue("kPatchInInput/kPatchIn", ch, 0);
    // On the input patch these cells would patch channel 0 from column 3 and channel 3 from column
    // 0. Both channels must stay 0.
    click(3, 0);
    click(0, 3);
    EXPECT_EQ(value("kPatchInInput/kPatchIn", 0), 0);
    EXPECT_EQ(value("kPatchInInput/kPatchIn", 3), 0);
}

} // namespace

namespace {

// --- forms, images, screenshots ------------------------------------------------------------------

using patchtest::FormRow;

struct FormCase
{
    const char *name;
    const QUuid *addOn;
    // Rows checked in order. The window row comes first, so a wrong window stops the case at once.
    std::vector<FormRow> rows;
};

void PrintTo(const FormCase &c, std::ostream *os) { *os << c.name; }

class Forms : public PatchAddOns, public ::testing::WithParamInterface<FormCase>
{
};

TEST_P(Forms, BuildTheirTree)
{
    const FormCase &c = GetParam();
    QWidget *window = open(*c.addOn);
    ASSERT_NE(window, nullptr);
    for (const FormRow &row : c.rows) {
        SCOPED_TRACE(row.name);
        // The helper's ASSERT only leaves the helper; wrapping it stops the loop at the first
        // missing widget instead of checking the rest against nothing.
        ASSERT_NO_FATAL_FAILURE(patchtest::expectPatchFormRow(window, row));
    }
}

// The laid-out setup group of the input window: -1 for x and y means only its size, 271 by 31, is
// checked.
const QRect kLaidOut271(-1, -1, 271, 31);

// The input window alone has preset and clear-all buttons; in every other window the library
// button sits at x 11 in a 73-wide setup group. A row frame's parent has an empty object name, and
// findChild returns the first frame, row 0.
INSTANTIATE_TEST_SUITE_P(
    Windows, Forms,
    ::testing::Values(
        FormCase{"InputPatch",
                 &kInputPatch,
                 {{"I_Patch", "NSInputPatch::I_Patch", "<none>", QRect(-1, -1, 685, 521), nullptr},
                  {"setupGroup", "QFrame", "I_Patch", kLaidOut271, nullptr},
                  {"presetButton", "COnOffButton", "setupGroup", QRect(75, 8, 52, 15), ""},
                  {"clearAllButton", "COnOffButton", "setupGroup", QRect(131, 8, 52, 15), ""},
                  {"libraryButton", "COnOffButton", "setupGroup", QRect(209, 8, 52, 15), ""},
                  {"patchSite", "QFrame", "I_Patch", QRect(-1, -1, 663, 440), nullptr},
                  {"baseFrameIn", "QFrame", "", QRect(5, 1, 120, 13), nullptr},
                  {"chDisplay", "CLabelDisplay", "baseFrameIn", QRect(0, 0, 57, 13), nullptr},
                  {"nameEditor", "CNameEditor", "baseFrameIn", QRect(59, 0, 63, 12), nullptr}}},
        FormCase{"OutputPatch",
                 &kOutputPatch,
                 {{"O_Patch", "NSOutputPatch::O_Patch", "<none>", QRect(-1, -1, 685, 521), nullptr},
                  {"setupGroup", "QFrame", "O_Patch", QRect(-1, -1, 73, 31), nullptr},
                  {"libraryButton", "COnOffButton", "setupGroup", QRect(11, 8, 52, 15), ""},
                  {"patchSite", "QFrame", "O_Patch", QRect(-1, -1, 663, 440), nullptr},
                  {"baseFrameOut", "QFrame", "", QRect(5, 1, 120, 13), nullptr},
                  {"chDisplay", "CLabelDisplay", "baseFrameOut", QRect(0, 0, 57, 13), nullptr},
                  {"nameEditor", "CNameEditor", "baseFrameOut", QRect(59, 0, 63, 12), nullptr}}},
        FormCase{"DirectOutPatch",
                 &kDirectOutPatch,
                 {{"D_Patch", "NSDirectOutPatch::D_Patch", "<none>", QRect(-1, -1, 685, 521), nullptr},
                  {"setupGroup", "QFrame", "D_Patch", QRect(-1, -1, 73, 31), nullptr},
                  {"libraryButton", "COnOffButton", "setupGroup", QRect(11, 8, 52, 15), ""},
                  {"patchSite", "QFrame", "D_Patch", QRect(-1, -1, 663, 440), nullptr},
                  {"baseFrameIn", "QFrame", "", QRect(5, 0, 120, 13), nullptr},
                  {"chDisplay", "CLabelDisplay", "baseFrameIn", QRect(0, 0, 57, 13), nullptr},
                  {"nameEditor", "CNameEditor", "baseFrameIn", QRect(59, 0, 63, 12), nullptr}}},
        FormCase{"InputInsertPatch",
                 &kInputInsertPatch,
                 {{"II_Patch", "NSInputInsertPatch::II_Patch", "<none>", QRect(-1, -1, 685, 521), nullptr},
                  {"setupGroup", "QFrame", "II_Patch", QRect(-1, -1, 73, 31), nullptr},
                  {"libraryButton", "COnOffButton", "setupGroup", QRect(11, 8, 52, 15), ""},
                  {"patchSite", "QFrame", "II_Patch", QRect(-1, -1, 663, 440), nullptr},
                  {"baseFrameIn", "QFrame", "", QRect(5, 0, 120, 13), nullptr},
                  {"chDisplay", "CLabelDisplay", "baseFrameIn", QRect(0, 0, 57, 13), nullptr},
                  {"nameEditor", "CNameEditor", "baseFrameIn", QRect(59, 0, 63, 12), nullptr}}},
        FormCase{"OutputInsertPatch",
                 &kOutputInsertPatch,
                 {{"OI_Patch", "NSOutputInsertPatch::OI_Patch", "<none>", QRect(-1, -1, 685, 521), nullptr},
                  {"setupGroup", "QFrame", "OI_Patch", QRect(-1, -1, 73, 31), nullptr},
                  {"libraryButton", "COnOffButton", "setupGroup", QRect(11, 8, 52, 15), ""},
                  {"patchSite", "QFrame", "OI_Patch", QRect(-1, -1, 663, 440), nullptr},
                  {"baseFrameOut", "QFrame", "", QRect(5, 1, 120, 13), nullptr},
                  {"chDisplay", "CLabelDisplay", "baseFrameOut", QRect(0, 0, 57, 13), nullptr},
                  {"nameEditor", "CNameEditor", "baseFrameOut", QRect(59, 0, 63, 12), nullptr}}}),
    [](const ::testing::TestParamInfo<FormCase> &info) { return std::string(info.param.name); });

// The grid of each window as created: its named address (the placeholder of the output window),
// its size in cells, and the row line pattern "2224".
TEST_F(PatchAddOns, GridsCarryTheirAddressAndLines)
{
    // Both windows are made directly, so their grids still carry the placeholder address: the
    // output grid starts with the input patch's address, and its own comes later.
    for (const auto &[id, rows, columns] : {std::tuple{kInputPatch, 64, 146}, {kOutputPatch, 41, 86}}) {
        m_window = addOn(id)->GP_create(1, nullptr);
        ASSERT_NE(m_window, nullptr);
        CGrid *g = grid();
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->namedAddress(), QStringLiteral("FEkPatchInInput/kPatchIn"));
        EXPECT_EQ(g->rows(), rows);
        EXPECT_EQ(g->cols(), columns);
        for (int r = 0; r < rows; ++r)
            EXPECT_EQ(g->gridHeight(r), r % 4 == 3 ? 4 : 2) << r;
        // Deleted before the next window is made, so grid() finds that window's grid and not this
        // one's.
        delete m_window.data();
    }
}

// Rows 2 to 4 start 15 pixels below the row before them, row 5 17 pixels below row 4; the output
// rows 40 and 41 are talkback and oscillator in white, their name editors read-only; a row left by
// the cursor gets its own rest colour back.
TEST_F(PatchAddOns, RowHeadersStandInGroupsOfFour)
{
    QWidget *window = open(kOutputPatch);
    ASSERT_NE(window, nullptr);
    const QList<QFrame *> rows = window->findChildren<QFrame *>(QStringLiteral("baseFrameOut"));
    // One row frame for each of the output grid's 41 rows.
    ASSERT_EQ(rows.size(), 41);
    // The row starts step by 15 pixels, except after row index 3, whose wider line adds 2: 1, 16,
    // 31, 46, then 46 + 17 = 63, then 78.
    const int expectedY[] = {1, 16, 31, 46, 63, 78};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(rows.at(i)->y(), expectedY[i]) << i;
    for (const auto &[row, text] : {std::pair{0, "MIX 1"}, {24, "MTRX 1"}, {39, "TALKBACK"}, {40, "OSC"}}) {
        auto *label = rows.at(row)->findChild<QLabel *>(QStringLiteral("chDisplay"));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), QString::fromLatin1(text));
        // Rows 0 to 35 show the orange rest colour, and the monitor, talkback and oscillator rows
        // show white.
        EXPECT_EQ(label->palette().color(QPalette::WindowText), row < 36 ? QColor(255, 150, 0) : QColor(255, 255, 255));
    }
    for (int row : {39, 40}) {
        auto *editor = rows.at(row)->findChild<QLineEdit *>(QStringLiteral("nameEditor"));
        ASSERT_NE(editor, nullptr);
        EXPECT_TRUE(editor->isReadOnly()) << row;
    }
    // The cursor leaves row 37 for row 36: row 37 goes back to white, row 36 shows the cursor.
    for (int i = 0; i < 37; ++i)
        QTest::keyClick(grid(), Qt::Key_Down);
    QTest::keyClick(grid(), Qt::Key_Up);
    auto colour = [&](int row) {
        return rows.at(row)->findChild<QLabel *>(QStringLiteral("chDisplay"))->palette().color(QPalette::WindowText);
    };
    EXPECT_EQ(colour(37), QColor(255, 255, 255));
    // The cursor colour, shown by the cursor row alone.
    EXPECT_EQ(colour(36), QColor(51, 102, 214));
    EXPECT_EQ(colour(0), QColor(255, 150, 0));
}

struct ImageCase
{
    const char *name;
    QSize size;
};

void PrintTo(const ImageCase &c, std::ostream *os) { *os << c.name; }

class Images : public PatchAddOns, public ::testing::WithParamInterface<ImageCase>
{
};

TEST_P(Images, AreRegisteredAtTheirSize)
{
    // Loaded by file name. deviceIndependentSize compares the logical size, so a high-density
    // variant still measures as listed.
    const QPixmap pixmap = NS_Utilities::loadPixmap(QString::fromLatin1(GetParam().name));
    ASSERT_FALSE(pixmap.isNull());
    EXPECT_EQ(pixmap.deviceIndependentSize().toSize(), GetParam().size);
}

INSTANTIATE_TEST_SUITE_P(Windows, Images,
                         ::testing::Values(ImageCase{"kalo_ptch_bak_autosetup.png", {271, 31}},
                                           ImageCase{"kalo_ptch_nsw_preset.png", {52, 45}},
                                           ImageCase{"kalo_ptch_nsw_clearall.png", {52, 45}},
                                           ImageCase{"kalo_ptch_nsw_library.png", {52, 45}},
                                           ImageCase{"kalo_ptch_bak_input_corner.png", {130, 49}},
                                           ImageCase{"kalo_ptch_bak_inputpach_upperframe.png", {2115, 49}},
                                           ImageCase{"kalo_ptch_bak_input_row_headings.png", {130, 990}},
                                           ImageCase{"kalo_ptch_bal_blue.png", {13, 13}},
                                           ImageCase{"kalo_ptch_bak_output_setup.png", {73, 31}},
                                           ImageCase{"kalo_ptch_bak_output_corner.png", {131, 49}},
                                           ImageCase{"kalo_ptch_bak_output_l_upperframe.png", {1245, 49}},
                                           ImageCase{"kalo_ptch_bak_output_row_headings.png", {130, 635}},
                                           ImageCase{"kalo_ptch_bak_direct_corner.png", {131, 49}},
                                           ImageCase{"kalo_ptch_bak_directout_upperframe.png", {1013, 49}},
                                           ImageCase{"kalo_ptch_bak_direct_row_headings.png", {131, 867}},
                                           ImageCase{"kalo_ptch_bak_inputinsert_l_upperframe.png", {1405, 49}},
                                           ImageCase{"kalo_ptch_bak_inputinsert_r_upperframe.png", {2245, 49}},
                                           ImageCase{"kalo_ptch_bak_outputinsert_l_upperframe.png", {1405, 49}},
                                           ImageCase{"kalo_ptch_bak_outputinsert_r_upperframe.png", {2245, 49}},
                                           ImageCase{"kalo_ptch_bak_row_headers.png", {131, 604}}),
                         [](const ::testing::TestParamInfo<ImageCase> &info) {
                             // gtest allows only letters, digits and underscores in a parameter
                             // name, so each dot becomes an underscore.
                             std::string name = info.param.name;
                             for (char &ch : name)
                                 if (ch == '.')
                                     ch = '_';
                             return name;
                         });

struct HeadingCase
{
    const char *name;
    const QUuid *window;
    int grid;          // the grid under the heading: 0 the left one, 1 the right one
    const char *image; // the column heading picture
    // The picture's logical size, which also finds the heading frame: the frame is sized to its
    // picture.
    QSize size;
};

void PrintTo(const HeadingCase &c, std::ostream *os) { *os << c.name; }

class ColumnHeadings : public PatchAddOns, public ::testing::WithParamInterface<HeadingCase>
{
};

// The picture over a grid names every column in column order: over the grid's first two columns
// the drawn heading shows two different names.
TEST_P(ColumnHeadings, NameEachColumnOfTheirGrid)
{
    QWidget *window = open(*GetParam().window);
    ASSERT_NE(window, nullptr);
    const QPixmap picture = NS_Utilities::loadPixmap(QString::fromLatin1(GetParam().image));
    // A wrong picture size is fatal, since the frame search below depends on it.
    ASSERT_EQ(picture.deviceIndependentSize().toSize(), GetParam().size);
    QFrame *heading = nullptr;
    // The first frame of the picture's size that fills its own background is taken as the heading,
    // the frame drawing the picture.
    for (QFrame *frame : window->findChildren<QFrame *>())
        if (!heading && frame->size() == GetParam().size && frame->autoFillBackground())
            heading = frame;
    ASSERT_NE(heading, nullptr);
    CGrid *g = grid(GetParam().grid);
    ASSERT_NE(g, nullptr);
    const QImage shot = heading->grab().toImage();
    const QRect names(0, 16, shot.width(), shot.height() - 16); // below the group titles
    // Below the 16-pixel title band the names must not be one flat colour, which also fails a
    // heading that drew nothing.
    EXPECT_FALSE(addontest::isSingleColour(shot.copy(names)));
    // A cell's x span in the grid, over the name band. The heading and the grid start at the same
    // x, so the same span lies over the cell's name.
    auto cell = [&](int c) { return QRect(g->cellLeft(c), names.top(), g->cellRight(c) - g->cellLeft(c), names.height()); };
    addontest::expectHeadingCells(shot, cell(0), cell(1), std::string(GetParam().name) + " first columns");
    // The last columns the picture reaches (it may end before a wider grid does).
    int last = g->cols() - 1;
    // Walks back from the grid's last column until a column ends within the picture. Stopping at 1
    // keeps last - 1 a real column.
    while (last > 1 && g->cellRight(last) > shot.width())
        --last;
    addontest::expectHeadingCells(shot, cell(last - 1), cell(last), std::string(GetParam().name) + " last columns");
}

INSTANTIATE_TEST_SUITE_P(
    Windows, ColumnHeadings,
    ::testing::Values(HeadingCase{"InputPatch", &kInputPatch, 0, "kalo_ptch_bak_inputpach_upperframe.png", {2115, 49}},
                      HeadingCase{"OutputPatch", &kOutputPatch, 0, "kalo_ptch_bak_output_l_upperframe.png", {1245, 49}},
                      HeadingCase{"DirectOutPatch", &kDirectOutPatch, 0, "kalo_ptch_bak_directout_upperframe.png", {1013, 49}},
                      HeadingCase{"InsertInSends", &kInputInsertPatch, 0, "kalo_ptch_bak_inputinsert_l_upperframe.png", {1405, 49}},
                      HeadingCase{"InsertInReturns", &kInputInsertPatch, 1, "kalo_ptch_bak_inputinsert_r_upperframe.png", {2245, 49}},
                      HeadingCase{"InsertOutSends", &kOutputInsertPatch, 0, "kalo_ptch_bak_outputinsert_l_upperframe.png", {1405, 49}},
                      HeadingCase{"InsertOutReturns", &kOutputInsertPatch, 1, "kalo_ptch_bak_outputinsert_r_upperframe.png", {2245, 49}}),
    [](const ::testing::TestParamInfo<HeadingCase> &info) { return std::string(info.param.name); });

TEST_F(PatchAddOns, Screenshots)
{
    for (const auto &[id, name] : {std::pair{kInputPatch, "inputpatch"}, {kOutputPatch, "outputpatch"},
                                   {kDirectOutPatch, "directoutpatch"}, {kInputInsertPatch, "inputinsertpatch"},
                                   {kOutputInsertPatch, "outputinsertpatch"}}) {
        QWidget *window = open(id);
        ASSERT_NE(window, nullptr);
        // One value in each patch table, so every window has at least one set cell in the shot,
        // whichever window is open.
        setValue("kPatchInInput/kPatchIn", 0, 1);
        setValue("kPatchOutSlotOutSrc/kSlotOut1", 0, 1);
        setValue("kPatchInSlotOutSrc/kSlotOut1", 0, 38, 1);
        setValue("kPatchInSlotOutSrc/kSlotOut1", 0, 95, 2);
        setValue("kPatchInGEQSrc/kGEQIn", 0, 1);
        setValue("kPatchOutGEQSrc/kGEQIn", 1, 57);
        setValue("kPatchInInsertInput/kPatchIn", 0, 1);
        setValue("kPatchOutInsertInput/kPatchIn", 0, 2);
        // Lets the windows take in the new values before the grab.
        QCoreApplication::processEvents();
        screenshot(window, QString::fromLatin1(name));
        // Deleted before the next window opens, so only one patch window is shown at a time.
        delete m_window.data();
    }
}

} // namespace

namespace {

// Cursor keys down to the last row: the grid scrolls it into view, the row header follows the
// grid, and only the cursor's row label shows the cursor colours.
TEST_F(PatchAddOns, CursorKeysScrollTheGridAndItsRowHeader)
{
    QWidget *window = open(kInputPatch);
    ASSERT_NE(window, nullptr);
    CGrid *g = grid();
    auto *scroll = window->findChild<QScrollArea *>();
    ASSERT_TRUE(g && scroll);
    const QList<QFrame *> rows = window->findChildren<QFrame *>(QStringLiteral("baseFrameIn"));
    ASSERT_EQ(rows.size(), 64);
    QWidget *rowHeader = rows.first()->parentWidget();
    // From row 0, 63 Down keys put the cursor on row 63, the last of the 64.
    for (int i = 0; i < 63; ++i)
        QTest::keyClick(g, Qt::Key_Down);
    // Starts invalid, as in click(), until the grid fills it with the last row's cell.
    QRect last(0, 0, 0, 0);
    last.setRight(-1);
    last.setBottom(-1);
    g->index2PixelRect(QPoint(0, 63), last);
    const int top = scroll->verticalScrollBar()->value();
    EXPECT_GT(top, 0);
    // Scrolled far enough that the last row's bottom lies inside the viewport.
    EXPECT_LE(last.bottom() - top, scroll->viewport()->height());
    // The row header moves by the same amount as the grid, so each label stays level with its row.
    EXPECT_EQ(rowHeader->y(), -top);
    auto colour = [&](int row) {
        return rows.at(row)->findChild<QLabel *>(QStringLiteral("chDisplay"))->palette().color(QPalette::WindowText);
    };
    EXPECT_EQ(colour(63), QColor(51, 102, 214));
    // Every row but the cursor's shows the input rest colour.
    EXPECT_EQ(colour(62), QColor(167, 207, 211));
    EXPECT_EQ(colour(0), QColor(167, 207, 211));
}

} // namespace

namespace {

struct StealCase
{
    const char *name;
    // Value of the output-side selector of slot 1, output 1, before the click.
    int outputSide; // present value of slot 1 output 1, output side
    // Value of the input-side selector of that destination. 37 is channel 1's direct output, the
    // value the direct-out window writes for row 0.
    int inputSide;  // the same destination, input side (a channel's direct output)
    int row;
    const char *question; // null: no question
};

void PrintTo(const StealCase &c, std::ostream *os) { *os << c.name; }

class OutputSteal : public PatchAddOns, public ::testing::WithParamInterface<StealCase>
{
};

// With only "Steal Patch Confirmation": a free destination takes the source unasked; one that has
// another bus, or carries a channel's direct output, asks first.
TEST_P(OutputSteal, AsksOnlyWhenADestinationIsTaken)
{
    const StealCase &c = GetParam();
    // Only the steal key is set; the patch key keeps whatever the preferences hold.
    m_prefs.properties.insert(kStealConfirmation, true);
    ASSERT_NE(open(kOutputPatch), nullptr);
    setValue("kPatchOutSlotOutSrc/kSlotOut1", 0, c.outputSide);
    // The input-side selector is written by raw element number, not by symbol.
    ASSERT_GE(api().MAPI_setIndParam(123, 0, 0, c.inputSide, api().MAPI_dirtyAllFlags(), IMemAPI::kPostNone), 0);
    dialogs.answer = QMessageBox::No;
    click(0, c.row);
    // A null question expects an empty join: no question at all.
    EXPECT_EQ(dialogs.questions.join(u'/').toStdString(), c.question ? c.question : "");
}

// The click is always MIX1 into S1-1. A free destination is patched unasked. MIX2 (2) or channel
// 1's direct output (37) on it asks first. With MIX1 itself already there (1) the click is a
// removal and is not asked.
INSTANTIATE_TEST_SUITE_P(
    OutputPatch, OutputSteal,
    ::testing::Values(StealCase{"Free", 0, 0, 0, nullptr},
                      StealCase{"OtherBus", 2, 0, 0, "Confirmation|Change Patch?\n[S1-1] : MIX2 -> MIX1"},
                      StealCase{"DirectOut", 0, 37, 0, "Confirmation|Change Patch?\n[S1-1] : DIR CH1 -> MIX1"},
                      StealCase{"Removal", 1, 0, 0, nullptr}),
    [](const ::testing::TestParamInfo<StealCase> &info) { return std::string(info.param.name); });

} // namespace

// --- direct-out and insert patch windows ----------------------------------------------------------

namespace {

// The grids of the page windows as created, before binding: named address (the placeholder of the
// grids whose address table comes with the memory API), size in cells and the row line pattern "2224".
struct GridCase
{
    const char *name;
    const QUuid *addOn;
    // Which grid of the window: 0 the left one, 1 the right one, in the order grid() finds them.
    int index;
    const char *namedAddress;
    int rows;
    int columns;
};

void PrintTo(const GridCase &c, std::ostream *os) { *os << c.name; }

class PageGrids : public PatchAddOns, public ::testing::WithParamInterface<GridCase>
{
};

TEST_P(PageGrids, CarryTheirAddressSizeAndLines)
{
    const GridCase &c = GetParam();
    // Made without binding, so each grid still shows the address it was created with.
    m_window = addOn(*c.addOn)->GP_create(1, nullptr);
    ASSERT_NE(m_window, nullptr);
    CGrid *g = grid(c.index);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->namedAddress(), QString::fromLatin1(c.namedAddress));
    EXPECT_EQ(g->rows(), c.rows);
    EXPECT_EQ(g->cols(), c.columns);
    for (int r = 0; r < c.rows; ++r)
        EXPECT_EQ(g->gridHeight(r), r % 4 == 3 ? 4 : 2) << r;
}

// The direct-out grid and both send grids carry the input patch placeholder. The return grids
// carry their own insert-input address; the output one lists two addresses joined by a semicolon.
INSTANTIATE_TEST_SUITE_P(
    Windows, PageGrids,
    ::testing::Values(GridCase{"DirectOut", &kDirectOutPatch, 0, "FEkPatchInInput/kPatchIn", 56, 70},
                      GridCase{"InputInsertSends", &kInputInsertPatch, 0, "FEkPatchInInput/kPatchIn", 56, 98},
                      GridCase{"InputInsertReturns", &kInputInsertPatch, 1, "FEkPatchInInsertInput/kPatchIn", 56, 158},
                      GridCase{"OutputInsertSends", &kOutputInsertPatch, 0, "FEkPatchInInput/kPatchIn", 39, 98},
                      GridCase{"OutputInsertReturns", &kOutputInsertPatch, 1,
                               "FEkPatchOutInsertInput/kPatchIn;03FEkPatchMonitorInsertInput/kPatchIn", 39, 158}),
    [](const ::testing::TestParamInfo<GridCase> &info) { return std::string(info.param.name); });

// A click in a cell writes the row's source value into the column's parameter; a second click on
// the set cell writes 0.
struct WriteCase
{
    const char *name;
    const QUuid *addOn;
    // Which grid is clicked, as in click().
    int gridIndex;
    int column;
    int row;
    // The parameter the click writes, with channel and paramOffset as in value().
    const char *symbol;
    int channel;
    int paramOffset;
    int value;
};

void PrintTo(const WriteCase &c, std::ostream *os) { *os << c.name; }

class PageWrites : public PatchAddOns, public ::testing::WithParamInterface<WriteCase>
{
};

TEST_P(PageWrites, ClickWritesTheRowsSourceAndASecondClickRemovesIt)
{
    const WriteCase &c = GetParam();
    ASSERT_NE(open(*c.addOn), nullptr);
    CGrid *g = grid(c.gridIndex);
    ASSERT_NE(g, nullptr);
    // The cell starts empty, so the first click writes and does not remove.
    EXPECT_FALSE(g->valueAt(c.row, c.column));
    click(c.column, c.row, c.gridIndex);
    EXPECT_EQ(value(c.symbol, c.channel, c.paramOffset), c.value);
    // The grid's own cell reads set after the write, as well as the memory value.
    EXPECT_TRUE(g->valueAt(c.row, c.column)) << "the cell shows its ball";
    click(c.column, c.row, c.gridIndex);
    EXPECT_EQ(value(c.symbol, c.channel, c.paramOffset), 0);
}

// Traced through the rules. Direct out: row 10 + 37 = 47, and column 17 is slot 2's output 2.
// Insert-in sends: 0 + 93, 3 + 25 = 28 into column 65 (effect 1, right), 55 + 1 = 56 into column
// 91 (GEQ 12). Insert-out sends: 38 + 81 = 119, 36 + 57 = 93. Returns: column 157 writes 158.
// Output returns of rows 36 on go to the monitor inserts, so row 37 is monitor channel 1.
INSTANTIATE_TEST_SUITE_P(
    Windows, PageWrites,
    ::testing::Values(
        // Direct out: row + 37 into the input-side selectors.
        WriteCase{"DirectCh1ToSlot1Out1", &kDirectOutPatch, 0, 0, 0, "kPatchInSlotOutSrc/kSlotOut1", 0, 0, 37},
        WriteCase{"DirectCh11ToSlot2Out2", &kDirectOutPatch, 0, 17, 10, "kPatchInSlotOutSrc/kSlotOut1", 1, 1, 47},
        WriteCase{"DirectStin4RToTwoTrack3R", &kDirectOutPatch, 0, 69, 55, "kPatchInD2trSrc/kD2trOut", 5, 0, 92},
        // Insert-in sends: row + 93 (slot and two-track outputs), + 25 (effect inputs), + 1 (GEQ inputs).
        WriteCase{"InsCh1ToSlot1Out1", &kInputInsertPatch, 0, 0, 0, "kPatchInSlotOutSrc/kSlotOut1", 0, 0, 93},
        WriteCase{"InsCh4ToSlot4Out16", &kInputInsertPatch, 0, 63, 3, "kPatchInSlotOutSrc/kSlotOut1", 3, 15, 96},
        WriteCase{"InsCh4ToFx1R", &kInputInsertPatch, 0, 65, 3, "kPatchInEffectSrc/kEffectIn1", 0, 1, 28},
        WriteCase{"InsCh1ToGeq1", &kInputInsertPatch, 0, 80, 0, "kPatchInGEQSrc/kGEQIn", 0, 0, 1},
        WriteCase{"InsStin4RToGeq12", &kInputInsertPatch, 0, 91, 55, "kPatchInGEQSrc/kGEQIn", 11, 0, 56},
        WriteCase{"InsStin4RToTwoTrack3R", &kInputInsertPatch, 0, 97, 55, "kPatchInD2trSrc/kD2trOut", 5, 0, 148},
        // Insert-out sends: row + 149, + 81, + 57: after the input channels' insert sends.
        WriteCase{"InsMix1ToSlot1Out1", &kOutputInsertPatch, 0, 0, 0, "kPatchOutSlotOutSrc/kSlotOut1", 0, 0, 149},
        WriteCase{"InsMonCToFx1L", &kOutputInsertPatch, 0, 64, 38, "kPatchOutEffectSrc/kEffectIn1", 0, 0, 119},
        WriteCase{"InsMonLToGeq1", &kOutputInsertPatch, 0, 80, 36, "kPatchOutGEQSrc/kGEQIn", 0, 0, 93},
        WriteCase{"InsMix1ToTwoTrack1L", &kOutputInsertPatch, 0, 92, 0, "kPatchOutD2trSrc/kD2trOut", 0, 0, 149},
        // Insert returns: column + 1 into the row's insert input.
        WriteCase{"Ch1ReturnFromAd1", &kInputInsertPatch, 1, 0, 0, "kPatchInInsertInput/kPatchIn", 0, 0, 1},
        WriteCase{"Stin4RReturnFromTwoTrackA2R", &kInputInsertPatch, 1, 157, 55, "kPatchInInsertInput/kPatchIn", 55,
                  0, 158},
        WriteCase{"Mix1ReturnFromAd1", &kOutputInsertPatch, 1, 0, 0, "kPatchOutInsertInput/kPatchIn", 0, 0, 1},
        WriteCase{"StBRReturnFromAd2", &kOutputInsertPatch, 1, 1, 35, "kPatchOutInsertInput/kPatchIn", 35, 0, 2},
        WriteCase{"MonRReturnFromGeqOut1", &kOutputInsertPatch, 1, 136, 37, "kPatchMonitorInsertInput/kPatchIn", 1,
                  0, 137}),
    [](const ::testing::TestParamInfo<WriteCase> &info) { return std::string(info.param.name); });

// Bound through their placeholder address before their table is filled, the destination grids write
// nothing: the placeholder names the input patch, which a click would otherwise change.
class PagePlaceholders : public PatchAddOns, public ::testing::WithParamInterface<const QUuid *>
{
};

TEST_P(PagePlaceholders, RefuseWritesUntilTheirTableIsFilled)
{
    // Made and bound by hand, as in the output placeholder test, so the grid sees its placeholder
    // address before its table is filled.
    m_window = addOn(*GetParam())->GP_create(1, nullptr);
    ASSERT_NE(m_window, nullptr);
    m_window->show();
    ASSERT_EQ(api().MAPI_assignServer(m_window, 0), S_OK);
    // Both input channels are cleared, so a write through the placeholder would show as a non-zero
    // value.
    for (int ch : {0, 3})
        setValue("kPatchInInput/kPatchIn", ch, 0);
    click(3, 0);
    click(0, 3);
    EXPECT_EQ(value("kPatchInInput/kPatchIn", 0), 0);
    EXPECT_EQ(value("kPatchInInput/kPatchIn", 3), 0);
}

INSTANTIATE_TEST_SUITE_P(Windows, PagePlaceholders,
                         ::testing::Values(&kDirectOutPatch, &kInputInsertPatch, &kOutputInsertPatch),
                         [](const ::testing::TestParamInfo<const QUuid *> &info) {
                             // Names each case by the add-on it opens; any pointer but the first
                             // two is taken as the output insert window.
                             return std::string(info.param == &kDirectOutPatch     ? "DirectOut"
                                                : info.param == &kInputInsertPatch ? "InsertIn"
                                                                                   : "InsertOut");
                         });

// The questions before a click changes a patch, with only "Steal Patch Confirmation" set unless
// `always`: `before` lists (symbol, channel, parameter offset, value) set first; the click is in
// grid `gridIndex` at (column, row). No leaves the cell as it was; Yes to the same click changes it.
struct PageConfirmCase
{
    const char *name;
    const QUuid *addOn;
    bool always;
    // Values written before the click, each as (symbol, channel, parameter offset, value).
    std::vector<std::tuple<const char *, int, int, int>> before;
    // Which grid is clicked: 0 the destination side (sends or direct outs), 1 the returns.
    int gridIndex;
    int column;
    int row;
    const char *question; // null: no question, and the click writes
};

void PrintTo(const PageConfirmCase &c, std::ostream *os) { *os << c.name; }

class PageConfirmation : public PatchAddOns, public ::testing::WithParamInterface<PageConfirmCase>
{
};

TEST_P(PageConfirmation, AsksAsThePreferencesSay)
{
    const PageConfirmCase &c = GetParam();
    // The patch key comes from the case, and the steal key is always set, so a case without
    // `always` shows what the steal key alone asks.
    m_prefs.properties.insert(kPatchConfirmation, c.always);
    m_prefs.properties.insert(kStealConfirmation, true);
    ASSERT_NE(open(*c.addOn), nullptr);
    for (const auto &[symbol, channel, paramOffset, v] : c.before)
        setValue(symbol, channel, v, paramOffset);
    CGrid *g = grid(c.gridIndex);
    ASSERT_NE(g, nullptr);
    // Whether the clicked cell was set before the click: the click removes a set cell and sets an
    // empty one.
    const bool wasSet = g->valueAt(c.row, c.column);
    dialogs.answer = QMessageBox::No;
    click(c.column, c.row, c.gridIndex);
    EXPECT_EQ(dialogs.questions.join(u'/').toStdString(), c.question ? c.question : "");
    // An asked click answered No keeps the cell; an unasked click changes it at once.
    EXPECT_EQ(g->valueAt(c.row, c.column), c.question ? wasSet : !wasSet);
    if (c.question) {
        dialogs.answer = QMessageBox::Yes;
        // The same click again, answered Yes, must go through after the refused one.
        click(c.column, c.row, c.gridIndex);
        EXPECT_EQ(g->valueAt(c.row, c.column), !wasSet) << "Yes lets the grid write";
    }
}

// Short names for the symbols the confirmation table uses more than once.
const char *const kSlot = "kPatchInSlotOutSrc/kSlotOut1";
const char *const kOutSlot = "kPatchOutSlotOutSrc/kSlotOut1";
const char *const kInReturn = "kPatchInInsertInput/kPatchIn";
const char *const kGeqIn = "kPatchInGEQSrc/kGEQIn";

// Worked values: 38 is channel 2's direct output and 1 is MIX1, so clicking DIR CH1 into S1-1
// asks. 94 (row 1 + 93) is INS CH2 and 150 (row 1 + 149) is INS MIX2. A GEQ already fed, or a
// return already taken (AD7 into INS CH5), adds a line naming the other use. With `always`, a
// removal and a send into a free effect input ask too.
INSTANTIATE_TEST_SUITE_P(
    Windows, PageConfirmation,
    ::testing::Values(
        PageConfirmCase{"DirectFree", &kDirectOutPatch, false, {}, 0, 0, 0, nullptr},
        PageConfirmCase{"DirectTakesABus",
                        &kDirectOutPatch,
                        false,
                        {{kOutSlot, 0, 0, 1}},
                        0,
                        0,
                        0,
                        "Confirmation|Change Patch?\n[S1-1] : MIX1 -> DIR CH1"},
        PageConfirmCase{"DirectTakesAnotherChannel",
                        &kDirectOutPatch,
                        false,
                        {{kSlot, 0, 0, 38}},
                        0,
                        0,
                        0,
                        "Confirmation|Change Patch?\n[S1-1] : DIR CH2 -> DIR CH1"},
        PageConfirmCase{"DirectRemoval", &kDirectOutPatch, false, {{kSlot, 0, 0, 37}}, 0, 0, 0, nullptr},
        PageConfirmCase{"DirectAlwaysRemoval",
                        &kDirectOutPatch,
                        true,
                        {{"kPatchInD2trSrc/kD2trOut", 5, 0, 37}},
                        0,
                        69,
                        0,
                        "Confirmation|Change Patch?\n[2TD3R] : DIR CH1 -> NONE"},
        PageConfirmCase{"InsertReturnFree", &kInputInsertPatch, false, {}, 1, 0, 0, nullptr},
        PageConfirmCase{"InsertReturnChange",
                        &kInputInsertPatch,
                        false,
                        {{kInReturn, 0, 0, 1}},
                        1,
                        1,
                        0,
                        "Confirmation|Change Patch?\n[INS CH1] : AD1 -> AD2"},
        PageConfirmCase{"InsertReturnRemoval", &kInputInsertPatch, false, {{kInReturn, 0, 0, 1}}, 1, 0, 0, nullptr},
        PageConfirmCase{"InsertReturnTakesAFedGeq",
                        &kInputInsertPatch,
                        false,
                        {{kGeqIn, 2, 0, 6}},
                        1,
                        138,
                        0,
                        "Confirmation|Change Patch?\n[INS CH1] : NONE -> GEQOUT3\n\nGEQOUT3 Already Patched to INS CH6"},
        PageConfirmCase{"InsertSendFree", &kInputInsertPatch, false, {}, 0, 0, 0, nullptr},
        PageConfirmCase{"InsertSendTakesAnInsert",
                        &kInputInsertPatch,
                        false,
                        {{kSlot, 0, 0, 94}},
                        0,
                        0,
                        0,
                        "Confirmation|Change Patch?\n[S1-1] : INS CH2 -> INS CH1"},
        PageConfirmCase{"InsertSendTakesAnOutputSideSource",
                        &kInputInsertPatch,
                        false,
                        {{kOutSlot, 0, 0, 150}},
                        0,
                        0,
                        0,
                        "Confirmation|Change Patch?\n[S1-1] : INS MIX2 -> INS CH1"},
        PageConfirmCase{"InsertSendToGeqOfABusyReturn",
                        &kInputInsertPatch,
                        false,
                        {{kInReturn, 4, 0, 7}},
                        0,
                        80,
                        4,
                        "Confirmation|Change Patch?\n[GEQIN1] : NONE -> INS CH5\n\nAD7 Already Patched to INS CH5"},
        PageConfirmCase{"OutputInsertSendToGeqOfABusyMonitor",
                        &kOutputInsertPatch,
                        false,
                        {{"kPatchMonitorInsertInput/kPatchIn", 0, 0, 3}},
                        0,
                        81,
                        36,
                        "Confirmation|Change Patch?\n[GEQIN2] : NONE -> INS MON L\n\nAD3 Already Patched to INS MON L"},
        PageConfirmCase{"OutputInsertSendAlways",
                        &kOutputInsertPatch,
                        true,
                        {},
                        0,
                        64,
                        0,
                        "Confirmation|Change Patch?\n[FX1L] : NONE -> INS MIX1"},
        PageConfirmCase{"OutputInsertReturnChange",
                        &kOutputInsertPatch,
                        false,
                        {{"kPatchOutInsertInput/kPatchIn", 0, 0, 1}},
                        1,
                        2,
                        0,
                        "Confirmation|Change Patch?\n[INS MIX1] : AD1 -> AD3"},
        PageConfirmCase{"OutputInsertReturnTakesAFedGeq",
                        &kOutputInsertPatch,
                        false,
                        {{"kPatchOutGEQSrc/kGEQIn", 0, 0, 93}},
                        1,
                        136,
                        37,
                        "Confirmation|Change Patch?\n[INS MON R] : NONE -> GEQOUT1\n\nGEQOUT1 Already Patched to INS MON L"}),
    [](const ::testing::TestParamInfo<PageConfirmCase> &info) { return std::string(info.param.name); });

// Row labels of the page windows once bound: the input channels by the pair mode, the output
// channels fixed, each in its rest colour.
struct LabelCase
{
    const char *name;
    const QUuid *addOn;
    // The value written to kSetupPairMode/kPairMode before the label is read.
    int pairMode;
    int row;
    const char *text;
    QColor colour;
};

void PrintTo(const LabelCase &c, std::ostream *os) { *os << c.name; }

class PageRowLabels : public PatchAddOns, public ::testing::WithParamInterface<LabelCase>
{
};

TEST_P(PageRowLabels, NameTheirChannels)
{
    const LabelCase &c = GetParam();
    QWidget *window = open(*c.addOn);
    ASSERT_NE(window, nullptr);
    // Written after the window opens, so the labels must follow a change and not only read the
    // mode at start.
    setValue("kSetupPairMode/kPairMode", 0, c.pairMode);
    QList<QFrame *> rows = window->findChildren<QFrame *>(QStringLiteral("baseFrameIn"));
    // Input-side windows name their rows baseFrameIn and output-side ones baseFrameOut; whichever
    // set is present is used.
    if (rows.isEmpty())
        rows = window->findChildren<QFrame *>(QStringLiteral("baseFrameOut"));
    ASSERT_GT(rows.size(), c.row);
    auto *label = rows.at(c.row)->findChild<QLabel *>(QStringLiteral("chDisplay"));
    ASSERT_NE(label, nullptr);
    // The label may change only after the window has handled the write, so the test waits for the
    // text and prints what it last showed.
    EXPECT_TRUE(waitFor([&] { return label->text() == QString::fromLatin1(c.text); })) << label->text().toStdString();
    EXPECT_EQ(label->palette().color(QPalette::WindowText), c.colour);
}

// The input rows' rest colour, also seen in the cursor-scroll test above.
const QColor kInputRest(167, 207, 211);

// Worked values: with pair mode 1 row 1 reads CH 25 and with 0 CH 2, while row 55 is STIN4R. The
// output insert rows are fixed: ST BR in orange, MONITOR C in white.
INSTANTIATE_TEST_SUITE_P(
    Windows, PageRowLabels,
    ::testing::Values(LabelCase{"DirectCh2", &kDirectOutPatch, 0, 1, "CH 2", kInputRest},
                      LabelCase{"DirectCh2Paired", &kDirectOutPatch, 1, 1, "CH 25", kInputRest},
                      LabelCase{"DirectStin4R", &kDirectOutPatch, 0, 55, "STIN4R", kInputRest},
                      LabelCase{"InsertInCh2Paired", &kInputInsertPatch, 1, 1, "CH 25", kInputRest},
                      LabelCase{"InsertInStin1L", &kInputInsertPatch, 0, 48, "STIN1L", kInputRest},
                      LabelCase{"InsertOutStBR", &kOutputInsertPatch, 1, 35, "ST BR", QColor(255, 150, 0)},
                      LabelCase{"InsertOutMonitorC", &kOutputInsertPatch, 0, 38, "MONITOR C", QColor(255, 255, 255)}),
    [](const ::testing::TestParamInfo<LabelCase> &info) { return std::string(info.param.name); });

// The cursor's row label shows the cursor colours from either grid. Leaving the right grid gives
// the input side's label its rest colour back (the output side keeps it); leaving the left grid
// keeps it on both sides.
struct HighlightCase
{
    const char *name;
    const QUuid *addOn;
    // Object name of the window's row frames.
    const char *rowFrame;
    // Whether leaving the returns grid gives the cursor row's label its rest colour back.
    bool clearedOnLeavingTheReturns;
};

void PrintTo(const HighlightCase &c, std::ostream *os) { *os << c.name; }

class InsertHighlight : public PatchAddOns, public ::testing::WithParamInterface<HighlightCase>
{
};

TEST_P(InsertHighlight, FollowsTheCursorOfBothGrids)
{
    const HighlightCase &c = GetParam();
    QWidget *window = open(*c.addOn);
    ASSERT_NE(window, nullptr);
    CGrid *left = grid(0);
    CGrid *right = grid(1);
    ASSERT_TRUE(left && right);
    const QList<QFrame *> rows = window->findChildren<QFrame *>(QString::fromLatin1(c.rowFrame));
    ASSERT_GT(rows.size(), 4);
    auto colour = [&](int row) {
        return rows.at(row)->findChild<QLabel *>(QStringLiteral("chDisplay"))->palette().color(QPalette::WindowText);
    };
    const QColor cursor(51, 102, 214);
    // Read before any key, so this is row 3's rest colour on either side.
    const QColor rest = colour(3);
    // Three Down keys in the returns grid move its cursor from row 0 to row 3.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(right, Qt::Key_Down);
    EXPECT_EQ(colour(3), cursor);
    // One key in the sends grid moves that grid's cursor to its row 1 and takes the cursor colour
    // off row 3, so one row label at a time shows it.
    QTest::keyClick(left, Qt::Key_Down);
    EXPECT_EQ(colour(1), cursor) << "the left grid's cursor moves from its own first row";
    EXPECT_EQ(colour(3), rest);
    for (int i = 0; i < 2; ++i)
        QTest::keyClick(left, Qt::Key_Down);
    EXPECT_EQ(colour(3), cursor);

    // A Leave event sent straight to each grid, with no real pointer movement.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(left, &leave);
    EXPECT_EQ(colour(3), cursor);
    QApplication::sendEvent(right, &leave);
    EXPECT_EQ(colour(3), c.clearedOnLeavingTheReturns ? rest : cursor);
    // Up then Down brings the sends grid's cursor back onto row 3.
    QTest::keyClick(left, Qt::Key_Up);
    QTest::keyClick(left, Qt::Key_Down);
    EXPECT_EQ(colour(3), cursor) << "coming back to the row highlights it again";
}

INSTANTIATE_TEST_SUITE_P(Windows, InsertHighlight,
                         ::testing::Values(HighlightCase{"InsertIn", &kInputInsertPatch, "baseFrameIn", true},
                                           HighlightCase{"InsertOut", &kOutputInsertPatch, "baseFrameOut", false}),
                         [](const ::testing::TestParamInfo<HighlightCase> &info) {
                             return std::string(info.param.name);
                         });

// The two grids and the row header keep one vertical position, whichever grid is scrolled; cursor
// keys scroll the grid they move in, so its cursor cell stays in view.
class InsertScrolling : public PatchAddOns, public ::testing::WithParamInterface<const QUuid *>
{
};

TEST_P(InsertScrolling, TheGridsAndTheRowHeaderScrollTogether)
{
    QWidget *window = open(*GetParam());
    ASSERT_NE(window, nullptr);
    CGrid *left = grid(0);
    CGrid *right = grid(1);
    const QList<QScrollArea *> areas = window->findChildren<QScrollArea *>();
    ASSERT_TRUE(left && right && areas.size() == 2);
    // The two scroll areas in the order findChildren gives them: the left grid's first.
    QScrollBar *leftBar = areas.at(0)->verticalScrollBar();
    QScrollBar *rightBar = areas.at(1)->verticalScrollBar();
    QWidget *rowHeader = window->findChildren<QFrame *>(QStringLiteral("baseFrameIn")).value(0);
    if (!rowHeader)
        rowHeader = window->findChildren<QFrame *>(QStringLiteral("baseFrameOut")).value(0);
    ASSERT_NE(rowHeader, nullptr);
    // The frames' parent is the row header that scrolls with the grids.
    rowHeader = rowHeader->parentWidget();
    // The returns grid must be taller than its view, or the scroll checks prove nothing.
    ASSERT_GT(rightBar->maximum(), 0);

    rightBar->setValue(rightBar->maximum());
    // Scrolling the right grid moves the left grid's bar to the same value.
    EXPECT_EQ(leftBar->value(), rightBar->maximum());
    EXPECT_EQ(rowHeader->y(), -rightBar->maximum());

    // One more Up than there are rows takes the left cursor to row 0 from any start, and scrolling
    // that grid brings both bars and the row header back to the top.
    QTest::keyClick(left, Qt::Key_Up);
    for (int i = 0; i < left->rows(); ++i)
        QTest::keyClick(left, Qt::Key_Up);
    EXPECT_EQ(leftBar->value(), 0);
    EXPECT_EQ(rightBar->value(), 0);
    EXPECT_EQ(rowHeader->y(), 0);

    // One Right key per column takes the cursor to the last column; its cell must then lie inside
    // the right viewport.
    for (int i = 0; i < right->cols(); ++i)
        QTest::keyClick(right, Qt::Key_Right);
    QRect last(0, 0, 0, 0);
    last.setRight(-1);
    last.setBottom(-1);
    right->index2PixelRect(QPoint(right->cols() - 1, 0), last);
    const int x = areas.at(1)->horizontalScrollBar()->value();
    EXPECT_GT(x, 0);
    EXPECT_LE(last.right() - x, areas.at(1)->viewport()->width());
}

INSTANTIATE_TEST_SUITE_P(Windows, InsertScrolling, ::testing::Values(&kInputInsertPatch, &kOutputInsertPatch),
                         [](const ::testing::TestParamInfo<const QUuid *> &info) {
                             return std::string(info.param == &kInputInsertPatch ? "InsertIn" : "InsertOut");
                         });

// A click on a patch window's library button opens the library window at the input (7) or output
// (8) patch library.
struct LibraryCase
{
    const char *name;
    const QUuid *addOn;
    int kind;
};

void PrintTo(const LibraryCase &c, std::ostream *os) { *os << c.name; }

class LibraryButtons : public PatchAddOns, public ::testing::WithParamInterface<LibraryCase>
{
};

TEST_P(LibraryButtons, OpenTheirPatchLibrary)
{
    const LibraryCase &c = GetParam();
    QWidget *window = open(*c.addOn);
    ASSERT_NE(window, nullptr);
    auto *button = window->findChild<COnOffButton *>(QStringLiteral("libraryButton"));
    ASSERT_NE(button, nullptr);
    // Only the request counts: the library window itself (and the pages it would open) stay shut.
    services.find = {};
    services.lastOpened = {};
    QTest::mouseClick(button, Qt::LeftButton);
    const QUuid library = QUuid::fromString(QStringLiteral("{2180E9EA-0D61-4604-BE33-6FCC71E6F521}"));
    // The library add-on's id with the library kind: 7 for the input-side windows, 8 for the
    // output-side ones.
    EXPECT_EQ(services.lastOpened, std::pair(library, c.kind));
}

// The direct-out and input insert windows open the input patch library, and the output insert
// window the output one.
INSTANTIATE_TEST_SUITE_P(Windows, LibraryButtons,
                         ::testing::Values(LibraryCase{"InputPatch", &kInputPatch, 7},
                                           LibraryCase{"OutputPatch", &kOutputPatch, 8},
                                           LibraryCase{"DirectOut", &kDirectOutPatch, 7},
                                           LibraryCase{"InputInsert", &kInputInsertPatch, 7},
                                           LibraryCase{"OutputInsert", &kOutputInsertPatch, 8}),
                         [](const ::testing::TestParamInfo<LibraryCase> &info) { return std::string(info.param.name); });

// Patching a channel's direct output to a destination that carries a bus replaces the bus: the
// console memory clears the destination's output-side selector.
TEST_F(PatchAddOns, ADirectOutputReplacesTheBusOfItsDestination)
{
    ASSERT_NE(open(kDirectOutPatch), nullptr);
    // MIX3 (value 3) on slot 2's output 5, which is channel 1, offset 4 on the output side.
    setValue("kPatchOutSlotOutSrc/kSlotOut1", 1, 3, 4);
    // Column 20 is slot 2's output 5 (16 + 4), and row 2 writes 2 + 37 = 39, channel 3's direct
    // output.
    click(20, 2);
    EXPECT_EQ(value("kPatchInSlotOutSrc/kSlotOut1", 1, 4), 39);
    // The output-side selector of the same destination is cleared, so the destination carries the
    // direct output alone.
    EXPECT_EQ(value("kPatchOutSlotOutSrc/kSlotOut1", 1, 4), 0);
}

} // namespace
