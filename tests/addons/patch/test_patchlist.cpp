// The patch list window loaded from the plug-in folder: its form and rows, binding, and the five CSV files exported and imported through its buttons.
#include "../sync/syncfixture.h"
#include "patchform.h"

#include "console/engine/cmixermemory.h"
#include "console/memapi/mirelimemapi.h"
#include "utilities/widgethelpers.h"
#include "widgets/controls/clabeldisplay.h"
#include "widgets/controls/cnameeditor.h"
#include "widgets/controls/conoffbutton.h"
#include "widgets/controls/cpopup.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtGui/QFontMetrics>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

using namespace synctest;

namespace {

// Identifier of the patch list add-on, passed both to addOn() and to the shell's CS_openEditor()
// so the two ways of making the window reach the same editor.
const QUuid kPatchList = QUuid::fromString(QStringLiteral("{79454F45-1FE1-41D1-9EF6-3684D7FB48CA}"));
// Indexed by the "kind" used throughout (0 to 4); path(), exportAll(), the parameter tables and
// the order of the per-file lines in the import warning all follow this order.
const char *const kFileNames[] = {"INNAME.CSV", "STNAME.CSV", "FXNAME.CSV", "INPATCH.CSV", "OUTPATCH.CSV"};

// The folder dialog answered without a screen: each request is kept as "name|caption|start".
class FolderDialogs : public RecordingDialogs
{
public:
    // Records the request before answering, then returns the preset folder; an empty folder stands
    // for a cancelled dialog, which the import test shows reads nothing.
    QString getExistingDirectory(QWidget *, const QString &name, const QString &caption, const QString &start) override
    {
        requests << name + QLatin1Char('|') + caption + QLatin1Char('|') + start;
        return folder;
    }
    // The answer given to every folder request; SetUp points it at the temporary folder and tests
    // change or clear it between presses.
    QString folder;
    // Kept in call order, so a test can compare the whole sequence of titles, captions and start
    // folders.
    QStringList requests;
};

// A file that cannot be opened reads as an empty array, so a missing file, a folder and an empty
// file all compare as zero bytes.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The assertions end only this helper on failure, not the calling test; a short write counts as a
// failure just as a failed open does.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Packs four characters big-endian, the first in the top byte: "AB\0\0" gives 0x41420000. Each
// byte goes through uint8_t first, so a byte above 0x7F such as 0xFC fills only its own eight bits
// instead of spreading sign bits. Exactly four bytes are read, so callers pass four-character
// texts.
std::int32_t pack(const char *four)
{
    return std::int32_t((std::uint32_t(std::uint8_t(four[0])) << 24) | (std::uint32_t(std::uint8_t(four[1])) << 16)
                        | (std::uint32_t(std::uint8_t(four[2])) << 8) | std::uint32_t(std::uint8_t(four[3])));
}

// The patch list window opened as the shell opens it, over the console memory API, offline.
class PatchListWindow : public SyncAddOns
{
protected:
    // The base setup runs first; only after it succeeds are the memory port bound and the
    // recording dialogs installed, so every export and import in a test asks this fixture's
    // dialogs and writes into the temporary folder.
    void SetUp() override
    {
        SyncAddOns::SetUp();
        // An assertion inside the base SetUp returns only from that call, so this check keeps the
        // rest of the setup from running on a broken fixture.
        if (HasFatalFailure())
            return;
        bind(&m_port);
        NS_Utilities::setUserDialogs(&folders);
        // Checked before the folder is taken from it, so no test ever writes into an invalid path.
        ASSERT_TRUE(m_dir.isValid());
        folders.folder = m_dir.path();
    }
    // The window is deleted while the recording dialogs are still installed, then the base
    // fixture's dialogs are put back. data() is null when the window is already gone, and deleting
    // null does nothing.
    void TearDown() override
    {
        delete m_window.data();
        NS_Utilities::setUserDialogs(&dialogs);
        SyncAddOns::TearDown();
    }
    // Opens the editor through the shell's services, the same way the application does, and shows
    // it only when a widget came back; tests assert on the returned pointer.
    QWidget *open()
    {
        QWidget *widget = nullptr;
        // Passes the same 1 that GP_create accepts in the first test, where 2 is refused.
        services.CS_openEditor(kPatchList, 1, &widget, nullptr, false);
        // Stored in a QPointer so that TearDown and child() see null once the widget is destroyed.
        m_window = widget;
        if (widget)
            widget->show();
        return widget;
    }
    // Finds a descendant of the window by object name, or returns null when no window is open.
    template <typename T = QWidget>
    T *child(const char *name) const
    {
        return m_window ? m_window->findChild<T *>(QString::fromLatin1(name)) : nullptr;
    }
    // The generated rows of a list ("baseFrameIn" or "baseFrameOut"), without the form's sample row.
    QList<QFrame *> rows(const char *name) const
    {
        // Generated rows sit in an unnamed group frame at (1, 1) inside inputFrame or outputFrame,
        // whereas the form's sample row is a direct child of those named frames; keeping only
        // frames whose parent has an empty name drops the sample. The window must be open.
        QList<QFrame *> found;
        for (QFrame *f : m_window->findChildren<QFrame *>(QString::fromLatin1(name)))
            if (f->parentWidget()->objectName().isEmpty())
                found << f;
        return found;
    }
    // Waits until no running clickDelayTimer is found under the button before clicking; a button
    // without such a timer counts as ready at once.
    void press(const char *button)
    {
        auto *b = child<COnOffButton>(button);
        ASSERT_NE(b, nullptr);
        ASSERT_TRUE(waitFor([&] {
            auto *timer = b->findChild<QTimer *>(QStringLiteral("clickDelayTimer"));
            return !timer || !timer->isActive();
        }));
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // Writes with every dirty flag and no posting, and fails the test on a negative result, which
    // is how the memory refuses a value (see the direct call returning -1 further down). The
    // message names the element, parameter and channel.
    void set(short element, short param, short channel, int value)
    {
        ASSERT_GE(api().MAPI_setIndParam(element, param, channel, value, api().MAPI_dirtyAllFlags(), IMemAPI::kPostNone), 0)
            << element << "/" << param << "/" << channel << " = " << value;
    }
    // Reads a single value back for the assertions.
    int get(short element, short param, short channel) { return api().MAPI_getIndParam(element, param, channel, false); }
    // Names and patches that differ from a fresh memory.
    void fillMemory()
    {
        set(121, 0, 0, 1); // CH 1 from AD 1
        set(121, 0, 47, 100); // CH48 from slot 3 output 12
        set(123, 15, 3, 192); // slot 4 output 16 from talkback
        set(130, 0, 0, 191); // slot 1 output 1 (output side) from the oscillator
        set(131, 1, 7, 119);
        set(128, 0, 35, 158);
        // Names channels 0 to 63 "N000" to "N063": ch 7 is formatted to width 3 with zeros as
        // "N007", which is four characters for pack(). The export checks find N000 to N047 in
        // INNAME, N048 to N055 in STNAME and N056 to N063 in FXNAME.
        for (short ch = 0; ch < 64; ++ch)
            set(127, 0, ch, pack(QStringLiteral("N%1").arg(ch, 3, 10, QLatin1Char('0')).toLatin1().constData()));
    }
    // The used counter and data of every memory area: each value and dirty flag of the mixer.
    QByteArray memory()
    {
        QByteArray all;
        // k << 27 puts k into the top five bits of a 32-bit address, so the 32 values of k cover
        // every area index; areas without a layout or an address are skipped.
        for (std::uint32_t k = 0; k < 32; ++k) {
            const NS_Engine::AreaLayout *area = NS_Engine::areaLayout(k << 27);
            const std::uint8_t *data = area ? console().mixer()->GetMemoryAddress(k << 27) : nullptr;
            // Four bytes are taken from before the data, which is where the used counter sits, so
            // comparing two snapshots catches any change to a counter, a value or a dirty flag.
            if (data)
                all.append(reinterpret_cast<const char *>(data - 4), qsizetype(area->capacity) + 4);
        }
        return all;
    }
    // The label of input row n: the channel name list's text, single or paired.
    QString inputLabel(int n, bool paired)
    {
        QString text;
        // n is 1-based and the list index 0-based; the pair flag chooses the single or paired form
        // of the same entry.
        api().MAPI_getDisplayStringForValue(0, 23, &text, nullptr, n - 1, paired ? 1 : 0, 0, 0);
        return text;
    }
    // The fixed upper-case name of a file kind in the temporary folder.
    QString path(int kind) const { return m_dir.filePath(QString::fromLatin1(kFileNames[kind])); }
    // Exports through the button into the fixture's folder.
    void exportAll()
    {
        // One press writes all five files into the chosen folder. The assertions below only end
        // this helper, so callers that go on rely on the later file checks.
        press("exportButton");
        for (int kind = 0; kind < 5; ++kind)
            ASSERT_TRUE(QFileInfo::exists(path(kind))) << kFileNames[kind];
    }

    // The recording dialogs used for the folder requests and any warnings or questions during the
    // test.
    FolderDialogs folders;
    // Removed with its contents when the fixture is destroyed, so no test sees another's files.
    QTemporaryDir m_dir;
    QPointer<QWidget> m_window;
};

// --- the window as made ------------------------------------------------------------------------

TEST_F(PatchListWindow, IsMadeByItsAddOnWithTheEditorInterface)
{
    // The add-on's editor interface, taken directly rather than through the shell's editor
    // opening.
    IGenericEditorPluginInterface *object = addOn(kPatchList);
    ASSERT_NE(object, nullptr);
    // Starts away from S_OK, so the check below proves GP_create wrote the status.
    HRes status = 1;
    // Kept in m_window so TearDown deletes this parentless window.
    m_window = object->GP_create(1, &status);
    ASSERT_NE(m_window, nullptr);
    EXPECT_EQ(status, S_OK);
    EXPECT_EQ(m_window->parent(), nullptr);
    EXPECT_EQ(m_window->windowTitle(), QStringLiteral("PatchList"));
    IEditorExtensions *extensions = object->GP_extension(m_window, &status);
    ASSERT_NE(extensions, nullptr);
    IGenericEditorPluginInterface *module = nullptr;
    EXPECT_EQ(extensions->EX_module(&module), S_OK);
    EXPECT_EQ(module, object);
    // A null out-pointer is refused rather than written through.
    EXPECT_EQ(extensions->EX_module(nullptr), E_FAIL);
    EXPECT_EQ(extensions->EX_execute(), E_NOTIMPL);
    QVariant data;
    EXPECT_EQ(extensions->ppd_save(&data), S_OK);
    EXPECT_EQ(extensions->ppd_load(&data), S_OK);
    // Only the number 1 makes a window; 2 returns null and reports E_FAIL.
    EXPECT_EQ(object->GP_create(2, &status), nullptr);
    EXPECT_EQ(status, E_FAIL);
}

using patchtest::FormRow;

// Each FormRow names one object of the form together with its class, its parent and its geometry.
class PatchListForm : public PatchListWindow, public ::testing::WithParamInterface<FormRow>
{
};

TEST_P(PatchListForm, HoldsItsObject)
{
    const FormRow &row = GetParam();
    ASSERT_NE(open(), nullptr);
    // The shared helper compares the object found in the window with the row's expected values.
    patchtest::expectPatchFormRow(m_window.data(), row);
}

// Each test is named after its object, so the object names in this table must stay unique and
// usable as test names.
INSTANTIATE_TEST_SUITE_P(
    Objects, PatchListForm,
    ::testing::Values(FormRow{"PatchList", "QWidget", "<none>", QRect(-1, -1, 732, 508)},
                      FormRow{"Base", "QFrame", "PatchList", QRect(1, 0, 730, 508)},
                      FormRow{"btnFrame", "QFrame", "Base", QRect(27, 26, 160, 21)},
                      FormRow{"importButton", "COnOffButton", "btnFrame", QRect(50, 3, 52, 15)},
                      FormRow{"exportButton", "COnOffButton", "btnFrame", QRect(105, 3, 52, 15)},
                      FormRow{"inputFrame", "QFrame", "Base", QRect(9, 61, 410, 432)},
                      FormRow{"outputFrame", "QFrame", "Base", QRect(435, 61, 286, 432)},
                      FormRow{"baseFrameIn", "QFrame", "inputFrame", QRect(1, 1, 128, 16)},
                      FormRow{"chDisplay", "CLabelDisplay", "baseFrameIn", QRect(1, 0, 42, 16)},
                      FormRow{"nameEditor", "CNameEditor", "baseFrameIn", QRect(45, 0, 27, 16)},
                      FormRow{"busPopup", "CPopup", "baseFrameIn", QRect(79, 0, 49, 16)},
                      FormRow{"baseFrameOut", "QFrame", "outputFrame", QRect(1, 1, 123, 16)},
                      FormRow{"chDisplayOut", "CLabelDisplay", "baseFrameOut", QRect(1, 0, 50, 16)},
                      FormRow{"busPopupOut", "CPopup", "baseFrameOut", QRect(87, 0, 49, 16)}),
    [](const ::testing::TestParamInfo<FormRow> &info) { return std::string(info.param.name); });

// One generated row to check: which list it belongs to, its 1-based index, its position in the
// group frame, its label and the named address of its popup.
struct RowCase
{
    const char *name;
    bool input;
    int row; // from 1
    QPoint position; // in the group frame
    const char *label;
    const char *namedAddress;
};

// Prints just the case name when gtest shows a parameter.
void PrintTo(const RowCase &c, std::ostream *os) { *os << c.name; }

class PatchListRows : public PatchListWindow, public ::testing::WithParamInterface<RowCase>
{
};

// Rows fill columns of 24, 18 pixels apart; the next column starts 12 pixels to the right.
TEST_P(PatchListRows, StandInColumnsWithTheirLabelAndAddress)
{
    const RowCase &c = GetParam();
    // Made without binding, so the popups keep their addresses as written and the input labels
    // stay empty, since the pair mode never arrives.
    m_window = addOn(kPatchList)->GP_create(1, nullptr); // unbound: the addresses as written
    ASSERT_NE(m_window, nullptr);
    const QList<QFrame *> list = rows(c.input ? "baseFrameIn" : "baseFrameOut");
    // 64 input rows and 41 output rows; every index in the table below has to fall within these
    // counts.
    ASSERT_EQ(list.size(), c.input ? 64 : 41);
    // Rows are 1-based in the table and 0-based in the list.
    QFrame *row = list.at(c.row - 1);
    EXPECT_EQ(row->pos(), c.position);
    // Row sizes match the in-base and out-base images registered at 128x16 and 136x16.
    EXPECT_EQ(row->size(), QSize(c.input ? 128 : 136, 16));
    EXPECT_EQ(row->parentWidget()->parentWidget(), child(c.input ? "inputFrame" : "outputFrame"));
    // The group frame offset of (1, 1) is what rows() relies on to tell generated rows apart from
    // the sample row.
    EXPECT_EQ(row->parentWidget()->pos(), QPoint(1, 1));
    auto *label = row->findChild<CLabelDisplay *>();
    auto *popup = row->findChild<CPopup *>();
    ASSERT_TRUE(label && popup);
    EXPECT_EQ(label->text(), QString::fromLatin1(c.label)) << "input rows are labelled once the pair mode arrives";
    EXPECT_EQ(popup->namedAddress(), QString::fromLatin1(c.namedAddress));
    auto *editor = row->findChild<CNameEditor *>();
    ASSERT_NE(editor, nullptr);
    // Four wide characters must fit with 4 pixels to spare, since names are stored as four bytes.
    EXPECT_LE(QFontMetrics(editor->font()).horizontalAdvance(QStringLiteral("MMMM")), editor->width() - 4)
        << "four characters fit the name editor";
}

// Positions follow 24 rows of 18 pixels per column, with a column step of row width plus 12. Input
// row 64 is index 63, which gives column 2 at x 2 × 140 = 280 and row 15 at y 270. Output row 41
// is index 40, which gives column 1 at x 148 and row 16 at y 288. The two hex digits that open an
// input address are the zero-based row (row 24 gives 17).
INSTANTIATE_TEST_SUITE_P(
    Lists, PatchListRows,
    ::testing::Values(RowCase{"InputFirst", true, 1, {0, 0}, "", "00kPatchInInput/kPatchIn"},
                      RowCase{"InputEndOfColumn", true, 24, {0, 414}, "", "17kPatchInInput/kPatchIn"},
                      RowCase{"InputSecondColumn", true, 25, {140, 0}, "", "18kPatchInInput/kPatchIn"},
                      RowCase{"InputLast", true, 64, {280, 270}, "", "3fkPatchInInput/kPatchIn"},
                      RowCase{"MixOne", false, 1, {0, 0}, "MIX 1", ""},
                      RowCase{"MixTen", false, 10, {0, 162}, "MIX10", ""},
                      RowCase{"Matrix", false, 25, {148, 0}, "MTRX 1", ""},
                      RowCase{"Talkback", false, 40, {148, 270}, "TALKBACK", ""},
                      RowCase{"Oscillator", false, 41, {148, 288}, "OSC", ""}),
    [](const ::testing::TestParamInfo<RowCase> &info) { return std::string(info.param.name); });

// Bound, the talkback and oscillator rows find the destinations holding their own values; the
// five monitor, talkback and oscillator names cannot be edited; input lists lack the twelve
// equaliser outputs, the output lists offer the slot outputs, the mix rows also the effect inputs.
TEST_F(PatchListWindow, BindsTheListsToTheMemory)
{
    set(130, 0, 0, 192); // slot 1 output 1 from the talkback
    set(133, 0, 5, 191); // 2TR 3R from the oscillator
    ASSERT_NE(open(), nullptr);
    const QList<QFrame *> outputs = rows("baseFrameOut");
    ASSERT_EQ(outputs.size(), 41);
    // Row 40 is talkback and row 41 the oscillator; each popup finds the destination set above to
    // hold its own value.
    EXPECT_EQ(outputs.at(39)->findChild<CPopup *>()->currentSelection(), 1);
    EXPECT_EQ(outputs.at(40)->findChild<CPopup *>()->currentSelection(), 70);
    // Only the last five output rows, indices 36 to 40, have read-only name editors.
    for (int i = 0; i < 41; ++i)
        EXPECT_EQ(outputs.at(i)->findChild<CNameEditor *>()->isReadOnly(), i >= 36) << i;
    // A mix row offers 16 entries more than the first matrix row at index 24, which makes up 1 +
    // 64 + 16 + 6 against 1 + 64 + 6.
    EXPECT_EQ(outputs.at(0)->findChild<CPopup *>()->labelList().size(), 1 + 64 + 16 + 6);
    EXPECT_EQ(outputs.at(24)->findChild<CPopup *>()->labelList().size(), 1 + 64 + 6);

    QStringList all;
    // The full source list has 159 entries.
    api().MAPI_stringList(15, &all);
    ASSERT_EQ(all.size(), 159);
    for (QFrame *row : rows("baseFrameIn")) {
        const QStringList offered = row->findChild<CPopup *>()->labelList();
        // Drops indices 137 to 148, the twelve equaliser outputs; every later entry moves down by
        // 12 in the input popups.
        EXPECT_EQ(offered, all.mid(0, 137) + all.mid(149));
    }
}

// A name typed into a row is the channel's short name; a source chosen in a row's list is its patch,
// and a change in the memory shows in the row.
TEST_F(PatchListWindow, RowsEditNamesAndPatchesInPlace)
{
    ASSERT_NE(open(), nullptr);
    m_window->activateWindow();
    // Row index 2 edits the name of channel 3, which the memory stores at channel 2.
    auto *editor = rows("baseFrameIn").at(2)->findChild<CNameEditor *>();
    ASSERT_NE(editor, nullptr);
    QTest::mouseClick(editor, Qt::LeftButton);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Kick drum"));
    // Return confirms the edit; only the first four characters of "Kick drum" are stored.
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(get(127, 0, 2), pack("Kick"));

    CPopup *source = rows("baseFrameIn").at(4)->findChild<CPopup *>();
    // Below the gap of the twelve equaliser outputs, a popup index equals the stored value.
    source->setSelectionConfirm(3);
    EXPECT_EQ(get(121, 0, 4), 3);
    set(121, 0, 4, 150);
    // A value of 150 lies after the gap, so it shows at index 138; waitFor is used because the row
    // takes up the memory change through events rather than at once.
    ASSERT_TRUE(waitFor([&] { return source->currentSelection() == 150 - 12; })) << source->currentSelection();

    CPopup *bus = rows("baseFrameOut").at(0)->findChild<CPopup *>();
    // This output popup index 2 is stored as 1 in parameter 1 of element 130, channel 0.
    bus->setSelectionConfirm(2); // slot 1 output 2
    EXPECT_EQ(get(130, 1, 0), 1);
}

TEST_F(PatchListWindow, FollowsThePairMode)
{
    ASSERT_NE(open(), nullptr);
    // Reads the label again each time, so it sees what the row shows after the mode changes.
    auto label = [&](int n) { return rows("baseFrameIn").at(n)->findChild<CLabelDisplay *>()->text(); };
    const QString single = label(1);
    EXPECT_EQ(label(0), QStringLiteral("CH 1"));
    EXPECT_EQ(single, inputLabel(2, false));
    EXPECT_EQ(label(63), QStringLiteral("FXRTN4R"));
    // The query list ends with a null name; -1 stays in element when the symbol is not found.
    IMemAPI::TSymbolQuery q[2] = {{"kSetupPairMode/kPairMode", -1, -1}, {nullptr, -1, -1}};
    api().MAPI_translateSymbolicNames(q);
    ASSERT_GE(q[0].element, 0);
    set(q[0].element, q[0].param, 0, 1);
    // The label changes only after the memory change has been delivered, hence the wait.
    ASSERT_TRUE(waitFor([&] { return label(1) != single; }));
    EXPECT_EQ(label(1), inputLabel(2, true));
    EXPECT_EQ(label(63), inputLabel(64, true));
}


// --- CSV files ------------------------------------------------------------------------------------

struct ExportCase
{
    // Index into kFileNames.
    int kind;
    // Exact byte count. INNAME is a 9-byte header and 48 lines of 10 bytes ("_01,N000" plus CR
    // LF), giving 489; STNAME and FXNAME are 9 + 8 × 10 = 89.
    int size;
    const char *firstLines;
    const char *somewhere; // a line further down
};

// Prints the file name of the case.
void PrintTo(const ExportCase &c, std::ostream *os) { *os << kFileNames[c.kind]; }

class PatchListExport : public PatchListWindow, public ::testing::WithParamInterface<ExportCase>
{
};

// Each file has its fixed size, CR LF after every line and nothing after the last; a re-import of
// the five changes no byte of the memory.
TEST_P(PatchListExport, WritesTheFileByteExactAndReadsItBack)
{
    const ExportCase &c = GetParam();
    fillMemory();
    ASSERT_NE(open(), nullptr);
    exportAll();
    // Nothing was asked, because the temporary folder started empty.
    EXPECT_TRUE(folders.questions.isEmpty());
    EXPECT_TRUE(folders.warnings.isEmpty()) << folders.warnings.join(u'\n').toStdString();
    const QByteArray bytes = readFile(path(c.kind));
    EXPECT_EQ(bytes.size(), c.size);
    EXPECT_TRUE(bytes.startsWith(c.firstLines)) << bytes.left(40).toStdString();
    EXPECT_TRUE(bytes.contains(c.somewhere)) << c.somewhere;
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    // Together with the next check, equal counts leave no CR without an LF and no LF without a CR.
    EXPECT_EQ(bytes.count("\r\n"), bytes.count('\r'));
    EXPECT_EQ(bytes.count("\r\n"), bytes.count('\n'));

    // Snapshot of every counter, value and dirty flag, so an import that rewrote even an equal
    // value with different flags would show.
    const QByteArray before = memory();
    press("importButton");
    EXPECT_EQ(memory(), before);
    ASSERT_EQ(folders.warnings.size(), 1);
    // 427 rows is the sum over the five files: 64 names plus 226 input-patch and 137 output-patch
    // rows.
    EXPECT_TRUE(folders.warnings.first().startsWith(QStringLiteral("427 rows applied, 0 rows refused.")))
        << folders.warnings.first().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Files, PatchListExport,
    ::testing::Values(ExportCase{0, 489, "IN,NAME\r\n_01,N000\r\n_02,N001\r\n", "_48,N047\r\n"},
                      ExportCase{1, 89, "ST,NAME\r\n_01,N048\r\n", "_08,N055\r\n"},
                      ExportCase{2, 89, "FX,NAME\r\n_01,N056\r\n", "_08,N063\r\n"},
                      ExportCase{3, 2503, "IN PATCH,SOURCE\r\nCH 1,AD 1\r\nCH 2,NONE\r\n", "CH48,S312\r\nST1L,NONE\r\n"},
                      ExportCase{4, 1525, "OUT PATCH,SOURCE\r\nMX 1,NONE\r\n", "STBR,2A2R\r\nMONL,NONE\r\n"}),
    [](const ::testing::TestParamInfo<ExportCase> &info) {
        std::string name = kFileNames[info.param.kind];
        // Every name in kFileNames holds a dot, so "INNAME.CSV" becomes the test name "INNAME".
        name.erase(name.find('.'));
        return name;
    });

// Exported, changed and imported again: every name and patch comes back (the changed ones marked
// to be sent to the console), and a second export gives the same bytes.
TEST_F(PatchListWindow, ImportRestoresWhatWasExported)
{
    fillMemory();
    ASSERT_NE(open(), nullptr);
    exportAll();
    // The first export's bytes, to compare with the export made after the import.
    QByteArray files[5];
    for (int kind = 0; kind < 5; ++kind)
        files[kind] = readFile(path(kind));
    set(121, 0, 0, 7);
    set(130, 0, 0, 0);
    set(127, 0, 60, pack("XXXX"));
    // Restores the three values changed on the unnumbered lines above from the exported files.
    press("importButton");
    for (int kind = 0; kind < 5; ++kind)
        ASSERT_TRUE(QFile::remove(path(kind)));
    exportAll();
    for (int kind = 0; kind < 5; ++kind)
        EXPECT_EQ(readFile(path(kind)), files[kind]) << kFileNames[kind];
    EXPECT_EQ(get(121, 0, 0), 1);
    EXPECT_EQ(get(130, 0, 0), 191);
    EXPECT_EQ(get(127, 0, 60), pack("N060"));
}

// A damaged file: make writes it at the given path, starting from the exported bytes, and reported
// is a text the single warning must contain.
struct HostileCase
{
    const char *name;
    int kind;
    std::function<void(const QString &path, QByteArray exported)> make;
    const char *reported;
};

// Prints the case name.
void PrintTo(const HostileCase &c, std::ostream *os) { *os << c.name; }

class PatchListHostile : public PatchListWindow, public ::testing::WithParamInterface<HostileCase>
{
};

// A patch file that is not in order in every line changes nothing at all, and says so.
TEST_P(PatchListHostile, PatchFileIsRefusedWithTheMemoryUnchanged)
{
    const HostileCase &c = GetParam();
    fillMemory();
    ASSERT_NE(open(), nullptr);
    exportAll();
    const QByteArray exported = readFile(path(c.kind));
    // All five are removed, so the import finds only the file that make writes.
    for (int kind = 0; kind < 5; ++kind)
        ASSERT_TRUE(QFile::remove(path(kind)));
    // Any fatal assertion inside make ends only the lambda.
    c.make(path(c.kind), exported);
    set(121, 0, 0, 7);
    set(130, 0, 0, 0);
    set(128, 0, 35, 3);
    // Taken after the three unnumbered changes, so that any row applied from the damaged file
    // would make the snapshots differ.
    const QByteArray before = memory();
    press("importButton");
    EXPECT_EQ(memory(), before);
    ASSERT_EQ(folders.warnings.size(), 1);
    EXPECT_TRUE(folders.warnings.first().contains(QString::fromLatin1(c.reported))) << folders.warnings.first().toStdString();
}

// Replaces only the first occurrence and returns the bytes unchanged when the text is absent; the
// refused-rows test asserts that the line is present before relying on this.
QByteArray replaced(QByteArray bytes, const char *what, const QByteArray &with)
{
    const qsizetype at = bytes.indexOf(what);
    return at < 0 ? bytes : bytes.replace(at, qsizetype(std::strlen(what)), with);
}

// Prefixes the warning must contain when a patch file is refused as a whole.
const char *const kRefusedIn = "INPATCH.CSV: refused, nothing changed";
const char *const kRefusedOut = "OUTPATCH.CSV: refused, nothing changed";

INSTANTIATE_TEST_SUITE_P(
    Files, PatchListHostile,
    ::testing::Values(
        HostileCase{"MisspeltDestination", 3,
                    [](const QString &p, QByteArray b) { writeFile(p, replaced(b, "CH 2,", "CH 3,")); }, kRefusedIn},
        HostileCase{"LastLineWithoutLineEnd", 3, [](const QString &p, QByteArray b) { writeFile(p, b.chopped(2)); },
                    kRefusedIn},
        HostileCase{"Truncated", 4, [](const QString &p, QByteArray b) { writeFile(p, b.left(700)); }, kRefusedOut},
        HostileCase{"HeaderOnly", 4, [](const QString &p, QByteArray) { writeFile(p, "OUT PATCH,SOURCE\r\n"); },
                    kRefusedOut},
        HostileCase{"ShorterThanTheHeader", 4, [](const QString &p, QByteArray) { writeFile(p, "OUT"); }, kRefusedOut},
        HostileCase{"Empty", 3, [](const QString &p, QByteArray) { writeFile(p, QByteArray()); }, kRefusedIn},
        HostileCase{"HeaderInLowerCase", 3,
                    [](const QString &p, QByteArray b) { writeFile(p, replaced(b, "IN PATCH", "in patch")); }, kRefusedIn},
        HostileCase{"SourceOfThirtyTwoBytes", 3,
                    [](const QString &p, QByteArray b) {
                        // The source "NONE" plus 28 bytes makes a 32-byte field.
                        writeFile(p, replaced(b, "CH10,NONE", "CH10,NONE" + QByteArray(28, 'x')));
                    },
                    kRefusedIn},
        HostileCase{"LineOfAMegabyte", 3,
                    [](const QString &p, QByteArray b) {
                        // 1 << 20 adds 1,048,576 bytes to a single line.
                        writeFile(p, replaced(b, "CH10,NONE", "CH10,NONE" + QByteArray(1 << 20, 'x')));
                    },
                    kRefusedIn},
        HostileCase{"NulBytes", 4,
                    [](const QString &p, QByteArray b) { writeFile(p, replaced(b, "MX 2,", QByteArray("MX\0002,", 5))); },
                    kRefusedOut},
        HostileCase{"Fifo", 3,
                    [](const QString &p, QByteArray) { ASSERT_EQ(::mkfifo(QFile::encodeName(p).constData(), 0600), 0); },
                    "INPATCH.CSV: not a readable file"},
        HostileCase{"Folder", 4, [](const QString &p, QByteArray) { ASSERT_TRUE(QDir().mkdir(p)); },
                    "OUTPATCH.CSV: not a readable file"}),
    [](const ::testing::TestParamInfo<HostileCase> &info) { return std::string(info.param.name); });

// Empty names (NUL bytes) and a name holding a byte beyond ASCII are exported as what the import
// takes back as the same name: a re-import of the files just exported changes no byte of the memory
// and is reported as an information.
TEST_F(PatchListWindow, ReImportingWhatWasExportedChangesNothing)
{
    // All 64 names are set empty before the three below are written.
    for (short ch = 0; ch < 64; ++ch)
        set(127, 0, ch, 0); // empty names
    set(127, 0, 2, pack("M\xFCll"));
    set(127, 0, 3, pack("AB\0\0"));
    set(127, 0, 4, pack("Kick"));
    ASSERT_NE(open(), nullptr);
    exportAll();
    const QByteArray names = readFile(path(0));
    // The byte 0xFC comes out as a space, the trailing NULs of "AB" are dropped and empty names
    // give empty fields.
    EXPECT_TRUE(names.startsWith("IN,NAME\r\n_01,\r\n_02,\r\n_03,M ll\r\n_04,AB\r\n_05,Kick\r\n_06,\r\n"))
        << names.left(60).toStdString();
    for (int kind = 0; kind < 3; ++kind)
        for (const char c : readFile(path(kind)))
            ASSERT_TRUE((c >= 0x20 && c <= 0x7E) || c == '\r' || c == '\n') << kFileNames[kind] << " " << int(c);

    const QByteArray before = memory();
    press("importButton");
    EXPECT_EQ(memory(), before);
    // An empty name is still zero after the re-import.
    EXPECT_EQ(get(127, 0, 0), 0);
    EXPECT_EQ(get(127, 0, 2), pack("M\xFCll"));
    ASSERT_EQ(folders.warnings.size(), 1);
    EXPECT_TRUE(folders.captions.isEmpty()) << "an information, not a warning";
    // 366 is 61 fewer than the 427 of the full import in the export test, matching the 61 channels
    // whose names stay empty here.
    EXPECT_TRUE(folders.warnings.first().startsWith(QStringLiteral("366 rows applied, 0 rows refused.")))
        << folders.warnings.first().toStdString();
}

// An import that leaves rows out is reported as a warning. The graphic equaliser's outputs are no
// input-channel source the memory takes, also from a file: that row is refused and counted.
TEST_F(PatchListWindow, AnImportWithRefusedRowsIsAWarning)
{
    fillMemory();
    ASSERT_NE(open(), nullptr);
    exportAll();
    // Only INPATCH.CSV stays, so the other four report "not found".
    for (int kind : {0, 1, 2, 4})
        ASSERT_TRUE(QFile::remove(path(kind)));
    writeFile(path(3), replaced(readFile(path(3)), "CH 6,NONE", "CH 6,GEQ1"));
    // Writing 137 directly is refused with -1, the same as the GEQ1 row from the file.
    EXPECT_EQ(api().MAPI_setIndParam(121, 0, 5, 137, api().MAPI_dirtyAllFlags(), IMemAPI::kPostSend), -1);
    press("importButton");
    // The refused row leaves channel 6 at 0.
    EXPECT_EQ(get(121, 0, 5), 0);
    ASSERT_EQ(folders.warnings.size(), 1);
    // A caption is recorded here, as it is not for the information that follows a full re-import.
    EXPECT_EQ(folders.captions, QStringList{QStringLiteral("Import CSV Files")});
    EXPECT_TRUE(folders.warnings.first().contains(QStringLiteral("INPATCH.CSV: 225 rows applied, 1 refused")))
        << folders.warnings.first().toStdString();
}

// Input-patch rows the memory does not take are named in the import's warning after their file's
// count, as they stand in the file: a graphic equaliser's output (which no input channel takes,
// from a window or a file) as a source that cannot be patched there, a text that names no source
// as unknown; past ten rows the rest are counted.
struct RefusedRowsCase
{
    const char *name;
    // Each pair replaces the first occurrence of the exported line.
    QList<QPair<const char *, const char *>> rows; // the exported line, and what the file holds instead
    // Lines checked in order, right after "FXNAME.CSV: not found".
    QStringList reported;                          // the lines of INPATCH.CSV in the warning
    // 0-based channels that must still hold 0 after the import.
    QList<int> untouched;                          // input channels that keep "NONE"
};

// Prints the case name.
void PrintTo(const RefusedRowsCase &c, std::ostream *os)
{
    *os << c.name;
}

class PatchListRefusedRows : public PatchListWindow, public ::testing::WithParamInterface<RefusedRowsCase>
{
};

TEST_P(PatchListRefusedRows, AreNamedInTheWarning)
{
    const RefusedRowsCase &c = GetParam();
    ASSERT_NE(open(), nullptr);
    exportAll();
    for (int kind : {0, 1, 2, 4})
        ASSERT_TRUE(QFile::remove(path(kind)));
    QByteArray bytes = readFile(path(3));
    for (const auto &[line, instead] : c.rows) {
        // Asserted before replacing, since replaced() would otherwise silently leave the file as
        // it was.
        ASSERT_TRUE(bytes.contains(line)) << line;
        bytes = replaced(bytes, line, instead);
    }
    writeFile(path(3), bytes);
    press("importButton");
    for (int ch : c.untouched)
        EXPECT_EQ(get(121, 0, short(ch)), 0) << ch;
    ASSERT_EQ(folders.warnings.size(), 1);
    EXPECT_EQ(folders.captions, QStringList{QStringLiteral("Import CSV Files")});
    // Only the tail is compared: INNAME and STNAME report earlier, FXNAME comes just before
    // INPATCH and OUTPATCH comes last, in kFileNames order.
    const QString expected = QStringLiteral("FXNAME.CSV: not found\n") + c.reported.join(u'\n')
                             + QStringLiteral("\nOUTPATCH.CSV: not found");
    EXPECT_TRUE(folders.warnings.first().endsWith(expected)) << folders.warnings.first().toStdString();
}

// Each total is 226 rows: 225 + 1, 224 + 2 and 214 + 12. Past ten named rows the rest are counted
// as "and 2 more".
INSTANTIATE_TEST_SUITE_P(
    PatchListWindow, PatchListRefusedRows,
    ::testing::Values(
        RefusedRowsCase{"GraphicEqOutput",
                        {{"CH 6,NONE", "CH 6,GEQ1"}},
                        {"INPATCH.CSV: 225 rows applied, 1 refused", "    CH 6,GEQ1: this source cannot be patched there"},
                        {5}},
        RefusedRowsCase{"LastGraphicEqOutputAndAnUnknownSource",
                        {{"CH 7,NONE", "CH 7,GEQC"}, {"CH 8,NONE", "CH 8,ZZZZ"}},
                        {"INPATCH.CSV: 224 rows applied, 2 refused",
                         "    CH 7,GEQC: this source cannot be patched there", "    CH 8,ZZZZ: unknown source"},
                        {6, 7}},
        RefusedRowsCase{"TwelveRowsTenNamed",
                        {{"CH 2,NONE", "CH 2,GEQ1"}, {"CH 3,NONE", "CH 3,GEQ2"}, {"CH 4,NONE", "CH 4,GEQ3"},
                         {"CH 5,NONE", "CH 5,GEQ4"}, {"CH 6,NONE", "CH 6,GEQ5"}, {"CH 7,NONE", "CH 7,GEQ6"},
                         {"CH 8,NONE", "CH 8,GEQ7"}, {"CH 9,NONE", "CH 9,GEQ8"}, {"CH10,NONE", "CH10,GEQ9"},
                         {"CH11,NONE", "CH11,GEQA"}, {"CH12,NONE", "CH12,GEQB"}, {"CH13,NONE", "CH13,GEQC"}},
                        {"INPATCH.CSV: 214 rows applied, 12 refused",
                         "    CH 2,GEQ1: this source cannot be patched there",
                         "    CH 3,GEQ2: this source cannot be patched there",
                         "    CH 4,GEQ3: this source cannot be patched there",
                         "    CH 5,GEQ4: this source cannot be patched there",
                         "    CH 6,GEQ5: this source cannot be patched there",
                         "    CH 7,GEQ6: this source cannot be patched there",
                         "    CH 8,GEQ7: this source cannot be patched there",
                         "    CH 9,GEQ8: this source cannot be patched there",
                         "    CH10,GEQ9: this source cannot be patched there",
                         "    CH11,GEQA: this source cannot be patched there", "    and 2 more"},
                        {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}}),
    [](const auto &info) { return std::string(info.param.name); });

// A name file writes every valid row (its name matched regardless of case) and counts the others.
TEST_F(PatchListWindow, NameFileAppliesItsValidRows)
{
    ASSERT_NE(open(), nullptr);
    set(127, 0, 5, pack("Keep"));
    // Channel 48 is row _49, which is past the 48 rows of INNAME.
    const int untouched = get(127, 0, 48);
    // A lower-case file name that the import still finds. Trace: _01 Kick applied; _49 refused;
    // _02 Sn, ending with LF only, is applied padded to "Sn  "; _3 and xx are refused; the empty
    // line is not counted; _06 is cut to "Toms" and replaces "Keep"; _00 Zero, without a line end,
    // is refused. That makes 3 applied and 4 refused.
    writeFile(m_dir.filePath(QStringLiteral("inname.csv")),
              "IN,NAME\r\n_01,Kick\r\n_49,Nope\r\n_02,Sn\n_3,Bad\r\nxx\r\n\r\n_06,Toms and more\r\n_00,Zero");
    press("importButton");
    EXPECT_EQ(get(127, 0, 0), pack("Kick"));
    EXPECT_EQ(get(127, 0, 1), pack("Sn  "));
    EXPECT_EQ(get(127, 0, 5), pack("Toms"));
    EXPECT_EQ(get(127, 0, 48), untouched);
    ASSERT_EQ(folders.warnings.size(), 1);
    EXPECT_EQ(folders.warnings.first(), QStringLiteral("3 rows applied, 4 rows refused.\n\n"
                                                       "INNAME.CSV: 3 rows applied, 4 refused\n"
                                                       "STNAME.CSV: not found\n"
                                                       "FXNAME.CSV: not found\n"
                                                       "INPATCH.CSV: not found\n"
                                                       "OUTPATCH.CSV: not found"));
}

// Answers the export's overwrite questions in turn, pressing the named button of each; keeps the texts.
class OverwriteAnswers : public QObject
{
public:
    // Polls every 5 ms for the active modal dialog. Each new visible dialog is answered once with
    // the button for its turn, found by object name, and its text and title are kept.
    explicit OverwriteAnswers(QStringList buttons) : m_buttons(std::move(buttons))
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            // m_last is a QPointer that becomes null when its dialog is destroyed, so a later
            // dialog is not mistaken for one already answered, even at the same address.
            if (!dialog || !dialog->isVisible() || dialog == m_last)
                return;
            m_last = dialog;
            auto *text = dialog->findChild<QLabel *>(QStringLiteral("warning_text"));
            texts << (text ? text->text() : QString());
            titles << dialog->windowTitle();
            // The n-th question takes the n-th button; once the list runs out, c_button is
            // pressed.
            const QString button = m_buttons.value(texts.size() - 1, QStringLiteral("c_button"));
            if (button == QLatin1String("Escape"))
                QTest::keyClick(dialog, Qt::Key_Escape);
            else if (auto *b = dialog->findChild<QPushButton *>(button))
                QTest::mouseClick(b, Qt::LeftButton);
        });
        // The timer keeps firing inside the nested event loop of the modal dialog, which is how
        // questions asked during press() get answered.
        m_timer.start(5);
    }
    QStringList texts;
    QStringList titles;

private:
    QStringList m_buttons;
    QTimer m_timer;
    QPointer<QDialog> m_last;
};

struct OverwriteCase
{
    const char *name;
    // Files written as the 3-byte "old" before the export.
    std::vector<int> present; // kinds already in the folder
    QStringList buttons;
    // Number of questions expected; a real write makes a file longer than 3 bytes.
    int questions;
    std::vector<int> written;
};

void PrintTo(const OverwriteCase &c, std::ostream *os) { *os << c.name; }

class PatchListOverwrite : public PatchListWindow, public ::testing::WithParamInterface<OverwriteCase>
{
};

// The question names the file by its folder, which may hold "%3" itself.
TEST_P(PatchListOverwrite, AsksBeforeReplacingAFile)
{
    const OverwriteCase &c = GetParam();
    // The expected text uses the multi-argument arg(), which substitutes %1 and %2 in one pass, so
    // the "%3 %1" in the folder name must appear unchanged in the question.
    const QString folder = m_dir.filePath(QStringLiteral("take %3 %1"));
    ASSERT_TRUE(QDir().mkdir(folder));
    folders.folder = folder;
    for (int kind : c.present)
        writeFile(QDir(folder).filePath(QString::fromLatin1(kFileNames[kind])), "old");
    ASSERT_NE(open(), nullptr);
    OverwriteAnswers answers(c.buttons);
    press("exportButton");
    ASSERT_EQ(answers.texts.size(), c.questions);
    int asked = 0;
    for (int kind : c.present) {
        // After a cancel no further question is asked, so only the questions actually asked are
        // checked.
        if (asked == c.questions)
            break;
        EXPECT_EQ(answers.texts.at(asked), QStringLiteral("The file %1/%2 already exists.\nDo you want to overwrite it?")
                                                .arg(folder, QString::fromLatin1(kFileNames[kind])));
        EXPECT_EQ(answers.titles.at(asked++), QStringLiteral("File already exists"));
    }
    for (int kind = 0; kind < 5; ++kind) {
        const QByteArray bytes = readFile(QDir(folder).filePath(QString::fromLatin1(kFileNames[kind])));
        const bool written = std::find(c.written.begin(), c.written.end(), kind) != c.written.end();
        // A file that was not written stays "old" (3 bytes) or absent (0 bytes).
        EXPECT_EQ(bytes.size() > 3, written) << kFileNames[kind];
    }
    EXPECT_TRUE(folders.warnings.isEmpty());
}

// NoThenYesToAll keeps INNAME and writes the rest after one more question. CancelStopsTheExport
// writes only INNAME. EscapeCancels writes the two files before FXNAME, and the last two are never
// written.
INSTANTIATE_TEST_SUITE_P(
    Folder, PatchListOverwrite,
    ::testing::Values(
        OverwriteCase{"NoThenYesToAll", {0, 1, 2, 3, 4}, {"n_button", "y2a_button"}, 2, {1, 2, 3, 4}},
        OverwriteCase{"YesAndNoInTurn", {0, 1, 2, 3, 4}, {"y_button", "n_button", "y_button", "n_button", "y_button"}, 5,
                      {0, 2, 4}},
        OverwriteCase{"CancelStopsTheExport", {0, 1, 2, 3, 4}, {"y_button", "c_button"}, 2, {0}},
        OverwriteCase{"EscapeCancels", {2}, {"Escape"}, 1, {0, 1}},
        OverwriteCase{"OnlyTheLastFileIsThere", {4}, {"y_button"}, 1, {0, 1, 2, 3, 4}}),
    [](const ::testing::TestParamInfo<OverwriteCase> &info) { return std::string(info.param.name); });

// A long folder name widens the question instead of being cut off.
TEST_F(PatchListWindow, ALongFolderNameWidensTheQuestion)
{
    // 150 characters, so the path alone is wider than the fixed 534-pixel question.
    const QString folder = m_dir.filePath(QString(150, QLatin1Char('f')));
    ASSERT_TRUE(QDir().mkdir(folder));
    folders.folder = folder;
    writeFile(QDir(folder).filePath(QStringLiteral("INNAME.CSV")), "old");
    ASSERT_NE(open(), nullptr);
    int textWidth = 0, shownWidth = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        auto *text = dialog->findChild<QLabel *>(QStringLiteral("warning_text"));
        // sizeHint is the width the whole text needs; width() is what the dialog gave it.
        textWidth = text->sizeHint().width();
        shownWidth = text->width();
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    timer.start(5);
    press("exportButton");
    // 534 is the dialog width measured in the screenshot test.
    EXPECT_GT(textWidth, 534);
    EXPECT_GE(shownWidth, textWidth);
}

// A file of another case is the same file: it is asked for and replaced, not written beside.
TEST_F(PatchListWindow, ExportReplacesAFileOfAnotherCase)
{
    // On a case-sensitive file system this is a different name from STNAME.CSV, so the export has
    // to match names regardless of case.
    writeFile(m_dir.filePath(QStringLiteral("stName.csv")), "old");
    ASSERT_NE(open(), nullptr);
    OverwriteAnswers answers({QStringLiteral("y_button")});
    press("exportButton");
    EXPECT_EQ(answers.texts.size(), 1);
    // The fresh memory's stereo names are empty: eight empty fields.
    EXPECT_EQ(readFile(m_dir.filePath(QStringLiteral("stName.csv"))), QByteArray("ST,NAME\r\n") + QByteArray("_01,\r\n_02,\r\n_03,\r\n_04,\r\n_05,\r\n_06,\r\n_07,\r\n_08,\r\n"));
    EXPECT_FALSE(QFileInfo::exists(m_dir.filePath(QStringLiteral("STNAME.CSV"))));
}

TEST_F(PatchListWindow, ExportReportsAFileThatWasNotWritten)
{
    // A folder where STNAME.CSV would go: it exists, so the export asks, and then cannot write it.
    ASSERT_TRUE(QDir().mkdir(path(1)));
    ASSERT_NE(open(), nullptr);
    OverwriteAnswers answers({QStringLiteral("y_button")});
    press("exportButton");
    EXPECT_EQ(answers.texts.size(), 1);
    EXPECT_EQ(folders.warnings, QStringList{QStringLiteral("These files could not be written:\nSTNAME.CSV")});
    EXPECT_TRUE(QFileInfo(path(1)).isDir());
    // The other files are still written; 1525 is the same size the export test found.
    EXPECT_EQ(readFile(path(4)).size(), 1525);
}

// Each dialog starts in the folder last chosen for its own direction, else the other's; a
// cancelled dialog changes nothing.
TEST_F(PatchListWindow, FolderDialogsStartWhereTheLastOneEnded)
{
    ASSERT_NE(open(), nullptr);
    const QString other = m_dir.filePath(QStringLiteral("other"));
    ASSERT_TRUE(QDir().mkdir(other));
    folders.folder.clear();
    // Cancelled, so the first import request starts in the current folder and sets nothing.
    press("importButton");
    EXPECT_TRUE(folders.warnings.isEmpty()) << "a cancelled import reads nothing";
    folders.folder = m_dir.path();
    // The second export finds the files of the first and is answered "yes to all".
    OverwriteAnswers answers({QStringLiteral("y2a_button")});
    press("exportButton");
    press("exportButton");
    press("importButton");
    folders.folder = other;
    press("importButton");
    press("exportButton");
    press("importButton");
    const QString cwd = QDir::currentPath();
    const QString saved = QStringLiteral("Export CSV Files|Choose a folder where CSV files are saved.|");
    const QString located = QStringLiteral("Import CSV Files|Choose a folder where CSV files are located.|");
    // Trace: both directions start in the current folder, since the cancelled import set nothing;
    // export then reuses its own folder; the first import falls back to the export's folder; the
    // later import starts where the last one ended, while the export keeps its own.
    EXPECT_EQ(folders.requests, (QStringList{located + cwd, saved + cwd, saved + m_dir.path(), located + m_dir.path(),
                                             located + m_dir.path(), saved + m_dir.path(), located + other}));
}

TEST_F(PatchListWindow, WithoutTheConsoleMemoryTheFilesAreNotTouched)
{
    // Unbound, so the window has no console memory to read or write.
    m_window = addOn(kPatchList)->GP_create(1, nullptr);
    ASSERT_NE(m_window, nullptr);
    press("exportButton");
    press("importButton");
    EXPECT_EQ(folders.warnings.size(), 2);
    EXPECT_EQ(folders.warnings.value(0), QStringLiteral("CSV files cannot be read or written without the console's memory."));
    // Neither button wrote anything into the folder.
    EXPECT_TRUE(QDir(m_dir.path()).isEmpty());
}

// --- images and screenshots ----------------------------------------------------------------------

TEST_F(PatchListWindow, ImagesAreRegisteredAtTheirSize)
{
    ASSERT_NE(open(), nullptr);
    // Each size matches the geometry of the form item that uses the image.
    for (const auto &[name, size] : {std::pair{"kalo_ptch_bak_btn.png", QSize(160, 21)},
                                     {"kalo_ptch_psw_import.png", QSize(52, 45)},
                                     {"kalo_ptch_psw_export.png", QSize(52, 45)},
                                     {"kalo_ptch_bak_input.png", QSize(410, 432)},
                                     {"kalo_ptch_bak_output.png", QSize(286, 432)},
                                     {"kalo_ptch_in_base.png", QSize(128, 16)},
                                     {"kalo_ptch_out_base.png", QSize(136, 16)},
                                     {"kalo_ptch_warn.png", QSize(40, 39)}}) {
        const QPixmap pixmap = NS_Utilities::loadPixmap(QString::fromLatin1(name));
        ASSERT_FALSE(pixmap.isNull()) << name;
        // Compared at device-independent size, so high-DPI variants of an image give the same
        // result.
        EXPECT_EQ(pixmap.deviceIndependentSize().toSize(), size) << name;
    }
}

TEST_F(PatchListWindow, Screenshots)
{
    fillMemory();
    set(130, 0, 1, 1);
    set(131, 0, 0, 25);
    ASSERT_NE(open(), nullptr);
    // Lets pending events run so the captured window shows its laid-out and updated rows.
    QCoreApplication::processEvents();
    screenshot(m_window, QStringLiteral("patchlist"));
    // An existing INNAME.CSV makes the export ask, so the overwrite question can be captured.
    writeFile(path(0), "old");
    bool shot = false;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || shot)
            return;
        // Set first so that only one capture is taken while the dialog stays open.
        shot = true;
        screenshot(dialog, QStringLiteral("patchlist-overwrite"));
        EXPECT_EQ(dialog->size(), QSize(534, 99));
        // Escape cancels the export, so press() returns.
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    timer.start(5);
    press("exportButton");
    EXPECT_TRUE(shot);
}

} // namespace
