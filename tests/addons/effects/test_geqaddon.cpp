// The graphic-equaliser add-on loaded by the shell from the plug-in folder: its records, the unit
// windows, the active-unit window and the additional view reached from the menu, the saved unit,
// the link button and the linking dialog over the console memory, and screenshots; the linking
// dialog's edits reaching the stand-in console over JACK.
#include "common/testpaths.h"
#include "../../console/e2e/consoleoverjack.h"
#include "../../utilities/fakeuserdialogs.h"
#include "addons/common/formtable.h"
#include "shell/addonsession.h"

#include "memapi/csimplenotifier.h"
#include "memapi/iprefsquery.h"
#include "memapi/tmemproxy.h"
#include "shell/taddonlist.h"
#include "widgets/controls/conoffbutton.h"
#include "widgets/controls/cpopup.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>

#include <functional>
#include <thread>

namespace {

using shelltest::pumpUntil;

const QUuid kGeqEditor = QUuid::fromString(QStringLiteral("{0C7E9F91-94A8-4EE9-A1F8-934524DF27D8}"));
constexpr short kGEQ = 113;
constexpr short kLink = 0;
constexpr short kOn = 1;
constexpr short kLimitType = 3;
constexpr short kGain1 = 4;

// Acts on the next modal dialog once it is shown (the dialog's own event loop runs meanwhile).
class ModalAnswer : public QObject
{
public:
    explicit ModalAnswer(std::function<void(QDialog *)> act) : m_act(std::move(act))
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (dialog && dialog->isVisible()) {
                m_timer.stop();
                ++answered;
                m_act(dialog);
            }
        });
        m_timer.start(5);
    }
    int answered = 0;

private:
    std::function<void(QDialog *)> m_act;
    QTimer m_timer;
};

std::function<void(QDialog *)> click(const char *button)
{
    return [button](QDialog *d) { QTest::mouseClick(d->findChild<QPushButton *>(QLatin1String(button)), Qt::LeftButton); };
}

class GeqSession : public shelltest::AddOnSession
{
protected:
    QStringList addOnPaths() const override { return {kalotest::qpath("KALO_PLUGIN_FOLDER") + QStringLiteral("/libkalo_geq_addon.so")}; }
    void SetUp() override
    {
        shelltest::AddOnSession::SetUp();
        if (HasFatalFailure())
            return;
        geq = addOn(kGeqEditor);
        ASSERT_NE(geq, nullptr);
    }
    void TearDown() override
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        shelltest::AddOnSession::TearDown();
    }

    int value(short param, int unit) const { return api->MAPI_getIndParam(kGEQ, param, short(unit), false); }
    void set(short element, short param, int channel, int v)
    {
        ASSERT_EQ(api->MAPI_setIndParam(element, param, short(channel), v, api->MAPI_dirtyAllFlags(), IMemAPI::kPostNone),
                  S_OK);
    }
    void set(short param, int unit, int v) { set(kGEQ, param, unit, v); }
    void selectOnConsole(int unit)
    {
        IMemAPI::TSymbolQuery q[] = {{"kBackupKeySelect/kKeySelectGEQ", -1, -1}, {nullptr, -1, -1}};
        ASSERT_EQ(api->MAPI_translateSymbolicNames(q), S_OK);
        set(q[0].element, q[0].param, 0, unit);
    }
    QWidget *open(int editor)
    {
        QWidget *w = nullptr;
        EXPECT_EQ(server->CS_openEditor(kGeqEditor, editor, &w, nullptr, true), S_OK) << editor;
        return w;
    }
    QMenu *geqMenu() const { return windowsMenu("GEQ Editor"); }
    QAction *menuEntry(const char *text) const
    {
        if (QMenu *menu = geqMenu())
            for (QAction *entry : menu->actions())
                if (entry->text() == QLatin1String(text))
                    return entry;
        return nullptr;
    }
    QList<QWidget *> geqWindows() const { return editorsNamed("GEQ"); }
    static COnOffButton *button(QWidget *w, const QString &name) { return w->findChild<COnOffButton *>(name); }
    // The unit a window shows: its lit unit button, once its bindings have moved there too.
    static int shownUnit(QWidget *w)
    {
        const int bound = dynamic_cast<TMemProxy *>(button(w, QStringLiteral("geq_on_off_switch")))->channel;
        for (int n = 1; n <= 12; ++n)
            if (button(w, QStringLiteral("module_%1").arg(n))->isChecked())
                return n - 1 == bound ? bound : -1;
        return -1;
    }
    // Clicks a button once it takes a click again (its click delay has run out), after the
    // deletions that the main loop would have done since the last click.
    static void clickWhenReady(COnOffButton *b)
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(pumpUntil([&] {
            auto *delay = b->findChild<QTimer *>(QStringLiteral("clickDelayTimer"));
            return !delay || !delay->isActive();
        }));
        QTest::mouseClick(b, Qt::LeftButton);
    }
    static bool shows(QWidget *w, int unit)
    {
        return pumpUntil([&] { return shownUnit(w) == unit; }, 5000);
    }
    static IEditorExtensions *extension(QWidget *w) { return dynamic_cast<IEditorExtensions *>(w); }
    static int savedUnit(QWidget *w)
    {
        QVariant v(-1);
        EXPECT_EQ(extension(w)->ppd_save(&v), S_OK);
        return v.toInt();
    }
    // The linking dialog as the shell hands it to a caller.
    QPointer<QDialog> linkingDialog()
    {
        QWidget *w = nullptr;
        EXPECT_EQ(server->CS_openEditor(kGeqEditor, 15, &w, nullptr, false), S_OK);
        return qobject_cast<QDialog *>(w);
    }
    // Runs the linking dialog for `unit`, `act` answering it when it shows; the two direction
    // buttons' texts as shown. The dialog is gone afterwards.
    QStringList runLinking(QVariant unit, std::function<void(QDialog *)> act, int *shown = nullptr)
    {
        QPointer<QDialog> dialog = linkingDialog();
        EXPECT_FALSE(dialog.isNull());
        if (!dialog)
            return {};
        dialog->setProperty("channel", unit);
        QStringList texts;
        ModalAnswer answer([&](QDialog *d) {
            texts << d->findChild<QPushButton *>(QStringLiteral("left2right_button"))->text()
                  << d->findChild<QPushButton *>(QStringLiteral("right2left_button"))->text();
            act(d);
        });
        EXPECT_EQ(extension(dialog)->EX_execute(), S_OK);
        EXPECT_TRUE(pumpUntil([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return dialog.isNull();
        }));
        if (shown)
            *shown = answer.answered;
        return texts;
    }
    // Distinct gains for the two units of a pair, so that a copy shows its direction.
    void distinctGains(int left)
    {
        const int flat = api->MAPI_getIndParamDefault(kGEQ, kGain1, 0, false);
        for (short band = 0; band < 31; ++band) {
            set(short(kGain1 + band), left, flat + 10);
            set(short(kGain1 + band), left + 1, flat - 20);
        }
    }

    IGenericEditorPluginInterface *geq = nullptr;
    FakeUserDialogs dialogs;
};

// --- records ---------------------------------------------------------------------------------------

struct RecordCase
{
    int editor;
    const char *title;
    const char *shortcut; // "" none
    const char *menuPath; // null none
    const char *windowControl;
    std::uint32_t flags;
};

void PrintTo(const RecordCase &c, std::ostream *os) { *os << "editor " << c.editor; }

class GeqRecords : public GeqSession, public ::testing::WithParamInterface<RecordCase>
{
};

TEST_P(GeqRecords, AreTheTable)
{
    const RecordCase c = GetParam();
    HRes status = E_FAIL;
    TGP_Information *info = geq->GP_inforamtion(c.editor, &status);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(status, S_OK);
    EXPECT_EQ(info->classId, kGeqEditor);
    EXPECT_EQ(info->delegate, nullptr);
    EXPECT_EQ(info->subId, 0);
    EXPECT_EQ(info->instance, 0);
    ASSERT_NE(info->title, nullptr);
    EXPECT_EQ(*info->title, QLatin1String(c.title));
    EXPECT_EQ(info->accelerator ? info->accelerator->toString() : QString(), QLatin1String(c.shortcut));
    EXPECT_EQ(info->menuPath ? *info->menuPath : QString(), QLatin1String(c.menuPath));
    EXPECT_EQ(info->menuPath == nullptr, c.menuPath == nullptr);
    EXPECT_STREQ(info->windowControlId, c.windowControl);
    EXPECT_EQ(info->windowControlNumber, 0);
    EXPECT_EQ(info->flagWord() & 0xFFFF0000u, c.flags);
    EXPECT_EQ(info->sortKey1, 300);
    EXPECT_EQ(info->sortKey2, 1000 + c.editor);
    EXPECT_EQ(info->popupMenuId, -1);
    EXPECT_EQ(info->menuItemId, -1);
    EXPECT_EQ(geq->GP_releaseInformation(info), S_OK);
}

INSTANTIATE_TEST_SUITE_P(
    Geq, GeqRecords,
    ::testing::Values(RecordCase{1, "GEQ Editor", "", nullptr, "GEQ_EDIT", 0x80000000u},
                      RecordCase{12, "GEQ Editor", "", nullptr, "GEQ_EDIT", 0x80000000u},
                      RecordCase{13, "GEQ Editor", "Ctrl+0", "&Windows[/]GEQ Editor[/]Active Unit", "", 0x80000000u},
                      RecordCase{14, "GEQ Editor", "", "&Windows[/]GEQ Editor[/]Additional View", "", 0x40000000u},
                      RecordCase{15, "GEQ LINKING", "", nullptr, "", 0x94000000u}),
    [](const auto &info) { return "Editor" + std::to_string(info.param.editor); });

TEST_F(GeqSession, CountsFifteenKindsAndRefusesOthers)
{
    HRes status = E_FAIL;
    EXPECT_EQ(geq->GP_editorCount(&status), 15);
    EXPECT_EQ(status, S_OK);
    for (int n : {0, 16, -1}) {
        status = S_OK;
        EXPECT_EQ(geq->GP_inforamtion(n, &status), nullptr) << n;
        EXPECT_EQ(status, E_FAIL);
        status = S_OK;
        EXPECT_EQ(geq->GP_create(n, &status), nullptr) << n;
        EXPECT_EQ(status, E_FAIL);
    }
    EXPECT_EQ(geq->GP_releaseInformation(nullptr), E_FAIL);
    QWidget foreign;
    status = S_OK;
    EXPECT_EQ(geq->GP_extension(&foreign, &status), nullptr);
    EXPECT_EQ(status, E_FAIL);
    EXPECT_EQ(geq->GP_extension(nullptr, &status), nullptr);
    EXPECT_EQ(geq->GP_selectSubId(&foreign, 3), E_FAIL);
    EXPECT_EQ(geq->GP_queryInterface(kGeqEditor), nullptr);
}

// --- the windows -------------------------------------------------------------------------------------

// Editors 1 … 12 open one locked window each on their unit; opening again re-activates it; sub-ids
// other than 1 … 12 leave the unit.
TEST_F(GeqSession, UnitEditorsShowTheirUnitLocked)
{
    selectOnConsole(2);
    QWidget *five = open(5);
    ASSERT_NE(five, nullptr);
    EXPECT_EQ(five->windowTitle(), QStringLiteral("GEQ Editor [Locked]"));
    EXPECT_TRUE(shows(five, 4));
    EXPECT_EQ(savedUnit(five), 4);
    EXPECT_FALSE(button(five, QStringLiteral("library"))->isEnabled());
    EXPECT_EQ(open(5), five);
    EXPECT_EQ(geqWindows().size(), 1);
    for (int s : {0, 13, 14, 15})
        EXPECT_EQ(geq->GP_selectSubId(five, s), E_FAIL) << s;
    EXPECT_EQ(savedUnit(five), 4);
    QWidget *twelve = open(12);
    ASSERT_NE(twelve, nullptr);
    EXPECT_TRUE(shows(twelve, 11));
    EXPECT_EQ(geqWindows().size(), 2);
    // The console's selection leaves both alone; a unit button moves only its window.
    selectOnConsole(7);
    QTest::mouseClick(button(five, QStringLiteral("module_9")), Qt::LeftButton);
    EXPECT_TRUE(shows(five, 8));
    EXPECT_EQ(shownUnit(twelve), 11);
    IGenericEditorPluginInterface *owner = nullptr;
    EXPECT_EQ(extension(five)->EX_module(&owner), S_OK);
    EXPECT_EQ(owner, geq);
    EXPECT_EQ(extension(five)->EX_module(nullptr), E_FAIL);
    EXPECT_EQ(extension(five)->EX_execute(), E_NOTIMPL);
}

// The window's bands edit the unit it shows.
TEST_F(GeqSession, TheBandsEditTheUnitShown)
{
    QWidget *three = open(3);
    ASSERT_NE(three, nullptr);
    ASSERT_TRUE(shows(three, 2));
    const int before = value(kLimitType, 2);
    QTest::mouseClick(button(three, QStringLiteral("b_24")), Qt::LeftButton);
    EXPECT_EQ(value(kLimitType, 2), 3);
    EXPECT_EQ(value(kLimitType, 0), before);
}

// The insert pop-up of editor 5 asks for unit 4 ("GEQ5") before a patch change when the patch
// confirmation preference is set, and applies the choice only on Yes.
TEST_F(GeqSession, PatchQuestionsNameTheWindowsUnit)
{
    IPrefsQuery *prefs = api->MAPI_prefs();
    ASSERT_NE(prefs, nullptr);
    ASSERT_EQ(prefs->setProperty(5, true), S_OK);
    QWidget *five = open(5);
    ASSERT_NE(five, nullptr);
    ASSERT_TRUE(shows(five, 4));
    auto *insert = five->findChild<CPopup *>(QStringLiteral("insert"));
    ASSERT_NE(insert, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return insert->currentSelection() == 0; }));
    IMemAPI::TSymbolQuery patch[] = {{"kPatchInGEQSrc/kGEQIn", -1, -1}, {nullptr, -1, -1}};
    ASSERT_EQ(api->MAPI_translateSymbolicNames(patch), S_OK);
    dialogs.answers = {QMessageBox::No};
    insert->setSelectionConfirm(5);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_TRUE(dialogs.boxes[0].text.startsWith(QStringLiteral("Change Patch?\n[GEQ5] : "))) << dialogs.boxes[0].text.toStdString();
    EXPECT_EQ(api->MAPI_getIndParam(patch[0].element, patch[0].param, 4, false), 0);
    dialogs.answers = {QMessageBox::Yes};
    insert->setSelectionConfirm(5);
    EXPECT_EQ(api->MAPI_getIndParam(patch[0].element, patch[0].param, 4, false), 5);
    EXPECT_EQ(api->MAPI_getIndParam(patch[0].element, patch[0].param, 0, false), 0);
}

// The menu offers the active-unit window (one, following the console) and the additional view
// (a new locked window each time, starting on the console's selected unit) after a separator.
TEST_F(GeqSession, MenuOpensTheActiveUnitWindowAndAdditionalViews)
{
    QAction *active = menuEntry("Active Unit");
    QAction *additional = menuEntry("Additional View");
    ASSERT_NE(active, nullptr);
    ASSERT_NE(additional, nullptr);
    EXPECT_EQ(active->shortcut(), QKeySequence(QStringLiteral("Ctrl+0")));
    const QList<QAction *> entries = geqMenu()->actions();
    const qsizetype at = entries.indexOf(additional);
    ASSERT_GT(at, 0);
    EXPECT_TRUE(entries.at(at - 1)->isSeparator());

    selectOnConsole(6);
    active->trigger();
    ASSERT_EQ(geqWindows().size(), 1);
    QWidget *follower = geqWindows().first();
    EXPECT_EQ(follower->windowTitle(), QStringLiteral("GEQ Editor"));
    EXPECT_TRUE(button(follower, QStringLiteral("library"))->isEnabled());
    EXPECT_TRUE(shows(follower, 6));
    active->trigger();
    EXPECT_EQ(geqWindows().size(), 1);

    additional->trigger();
    ASSERT_EQ(geqWindows().size(), 2);
    selectOnConsole(3);
    additional->trigger();
    ASSERT_EQ(geqWindows().size(), 3);
    QWidget *first = geqWindows().at(1);
    QWidget *second = geqWindows().at(2);
    EXPECT_EQ(first->windowTitle(), QStringLiteral("GEQ Editor [Locked]"));
    EXPECT_EQ(second->windowTitle(), QStringLiteral("GEQ Editor [Locked]"));
    EXPECT_TRUE(shows(follower, 3));
    EXPECT_TRUE(shows(second, 3));
    EXPECT_EQ(shownUnit(first), 6);
    // Pressing a unit button in the active-unit window selects on the console.
    QTest::mouseClick(button(follower, QStringLiteral("module_3")), Qt::LeftButton);
    IMemAPI::TSymbolQuery q[] = {{"kBackupKeySelect/kKeySelectGEQ", -1, -1}, {nullptr, -1, -1}};
    api->MAPI_translateSymbolicNames(q);
    EXPECT_EQ(api->MAPI_getIndParam(q[0].element, q[0].param, 0, false), 2);
    EXPECT_TRUE(shows(follower, 2));
    EXPECT_EQ(shownUnit(first), 6);
}

// Through the document's window layout: a locked window reopens on its unit; the active-unit
// window saves nothing and reopens on the console's selected unit. Saved values that are not a
// unit of 0 or more change nothing.
TEST_F(GeqSession, LockedWindowsReopenOnTheirUnit)
{
    selectOnConsole(4);
    QWidget *view = open(14);
    QWidget *follower = open(13);
    ASSERT_TRUE(view && follower);
    QTest::mouseClick(button(view, QStringLiteral("module_8")), Qt::LeftButton);
    ASSERT_TRUE(shows(view, 7));
    ASSERT_TRUE(shows(follower, 4));
    EXPECT_EQ(savedUnit(view), 7);
    EXPECT_EQ(savedUnit(follower), -1);
    QByteArray layout;
    ASSERT_EQ(saveLayout(layout), S_OK);
    server->CS_closeEditor(nullptr);
    ASSERT_TRUE(pumpUntil([&] { return geqWindows().isEmpty(); }));
    selectOnConsole(9);
    ASSERT_EQ(loadLayout(layout), S_OK);
    EXPECT_TRUE(server->UI_reopenSavedEditorWindows());
    ASSERT_EQ(geqWindows().size(), 2);
    QWidget *locked = nullptr;
    QWidget *active = nullptr;
    for (QWidget *w : geqWindows())
        (w->windowTitle().endsWith(QLatin1String("[Locked]")) ? locked : active) = w;
    ASSERT_TRUE(locked && active);
    EXPECT_TRUE(shows(locked, 7));
    EXPECT_TRUE(shows(active, 9));

    const QVariant negative(-1), text(QStringLiteral("x")), seven(7);
    for (const QVariant *bad : {&negative, &text})
        EXPECT_EQ(extension(locked)->ppd_load(bad), S_OK);
    EXPECT_EQ(savedUnit(locked), 7);
    EXPECT_EQ(extension(active)->ppd_load(&seven), S_OK);
    EXPECT_EQ(shownUnit(active), 9);
}

// --- linking -------------------------------------------------------------------------------------------

struct LinkCase
{
    const char *name;
    int unit;
    const char *button;
    int left; // the pair's left unit
    int pair;
    int gainFrom; // the unit whose gains both end with; -1: flat
};

void PrintTo(const LinkCase &c, std::ostream *os) { *os << c.name; }

class GeqLinking : public GeqSession, public ::testing::WithParamInterface<LinkCase>
{
};

// Each way of making the link writes the pair number to both units; the order of the two writes
// decides whose settings the other takes, and "Reset Both" first flattens both (the flat command
// is not stored: the gains show it), sets gain range 0 and switches both off.
TEST_P(GeqLinking, LinksThePair)
{
    const LinkCase c = GetParam();
    distinctGains(c.left);
    set(kOn, c.left, 1);
    set(kOn, c.left + 1, 1);
    set(kLimitType, c.left, 2);
    const int expectedGain = c.gainFrom < 0 ? api->MAPI_getIndParamDefault(kGEQ, kGain1, 0, false)
                                            : value(kGain1, c.gainFrom);
    const QStringList texts = runLinking(c.unit, click(c.button));
    EXPECT_EQ(texts, (QStringList{QStringLiteral("GEQ%1 -> GEQ%2").arg(c.left + 1).arg(c.left + 2),
                                  QStringLiteral("GEQ%2 -> GEQ%1").arg(c.left + 1).arg(c.left + 2)}));
    EXPECT_EQ(value(kLink, c.left), c.pair);
    EXPECT_EQ(value(kLink, c.left + 1), c.pair);
    for (int u : {c.left, c.left + 1}) {
        EXPECT_EQ(value(kGain1, u), expectedGain) << u;
        EXPECT_EQ(value(short(kGain1 + 30), u), expectedGain) << u;
    }
    if (c.gainFrom < 0) {
        for (int u : {c.left, c.left + 1}) {
            EXPECT_EQ(value(kLimitType, u), 0) << u;
            EXPECT_EQ(value(kOn, u), 0) << u;
        }
    }
    // The neighbours stay unlinked.
    for (int neighbour : {c.left - 1, c.left + 2}) {
        if (neighbour >= 0 && neighbour < 12) {
            EXPECT_EQ(value(kLink, neighbour), 0) << neighbour;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Geq, GeqLinking,
                         ::testing::Values(LinkCase{"LeftToRight", 5, "left2right_button", 4, 3, 4},
                                           LinkCase{"RightToLeft", 4, "right2left_button", 4, 3, 5},
                                           LinkCase{"ResetBoth", 5, "resetBoth_button", 4, 3, -1},
                                           LinkCase{"FirstPair", 0, "left2right_button", 0, 1, 0},
                                           LinkCase{"LastPair", 11, "right2left_button", 10, 6, 11}),
                         [](const auto &info) { return std::string(info.param.name); });

// Linking empties the undo list, breaking a link does not; a linked pair is asked "Break Link?"
// instead of showing the dialog, and only Yes unlinks.
TEST_F(GeqSession, BreaksALinkOnlyWhenConfirmed)
{
    CSimpleNotifier probe;
    probe.setNamedAddress(QStringLiteral("FEkGEQ/kGEQOn"));
    api->MAPI_assignServerChannel(&probe, 9);
    ASSERT_EQ(api->MAPI_save4undo(&probe), S_OK);
    runLinking(8, click("left2right_button"));
    ASSERT_EQ(value(kLink, 8), 5);
    EXPECT_EQ(api->MAPI_performUndoRedo(true), E_FAIL);

    ASSERT_EQ(api->MAPI_save4undo(&probe), S_OK);
    int shown = -1;
    dialogs.answers = {QMessageBox::No};
    runLinking(9, click("cancel_button"), &shown);
    EXPECT_EQ(shown, 0);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].caption, QStringLiteral("CONFIRMATION"));
    EXPECT_EQ(dialogs.boxes[0].text, QStringLiteral("Break Link? (GEQ9-GEQ10)"));
    EXPECT_EQ(value(kLink, 8), 5);
    EXPECT_EQ(value(kLink, 9), 5);
    dialogs.answers = {QMessageBox::Yes};
    runLinking(8, click("cancel_button"), &shown);
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(value(kLink, 8), 0);
    EXPECT_EQ(value(kLink, 9), 0);
    EXPECT_EQ(api->MAPI_performUndoRedo(true), S_OK);
}

// Cancel and a unit outside the equalisers change nothing; the latter shows nothing at all, also
// for a number that a 16-bit reading would wrap onto unit 0.
TEST_F(GeqSession, CancelOrAUnitOutsideChangesNothing)
{
    int shown = -1;
    runLinking(3, click("cancel_button"), &shown);
    EXPECT_EQ(shown, 1);
    for (const QVariant &unit : {QVariant(-1), QVariant(12), QVariant(65536), QVariant(65537)}) {
        runLinking(unit, click("left2right_button"), &shown);
        EXPECT_EQ(shown, 0) << unit.toInt();
    }
    for (int u = 0; u < 12; ++u)
        EXPECT_EQ(value(kLink, u), 0) << u;
    EXPECT_TRUE(dialogs.boxes.empty());
}

// A dialog deleted while its question is open writes nothing, even when the answer is Yes.
TEST_F(GeqSession, ADialogDeletedDuringTheQuestionWritesNothing)
{
    set(kLink, 6, 4);
    set(kLink, 7, 4);
    QPointer<QDialog> dialog = linkingDialog();
    ASSERT_FALSE(dialog.isNull());
    dialog->setProperty("channel", 7);
    struct DeletingDialogs : FakeUserDialogs
    {
        QPointer<QDialog> doomed;
        QMessageBox::StandardButton question(QWidget *parent, const QString &caption, const QString &text,
                                             QMessageBox::StandardButtons buttons, QMessageBox::StandardButton def,
                                             QMessageBox::StandardButton escape) override
        {
            FakeUserDialogs::question(parent, caption, text, buttons, def, escape);
            delete doomed.data();
            return QMessageBox::Yes;
        }
    } deleting;
    deleting.doomed = dialog;
    EXPECT_EQ(extension(dialog)->EX_execute(), S_OK);
    EXPECT_TRUE(dialog.isNull());
    EXPECT_EQ(deleting.boxes.size(), 1u);
    EXPECT_EQ(value(kLink, 6), 4);
    EXPECT_EQ(value(kLink, 7), 4);
}

// Off the GUI thread the run shows nothing, writes nothing and still lets the dialog go.
TEST_F(GeqSession, OffTheGuiThreadTheDialogShowsNothing)
{
    QPointer<QDialog> dialog = linkingDialog();
    ASSERT_FALSE(dialog.isNull());
    dialog->setProperty("channel", 2);
    EXPECT_EQ(geq->GP_selectSubId(dialog, 3), E_FAIL);
    ModalAnswer answer(click("left2right_button"));
    IEditorExtensions *run = extension(dialog);
    HRes result = E_FAIL;
    std::thread worker([&] { result = run->EX_execute(); });
    worker.join();
    EXPECT_EQ(result, S_OK);
    EXPECT_TRUE(pumpUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return dialog.isNull();
    }));
    EXPECT_EQ(answer.answered, 0);
    EXPECT_EQ(value(kLink, 2), 0);
    EXPECT_EQ(value(kLink, 3), 0);
}

// A dialog the shell does not give (no visible window area) leaves the link button showing the
// unit's link state, whatever the click did to it.
TEST_F(GeqSession, WithoutADialogTheLinkButtonShowsTheModel)
{
    QWidget *two = open(2);
    ASSERT_NE(two, nullptr);
    ASSERT_TRUE(shows(two, 1));
    COnOffButton *link = button(two, QStringLiteral("link_button"));
    window->hide();
    for (const bool linked : {false, true}) {
        set(kLink, 1, linked ? 1 : 0);
        ASSERT_TRUE(pumpUntil([&] { return link->isChecked() == linked; }, 5000));
        link->setChecked(!linked); // what the click's toggle does before the slot runs
        ASSERT_TRUE(QMetaObject::invokeMethod(two, "invokePairingDialog"));
        EXPECT_EQ(link->isChecked(), linked);
    }
    EXPECT_TRUE(dialogs.boxes.empty());
}

// The link button opens the dialog for the window's unit and always ends showing the unit's
// link state.
TEST_F(GeqSession, LinkButtonRunsTheDialogAndShowsTheLinkState)
{
    QWidget *six = open(6);
    ASSERT_NE(six, nullptr);
    ASSERT_TRUE(shows(six, 5));
    COnOffButton *link = button(six, QStringLiteral("link_button"));
    EXPECT_FALSE(link->isChecked());
    set(kLink, 5, 3);
    EXPECT_TRUE(pumpUntil([&] { return link->isChecked(); }, 5000));
    set(kLink, 5, 0);
    EXPECT_TRUE(pumpUntil([&] { return !link->isChecked(); }, 5000));

    QString shownFor;
    ModalAnswer cancel([&](QDialog *d) {
        shownFor = d->findChild<QPushButton *>(QStringLiteral("left2right_button"))->text();
        click("cancel_button")(d);
    });
    clickWhenReady(link);
    EXPECT_EQ(cancel.answered, 1);
    EXPECT_EQ(shownFor, QStringLiteral("GEQ5 -> GEQ6"));
    EXPECT_FALSE(link->isChecked());

    ModalAnswer make(click("left2right_button"));
    clickWhenReady(link);
    EXPECT_EQ(make.answered, 1);
    EXPECT_EQ(value(kLink, 4), 3);
    EXPECT_EQ(value(kLink, 5), 3);
    EXPECT_TRUE(link->isChecked());

    dialogs.answers = {QMessageBox::No};
    clickWhenReady(link);
    EXPECT_TRUE(link->isChecked());
    dialogs.answers = {QMessageBox::Yes};
    clickWhenReady(link);
    EXPECT_EQ(dialogs.boxes.size(), 2u);
    EXPECT_EQ(value(kLink, 5), 0);
    EXPECT_FALSE(link->isChecked());
}

// --- screenshots -----------------------------------------------------------------------------------------

void saveAtRatios(QWidget *w, const QString &name)
{
    addontest::saveScreenshots(w, kalotest::qpath("KALO_GEQ_SCREENSHOT_DIR"), name);
}

// Unit 5 switched on, linked, patched into input insert 5 and with a few gains raised.
TEST_F(GeqSession, ScreenshotsOfTheWindowAndTheDialog)
{
    const int flat = api->MAPI_getIndParamDefault(kGEQ, kGain1, 0, false);
    for (short band = 0; band < 31; ++band)
        set(short(kGain1 + band), 4, flat + ((band % 7) - 3) * 10);
    set(kOn, 4, 1);
    set(kLink, 4, 3);
    IMemAPI::TSymbolQuery patch[] = {{"kPatchInGEQSrc/kGEQIn", -1, -1}, {nullptr, -1, -1}};
    ASSERT_EQ(api->MAPI_translateSymbolicNames(patch), S_OK);
    set(patch[0].element, patch[0].param, 4, 5);
    QWidget *five = open(5);
    ASSERT_NE(five, nullptr);
    ASSERT_TRUE(shows(five, 4));
    auto *insert = five->findChild<CPopup *>(QStringLiteral("insert"));
    ASSERT_NE(insert, nullptr);
    ASSERT_TRUE(pumpUntil([&] {
        return insert->currentSelection() == 5 && button(five, QStringLiteral("link_button"))->isChecked();
    }));
    saveAtRatios(five, QStringLiteral("geq_unit5"));
    QSize dialogSize;
    set(kLink, 4, 0);
    runLinking(4, [&](QDialog *d) {
        dialogSize = d->size();
        saveAtRatios(d, QStringLiteral("geq_linking"));
        click("cancel_button")(d);
    });
    EXPECT_GE(dialogSize.width(), 287);
    EXPECT_GE(dialogSize.height(), 137);
}

// --- over JACK --------------------------------------------------------------------------------------------

// The linking dialog of the add-on (loaded by the shell's loader) over the memory API linked to
// the stand-in console: what a link and an unlink send.
class GeqLinkingOverJack : public e2etest::ConsoleOverJack
{
protected:
    void SetUp() override
    {
        e2etest::ConsoleOverJack::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_GT(m_addOns->discover(kalotest::qpath("KALO_PLUGIN_FOLDER")), 0);
        for (int i = 0; i < m_addOns->count() && !m_geq; ++i) {
            IGenericEditorPluginInterface *candidate = m_addOns->at(i)->addOn;
            TGP_Information *info = candidate->GP_rawInformation(15, nullptr);
            if (info && info->classId == kGeqEditor)
                m_geq = candidate;
            if (info)
                candidate->GP_releaseInformation(info);
        }
        ASSERT_NE(m_geq, nullptr);
        ASSERT_EQ(m_geq->GP_initialize(&api(), &m_services), S_OK);
    }
    void TearDown() override
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_geq = nullptr;
        m_addOns.reset();
        e2etest::ConsoleOverJack::TearDown();
    }
    // Runs the add-on's linking dialog for `unit`, `act` answering it; what it sent.
    QList<Change> link(int unit, std::function<void(QDialog *)> act)
    {
        sendPendingChanges();
        const qsizetype before = receivedAll().size();
        QPointer<QWidget> dialog = m_geq->GP_create(15, nullptr);
        EXPECT_FALSE(dialog.isNull());
        if (!dialog)
            return {};
        IEditorExtensions *run = m_geq->GP_extension(dialog, nullptr);
        EXPECT_EQ(run->EX_postInitialize(&api()), S_OK);
        dialog->setProperty("channel", unit);
        ModalAnswer answer(std::move(act));
        EXPECT_EQ(run->EX_execute(), S_OK);
        EXPECT_TRUE(waitFor([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return dialog.isNull();
        }));
        sendPendingChanges();
        return changesSentFrom(before);
    }
    int gain(int unit, int band) { return api().MAPI_getIndParam(kGEQ, short(kGain1 + band), short(unit), false); }

    std::unique_ptr<TAddOnList> m_addOns = std::make_unique<TAddOnList>();
    IGenericEditorPluginInterface *m_geq = nullptr;
};

// Right to left: both units' links go to the console as pair 3, and the left unit takes the right
// one's gains (the console derives that copy from the link itself, so the gains are not sent).
// Breaking the link sends 0 for the left unit, which unlinks its partner on both sides.
TEST_F(GeqLinkingOverJack, ALinkAndItsBreakReachTheConsole)
{
    const int flat = api().MAPI_getIndParamDefault(kGEQ, kGain1, 0, false);
    for (short band = 0; band < 31; ++band) {
        ASSERT_EQ(api().MAPI_setIndParam(kGEQ, short(kGain1 + band), 4, flat + 10, 0, IMemAPI::kPostNone), S_OK);
        ASSERT_EQ(api().MAPI_setIndParam(kGEQ, short(kGain1 + band), 5, flat - 20, 0, IMemAPI::kPostNone), S_OK);
    }
    const QList<Change> linked = link(4, click("right2left_button"));
    EXPECT_TRUE(linked.contains(Change{kGEQ, kLink, 4, 3}));
    EXPECT_TRUE(linked.contains(Change{kGEQ, kLink, 5, 3}));
    EXPECT_EQ(gain(4, 0), flat - 20);
    EXPECT_EQ(gain(4, 30), flat - 20);
    EXPECT_EQ(gain(5, 30), flat - 20);

    FakeUserDialogs dialogs;
    dialogs.answers = {QMessageBox::Yes};
    const QList<Change> broken = link(5, [](QDialog *) {});
    EXPECT_TRUE(broken.contains(Change{kGEQ, kLink, 4, 0}));
    EXPECT_EQ(api().MAPI_getIndParam(kGEQ, kLink, 4, false), 0);
    EXPECT_EQ(api().MAPI_getIndParam(kGEQ, kLink, 5, false), 0);
    EXPECT_EQ(dialogs.boxes.size(), 1u);
}

} // namespace
