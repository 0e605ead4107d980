// The DCA/mute group window and its two assign pages, loaded from the plug-in folder and driven
// with real input over the console memory API (offline).
#include "common/testpaths.h"
#include "syncfixture.h"

#include "shell/addonsession.h"

#include "memapi/csimplenotifier.h"
#include "memapi/tmemproxy.h"
#include "utilities/widgethelpers.h"
#include "widgets/controls/cgrid.h"
#include "widgets/controls/conoffbutton.h"
#include "widgets/controls/cvqtabwidget.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedWidget>

#include <gtest/gtest.h>

using namespace synctest;

namespace {

// Each test gets the loaded add-ons with the API bound to a port, so that editors opened through
// SyncServices start bound. Memory is read and written by named address and channel through
// short-lived notifiers, so a test checks the stored value rather than what a control shows.
class AssignPages : public SyncAddOns
{
protected:
    void SetUp() override
    {
        // The base SetUp can skip the test, or fail it, for instance when fewer than four add-ons
        // are found in the plug-in folder. Binding is done only after it succeeded, because bind
        // asserts that MAPI_associate returns S_OK and then initialises every add-on.
        SyncAddOns::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        bind(&m_port);
    }
    // The page or window of `kind`'s editor `number`, opened and bound as the shell does, shown.
    QWidget *open(const QUuid &kind, int number = 1)
    {
        QWidget *widget = nullptr;
        // The return code is not checked; only the widget is. For an editor flagged noWindow
        // without keepWhenRequested, SyncServices runs it, deletes it and leaves `widget` null, so
        // the EXPECT below reports that case.
        services.CS_openEditor(kind, number, &widget, nullptr, false);
        EXPECT_NE(widget, nullptr);
        if (widget) {
            // The fixture takes ownership. A second open() in the same test deletes the previous
            // widget.
            m_opened.reset(widget);
            widget->show();
        }
        return widget;
    }
    // Connects a fresh CSimpleNotifier to `address` on server channel `channel` and returns the
    // value it reads. The probe goes away on return, so each read is independent of the controls
    // on the page.
    int value(const char *address, int channel)
    {
        CSimpleNotifier probe;
        probe.setNamedAddress(QString::fromLatin1(address));
        api().MAPI_assignServerChannel(&probe, channel);
        // A probe that fails to connect means the address or channel is wrong. The address is
        // streamed into the message so the failing case can be identified.
        EXPECT_TRUE(probe.isConnected()) << address;
        return probe.getValue();
    }
    // Writes through a probe in the same way. The connection is not checked here, so a bad address
    // only shows up at a later value() read.
    void setValue(const char *address, int channel, int v)
    {
        CSimpleNotifier probe;
        probe.setNamedAddress(QString::fromLatin1(address));
        api().MAPI_assignServerChannel(&probe, channel);
        probe.setValue(v);
    }
    static void clickCell(CGrid *grid, int column, int row)
    {
        QRect cell;
        // index2PixelRect fills `cell` with the pixel rectangle of grid cell (column, row). Its
        // centre is clicked so that the hit lands inside that cell and not on a border.
        grid->index2PixelRect(QPoint(column, row), cell);
        QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, cell.center());
    }
    void TearDown() override
    {
        // The opened editor is deleted before the base TearDown. That way it still has its add-on
        // and API while it is destroyed. The base TearDown then flushes deferred deletes and
        // restores the previous dialogs.
        m_opened.reset();
        SyncAddOns::TearDown();
    }

    std::unique_ptr<QWidget> m_opened;
};

// One grid cell and the memory bit it drives. `column`/`row` are grid coordinates, while
// `address`/`channel`/`bit` name the stored bit. The cases show the mapping: input columns equal
// channels; output columns 0–23 are mixes, column 30 is matrix channel 6, and columns 32/33 are
// stereo channels 0 and 2. DCA output rows 0/1 are bits 6/7.
struct CellCase
{
    const char *name;
    const QUuid *page;
    const char *grid;
    int column, row;
    const char *address;
    int channel;
    int bit;
    int others; // bits of other groups set before, kept
};

// Lets googletest print a failing parameter by its name instead of dumping the struct's bytes.
void PrintTo(const CellCase &c, std::ostream *os) { *os << c.name; }

class GridCells : public AssignPages, public ::testing::WithParamInterface<CellCase>
{
};

} // namespace

// A click in a grid cell switches one bit of one channel's assignment; a second click switches it back.
TEST_P(GridCells, AClickSwitchesOneBitOfOneChannel)
{
    const CellCase &c = GetParam();
    QWidget *page = open(*c.page);
    ASSERT_NE(page, nullptr);
    auto *grid = page->findChild<CGrid *>(QLatin1String(c.grid));
    ASSERT_NE(grid, nullptr);
    // Other bits are set first, so the test shows that a click changes only its own bit and keeps
    // the rest.
    setValue(c.address, c.channel, c.others);
    clickCell(grid, c.column, c.row);
    // For example, MuteInput5Group3 gives 0x01 | (1 << 2) = 0x05. DcaMatrix7Group8 gives 0x40 |
    // 0x80 = 0xC0.
    EXPECT_EQ(value(c.address, c.channel), c.others | (1 << c.bit));
    clickCell(grid, c.column, c.row);
    // The second click must restore exactly the preset value: 0x01 or 0x40 for the cases above.
    EXPECT_EQ(value(c.address, c.channel), c.others);
}

// The name generator turns each case's `name` into the test's suffix. Names must therefore stay
// unique and use only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    AssignPages, GridCells,
    ::testing::Values(
        CellCase{"MuteInput5Group3", &kMute, "mutg_in_cGrid", 5, 2, "FEkInputMute/kMuteAssign", 5, 2, 0x01},
        CellCase{"MuteFxReturn4R", &kMute, "mutg_in_cGrid", 63, 7, "FEkInputMute/kMuteAssign", 63, 7, 0x01},
        CellCase{"MuteMix24", &kMute, "mutg_out_cGrid", 23, 4, "FEkMixGroup/kMuteAssign", 23, 4, 0x01},
        CellCase{"MuteStereoA", &kMute, "mutg_out_cGrid", 32, 1, "FEkStereoGroup/kMuteAssign", 0, 1, 0x01},
        CellCase{"MuteStereoB", &kMute, "mutg_out_cGrid", 33, 6, "FEkStereoGroup/kMuteAssign", 2, 6, 0x01},
        CellCase{"DcaInput5Group3", &kDca, "dcag_in_cGrid", 5, 2, "FEkInputDCA/kDCAAssign", 5, 2, 0x01},
        CellCase{"DcaMatrix7Group8", &kDca, "dcag_out_cGrid", 30, 1, "FEkMatrixDCA/kDCAAssign", 6, 7, 0x40},
        CellCase{"DcaStereoAGroup7", &kDca, "dcag_out_cGrid", 32, 0, "FEkStereoDCA/kDCAAssign", 0, 6, 0x80},
        CellCase{"DcaStereoBGroup8", &kDca, "dcag_out_cGrid", 33, 1, "FEkStereoDCA/kDCAAssign", 2, 7, 0x40}),
    [](const auto &info) { return std::string(info.param.name); });

namespace {

// `header` is the label above the grid and `group` is the frame to its left. Both are found by
// object name on the opened page.
struct HeadingCase
{
    const char *name;
    const QUuid *page;
    const char *grid;
    const char *header; // the column heading over the grid
    const char *group;  // the frame left of the grid, beside its rows
};

void PrintTo(const HeadingCase &c, std::ostream *os) { *os << c.name; }

class Headings : public AssignPages, public ::testing::WithParamInterface<HeadingCase>
{
};

} // namespace

// Every grid of the pages is headed: each column by its channel over the grid, each row by its
// group number beside it, so that no one has to count cells.
TEST_P(Headings, NameTheColumnsAndRowsOfTheirGrid)
{
    const HeadingCase &c = GetParam();
    QWidget *page = open(*c.page);
    ASSERT_NE(page, nullptr);
    auto *grid = page->findChild<CGrid *>(QLatin1String(c.grid));
    auto *header = page->findChild<QWidget *>(QLatin1String(c.header));
    auto *group = page->findChild<QWidget *>(QLatin1String(c.group));
    ASSERT_TRUE(grid && header && group);
    // The heading is two pixels wider than the grid beneath it. The form tables give 928 against
    // 926 for inputs and 493 against 491 for outputs.
    ASSERT_EQ(header->width(), grid->width() + 2);
    const QImage columns = header->grab().toImage();
    // This strip spans rows 17–31 of the heading image. A single-coloured strip would mean no
    // numbers were drawn.
    const QRect numbers(0, 17, columns.width(), 15); // below the section names
    EXPECT_FALSE(addontest::isSingleColour(columns.copy(numbers)));
    // The grid's cell edges are used directly as x in heading coordinates. This holds because the
    // heading and grid both start at x 0 in the same parent, per the form table.
    auto column = [&](int x) { return QRect(grid->cellLeft(x), numbers.top(), grid->cellRight(x) - grid->cellLeft(x), numbers.height()); };
    addontest::expectHeadingCells(columns, column(0), column(1), std::string(c.name) + " first columns");
    // Both the first two and the last two columns are checked, so a heading that stops short or
    // drifts over the width fails.
    const int last = grid->cols() - 1;
    addontest::expectHeadingCells(columns, column(last - 1), column(last), std::string(c.name) + " last columns");
    // Rows: the grid stands below the 33-pixel heading; the group frame starts level with the
    // heading, so that each group's number, name or master stands beside its row.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page));
    // The grid sits 33 pixels down its parent. Point (0, 33) of the group frame must land on the
    // same page row as the grid's top edge; otherwise the row labels would sit beside the wrong
    // rows.
    EXPECT_EQ(group->mapTo(page, QPoint(0, 33)).y(), grid->mapTo(page, QPoint(0, 0)).y());
    const QImage rows = group->grab().toImage();
    // The row band is x 4–35 of the frame, shifted down 33 pixels so that grid row y maps into the
    // frame's coordinates.
    auto row = [&](int y) { return QRect(4, 33 + grid->cellTop(y), 32, grid->cellBottom(y) - grid->cellTop(y)); };
    addontest::expectHeadingCells(rows, row(0), row(1), std::string(c.name) + " first rows");
    addontest::expectHeadingCells(rows, row(grid->rows() - 2), row(grid->rows() - 1), std::string(c.name) + " last rows");
}

// There are four cases, one per grid: DCA and mute pages, each with an input and an output
// section.
INSTANTIATE_TEST_SUITE_P(
    AssignPages, Headings,
    ::testing::Values(HeadingCase{"DcaInputs", &kDca, "dcag_in_cGrid", "dcag_in_label", "dcag_in_group"},
                      HeadingCase{"DcaOutputs", &kDca, "dcag_out_cGrid", "dcag_out_label", "dcag_out_group"},
                      HeadingCase{"MuteInputs", &kMute, "mutg_in_cGrid", "mutg_in_label", "mutg_in_group"},
                      HeadingCase{"MuteOutputs", &kMute, "mutg_out_cGrid", "mutg_out_label", "mutg_out_group"}),
    [](const auto &info) { return std::string(info.param.name); });

// Every mute-safe button binds (the input ones' channel codes are zero-padded) and switches its
// channel's mute safe.
TEST_F(AssignPages, EveryMuteSafeButtonBindsAndSwitchesItsChannel)
{
    QWidget *page = open(kMute);
    ASSERT_NE(page, nullptr);
    const auto buttons = page->findChildren<COnOffButton *>(QRegularExpression(QStringLiteral("^mutg_(in|out)_safe_")));
    // The 98 buttons are the 64 input ones (see the next test) plus 34 outputs. The 34 outputs
    // match output grid columns 0–33.
    ASSERT_EQ(buttons.size(), 98);
    for (COnOffButton *button : buttons)
        EXPECT_TRUE(button->isConnected()) << button->objectName().toStdString() << " "
                                           << button->namedAddress().toStdString();
    struct Safe
    {
        const char *button;
        const char *address;
        int channel;
    };
    // Button suffixes count from 1, while channels count from 0. So _1 is channel 0, _16 is 15,
    // F4R is 63 and mix _24 is 23; stereo B is channel 2, as in the grid cases.
    const Safe cases[] = {{"mutg_in_safe_1", "FEkMuteSafeInput/kMuteSafeOn", 0},
                          {"mutg_in_safe_16", "FEkMuteSafeInput/kMuteSafeOn", 15},
                          {"mutg_in_safe_17", "FEkMuteSafeInput/kMuteSafeOn", 16},
                          {"mutg_in_safe_F4R", "FEkMuteSafeInput/kMuteSafeOn", 63},
                          {"mutg_out_safe_24", "FEkMuteSafeMix/kMuteSafeOn", 23},
                          {"mutg_out_safe_M8", "FEkMuteSafeMatrix/kMuteSafeOn", 7},
                          {"mutg_out_safe_STB", "FEkMuteSafeStereo/kMuteSafeOn", 2}};
    for (const Safe &c : cases) {
        auto *button = page->findChild<COnOffButton *>(QLatin1String(c.button));
        ASSERT_NE(button, nullptr) << c.button;
        // Each case has its own address/channel pair. It must start at 0 in fresh memory, and one
        // click must set it to 1.
        EXPECT_EQ(value(c.address, c.channel), 0) << c.button;
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(value(c.address, c.channel), 1) << c.button;
    }
}

// The input mute-safe addresses carry the channel as two hexadecimal digits, zero-padded (a blank
// is not a digit of the address grammar), channel = the button's position.
TEST_F(AssignPages, MuteSafeAddressesCarryTwoDigitChannelCodes)
{
    // The editor is created directly, without CS_openEditor, so EX_postInitialize never runs. The
    // named addresses therefore stay as the form wrote them. The unique_ptr deletes the page at
    // the end.
    std::unique_ptr<QWidget> page(addOn(kMute)->GP_create(1, nullptr)); // unbound: binding replaces the text
    ASSERT_NE(page, nullptr);
    auto *row = page->findChild<QWidget *>(QStringLiteral("mutg_in_buttonGroup"));
    ASSERT_NE(row, nullptr);
    const auto buttons = row->findChildren<COnOffButton *>();
    // The loop relies on findChildren returning the 64 buttons in channel order.
    ASSERT_EQ(buttons.size(), 64);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(buttons.at(i)->namedAddress(),
                  QStringLiteral("%1kMuteSafeInput/kMuteSafeOn").arg(i, 2, 16, QLatin1Char('0')))
            << buttons.at(i)->objectName().toStdString();
}

// Both sections' master buttons of a group switch and show the same master.
TEST_F(AssignPages, MuteMastersOfBothSectionsShareTheirGroup)
{
    QWidget *page = open(kMute);
    ASSERT_NE(page, nullptr);
    // Both buttons belong to group 3. By the naming in the form table, group n is address prefix
    // n−1, so here the prefix is "02".
    auto *output = page->findChild<COnOffButton *>(QStringLiteral("mutg_out_mute3"));
    auto *input = page->findChild<COnOffButton *>(QStringLiteral("mutg_in_mute3_2"));
    ASSERT_TRUE(output && input);
    QTest::mouseClick(output, Qt::LeftButton);
    EXPECT_EQ(value("02kSceneMuteMaster/kMuteMaster", 0), 1);
    // The neighbouring group 4 ("03") must stay off, so one click reaches only its own master.
    EXPECT_EQ(value("03kSceneMuteMaster/kMuteMaster", 0), 0);
    // The input button learns of the change only through the memory notification. QTRY waits for
    // it instead of checking at once.
    QTRY_VERIFY(input->isChecked());
    // A click on the other section's button switches the same stored master back off.
    QTest::mouseClick(input, Qt::LeftButton);
    EXPECT_EQ(value("02kSceneMuteMaster/kMuteMaster", 0), 0);
}

// Moving a grid's keyboard cursor past the visible part scrolls that section only; Space switches the cell.
TEST_F(AssignPages, KeyboardCursorScrollsItsSectionOnly)
{
    QWidget *page = open(kMute);
    ASSERT_NE(page, nullptr);
    // At the minimum size (530×550 per the form test), the 928-pixel input section cannot fit, so
    // its scroll area gets a range to scroll.
    page->resize(page->minimumSize());
    auto *grid = page->findChild<CGrid *>(QStringLiteral("mutg_in_cGrid"));
    ASSERT_NE(grid, nullptr);
    const auto views = page->findChildren<QScrollArea *>();
    ASSERT_EQ(views.size(), 2);
    // The two scroll areas are told apart by which one holds the input grid, not by the order
    // findChildren returns.
    QScrollArea *input = views.at(0)->widget()->isAncestorOf(grid) ? views.at(0) : views.at(1);
    QScrollArea *output = input == views.at(0) ? views.at(1) : views.at(0);
    // QTRY is used because the layout and the scroll range settle only after event processing
    // following the resize.
    QTRY_VERIFY(input->horizontalScrollBar()->maximum() > 0);
    clickCell(grid, 0, 0);
    // The first click toggles cell (0,0) and the second toggles it back. Memory is left unchanged,
    // but the grid keeps keyboard focus.
    clickCell(grid, 0, 0); // the clicks give the focus and leave the cell as it was
    // Sixty-three Right presses move the cursor from column 0 to 63, the last input channel.
    for (int i = 0; i < 63; ++i)
        QTest::keyClick(grid, Qt::Key_Right);
    EXPECT_EQ(grid->cursorCell(), QPoint(63, 0));
    // The input area must have scrolled to its end to keep the cursor visible, while the output
    // area stays at 0.
    EXPECT_EQ(input->horizontalScrollBar()->value(), input->horizontalScrollBar()->maximum());
    EXPECT_EQ(output->horizontalScrollBar()->value(), 0);
    // Space toggles row 0 of channel 63, so bit 0 gives 0x01.
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_EQ(value("FEkInputMute/kMuteAssign", 63), 0x01);
}

namespace {

// `full` is the stored groups before the clear, and `bit` is the bit the row's button removes.
// Output clear buttons count rows from DCA group 7, so dcag_out_clear2 clears DCA 8, which is bit
// 7.
struct ClearCase
{
    const char *name;
    const QUuid *page;
    const char *button;
    const char *question;
    const char *address; // a channel of the cleared section
    int channel;
    int bit;
    const char *otherAddress; // a channel of the other section, untouched
    QMessageBox::StandardButton answer;
    int full;      // the groups of the cleared channel before (an output holds DCA groups 7 and 8 only)
    int otherFull; // those of the other section's channel
};

void PrintTo(const ClearCase &c, std::ostream *os) { *os << c.name; }

class ClearRow : public AssignPages, public ::testing::WithParamInterface<ClearCase>
{
};

} // namespace

// A clear button asks first; Yes removes every channel of its section from the row's group only.
TEST_P(ClearRow, AsksThenClearsOneGroupOfOneSection)
{
    const ClearCase &c = GetParam();
    QWidget *page = open(*c.page);
    ASSERT_NE(page, nullptr);
    // Only one channel per section is preset. The other section's channel 1 is the witness that
    // stays untouched.
    setValue(c.address, c.channel, c.full);
    setValue(c.otherAddress, 1, c.otherFull);
    // The answer is set before the click. RecordingDialogs returns it from question() at once, so
    // the clear completes within mouseClick.
    dialogs.answer = c.answer;
    auto *button = page->findChild<QAbstractButton *>(QLatin1String(c.button));
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    // Exactly one question must be asked, with caption and text joined by '|' as RecordingDialogs
    // records them. This holds for the No case too.
    EXPECT_EQ(dialogs.questions, QStringList{QStringLiteral("CONFIRMATION|") + QLatin1String(c.question)});
    // For example, DcaInputGroup3 gives 0xFF & ~0x04 = 0xFB. DcaOutputGroup8 gives 0xC0 & ~0x80 =
    // 0x40. With No, the value stays `full`.
    const int expected = c.answer == QMessageBox::Yes ? c.full & ~(1 << c.bit) : c.full;
    EXPECT_EQ(value(c.address, c.channel), expected);
    // The other section's channel must keep its value, so a clear reaches its own section only.
    EXPECT_EQ(value(c.otherAddress, 1), c.otherFull);
}

// The DcaInputGroup3 cases differ only in the answer. They show that No asks the question but
// leaves the bits unchanged.
INSTANTIATE_TEST_SUITE_P(
    AssignPages, ClearRow,
    ::testing::Values(
        ClearCase{"DcaInputGroup3", &kDca, "dcag_in_clear3", "Clear DCA 3 Assigns?", "FEkInputDCA/kDCAAssign", 40, 2,
                  "FEkMixDCA/kDCAAssign", QMessageBox::Yes, 0xFF, 0xC0},
        ClearCase{"DcaInputGroup3No", &kDca, "dcag_in_clear3", "Clear DCA 3 Assigns?", "FEkInputDCA/kDCAAssign", 40,
                  2, "FEkMixDCA/kDCAAssign", QMessageBox::No, 0xFF, 0xC0},
        ClearCase{"DcaOutputGroup8", &kDca, "dcag_out_clear2", "Clear DCA 8 Assigns?", "FEkMatrixDCA/kDCAAssign", 3,
                  7, "FEkInputDCA/kDCAAssign", QMessageBox::Yes, 0xC0, 0xFF},
        ClearCase{"MuteInputGroup1", &kMute, "mutg_in_clear1", "Clear MUTE MASTER 1 Assigns?",
                  "FEkInputMute/kMuteAssign", 60, 0, "FEkMixGroup/kMuteAssign", QMessageBox::Yes, 0xFF, 0xFF},
        ClearCase{"MuteOutputGroup8", &kMute, "mutg_out_clear8", "Clear MUTE MASTER 8 Assigns?",
                  "FEkMixGroup/kMuteAssign", 20, 7, "FEkInputMute/kMuteAssign", QMessageBox::Yes, 0xFF, 0xFF}),
    [](const auto &info) { return std::string(info.param.name); });

// A DCA group's short name typed into one field reaches the memory and the other field of that group.
TEST_F(AssignPages, DcaGroupNamesAreEditedAndSharedBetweenSections)
{
    QWidget *page = open(kDca);
    ASSERT_NE(page, nullptr);
    auto *input7 = page->findChild<QLineEdit *>(QStringLiteral("dcag_in_name7"));
    auto *output1 = page->findChild<QLineEdit *>(QStringLiteral("dcag_out_name1"));
    ASSERT_TRUE(input7 && output1);
    // The field holds four characters, so typing "DRUMS" leaves "DRUM".
    EXPECT_EQ(input7->maxLength(), 4);
    // The click gives the field focus, so the key events reach it, and selectAll makes the typing
    // replace any existing name.
    QTest::mouseClick(input7, Qt::LeftButton);
    input7->selectAll();
    QTest::keyClicks(input7, QStringLiteral("DRUMS"));
    // Return commits the text. Only then does it reach memory.
    QTest::keyClick(input7, Qt::Key_Return);
    EXPECT_EQ(input7->text(), QStringLiteral("DRUM"));
    // Output rows start at group 7, so dcag_out_name1 is the same group as dcag_in_name7. It
    // updates through memory, hence the QTRY.
    QTRY_COMPARE(output1->text(), QStringLiteral("DRUM"));
}

// The window opens the page of its editor number, each page's editor once, and keeps the tab.
TEST_F(AssignPages, GroupWindowOpensEachPageOnceAndKeepsItsTab)
{
    // Editor number 2 makes the window start on its second tab, the mute page.
    QWidget *window = open(kDcaMute, 2);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->objectName(), QStringLiteral("DCAMuteGroupAssign"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("DCA/Mute Group"));
    auto *tabs = window->findChild<CVQTabWidget *>(QStringLiteral("cMirelDcaMuteTabWidget"));
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->titleString(), QStringLiteral("DCA GROUP ASSIGN;MUTE GROUP ASSIGN"));
    // openCalls counts calls to CS_openEditor. The window opens only the page it shows; page1
    // stays empty until its tab is chosen.
    EXPECT_EQ(services.openCalls, 2); // the window, then the mute page
    EXPECT_EQ(tabs->tabId(), 1);
    QWidget *page2 = window->findChild<QWidget *>(QStringLiteral("page2"));
    ASSERT_NE(page2, nullptr);
    EXPECT_NE(page2->findChild<QWidget *>(QStringLiteral("MuteGroupAssign")), nullptr);
    EXPECT_EQ(window->findChild<QWidget *>(QStringLiteral("page1"))->findChild<QWidget *>(), nullptr);

    // Selecting the shown page again, or asking showPage(5) through the meta-object, must not open
    // another editor.
    addOn(kDcaMute)->GP_selectSubId(window, 2);
    EXPECT_EQ(services.openCalls, 2);
    ASSERT_TRUE(QMetaObject::invokeMethod(window, "showPage", Q_ARG(int, 5)));
    EXPECT_EQ(services.openCalls, 2);

    // A click on the first tab opens the DCA page and shows it.
    QTabBar *bar = tabs->tabBar();
    // The first click on the DCA tab is the first time its page is needed, so exactly one more
    // editor is opened.
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(0).center());
    EXPECT_EQ(services.openCalls, 3);
    EXPECT_EQ(tabs->tabId(), 0);
    auto *stack = window->findChild<QStackedWidget *>(QStringLiteral("widgetStack1"));
    EXPECT_EQ(stack->currentWidget()->objectName(), QStringLiteral("page1"));
    // The DCA page's root is itself named DCAMuteGroupAssign, as in the form test below. findChild
    // searches only descendants, so it finds the page and not the window.
    EXPECT_NE(stack->currentWidget()->findChild<QWidget *>(QStringLiteral("DCAMuteGroupAssign")), nullptr);

    auto *extensions = dynamic_cast<IEditorExtensions *>(window);
    ASSERT_NE(extensions, nullptr);
    QVariant saved;
    // The saved state is the current tab number, 0 after the click above. Loading 1 switches back
    // to the mute tab.
    EXPECT_EQ(extensions->ppd_save(&saved), S_OK);
    EXPECT_EQ(saved, QVariant(0));
    const QVariant mute(1);
    EXPECT_EQ(extensions->ppd_load(&mute), S_OK);
    EXPECT_EQ(tabs->tabId(), 1);
    // With nowhere to save, the call fails, and EX_execute is unimplemented for this window.
    EXPECT_EQ(extensions->ppd_save(nullptr), E_FAIL);
    EXPECT_EQ(extensions->EX_execute(), E_NOTIMPL);

    // The window's size limits clamp each request. Width 400 rises to the minimum of 578 and width
    // 2000 falls to 1160, while the height is held at 598.
    window->resize(400, 900);
    EXPECT_EQ(window->size(), QSize(578, 598));
    window->resize(2000, 598);
    EXPECT_EQ(window->width(), 1160);
}

namespace {

// One expected widget. An empty `geometry` means it is placed by a layout and not checked, and a
// null `address` skips the memory-proxy check.
struct FormRow
{
    const char *name;
    const char *className;
    const char *parent;
    QRect geometry; // null: not checked (placed by a layout)
    const char *address;
};

void expectRows(QWidget *root, std::initializer_list<FormRow> rows)
{
    for (const FormRow &row : rows) {
        // findChild searches only descendants, so the root is matched by its own name first.
        QWidget *widget = root->objectName() == QLatin1String(row.name)
            ? root
            : root->findChild<QWidget *>(QLatin1String(row.name));
        // An ASSERT in a void helper returns from the helper only. The remaining rows are skipped,
        // but the calling test goes on.
        ASSERT_NE(widget, nullptr) << row.name;
        EXPECT_STREQ(widget->metaObject()->className(), row.className) << row.name;
        if (widget != root) {
            // Parents are compared by object name, so every intermediate frame in the form must
            // carry the name the table gives.
            EXPECT_EQ(widget->parent()->objectName(), QLatin1String(row.parent)) << row.name;
        }
        if (!row.geometry.isNull()) {
            EXPECT_EQ(widget->geometry(), row.geometry) << row.name;
        }
        if (row.address) {
            // Only widgets derived from TMemProxy carry a named address. Listing an address for
            // any other widget fails here.
            auto *proxy = dynamic_cast<TMemProxy *>(widget);
            ASSERT_NE(proxy, nullptr) << row.name;
            EXPECT_EQ(proxy->namedAddress(), QLatin1String(row.address)) << row.name;
        }
    }
}

} // namespace

// The forms' trees: names, classes, parents, geometry and named addresses (the pages unbound: binding
// replaces a control's address text).
TEST_F(AssignPages, FormsAreTheirTables)
{
    // These pages are created directly and left unbound, so the addresses below are the form's own
    // text.
    std::unique_ptr<QWidget> mutePage(addOn(kMute)->GP_create(1, nullptr));
    QWidget *mute = mutePage.get();
    ASSERT_NE(mute, nullptr);
    expectRows(mute, {
        {"MuteGroupAssign", "NSMuteAddOn::MUTE_Group_Assign", "", {}, nullptr},
        {"page", "QWidget", "MuteGroupAssign", {}, nullptr},
        {"mutg_in_group", "QFrame", "page", {}, nullptr},
        {"mutg_in_muteBGroup", "QFrame", "mutg_in_group", QRect(0, 0, 81, 169), nullptr},
        {"mutg_in_mute1_2", "COnOffButton", "mutg_in_muteBGroup", QRect(40, 35, 35, 11), "00kSceneMuteMaster/kMuteMaster"},
        {"mutg_out_mute8", "COnOffButton", "mutg_out_muteBGroup", QRect(40, 140, 35, 11), "07kSceneMuteMaster/kMuteMaster"},
        {"mutg_in_label", "StateDisplayWidget", "mutg_in_grid", QRect(0, 0, 928, 33), "00kSetupPairMode/kPairMode"},
        {"mutg_out_label", "QLabel", "mutg_out_grid", QRect(0, 0, 493, 33), nullptr},
        {"mutg_in_cGrid", "CGrid", "mutg_in_grid", QRect(0, 33, 926, 118), "FEkInputMute/kMuteAssign"},
        {"mutg_out_cGrid", "CGrid", "mutg_out_grid", QRect(0, 33, 491, 118),
         "FEkMixGroup/kMuteAssign;08FEkMatrixGroup/kMuteAssign;04FEkStereoGroup/kMuteAssign"},
        {"mutg_in_buttonGroup", "QFrame", "mutg_in_grid", QRect(0, 151, 928, 18), nullptr},
        {"mutg_in_safe_1", "COnOffButton", "mutg_in_buttonGroup", {}, "00kMuteSafeInput/kMuteSafeOn"},
        {"mutg_in_safe_16", "COnOffButton", "mutg_in_buttonGroup", {}, "0fkMuteSafeInput/kMuteSafeOn"},
        {"mutg_in_safe_F4R", "COnOffButton", "mutg_in_buttonGroup", {}, "3fkMuteSafeInput/kMuteSafeOn"},
        {"mutg_out_safe_24", "COnOffButton", "mutg_out_buttonGroup", {}, "17kMuteSafeMix/kMuteSafeOn"},
        {"mutg_out_safe_STB", "COnOffButton", "mutg_out_buttonGroup", {}, "02kMuteSafeStereo/kMuteSafeOn"},
        {"frame24", "QFrame", "page", {}, nullptr},
        {"mutg_in_clearGroup", "QFrame", "frame24", QRect(0, 31, 42, 124), nullptr},
        {"mutg_in_clear1", "COnOffButton", "mutg_in_clearGroup", QRect(1, 2, 40, 15), nullptr},
        {"mutg_out_clear8", "COnOffButton", "mutg_out_clearGroup", QRect(1, 107, 40, 15), nullptr},
        {"frame62", "QFrame", "page", {}, nullptr},
        {"mutg_in_display", "QLabel", "page", {}, nullptr},
        {"mutg_split", "QLabel", "page", {}, nullptr},
    });
    EXPECT_EQ(mute->windowTitle(), QStringLiteral("Mute Group"));
    // The mute page's width may range from 530 to 1117, while its height is fixed at 550.
    EXPECT_EQ(mute->minimumSize(), QSize(530, 550));
    EXPECT_EQ(mute->maximumSize(), QSize(1117, 550));
    screenshot(mute, QStringLiteral("mute"));

    std::unique_ptr<QWidget> dcaPage(addOn(kDca)->GP_create(1, nullptr));
    QWidget *dca = dcaPage.get();
    ASSERT_NE(dca, nullptr);
    expectRows(dca, {
        {"DCAMuteGroupAssign", "NSDCAAddOn::DCA_Group_Assign", "", {}, nullptr},
        {"page", "QWidget", "DCAMuteGroupAssign", {}, nullptr},
        {"dcag_in_name1", "CNameEditor", "dcag_in_group", QRect(39, 35, 37, 9), nullptr},
        {"dcag_in_name8", "CNameEditor", "dcag_in_group", QRect(39, 140, 37, 9), nullptr},
        {"dcag_out_name2", "CNameEditor", "dcag_out_group", QRect(39, 50, 37, 9), nullptr},
        {"dcag_in_label", "StateDisplayWidget", "dcag_in_grid", QRect(0, 0, 928, 33), "00kSetupPairMode/kPairMode"},
        {"dcag_in_cGrid", "CGrid", "dcag_in_grid", QRect(0, 33, 926, 118), "FEkInputDCA/kDCAAssign"},
        {"dcag_out_cGrid", "CGrid", "dcag_out_grid", QRect(0, 33, 491, 28),
         "FEkMixDCA/kDCAAssign;08FEkMatrixDCA/kDCAAssign;04FEkStereoDCA/kDCAAssign"},
        {"textLabel3", "QLabel", "dcag_in_grid", QRect(0, 151, 928, 3), nullptr},
        {"textLabel1_2", "QLabel", "dcag_out_grid", QRect(491, 33, 2, 28), nullptr},
        {"dcag_in_buttonGroup", "QFrame", "frame11", QRect(0, 31, 42, 124), nullptr},
        {"dcag_out_clear2", "COnOffButton", "dcag_out_buttonGroup", QRect(1, 17, 40, 15), nullptr},
        {"frame39", "QFrame", "page", {}, nullptr},
        {"dcag_split", "QLabel", "page", {}, nullptr},
    });
    // The output DCA grid starts at group 7, which is why its rows 0 and 1 map to bits 6 and 7 in
    // the cases above.
    EXPECT_EQ(dca->findChild<CGrid *>(QStringLiteral("dcag_out_cGrid"))->groupIndexStart(), 7);
    EXPECT_EQ(dca->windowTitle(), QStringLiteral("DCA Group"));
    screenshot(dca, QStringLiteral("dca"));

    // The window is opened through SyncServices, bound and shown, unlike the two pages above. Its
    // rows check structure only.
    QWidget *window = open(kDcaMute, 1);
    ASSERT_NE(window, nullptr);
    expectRows(window, {
        {"DCAMuteGroupAssign", "NSDcaMuteAddOn::DcaMuteIEditorExtensions", "", {}, nullptr},
        {"cMirelDcaMuteTabWidget", "CVQTabWidget", "DCAMuteGroupAssign", {}, nullptr},
        {"widgetStack1", "QStackedWidget", "cMirelDcaMuteTabWidget", {}, nullptr},
        {"page1", "QWidget", "widgetStack1", {}, nullptr},
        {"page2", "QWidget", "widgetStack1", {}, nullptr},
    });
    // The root's class is DcaMuteIEditorExtensions, checked by name in the table. This line checks
    // that it also inherits DCA_MUTE_Group_Assign.
    EXPECT_TRUE(window->inherits("NSDcaMuteAddOn::DCA_MUTE_Group_Assign"));
    screenshot(window, QStringLiteral("dcamute"));
}

// Every image the pages name is in the collection with the size and frame count they use.
TEST_F(AssignPages, ManifestHoldsEveryImageOfTheForms)
{
    QWidget *mute = open(kMute); // registers the collection
    ASSERT_NE(mute, nullptr);
    const std::pair<const char *, QSize> images[] = {
        {"kalo_dcamga_dcamute_psw_clear.png", {40, 45}},  {"kalo_dcamga_mutg_bal_yellow.png", {13, 13}},
        {"kalo_dcamga_dcag_bal_red.png", {13, 13}},       {"kalo_dcamga_dcag_in_hor_bak.png", {928, 66}},
        {"kalo_dcamga_dcag_out_hor_bak.png", {493, 33}},  {"kalo_dcamga_dcag_in_ver_left_bak.png", {81, 170}},
        {"kalo_dcamga_dcag_out_ver_left.png", {81, 80}},  {"kalo_dcamga_dca_in_btm_bak.png", {928, 3}},
        {"kalo_dcamga_dca_out_btm_bak.png", {493, 3}},    {"kalo_dcamga_dca_in_right_bak.png", {42, 124}},
        {"kalo_dcamga_dca_out_right_bak.png", {42, 34}},  {"kalo_dcamga_dca_in_right_line.png", {2, 118}},
        {"kalo_dcamga_dca_out_right_line.png", {2, 28}},  {"kalo_dcamga_dcag_in_logo.png", {149, 9}},
        {"kalo_dcamga_dcag_out_logo.png", {162, 9}},      {"kalo_dcamga_dcag_split_bak.png", {1110, 8}},
        {"kalo_dcamga_mutg_nsw_mute.png", {35, 33}},      {"kalo_dcamga_mutg_nsw_on.png", {13, 39}},
        {"kalo_dcamga_mutg_in_hor_bak.png", {928, 66}},   {"kalo_dcamga_mutg_out_hor_bak.png", {493, 33}},
        {"kalo_dcamga_mutg_in_left_bak.png", {81, 185}},  {"kalo_dcamga_mutg_out_left_bak.png", {81, 185}},
        {"kalo_dcamga_mutg_in_btm_bak.png", {928, 18}},   {"kalo_dcamga_mutg_out_btm_bak.png", {493, 18}},
        {"kalo_dcamga_mutg_in_right_bak.png", {42, 124}}, {"kalo_dcamga_mutg_out_right_bak.png", {42, 124}},
        {"kalo_dcamga_mutg_in_right_line.png", {2, 118}}, {"kalo_dcamga_mutg_out_right_line.png", {2, 118}},
        {"kalo_dcamga_mutg_in_logo.png", {158, 9}},       {"kalo_dcamga_mutg_out_logo.png", {171, 9}},
    };
    // deviceIndependentSize divides by the pixmap's ratio, so the logical size is compared
    // whatever resolution is stored. Heights are whole multiples of the control: the clear image
    // is 45 = 3 × 15 for 40×15 buttons.
    for (const auto &[name, size] : images)
        EXPECT_EQ(NS_Utilities::loadPixmap(QString::fromLatin1(name)).deviceIndependentSize().toSize(), size) << name;
}

namespace {

// The DCA/mute group add-ons in a connected editor shell, from the build's plug-in folder.
class GroupWindowInShell : public shelltest::AddOnSession
{
protected:
    QStringList addOnPaths() const override
    {
        // Only the three group add-ons are loaded from the plug-in folder into the shell session.
        return builtAddOns(kalotest::qpath("KALO_PLUGIN_DIR"), {"dcaMute", "dca", "mute"});
    }
};

} // namespace

// The shell opens each page's editor as a window of its own; the group window makes it a plain
// child of its page, so the page is drawn with it, and no frame of it stays in the window area.
TEST_F(GroupWindowInShell, PagesAreDrawnInsideTheWindow)
{
    QWidget *group = nullptr;
    // Unlike the fixtures above, this is the shell's own server, so pages are opened the way the
    // application opens them.
    ASSERT_EQ(server->CS_openEditor(kDcaMute, 2, &group, nullptr, false), S_OK);
    ASSERT_NE(group, nullptr);
    auto *tabs = group->findChild<CVQTabWidget *>(QStringLiteral("cMirelDcaMuteTabWidget"));
    ASSERT_NE(tabs, nullptr);
    // The window starts on the mute tab (editor 2). The click on tab 0 then makes it open the DCA
    // page as well, so both pages hold an editor.
    ASSERT_TRUE(shelltest::pumpUntil([&] { return tabs->tabId() == 1; }));
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(0).center());
    for (const char *name : {"page1", "page2"}) {
        const auto editors = group->findChild<QWidget *>(QLatin1String(name))
                                 ->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
        // Each page must hold exactly one direct child, the editor, and it must no longer be a
        // top-level window.
        ASSERT_EQ(editors.size(), 1) << name;
        EXPECT_FALSE(editors.first()->isWindow()) << name;
    }
    // Only the group window itself may remain as an MDI sub-window. A page editor left behind
    // would show as a second one.
    EXPECT_TRUE(shelltest::pumpUntil([&] { return area->findChildren<QMdiSubWindow *>().size() == 1; }));
    screenshot(group, QStringLiteral("dcamute-shell"));
}
