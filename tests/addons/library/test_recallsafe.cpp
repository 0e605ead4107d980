// The recall-safe window over the console memory API made offline, with real mouse input, and its
// add-on loaded through the shell's add-on loader.
#include "common/testpaths.h"
#include "widgets/controls/controlfixture.h"

#include "addons/common/formtable.h"
#include "addons/common/manifestcheck.h"
#include "imagemanifest.h"
#include "library/recallsafe/recallsafe.h"
#include "memapi/ieditorextensions.h"
#include "shell/igenericeditorplugininterface.h"
#include "shell/taddonlist.h"
#include "utilities/widgethelpers.h"
#include "widgets/controls/cgrid.h"
#include "widgets/controls/cnameeditor.h"
#include "widgets/controls/conoffbutton.h"

#include <QtCore/QFile>
#include <QtCore/QSet>
#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

#include <memory>

namespace {

using NSRecallSafe::RecallSafe;

// Tests the recall-safe window against an offline console memory API, driving it with real mouse
// and key events and reading the console values back through symbolic names. RecallSafeFixture
// opens a TestWindow on the fixture's api() and gives tests helpers that translate "element/param"
// names into addresses, read and write channel values, and click widgets or grid cells after
// scrolling them into view. The form table kForm is checked both against the window the test
// builds and against the window the shell's add-on loader creates. Each test that needs the window
// calls open() or bind() first, and the fixture drops the window before its own teardown. The
// AddOn fixture finds the editor among the discovered add-ons by comparing each one's class id
// with kRecallSafeEditor.
const QUuid kRecallSafeEditor{0x6DB05177, 0x93B1, 0x4D19, 0xB4, 0xB0, 0x8D, 0x8B, 0x12, 0x60, 0xAC, 0x5E};

// The window as the editor binds it; the add-on's own class stands in only for memapi().
class TestWindow : public RecallSafe
{
public:
    // Keeps the API pointer without taking ownership; the fixture that owns api() outlives every
    // window.
    explicit TestWindow(IMemAPI *api) : m_api(api) {}
    // RecallSafe reaches the console only through this override, so the test window can hand it
    // the fixture's offline API.
    IMemAPI *memapi() const override { return m_api; }
    // Binds the window the way the editor does: postInitialize first, then the window registers
    // itself with the API as a server. The generated rows such as input_ch_1 are found only after
    // this call.
    void bind()
    {
        postInitialize(-1);
        m_api->MAPI_assignServer(this, 0);
    }

private:
    IMemAPI *m_api;
};

// A translated symbolic name; -1 in both fields stays when the name is not found.
struct Address
{
    short element = -1, param = -1;
};

// Owns the window under test and adds name-based reads and writes plus real mouse input on top of
// ControlFixture.
class RecallSafeFixture : public controltest::ControlFixture
{
protected:
    void TearDown() override
    {
        // The window holds a pointer to the fixture's api(), so it is destroyed before the base
        // teardown.
        window.reset();
        controltest::ControlFixture::TearDown();
    }
    // Resolves one "element/param" name. The query array ends with a null-name row, so exactly one
    // name is translated per call.
    Address sym(const char *name)
    {
        // The API fills element and param into the first row in place.
        IMemAPI::TSymbolQuery rows[] = {{name}, {nullptr}};
        api().MAPI_translateSymbolicNames(rows);
        return {rows[0].element, rows[0].param};
    }
    // Reads one channel of a named value; each call translates the name again.
    int read(const char *name, int channel)
    {
        const Address a = sym(name);
        return value(a.element, a.param, short(channel));
    }
    // Writes one channel and fails the test at once unless the API returns S_OK.
    void write(const char *name, int channel, int v)
    {
        const Address a = sym(name);
        ASSERT_EQ(set(a.element, a.param, short(channel), v), S_OK);
    }
    // Replaces any earlier window, binds it, shows it and waits until it is exposed so that grabs
    // and clicks reach painted widgets.
    TestWindow &open()
    {
        window = std::make_unique<TestWindow>(&api());
        window->bind();
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return *window;
    }
    // Finds a named descendant anywhere under the window; names that repeat between the two tables
    // return the first match, which is why tests that need a specific table use formChild instead.
    template <class T = QWidget>
    T *child(const QString &name)
    {
        return window->findChild<T *>(name);
    }
    COnOffButton *button(const QString &name) { return child<COnOffButton>(name); }
    // Scrolls the widget into view inside its table and clicks its centre (or `at`).
    void click(QWidget *w, QPoint at = {-1, -1})
    {
        // Walks up to the nearest enclosing scroll area so that a row far down a table, such as
        // row 184 at y 2836, is scrolled on screen before the click.
        for (QWidget *p = w->parentWidget(); p; p = p->parentWidget())
            if (auto *view = qobject_cast<QScrollArea *>(p)) {
                view->ensureWidgetVisible(w, 0, 0);
                break;
            }
        // Lets the scroll take effect before the click is placed.
        QCoreApplication::processEvents();
        // A negative x in `at` selects the widget's centre.
        QTest::mouseClick(w, Qt::LeftButton, {}, at.x() < 0 ? w->rect().center() : at);
        // A button takes no new press while it shows its pressed frame after a release.
        if (auto *timer = w->findChild<QTimer *>(QStringLiteral("clickDelayTimer"), Qt::FindDirectChildrenOnly)) {
            // Waits until the direct-child delay timer stops, so that a second click in the same
            // test is not swallowed.
            ASSERT_TRUE(waitFor([timer] { return !timer->isActive(); }));
        }
    }
    // Clicks the centre of grid cell (column, row) after scrolling it into view.
    void clickCell(CGrid *grid, int column, int row)
    {
        QRect cell;
        grid->index2PixelRect(QPoint(column, row), cell);
        // The grid sits in the table's inner frame, which sits in the scroll area's viewport, so
        // the view is three parents up.
        auto *view = qobject_cast<QScrollArea *>(grid->parentWidget()->parentWidget()->parentWidget());
        // The cell rectangle is grid-relative; adding the grid's position gives coordinates in the
        // inner frame the view scrolls, with a 20-pixel vertical margin.
        if (view)
            view->ensureVisible(grid->x() + cell.center().x(), grid->y() + cell.center().y(), 0, 20);
        QCoreApplication::processEvents();
        // The click position is the cell centre in grid coordinates.
        QTest::mouseClick(grid, Qt::LeftButton, {}, cell.center());
    }
    void hover(CGrid *grid, int column, int row)
    {
        QRect cell;
        // Cell geometry comes from the grid itself, so the move lands inside (column, row)
        // whatever the cell size.
        grid->index2PixelRect(QPoint(column, row), cell);
        // A move without a button, as the pointer passing over the grid delivers it.
        QMouseEvent move(QEvent::MouseMove, cell.center(), grid->mapToGlobal(cell.center()), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        // Delivered synchronously, so the grid has handled the move when this returns; the tests
        // still wait for the window's cursor row to change.
        QApplication::sendEvent(grid, &move);
    }
    // Reset in TearDown and replaced by each open().
    std::unique_ptr<TestWindow> window;
};

// --- the form -----------------------------------------------------------------------------------

struct FormRow
{
    // Object name as the form gives it; the same name can occur once per table.
    const char *name;
    // Expected Qt class name as reported by the meta-object.
    const char *cls;
    // Name of the form parent; for an inner table frame this is the frame that holds the scroll
    // view (see formChild).
    const char *parent;
    // Expected geometry in the parent's coordinates after binding.
    QRect geometry;
    // The leading two hex digits agree with the channel the switch tests use, e.g. "48" with
    // channel 0x48 for ha_safe_onoff_65.
    const char *address; // "" none
};

// One parameterised Form test runs per row. The rows under "Generated rows." exist only after
// binding.
const FormRow kForm[] = {
    {"background", "QFrame", "RecallSafe", {0, 0, 695, 514}, ""},
    {"dca_1", "COnOffButton", "background", {561, 106, 37, 11}, "00kSetupRecallSafeDCA/kRecallSafeOn"},
    {"dca_8", "COnOffButton", "background", {561, 211, 37, 11}, "07kSetupRecallSafeDCA/kRecallSafeOn"},
    {"dca_name", "COnOffButton", "background", {561, 226, 37, 20}, "01kSetupRecallSafeMuteMaster/kRecallSafeOn"},
    {"geq_1", "COnOffButton", "background", {600, 106, 37, 11}, "00kSetupRecallSafeGEQ/kRecallSafeOn"},
    {"geq_12", "COnOffButton", "background", {600, 271, 37, 11}, "0BkSetupRecallSafeGEQ/kRecallSafeOn"},
    {"eff_1", "COnOffButton", "background", {639, 106, 51, 11}, "00kSetupRecallSafeEffect/kRecallSafeOn"},
    {"eff_8", "COnOffButton", "background", {639, 211, 51, 11}, "07kSetupRecallSafeEffect/kRecallSafeOn"},
    {"midiremote_a", "COnOffButton", "background", {595, 379, 11, 16}, "00kSetupRecallSafeMIDIRemote/kRecallSafeOn"},
    {"midiremote_d", "COnOffButton", "background", {646, 379, 11, 16}, "03kSetupRecallSafeMIDIRemote/kRecallSafeOn"},
    {"mutemaster", "COnOffButton", "background", {585, 330, 81, 11}, "00kSetupRecallSafeMuteMaster/kRecallSafeOn"},
    {"plugin_1", "COnOffButton", "background", {595, 434, 11, 16}, "04kSetupRecallSafeMIDIRemote/kRecallSafeOn"},
    {"plugin_4", "COnOffButton", "background", {646, 434, 11, 16}, "07kSetupRecallSafeMIDIRemote/kRecallSafeOn"},
    {"other_set_all", "COnOffButton", "background", {657, 478, 35, 11}, ""},
    {"other_clr_all", "COnOffButton", "background", {657, 493, 35, 11}, ""},
    {"input_set_all_ha_safe_onoff", "COnOffButton", "background", {91, 478, 20, 11}, ""},
    {"input_clr_all_ha_safe_onoff", "COnOffButton", "background", {91, 493, 20, 11}, ""},
    {"input_set_all_ch_safe_onoff", "COnOffButton", "background", {112, 478, 20, 11}, ""},
    {"input_clr_all_ch_safe_onoff", "COnOffButton", "background", {112, 493, 20, 11}, ""},
    {"input_set_all_all", "COnOffButton", "background", {134, 478, 28, 11}, ""},
    {"input_clr_all_all", "COnOffButton", "background", {134, 493, 28, 11}, ""},
    {"input_set_all_att", "COnOffButton", "background", {164, 478, 13, 11}, ""},
    {"input_clr_all_mixsend", "COnOffButton", "background", {254, 493, 13, 11}, ""},
    {"output_set_all_ch_safe_onoff", "COnOffButton", "background", {383, 478, 20, 11}, ""},
    {"output_clr_all_ch_safe_onoff", "COnOffButton", "background", {383, 493, 20, 11}, ""},
    {"output_set_all_all", "COnOffButton", "background", {405, 478, 28, 11}, ""},
    {"output_set_all_eq", "COnOffButton", "background", {435, 478, 13, 11}, ""},
    {"output_clr_all_fader", "COnOffButton", "background", {480, 493, 13, 11}, ""},
    {"output_set_all_chtomix", "COnOffButton", "background", {517, 478, 13, 11}, ""},
    {"output_frame", "QFrame", "background", {294, 106, 253, 371}, ""},
    {"output_frame_2", "QFrame", "output_frame", {0, 0, 256, 557}, ""},
    {"output_labels_frame", "QFrame", "output_frame_2", {0, 0, 111, 570}, ""},
    {"output_safe_cGrid", "CGrid", "output_frame_2", {111, 2, 125, 554},
     "FEkSetupRecallSafeMix/kRecallSafeMode;08FEkSetupRecallSafeMatrix/kRecallSafeMode;"
     "04FEkSetupRecallSafeStereo/kRecallSafeMode"},
    {"input_frame", "QFrame", "background", {3, 106, 282, 370}, ""},
    {"input_frame_2", "QFrame", "input_frame", {0, 0, 286, 2849}, ""},
    {"input_labels_frame", "QFrame", "input_frame_2", {0, 0, 134, 2861}, ""},
    {"input_safe_cGrid", "CGrid", "input_frame_2", {132, 1, 132, 2848}, "FEkSetupRecallSafeIn/kRecallSafeMode"},
    // Generated rows.
    {"input_ch_1", "QLabel", "input_labels_frame", {2, 1, 45, 13}, ""},
    {"input_ch_184", "QLabel", "input_labels_frame", {2, 2836, 45, 13}, ""},
    {"ha_safe_onoff_65", "COnOffButton", "input_labels_frame", {89, 993, 20, 13},
     "48kSetupRecallSafeHA/kRecallSafeOn"},
    {"ha_safe_onoff_120", "COnOffButton", "input_labels_frame", {89, 1844, 20, 13},
     "7FkSetupRecallSafeHA/kRecallSafeOn"},
    {"ha_safe_onoff_121", "COnOffButton", "input_labels_frame", {89, 1861, 20, 13},
     "00kSetupRecallSafeHA/kRecallSafeOn"},
    {"ha_safe_onoff_184", "COnOffButton", "input_labels_frame", {89, 2836, 20, 13},
     "3FkSetupRecallSafeHA/kRecallSafeOn"},
    {"chsafe_onoff_64", "COnOffButton", "input_labels_frame", {110, 976, 20, 13},
     "3FkSetupRecallSafeIn/kRecallSafeOn"},
    {"output_ch_36", "QLabel", "output_labels_frame", {2, 543, 45, 13}, ""},
};

// The widget `row` names under the window whose parent is `parent` (names repeat between the tables).
QWidget *formChild(QWidget *window, const FormRow &row)
{
    // findChildren searches recursively, so widgets in both tables with the same name are all
    // candidates.
    for (QWidget *w : window->findChildren<QWidget *>(QString::fromLatin1(row.name))) {
        QWidget *p = w->parentWidget();
        // A table's inner frame sits in the scroll view's viewport: its form parent is the view's frame.
        if (auto *view = p ? qobject_cast<QScrollArea *>(p->parentWidget()) : nullptr)
            p = view->parentWidget();
        // Returns the first candidate whose adjusted parent has the expected name; with
        // input_frame_2, whose parent is the viewport, the scroll area's parent input_frame is
        // compared.
        if (p && p->objectName() == QLatin1String(row.parent))
            return w;
    }
    // Null when no widget with that name sits under that parent, for example before the generated
    // rows exist.
    return nullptr;
}

// Reads the "namedAddress" property; an empty string stands for a widget without one, matching the
// "" rows of kForm.
QString addressOf(QWidget *w)
{
    const QVariant v = w->property("namedAddress");
    return v.isValid() ? v.toString() : QString();
}

// Runs RowIsTheCreatedTree once per kForm row.
class Form : public RecallSafeFixture, public ::testing::WithParamInterface<FormRow>
{
};

// Named addresses as the form sets them: binding replaces a parsed address's text.
TEST_P(Form, RowIsTheCreatedTree)
{
    // The row is copied so its strings and rect stay valid through the test.
    const FormRow row = GetParam();
    window = std::make_unique<TestWindow>(&api());
    // Before binding only the rows the form itself creates are present; generated rows return null
    // here and are skipped.
    if (QWidget *unbound = formChild(window.get(), row)) {
        // The address text is compared only before bind(), because binding replaces it.
        EXPECT_EQ(addressOf(unbound), QString::fromLatin1(row.address));
    }
    window->bind();
    // Looked up again after binding, since generated rows appear only then.
    QWidget *w = formChild(window.get(), row);
    ASSERT_NE(w, nullptr) << row.name;
    EXPECT_STREQ(w->metaObject()->className(), row.cls);
    // Geometry is compared in the parent's coordinates, as kForm lists it.
    EXPECT_EQ(w->geometry(), row.geometry);
}

// Each instance is named by its widget name, which is why kForm names must be valid test-name
// characters.
INSTANTIATE_TEST_SUITE_P(RecallSafe, Form, ::testing::ValuesIn(kForm),
                         [](const auto &info) { return std::string(info.param.name); });

// --- rows, labels and the grids ---------------------------------------------------------------------

// The panel's picture heads every column of both grids (upright names over the 13-pixel columns)
// and the tables' label columns, right above the tables.
TEST_F(RecallSafeFixture, ThePictureHeadsEveryColumnOfBothGrids)
{
    open();
    // The panel picture has the same 695 × 514 size as the background frame in kForm.
    const QPixmap picture = NS_Utilities::loadPixmap(QStringLiteral("kalo_recl_bak_win_image.png"));
    ASSERT_EQ(picture.deviceIndependentSize().toSize(), QSize(695, 514));
    auto *panel = child<QFrame>(QStringLiteral("background"));
    ASSERT_NE(panel, nullptr);
    // The grab is in panel coordinates, so button geometries from the same panel index it
    // directly.
    const QImage shot = panel->grab().toImage();
    // Columns of a grid by their set-all buttons, which stand under them.
    auto over = [&](const char *button) {
        // A set-all button's geometry gives the x range of the column it stands under.
        const QRect b = child<QWidget>(QLatin1String(button))->geometry();
        // y 40 to 103 is the heading band, ending just above the tables that start at y 106.
        return QRect(b.left(), 40, b.width(), 64);
    };
    addontest::expectHeadingCells(shot, over("input_set_all_att"), over("input_set_all_eq"), "input columns");
    addontest::expectHeadingCells(shot, over("input_set_all_fader"), over("input_set_all_mixsend"), "input columns");
    addontest::expectHeadingCells(shot, over("output_set_all_eq"), over("output_set_all_comp"), "output columns");
    addontest::expectHeadingCells(shot, over("output_set_all_tomatrix"), over("output_set_all_chtomix"), "output columns");
    // The label-column heading strip at (3, 92) must hold drawn content, not one flat colour.
    EXPECT_FALSE(addontest::isSingleColour(shot.copy(QRect(3, 92, 130, 12)))) << "input label columns";
}

TEST_F(RecallSafeFixture, TablesHaveTheirRowsAndLabels)
{
    open();
    // 184 input rows: 48 CH, 8 STIN, 8 FXRTN, 48 AD, 8 AD stereo and 64 ExtHA.
    ASSERT_EQ(window->inputLabels().size(), 184u);
    // 36 output rows: 24 MIX, 8 MTRX and 4 stereo.
    ASSERT_EQ(window->outputLabels().size(), 36u);
    EXPECT_EQ(window->input_safe_cGrid->rows(), 184);
    EXPECT_EQ(window->input_safe_cGrid->cols(), 8);
    EXPECT_EQ(window->output_safe_cGrid->rows(), 36);
    EXPECT_EQ(window->output_safe_cGrid->cols(), 7);
    // Pairs of row index and expected label text covering the first and last row of each block.
    const std::pair<int, const char *> inputs[] = {{0, "CH 1"},     {1, "CH 2"},       {47, "CH 48"},
                                                   {48, "STIN1L"},  {55, "STIN4R"},    {56, "FXRTN1L"},
                                                   {63, "FXRTN4R"}, {64, "AD 1"},      {111, "AD48"},
                                                   {112, "AD1L"},   {119, "AD4R"},     {120, "ExtHA1-1"},
                                                   {127, "ExtHA1-8"}, {183, "ExtHA8-8"}};
    for (auto [row, text] : inputs)
        EXPECT_EQ(window->inputLabels()[size_t(row)]->text(), QLatin1String(text)) << row;
    const std::pair<int, const char *> outputs[] = {{0, "MIX 1"}, {23, "MIX24"}, {24, "MTRX1"},
                                                    {31, "MTRX8"}, {32, "ST AL"}, {35, "ST BR"}};
    for (auto [row, text] : outputs)
        EXPECT_EQ(window->outputLabels()[size_t(row)]->text(), QLatin1String(text)) << row;
    // Every row lines up with its grid row.
    for (int r : {0, 3, 4, 63, 64, 183}) {
        QRect cell;
        window->input_safe_cGrid->index2PixelRect(QPoint(0, r), cell);
        // The grid's y plus the cell top must equal the window's row position, so labels and
        // switches line up with grid rows.
        EXPECT_EQ(window->input_safe_cGrid->y() + cell.top(), RecallSafe::getButtonPos(r)) << r;
    }
}

TEST_F(RecallSafeFixture, VerticalPairModeRelabelsTheInputs)
{
    open();
    // Setting pair mode to 1 interleaves channel pairs: row 1 shows CH 25 and row 2 shows CH 2.
    write("kSetupPairMode/kPairMode", 0, 1);
    // The label update arrives asynchronously after the write, hence the wait.
    ASSERT_TRUE(waitFor([&] { return window->inputLabels()[1]->text() == QLatin1String("CH 25"); }));
    EXPECT_EQ(window->inputLabels()[2]->text(), QLatin1String("CH 2"));
    // Rows from 48 on keep their names; only the CH block is relabelled.
    EXPECT_EQ(window->inputLabels()[48]->text(), QLatin1String("STIN1L"));
}

TEST_F(RecallSafeFixture, DisabledCellsAreTheEffectReturnDynamicsAndThePorts)
{
    open();
    CGrid *in = window->input_safe_cGrid;
    CGrid *out = window->output_safe_cGrid;
    for (int r = 0; r < 184; ++r)
        for (int c = 0; c < 8; ++c) {
            // Rows 64 to 183 (the AD and ExtHA rows) are disabled in every column; rows 56 to 63,
            // the FXRTN rows, lose columns 3 to 5 only.
            const bool disabled = r >= 64 || (r >= 56 && c >= 3 && c <= 5);
            EXPECT_EQ(in->isCellDisabled(c, r), disabled) << c << "," << r;
        }
    for (int r = 0; r < 36; ++r)
        for (int c = 0; c < 7; ++c) {
            // Output rows 24 to 31 are the MTRX rows; column 5 is disabled there, and column 6
            // from row 24 to the last row, which takes in the stereo rows.
            const bool disabled = (c == 5 && r >= 24 && r < 32) || (c == 6 && r >= 24);
            EXPECT_EQ(out->isCellDisabled(c, r), disabled) << c << "," << r;
        }
}

// A click on a grid cell toggles that column's bit of the row's mode word.
struct CellCase
{
    // Selects the input grid when true, the output grid otherwise.
    bool input;
    int column, row;
    const char *element;
    // Channel of the element that the grid row maps to; output row 24 is matrix channel 0 and row
    // 35 is stereo channel 3.
    int channel;
    // The mode-word bit the column toggles; columns and bits differ in places, e.g. input column 5
    // is bit 6 and output column 4 is bit 3.
    int bit;
};

class Cells : public RecallSafeFixture, public ::testing::WithParamInterface<CellCase>
{
};

TEST_P(Cells, ClickTogglesTheBit)
{
    const CellCase c = GetParam();
    open();
    // Starting from 0 makes the first click's expected value exactly 1 << bit.
    write(c.element, c.channel, 0);
    CGrid *grid = c.input ? window->input_safe_cGrid : window->output_safe_cGrid;
    clickCell(grid, c.column, c.row);
    // On failure the streamed read shows which bit was toggled instead.
    ASSERT_TRUE(waitFor([&] { return read(c.element, c.channel) == (1 << c.bit); }))
        << read(c.element, c.channel);
    // A second click on the same cell clears the bit again.
    clickCell(grid, c.column, c.row);
    ASSERT_TRUE(waitFor([&] { return read(c.element, c.channel) == 0; }));
}

INSTANTIATE_TEST_SUITE_P(
    RecallSafe, Cells,
    ::testing::Values(CellCase{true, 0, 0, "kSetupRecallSafeIn/kRecallSafeMode", 0, 0},
                      CellCase{true, 1, 0, "kSetupRecallSafeIn/kRecallSafeMode", 0, 1},
                      CellCase{true, 3, 5, "kSetupRecallSafeIn/kRecallSafeMode", 5, 3},
                      CellCase{true, 5, 0, "kSetupRecallSafeIn/kRecallSafeMode", 0, 6},
                      CellCase{true, 6, 0, "kSetupRecallSafeIn/kRecallSafeMode", 0, 5},
                      CellCase{true, 7, 63, "kSetupRecallSafeIn/kRecallSafeMode", 63, 7},
                      CellCase{false, 0, 0, "kSetupRecallSafeMix/kRecallSafeMode", 0, 0},
                      CellCase{false, 3, 0, "kSetupRecallSafeMix/kRecallSafeMode", 0, 4},
                      CellCase{false, 4, 23, "kSetupRecallSafeMix/kRecallSafeMode", 23, 3},
                      CellCase{false, 4, 24, "kSetupRecallSafeMatrix/kRecallSafeMode", 0, 3},
                      CellCase{false, 6, 5, "kSetupRecallSafeMix/kRecallSafeMode", 5, 6},
                      CellCase{false, 1, 35, "kSetupRecallSafeStereo/kRecallSafeMode", 3, 1}),
    [](const auto &info) {
        // Test names combine the grid side, column and row, e.g. OutputCol1Row35.
        return std::string(info.param.input ? "Input" : "Output") + "Col" + std::to_string(info.param.column) + "Row"
               + std::to_string(info.param.row);
    });

// A set button sets one column's bit on every enabled row and nothing else; one undo clears it all.
struct ColumnCase
{
    // Object name of the set-all button clicked.
    const char *set;
    int bit;
    const char *element;
    // 56 for the input columns that rows 56 to 63 disable; 0 for an element the column never
    // reaches.
    int firstDisabled; // channels of the element at or above this keep the bit clear; -1 none
};

class Columns : public RecallSafeFixture, public ::testing::WithParamInterface<ColumnCase>
{
};

TEST_P(Columns, SetAllThenOneUndo)
{
    const ColumnCase c = GetParam();
    open();
    // The channel count comes from the API for the resolved element, so each case clears every
    // channel of its element.
    const int channels = api().MAPI_getNumChannels(sym(c.element).element);
    for (int ch = 0; ch < channels; ++ch)
        write(c.element, ch, 0);
    // The undo count is taken after the clearing writes, so only the click's undo steps are
    // counted.
    const qsizetype undos = undoCount();
    click(button(QString::fromLatin1(c.set)));
    // When firstDisabled is 0 nothing is expected to change, so the wait ends at once.
    ASSERT_TRUE(waitFor([&] { return read(c.element, 0) == (1 << c.bit) || c.firstDisabled == 0; }));
    for (int ch = 0; ch < channels; ++ch) {
        // A channel is expected on when no channel is disabled or it lies below the first disabled
        // one.
        const bool on = c.firstDisabled < 0 || ch < c.firstDisabled;
        EXPECT_EQ(read(c.element, ch), on ? (1 << c.bit) : 0) << ch;
    }
    // All channels the click sets form one undo step, even when the step changes nothing in this
    // element.
    EXPECT_EQ(undoCount(), undos + 1);
    // Undo is skipped where the element was never touched, since another element's change would be
    // undone.
    if (c.firstDisabled != 0) {
        // Passing true asks the API to undo; every channel of the element must read 0 again.
        ASSERT_EQ(api().MAPI_performUndoRedo(true), S_OK);
        for (int ch = 0; ch < channels; ++ch)
            EXPECT_EQ(read(c.element, ch), 0) << ch;
    }
}

INSTANTIATE_TEST_SUITE_P(
    RecallSafe, Columns,
    ::testing::Values(ColumnCase{"input_set_all_all", 0, "kSetupRecallSafeIn/kRecallSafeMode", -1},
                      ColumnCase{"input_set_all_gate", 3, "kSetupRecallSafeIn/kRecallSafeMode", 56},
                      ColumnCase{"input_set_all_comp", 4, "kSetupRecallSafeIn/kRecallSafeMode", 56},
                      ColumnCase{"input_set_all_delay", 6, "kSetupRecallSafeIn/kRecallSafeMode", 56},
                      ColumnCase{"input_set_all_fader", 5, "kSetupRecallSafeIn/kRecallSafeMode", -1},
                      ColumnCase{"input_set_all_mixsend", 7, "kSetupRecallSafeIn/kRecallSafeMode", -1},
                      ColumnCase{"output_set_all_delay", 4, "kSetupRecallSafeMix/kRecallSafeMode", -1},
                      ColumnCase{"output_set_all_fader", 3, "kSetupRecallSafeMatrix/kRecallSafeMode", -1},
                      ColumnCase{"output_set_all_tomatrix", 5, "kSetupRecallSafeMix/kRecallSafeMode", -1},
                      ColumnCase{"output_set_all_tomatrix", 5, "kSetupRecallSafeMatrix/kRecallSafeMode", 0},
                      ColumnCase{"output_set_all_tomatrix", 5, "kSetupRecallSafeStereo/kRecallSafeMode", -1},
                      ColumnCase{"output_set_all_chtomix", 6, "kSetupRecallSafeStereo/kRecallSafeMode", 0}),
    [](const auto &info) { return std::string(info.param.set) + "_" + std::to_string(info.index); });

TEST_F(RecallSafeFixture, ClearAllClearsOneColumnInOneUndoStep)
{
    open();
    // Every bit but "all", which the console keeps alone.
    for (int ch = 0; ch < 56; ++ch)
        write("kSetupRecallSafeIn/kRecallSafeMode", ch, 0xFE);
    // Counted after the 56 writes that preset bits 1 to 7 to 0xFE.
    const qsizetype undos = undoCount();
    click(button(QStringLiteral("input_clr_all_att")));
    // Clearing the att column removes bit 1: 0xFE with bit 1 cleared is 0xFC. Channel 55, the last
    // one written, is the one waited for.
    ASSERT_TRUE(waitFor([&] { return read("kSetupRecallSafeIn/kRecallSafeMode", 55) == 0xFC; }));
    EXPECT_EQ(read("kSetupRecallSafeIn/kRecallSafeMode", 0), 0xFC);
    EXPECT_EQ(undoCount(), undos + 1);
    // One undo restores all 56 channels to 0xFE.
    ASSERT_EQ(api().MAPI_performUndoRedo(true), S_OK);
    EXPECT_EQ(read("kSetupRecallSafeIn/kRecallSafeMode", 0), 0xFE);
    EXPECT_EQ(read("kSetupRecallSafeIn/kRecallSafeMode", 55), 0xFE);
}

// --- safe switches ------------------------------------------------------------------------------

struct SwitchCase
{
    const char *button;
    const char *address;
    int channel;
    const char *parent;
};

class Switches : public RecallSafeFixture, public ::testing::WithParamInterface<SwitchCase>
{
};

TEST_P(Switches, ClickSetsAndClears)
{
    const SwitchCase c = GetParam();
    open();
    write(c.address, c.channel, 0);
    // A FormRow built from only a name and a parent, since formChild reads no other field.
    auto *b = static_cast<COnOffButton *>(formChild(window.get(), {c.button, "", c.parent, {}, ""}));
    ASSERT_NE(b, nullptr);
    // dca_name is lit while its value is 0.
    const bool inverted = QLatin1String(c.button) == QLatin1String("dca_name");
    // Waits for the initial state after the write of 0 so the first click starts from a known
    // value.
    ASSERT_TRUE(waitFor([&] { return b->isChecked() == inverted; }));
    click(b);
    // Both the stored value and the button's look must follow the click.
    ASSERT_TRUE(waitFor([&] { return read(c.address, c.channel) == 1 && b->isChecked() != inverted; }))
        << read(c.address, c.channel);
    click(b);
    ASSERT_TRUE(waitFor([&] { return read(c.address, c.channel) == 0 && b->isChecked() == inverted; }));
}

INSTANTIATE_TEST_SUITE_P(
    RecallSafe, Switches,
    ::testing::Values(SwitchCase{"chsafe_onoff_1", "kSetupRecallSafeIn/kRecallSafeOn", 0, "input_labels_frame"},
                      SwitchCase{"chsafe_onoff_64", "kSetupRecallSafeIn/kRecallSafeOn", 63, "input_labels_frame"},
                      SwitchCase{"chsafe_onoff_24", "kSetupRecallSafeMix/kRecallSafeOn", 23, "output_labels_frame"},
                      SwitchCase{"chsafe_onoff_25", "kSetupRecallSafeMatrix/kRecallSafeOn", 0, "output_labels_frame"},
                      SwitchCase{"chsafe_onoff_32", "kSetupRecallSafeMatrix/kRecallSafeOn", 7, "output_labels_frame"},
                      SwitchCase{"chsafe_onoff_33", "kSetupRecallSafeStereo/kRecallSafeOn", 0, "output_labels_frame"},
                      SwitchCase{"chsafe_onoff_36", "kSetupRecallSafeStereo/kRecallSafeOn", 3, "output_labels_frame"},
                      SwitchCase{"ha_safe_onoff_65", "kSetupRecallSafeHA/kRecallSafeOn", 0x48, "input_labels_frame"},
                      SwitchCase{"ha_safe_onoff_120", "kSetupRecallSafeHA/kRecallSafeOn", 0x7F, "input_labels_frame"},
                      SwitchCase{"ha_safe_onoff_121", "kSetupRecallSafeHA/kRecallSafeOn", 0x00, "input_labels_frame"},
                      SwitchCase{"ha_safe_onoff_184", "kSetupRecallSafeHA/kRecallSafeOn", 0x3F, "input_labels_frame"},
                      SwitchCase{"dca_1", "kSetupRecallSafeDCA/kRecallSafeOn", 0, "background"},
                      SwitchCase{"dca_8", "kSetupRecallSafeDCA/kRecallSafeOn", 7, "background"},
                      SwitchCase{"geq_12", "kSetupRecallSafeGEQ/kRecallSafeOn", 11, "background"},
                      SwitchCase{"eff_8", "kSetupRecallSafeEffect/kRecallSafeOn", 7, "background"},
                      SwitchCase{"midiremote_a", "kSetupRecallSafeMIDIRemote/kRecallSafeOn", 0, "background"},
                      SwitchCase{"midiremote_d", "kSetupRecallSafeMIDIRemote/kRecallSafeOn", 3, "background"},
                      SwitchCase{"plugin_1", "kSetupRecallSafeMIDIRemote/kRecallSafeOn", 4, "background"},
                      SwitchCase{"plugin_4", "kSetupRecallSafeMIDIRemote/kRecallSafeOn", 7, "background"},
                      SwitchCase{"mutemaster", "kSetupRecallSafeMuteMaster/kRecallSafeOn", 0, "background"},
                      SwitchCase{"dca_name", "kSetupRecallSafeMuteMaster/kRecallSafeOn", 1, "background"}),
    [](const auto &info) { return std::string(info.param.button); });

TEST_F(RecallSafeFixture, OtherSetAllSwitchesTheThirtySevenAndOneUndoRestoresThem)
{
    open();
    // A run of consecutive channels of one on/off value that other_set_all covers.
    struct Group
    {
        const char *address;
        int first, count;
    };
    // 8 + 12 + 8 + 8 + 1 = 37 switches in all; MuteMaster only at channel 0.
    const Group groups[] = {{"kSetupRecallSafeDCA/kRecallSafeOn", 0, 8},
                            {"kSetupRecallSafeGEQ/kRecallSafeOn", 0, 12},
                            {"kSetupRecallSafeEffect/kRecallSafeOn", 0, 8},
                            {"kSetupRecallSafeMIDIRemote/kRecallSafeOn", 0, 8},
                            {"kSetupRecallSafeMuteMaster/kRecallSafeOn", 0, 1}};
    QString failed;
    // Returns false at the first channel whose value differs from v and records it in `failed` for
    // the assertion message.
    auto all = [&](int v) {
        for (const Group &g : groups)
            for (int ch = g.first; ch < g.first + g.count; ++ch)
                if (read(g.address, ch) != v) {
                    failed = QStringLiteral("%1 %2").arg(QLatin1String(g.address)).arg(ch);
                    return false;
                }
        return true;
    };
    // MuteMaster channel 1 is dca_name; preset to 1, it must keep that value through both set all
    // and clear all.
    write("kSetupRecallSafeMuteMaster/kRecallSafeOn", 1, 1);
    const qsizetype undos = undoCount();
    click(button(QStringLiteral("other_set_all")));
    ASSERT_TRUE(waitFor([&] { return all(1); })) << failed.toStdString();
    EXPECT_EQ(read("kSetupRecallSafeMuteMaster/kRecallSafeOn", 1), 1); // dca_name is not one of them
    // The 37 writes form one undo step.
    EXPECT_EQ(undoCount(), undos + 1);
    ASSERT_EQ(api().MAPI_performUndoRedo(true), S_OK);
    // Undo returns all 37 to 0, their value before the click.
    EXPECT_TRUE(all(0));
    click(button(QStringLiteral("other_set_all")));
    ASSERT_TRUE(waitFor([&] { return all(1); }));
    click(button(QStringLiteral("other_clr_all")));
    ASSERT_TRUE(waitFor([&] { return all(0); }));
    EXPECT_EQ(read("kSetupRecallSafeMuteMaster/kRecallSafeOn", 1), 1);
}

struct GroupCase
{
    const char *set, *clear;
    const char *address;
    // Channels the set button must turn on and the clear button off.
    std::vector<int> channels;
    // Channels of the same element the set button must leave at 0.
    std::vector<int> untouched;
};

class Groups : public RecallSafeFixture, public ::testing::WithParamInterface<GroupCase>
{
};

TEST_P(Groups, SetAllAndClearAllEachOneUndoStep)
{
    const GroupCase c = GetParam();
    open();
    // True when every listed channel reads v; an empty list is trivially true.
    auto all = [&](const std::vector<int> &channels, int v) {
        for (int ch : channels)
            if (read(c.address, ch) != v)
                return false;
        return true;
    };
    const qsizetype undos = undoCount();
    click(button(QString::fromLatin1(c.set)));
    ASSERT_TRUE(waitFor([&] { return all(c.channels, 1); }));
    // Channels 0x40 to 0x47 of the head-amp value stay 0, as they have no row in the table.
    EXPECT_TRUE(all(c.untouched, 0));
    EXPECT_EQ(undoCount(), undos + 1);
    click(button(QString::fromLatin1(c.clear)));
    ASSERT_TRUE(waitFor([&] { return all(c.channels, 0); }));
    // Set all and clear all each add one undo step.
    EXPECT_EQ(undoCount(), undos + 2);
    // Undoing the clear brings back the set state.
    ASSERT_EQ(api().MAPI_performUndoRedo(true), S_OK);
    EXPECT_TRUE(all(c.channels, 1));
}

// Inclusive range: range(0, 0x3F) gives 64 values.
std::vector<int> range(int first, int last)
{
    std::vector<int> v;
    for (int i = first; i <= last; ++i)
        v.push_back(i);
    return v;
}

// The head-amp rows 65 to 120 use channels 0x48 to 0x7F (56 each) and rows 121 to 184 use 0x00 to
// 0x3F (64 each), so one button reaches both runs.
INSTANTIATE_TEST_SUITE_P(
    RecallSafe, Groups,
    ::testing::Values(GroupCase{"input_set_all_ha_safe_onoff", "input_clr_all_ha_safe_onoff",
                                "kSetupRecallSafeHA/kRecallSafeOn", range(0, 0x3F), range(0x40, 0x47)},
                      GroupCase{"input_set_all_ha_safe_onoff", "input_clr_all_ha_safe_onoff",
                                "kSetupRecallSafeHA/kRecallSafeOn", range(0x48, 0x7F), {}},
                      GroupCase{"input_set_all_ch_safe_onoff", "input_clr_all_ch_safe_onoff",
                                "kSetupRecallSafeIn/kRecallSafeOn", range(0, 63), {}},
                      GroupCase{"output_set_all_ch_safe_onoff", "output_clr_all_ch_safe_onoff",
                                "kSetupRecallSafeMix/kRecallSafeOn", range(0, 23), {}},
                      GroupCase{"output_set_all_ch_safe_onoff", "output_clr_all_ch_safe_onoff",
                                "kSetupRecallSafeStereo/kRecallSafeOn", range(0, 3), {}}),
    [](const auto &info) { return std::string(info.param.set) + "_" + std::to_string(info.index); });

// --- head-amp buttons of the channels --------------------------------------------------------------

TEST_F(RecallSafeFixture, ChannelHeadAmpButtonFollowsTheInputPatch)
{
    // Unit 2 hangs on port 3; channel 5 patched to that port's input 4 (patch 57 + 8 x 2 + 4).
    for (int u = 0; u < api().MAPI_getNumChannels(sym("kSetupXR412/kXR412Port").element); ++u)
        write("kSetupXR412/kXR412Port", u, 0);
    // 57 + 16 + 4 = 77, the patch value the existing comment builds for port 3, input 4.
    write("kPatchInInput/kPatchIn", 5, 57 + 16 + 4);
    // The window is opened after the patch write so it starts from that state; unit 2 is not yet
    // on port 3, so the button is hidden.
    open();
    auto *b = static_cast<COnOffButton *>(formChild(window.get(), {"ha_safe_onoff_6", "", "input_labels_frame", {}, ""}));
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->isHidden());
    // Putting unit 2 on port 3 makes the channel's patch land on a head amp and shows the button.
    write("kSetupXR412/kXR412Port", 2, 3);
    ASSERT_TRUE(waitFor([&] { return b->isVisible(); }));
    // 0x14 = 20 agrees with unit 2 × 8 + input 4 for the head-amp channel the button addresses.
    EXPECT_EQ(b->namedAddress(), QStringLiteral("14kSetupRecallSafeHA/kRecallSafeOn"));
    write("kSetupRecallSafeHA/kRecallSafeOn", 0x14, 0);
    click(b);
    ASSERT_TRUE(waitFor([&] { return read("kSetupRecallSafeHA/kRecallSafeOn", 0x14) == 1; }));
    // Moving the unit to another port hides the button again; repatching the channel shows it.
    write("kSetupXR412/kXR412Port", 2, 4);
    ASSERT_TRUE(waitFor([&] { return b->isHidden(); }));
    // 57 + 24 + 1 = 82 patches the channel to port 4, input 1, where unit 2 now hangs.
    write("kPatchInInput/kPatchIn", 5, 57 + 24 + 1);
    ASSERT_TRUE(waitFor([&] { return b->isVisible(); }));
    // 0x11 = 17 agrees with unit 2 × 8 + input 1.
    EXPECT_EQ(b->namedAddress(), QStringLiteral("11kSetupRecallSafeHA/kRecallSafeOn"));
}

TEST(RecallSafeAddOnFile, DoesNotLinkTheConsoleLibrary)
{
    // Reads the built add-on from the plugin folder given by the test path table.
    QFile file(kalotest::qpath("KALO_PLUGIN_FOLDER") + QStringLiteral("/libkalo_recallsafe_addon.so"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // A plain byte search: the library name must not appear anywhere in the file, such as in its
    // dependency list.
    EXPECT_FALSE(bytes.contains("libkalo_console")) << "the add-on reaches the console only through IMemAPI";
    EXPECT_FALSE(bytes.contains("MirelIMemAPI"));
}

// --- name editors ----------------------------------------------------------------------------------

TEST_F(RecallSafeFixture, NameEditorsWriteAndFollowTheShortNames)
{
    open();
    TestWindow &first = *window;
    // The name string from qPrintable lives only until the end of the full expression, so the
    // FormRow built from it must be used within the same statement.
    auto editor = [](QWidget *w, const char *parent, int n) {
        return static_cast<CNameEditor *>(
            formChild(w, {qPrintable(QStringLiteral("name_edit_%1").arg(n)), "", parent, {}, ""}));
    };
    struct Case
    {
        const char *parent;
        int n;
        const char *text;
    };
    // A second window shows what the first one's editors wrote.
    auto second = std::make_unique<TestWindow>(&api());
    // Both windows share the same api(), so a name one writes reaches the other only through the
    // console values.
    second->bind();
    for (const Case &c : {Case{"input_labels_frame", 1, "KICK"}, Case{"input_labels_frame", 64, "FX4R"},
                          Case{"output_labels_frame", 1, "MON1"}, Case{"output_labels_frame", 36, "STBR"}}) {
        // Editors in both tables share names, so the parent frame picks the table: input 64 and
        // output 36 are the last rows of each.
        CNameEditor *e = editor(&first, c.parent, c.n);
        ASSERT_NE(e, nullptr) << c.n;
        click(e);
        // Replaces any existing name instead of appending to it.
        e->selectAll();
        QTest::keyClicks(e, QLatin1String(c.text));
        // Return commits the text to the console.
        QTest::keyClick(e, Qt::Key_Return);
        CNameEditor *other = editor(second.get(), c.parent, c.n);
        // Checks the second window, not the editor typed into, so the write must have gone through
        // the API.
        ASSERT_TRUE(waitFor([&] { return other->text() == QLatin1String(c.text); })) << other->text().toStdString();
    }
    // Destroyed inside the test so only the fixture's window is left for TearDown.
    second.reset();
}

// --- row highlight ---------------------------------------------------------------------------------

TEST_F(RecallSafeFixture, FirstMoveOntoRowZeroHighlightsIt)
{
    open();
    // A label's background is its palette's Window role; the text colour is WindowText.
    auto colour = [&](int row) { return window->inputLabels()[size_t(row)]->palette().color(QPalette::Window); };
    // No row is highlighted before the first move.
    EXPECT_EQ(window->inputCursorRow(), -1);
    // Without mouse tracking the grid receives no button-less moves.
    window->input_safe_cGrid->setMouseTracking(true);
    // The grid's own cursor starts on cell (0, 0): the pointer enters row 0 at another column.
    hover(window->input_safe_cGrid, 1, 0);
    ASSERT_TRUE(waitFor([&] { return window->inputCursorRow() == 0; }));
    // The row's label takes the selection background and the input selection text colour.
    EXPECT_EQ(colour(0), RecallSafe::s_colBGSel);
    EXPECT_EQ(window->inputLabels()[0]->palette().color(QPalette::WindowText), RecallSafe::s_colInputChSel);
    hover(window->input_safe_cGrid, 2, 1);
    ASSERT_TRUE(waitFor([&] { return window->inputCursorRow() == 1; }));
    // Moving to row 1 restores row 0 to the normal background.
    EXPECT_EQ(colour(0), RecallSafe::s_colBGNormal);
    EXPECT_EQ(colour(1), RecallSafe::s_colBGSel);

    window->output_safe_cGrid->setMouseTracking(true);
    hover(window->output_safe_cGrid, 1, 0);
    ASSERT_TRUE(waitFor([&] { return window->outputCursorRow() == 0; }));
    // The output table keeps its own cursor row and uses its own selection text colour.
    EXPECT_EQ(window->outputLabels()[0]->palette().color(QPalette::Window), RecallSafe::s_colBGSel);
    EXPECT_EQ(window->outputLabels()[0]->palette().color(QPalette::WindowText), RecallSafe::s_colOutputChSel);
}

// A report of no row (-1) un-highlights the remembered row and touches nothing else; the next move
// onto that row highlights it again.
TEST_F(RecallSafeFixture, LeavingTheRowsForgetsTheHighlight)
{
    open();
    // Called directly with a row of -1 before any row is remembered; the cursor row must stay -1.
    window->inputCursorMoved(0, -1); // nothing remembered yet: nothing to restore
    EXPECT_EQ(window->inputCursorRow(), -1);
    window->inputCursorMoved(0, 70);
    // Row 70 is a head-amp row, so it takes the head-amp selection colour, not the input one.
    EXPECT_EQ(window->inputLabels()[70]->palette().color(QPalette::WindowText), RecallSafe::s_colHaSel);
    window->inputCursorMoved(0, -1);
    // Leaving the rows restores both the background and the row's own head-amp text colour.
    EXPECT_EQ(window->inputLabels()[70]->palette().color(QPalette::Window), RecallSafe::s_colBGNormal);
    EXPECT_EQ(window->inputLabels()[70]->palette().color(QPalette::WindowText), RecallSafe::s_colHa);
    window->inputCursorMoved(0, 70);
    // The remembered row was forgotten, so moving back onto it highlights it again.
    EXPECT_EQ(window->inputLabels()[70]->palette().color(QPalette::Window), RecallSafe::s_colBGSel);
    // Row 500 lies past the 36 output rows, so no output row becomes current.
    window->outputCursorMoved(0, 500);
    EXPECT_EQ(window->outputCursorRow(), -1);
}

// --- images and screenshots -------------------------------------------------------------------------

TEST_F(RecallSafeFixture, ManifestHoldsEveryImageTheFormNames)
{
    QList<NS_Images::ImageEntry> entries;
    // Reads the add-on's image manifest from the path in the test path table.
    ASSERT_NO_FATAL_FAILURE(addontest::readManifest(kalotest::qpath("KALO_RECALLSAFE_MANIFEST"), entries));
    const QHash<QString, NS_Images::ImageEntry> byName = addontest::byName(entries);
    struct ImageCase
    {
        QString name;
        QSize size;
        int frames;
    };
    // Each entry gives a whole image's size and its frame count; the switch images stack their
    // frames vertically.
    std::vector<ImageCase> table = {{"kalo_recl_bak_win_image.png", {695, 514}, 1},
                                    {"kalo_recl_bak_in_strip.png", {131, 2851}, 1},
                                    {"kalo_recl_bak_out_strip.png", {110, 570}, 1},
                                    {"kalo_recl_bgcolour.png", {64, 64}, 1},
                                    {"kalo_recl_bal_g.png", {11, 11}, 1},
                                    {"kalo_recl_tsw_on.png", {20, 39}, 3},
                                    {"kalo_recl_tsw_dca_name.png", {37, 60}, 3},
                                    {"kalo_recl_tsw_mutemaster.png", {81, 33}, 3},
                                    {"kalo_recl_tsw_all_othersafe.png", {35, 33}, 3},
                                    {"kalo_recl_tsw_all_safe.png", {20, 33}, 3},
                                    {"kalo_recl_tsw_all_all.png", {28, 33}, 3},
                                    {"kalo_recl_tsw_all_s.png", {13, 33}, 3}};
    // DCA and effect switch images, 8 each.
    for (int n = 1; n <= 8; ++n) {
        table.push_back({QStringLiteral("kalo_recl_tsw_dca_%1.png").arg(n), {37, 33}, 3});
        table.push_back({QStringLiteral("kalo_recl_tsw_eff_%1.png").arg(n), {51, 33}, 3});
    }
    for (int n = 1; n <= 12; ++n)
        table.push_back({QStringLiteral("kalo_recl_tsw_geq_%1.png").arg(n), {37, 33}, 3});
    // 8 small switch images for the MIDI remote and plugin rows; 48 entries in the table in all.
    for (const char *n : {"a", "b", "c", "d", "1", "2", "3", "4"})
        table.push_back({QStringLiteral("kalo_recl_tsw_%1.png").arg(QLatin1String(n)), {11, 48}, 3});
    // The manifest must list exactly these images and no others.
    EXPECT_EQ(entries.size(), qsizetype(table.size()));
    // Registers the add-on's images so loadPixmap can find them by name.
    NSRecallSafe::registerImages();
    for (const ImageCase &c : table) {
        ASSERT_TRUE(byName.contains(c.name)) << c.name.toStdString();
        EXPECT_EQ(byName[c.name].size, c.size) << c.name.toStdString();
        // A frame grid of 1 × frames means one column of `frames` images.
        EXPECT_EQ(byName[c.name].grid, QSize(1, c.frames)) << c.name.toStdString();
        EXPECT_EQ(NS_Utilities::loadPixmap(c.name).deviceIndependentSize().toSize(), c.size) << c.name.toStdString();
    }
}

TEST_F(RecallSafeFixture, ScreenshotsAtRatioOneAndTwo)
{
    // 0x5 << (ch % 6) sets two bits two apart, moving up with the channel: channel 0 is 0x05 and
    // channel 5 is 0xA0.
    for (int ch = 0; ch < 8; ++ch)
        write("kSetupRecallSafeIn/kRecallSafeMode", ch, 0x5 << (ch % 6));
    write("kSetupRecallSafeIn/kRecallSafeOn", 1, 1);
    write("kSetupRecallSafeDCA/kRecallSafeOn", 2, 1);
    open();
    // Rows are highlighted by direct calls, not by hovering, so the shots do not depend on the
    // pointer.
    window->inputCursorMoved(0, 2);
    window->outputCursorMoved(0, 1);
    // The input table's scroll area, found under its outer frame.
    auto *view = window->input_frame->findChild<QScrollArea *>();
    for (int scroll : {0, 1}) {
        // Scroll value 980 brings row 65, whose head-amp button sits at y 993, near the top: the
        // "-ports" shots.
        view->verticalScrollBar()->setValue(scroll ? 980 : 0);
        QCoreApplication::processEvents();
        addontest::saveScreenshots(window.get(), kalotest::qpath("KALO_RECALLSAFE_SCREENSHOT_DIR"),
                                   QStringLiteral("recallsafe%1").arg(scroll ? "-ports" : ""));
        // Stops on the first shot whose save failed a fatal assertion.
        ASSERT_FALSE(HasFatalFailure());
    }
}

// --- the add-on through the shell's loader ----------------------------------------------------------

class AddOn : public RecallSafeFixture
{
protected:
    void SetUp() override
    {
        RecallSafeFixture::SetUp();
        // discover returns how many add-ons it found in the plugin folder.
        ASSERT_GT(list->discover(kalotest::qpath("KALO_PLUGIN_FOLDER")), 0);
        // Stops at the first candidate whose record for editor 1 has the recall-safe class id.
        for (int i = 0; i < list->count() && !addOn; ++i) {
            IGenericEditorPluginInterface *candidate = list->at(i)->addOn;
            // Each record is released whether or not it matched.
            TGP_Information *info = candidate->GP_rawInformation(1, nullptr);
            if (info && info->classId == kRecallSafeEditor)
                addOn = candidate;
            if (info)
                candidate->GP_releaseInformation(info);
        }
        ASSERT_NE(addOn, nullptr);
        // The add-on is initialised with the fixture's API before any test creates a window.
        ASSERT_EQ(addOn->GP_initialize(&api(), nullptr), S_OK);
    }
    void TearDown() override
    {
        // created is a QPointer, so this deletes nothing when the window already deleted itself on
        // close.
        delete created.data();
        addOn = nullptr;
        RecallSafeFixture::TearDown();
    }
    // Owns the loaded add-ons; declared before addOn, which points into it.
    std::unique_ptr<TAddOnList> list = std::make_unique<TAddOnList>();
    IGenericEditorPluginInterface *addOn = nullptr;
    // Tracks the window so teardown can tell whether it still exists.
    QPointer<QWidget> created;
};

TEST_F(AddOn, RecordHasOneKindWithoutMenu)
{
    HRes status = E_FAIL;
    // The add-on reports exactly one editor kind, numbered from 1.
    EXPECT_EQ(addOn->GP_editorCount(&status), 1);
    EXPECT_EQ(status, S_OK);
    // The record for editor 1; its fields are checked and then it is released.
    TGP_Information *info = addOn->GP_inforamtion(1, &status);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(status, S_OK);
    EXPECT_EQ(info->classId, kRecallSafeEditor);
    EXPECT_EQ(*info->title, QStringLiteral("RecallSafe Editor"));
    EXPECT_EQ(info->menuPath, nullptr);
    EXPECT_EQ(info->accelerator, nullptr);
    // Both sort keys are 2100.
    EXPECT_EQ(info->sortKey1, 2100);
    EXPECT_EQ(info->sortKey2, 2100);
    // Only the high 16 bits of the flag word are checked.
    EXPECT_EQ(info->flagWord() & 0xFFFF0000u, 0x80000000u);
    EXPECT_EQ(addOn->GP_releaseInformation(info), S_OK);
    // Releasing null returns the same error code the out-of-range indices give below.
    EXPECT_EQ(addOn->GP_releaseInformation(nullptr), HRes(0x80000008));
    // 0 and 2 lie on either side of the only valid editor number, 1.
    for (int n : {0, 2}) {
        status = S_OK;
        EXPECT_EQ(addOn->GP_inforamtion(n, &status), nullptr) << n;
        EXPECT_EQ(status, HRes(0x80000008));
        status = S_OK;
        EXPECT_EQ(addOn->GP_create(n, &status), nullptr) << n;
        EXPECT_EQ(status, HRes(0x80000008));
    }
}

TEST_F(AddOn, WindowIsTheFormTreeAndBindsOnce)
{
    HRes status = E_FAIL;
    // Kept in a QPointer, since the window deletes itself on close.
    created = addOn->GP_create(1, &status);
    ASSERT_NE(created.data(), nullptr);
    EXPECT_TRUE(created->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_EQ(created->objectName(), QStringLiteral("RecallSafe"));
    EXPECT_EQ(created->windowTitle(), QStringLiteral("Recall Safe Editor"));
    // The extension interface is fetched for the created window.
    IEditorExtensions *extension = addOn->GP_extension(created, &status);
    ASSERT_NE(extension, nullptr);
    // No generated rows exist before EX_postInitialize; the form rows alone carry their addresses
    // here.
    EXPECT_EQ(created->findChildren<QLabel *>(QRegularExpression(QStringLiteral("^input_ch_"))).size(), 0);
    // Rows found before binding must carry the form's address text.
    for (const FormRow &row : kForm)
        if (QWidget *w = formChild(created, row)) {
            EXPECT_EQ(addressOf(w), QString::fromLatin1(row.address)) << row.name;
        }
    EXPECT_EQ(extension->EX_postInitialize(&api()), S_OK);
    // A second call must not add rows again; the count of input labels stays 184.
    EXPECT_EQ(extension->EX_postInitialize(&api()), S_OK);
    EXPECT_EQ(created->findChildren<QLabel *>(QRegularExpression(QStringLiteral("^input_ch_"))).size(), 184);
    // The editor has no execute action and returns an error code.
    EXPECT_EQ(extension->EX_execute(), HRes(0x80000001));
    IGenericEditorPluginInterface *module = nullptr;
    // The extension reports the add-on that created it.
    EXPECT_EQ(extension->EX_module(&module), S_OK);
    EXPECT_EQ(module, addOn);
    // After binding every kForm row, generated ones included, must exist with its class and
    // geometry.
    for (const FormRow &row : kForm) {
        QWidget *w = formChild(created, row);
        ASSERT_NE(w, nullptr) << row.name;
        EXPECT_STREQ(w->metaObject()->className(), row.cls) << row.name;
        EXPECT_EQ(w->geometry(), row.geometry) << row.name;
    }
}

} // namespace
