// The session actions: their records and menus, undo and redo, save and open with their messages, the help document, the "&View" layer menu, and the memory-API lock a pending action holds.
#include "sessionfixture.h"

#include "console/engine/librarymapnames_p.h"
#include "memapi/tparaminfo.h"
#include "utilities/tdocusaveload.h"

#include <QtCore/QBuffer>
#include <QtCore/QDataStream>

#include <dlfcn.h>

using namespace sessiontest;

namespace {

// Tests the session action add-on through the shell fixture. actions() looks the add-on up by
// class and title, and perform() starts an action as the menu does and then waits for it to
// finish. The tables of records and cases drive the parameterized tests, and the faked dialogs
// record file answers, message boxes and opened documents. The rule these tests depend on is that
// a started document action holds the memory-API lock until it has run, so waiting for the lock to
// come free tells a test that the action's effects are in place.
class SessionActions : public SessionFixture
{
protected:
    // A new lookup on each call, by class id and title, so a test never keeps a stale pointer.
    IGenericEditorPluginInterface *actions() const { return addOn(kSaveLoad, QStringLiteral("SaveLoad Actions")); }
    // Runs action n as the shell does from its menu and waits until a pending document action ran.
    HRes perform(int n)
    {
        HRes status = S_OK;
        // These actions open no editor, so GP_create must return null; the action's result comes
        // back only through status.
        EXPECT_EQ(actions()->GP_create(n, &status), nullptr);
        // The action runs later, from the event loop; the lock coming free elsewhere shows it has
        // run. The wait gives up after 10000 ms.
        EXPECT_TRUE(pumpUntil([&] { return lockFreeElsewhere(api()); }, 10000));
        // Deletes objects queued with deleteLater, such as closed dialogs, so that the next step
        // starts without them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return status;
    }
    NS_Utilities::TDocuSaveLoad *document() const
    {
        // Null when the memory object behind the API is not a TDocuSaveLoad.
        return dynamic_cast<NS_Utilities::TDocuSaveLoad *>(api()->MAPI_qself());
    }
};

struct RecordRow
{
    int n;
    const char *menuPath;
    const char *keys; // null: none
    int sortKey1;
    int sortKey2;
};

// One row for each action number from 1 to 8, matching the count of eight that GP_editorCount
// reports.
const RecordRow kRecords[] = {
    {1, "&File[/]New Session", "Ctrl+N", 100, 100},
    {2, "&File[/]Open Session...", "Ctrl+O", 100, 200},
    {3, "&File[/]Save Session...", "Ctrl+S", 100, 300},
    {4, "&File[/]Save Session As...", nullptr, 100, 400},
    {5, "&Help[/]Help", "F1", 600, 100},
    {6, "&Edit[/]Undo", "Ctrl+Z", 200, 100},
    {7, "&Edit[/]Redo", "Ctrl+Y", 200, 200},
    {8, "&View[/]N/A", nullptr, 500, 100},
};

TEST_F(SessionActions, OffersEightActionsInTheirMenus)
{
    ASSERT_NE(actions(), nullptr);
    EXPECT_EQ(actions()->GP_editorCount(nullptr), 8);
    for (const RecordRow &row : kRecords) {
        HRes status = E_FAIL;
        TGP_Information *info = actions()->GP_inforamtion(row.n, &status);
        ASSERT_NE(info, nullptr) << row.n;
        EXPECT_EQ(status, S_OK);
        EXPECT_EQ(info->classId, kSaveLoad);
        EXPECT_EQ(*info->title, QStringLiteral("SaveLoad Actions"));
        EXPECT_EQ(*info->menuPath, QString::fromLatin1(row.menuPath)) << row.n;
        if (row.keys) {
            // A null accelerator is compared as an empty sequence, so a missing key shows as a
            // mismatch and is never dereferenced.
            EXPECT_EQ(info->accelerator ? *info->accelerator : QKeySequence(), QKeySequence(QString::fromLatin1(row.keys)));
        } else {
            EXPECT_EQ(info->accelerator, nullptr) << row.n;
        }
        EXPECT_EQ(info->sortKey1, row.sortKey1);
        EXPECT_EQ(info->sortKey2, row.sortKey2);
        // The whole flag word is compared, and it is the same for all eight actions.
        EXPECT_EQ(info->flagWord(), 0x88000000u) << row.n;
        EXPECT_EQ(info->instance, 0);
        EXPECT_EQ(actions()->GP_releaseInformation(info), S_OK);
    }
    HRes status = S_OK;
    // 9 is one past the last action, so both the record and the status must fail.
    EXPECT_EQ(actions()->GP_inforamtion(9, &status), nullptr);
    EXPECT_EQ(status, E_FAIL);
    // Releasing null must fail.
    EXPECT_EQ(actions()->GP_releaseInformation(nullptr), E_FAIL);
    // The shell built the menus from them.
    EXPECT_NE(menuAction(QStringLiteral("&File"), QStringLiteral("Save Session As...")), nullptr);
    EXPECT_NE(menuAction(QStringLiteral("&Edit"), QStringLiteral("Undo")), nullptr);
    EXPECT_NE(menuAction(QStringLiteral("&Help"), QStringLiteral("Help")), nullptr);
    EXPECT_NE(menuOfBar(QStringLiteral("&View")), nullptr);
}

struct StatusCase
{
    int n;
    HRes status;
};

class ActionStatus : public SessionActions, public ::testing::WithParamInterface<StatusCase>
{
};

// Numbers outside 1 to 8 fail; undo and redo of an unchanged session find nothing and say nothing.
TEST_P(ActionStatus, IsTheActionsResult)
{
    // Numbers outside 1 to 8 give E_FAIL before anything runs; 8, the View entry, succeeds.
    EXPECT_EQ(perform(GetParam().n), GetParam().status);
    // No case may show a message box, the failing ones included.
    EXPECT_TRUE(dialogs.boxes.empty());
}

// The parameter's number names each case, for example "Action9".
INSTANTIATE_TEST_SUITE_P(SessionActions, ActionStatus,
                         ::testing::Values(StatusCase{0, E_FAIL}, StatusCase{9, E_FAIL}, StatusCase{8, S_OK},
                                           StatusCase{6, E_FAIL}, StatusCase{7, E_FAIL}),
                         [](const auto &info) { return "Action" + std::to_string(info.param.n); });

TEST_F(SessionActions, UndoAndRedoOfAChange)
{
    const int before = api()->MAPI_getIndParam(NS_LibMap::kInputFader, 0, 3, false);
    ASSERT_EQ(api()->MAPI_setIndParam(NS_LibMap::kInputFader, 0, 3, before + 100, api()->MAPI_dirtyAllFlags(nullptr),
                                      IMemAPI::kPostNone),
              S_OK);
    // One undo step that holds the value before the change.
    auto *step = new QBuffer;
    step->open(QIODevice::WriteOnly);
    {
        // The block ends the writer and the stream before the buffer is closed, so the record is
        // complete when the buffer is pushed.
        QDataStream out(step);
        TParamInfo record;
        record.element = NS_LibMap::kInputFader;
        record.param = 0;
        record.channel = 3;
        record.value = before;
        TParamInfoWriter written(record, &out);
    }
    step->close();
    // Pushed after the value was set, so the undo step holds the old value and undo returns to it.
    ASSERT_EQ(api()->MAPI_pushUndoObject(step), S_OK);
    QAction *undo = menuAction(QStringLiteral("&Edit"), QStringLiteral("Undo"));
    ASSERT_NE(undo, nullptr);
    // With before = 0 the channel holds 100; undo brings it back to 0 and redo sets 100 again.
    undo->trigger();
    EXPECT_EQ(api()->MAPI_getIndParam(NS_LibMap::kInputFader, 0, 3, false), before);
    menuAction(QStringLiteral("&Edit"), QStringLiteral("Redo"))->trigger();
    EXPECT_EQ(api()->MAPI_getIndParam(NS_LibMap::kInputFader, 0, 3, false), before + 100);
    EXPECT_TRUE(dialogs.boxes.empty());
}

struct SaveCase
{
    const char *name;
    int action;
    const char *answer; // the file dialog's answer, below the test's folder; empty cancels
    QStringList boxes;  // kinds of the boxes shown
    QString lastText;   // the last box's text
};

void PrintTo(const SaveCase &c, std::ostream *os)
{
    *os << c.name;
}

class SaveAndOpen : public SessionActions, public ::testing::WithParamInterface<SaveCase>
{
};

TEST_P(SaveAndOpen, ShowTheirMessagesOnlyOnFailure)
{
    const SaveCase &c = GetParam();
    // An empty answer gives a null path, which the fake file dialog reports as cancelled; any
    // other answer becomes a path under the test's folder.
    dialogs.fileAnswer = *c.answer ? m_root.filePath(QString::fromLatin1(c.answer)) : QString();
    dialogs.filterAnswer = QStringLiteral("Editor File( *.HSE)");
    EXPECT_EQ(perform(c.action), S_OK);
    QStringList kinds;
    for (const auto &box : dialogs.boxes)
        kinds << box.kind;
    EXPECT_EQ(kinds, c.boxes);
    // The text is checked only when a case gives one; OpenFails checks the kinds of its boxes
    // alone.
    if (!c.lastText.isEmpty() && !dialogs.boxes.empty()) {
        EXPECT_EQ(dialogs.boxes.back().text, c.lastText);
        EXPECT_EQ(dialogs.boxes.back().caption, QString());
    }
}

INSTANTIATE_TEST_SUITE_P(
    SessionActions, SaveAndOpen,
    ::testing::Values(SaveCase{"SaveCancelled", 3, "", {}, {}},
                      SaveCase{"SaveAsCancelled", 4, "", {}, {}},
                      SaveCase{"Saved", 3, "session", {}, {}},
                      SaveCase{"SaveFails", 3, "no/such/folder/session", {"critical", "warning"},
                               QStringLiteral("Action failed!\n\n[error:-2147483640]")},
                      SaveCase{"OpenCancelled", 2, "", {}, {}},
                      SaveCase{"OpenFails", 2, "missing.HSE", {"critical", "warning"}, {}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(SessionActions, SaveThenOpenBringsTheSessionBack)
{
    // kPostNone changes the memory without sending anything to the console.
    ASSERT_EQ(api()->MAPI_setIndParam(NS_LibMap::kInputFader, 0, 4, 321, api()->MAPI_dirtyAllFlags(nullptr),
                                      IMemAPI::kPostNone),
              S_OK);
    dialogs.fileAnswer = m_root.filePath(QStringLiteral("kept"));
    dialogs.filterAnswer = QStringLiteral("Editor File( *.HSE)");
    // Triggered from the menu rather than through perform, so the test waits for the file itself.
    menuAction(QStringLiteral("&File"), QStringLiteral("Save Session..."))->trigger();
    // The answer "kept" is saved as "kept.HSE", with the extension from the chosen filter.
    ASSERT_TRUE(pumpUntil([&] { return QFileInfo::exists(m_root.filePath(QStringLiteral("kept.HSE"))); }, 10000));
    menuAction(QStringLiteral("&File"), QStringLiteral("New Session"))->trigger();
    // New Session resets the memory; the wait ends once channel 4 no longer holds 321.
    ASSERT_TRUE(pumpUntil([&] { return api()->MAPI_getIndParam(NS_LibMap::kInputFader, 0, 4, false) != 321; }, 10000));
    dialogs.fileAnswer = m_root.filePath(QStringLiteral("kept.HSE"));
    EXPECT_EQ(perform(2), S_OK);
    EXPECT_EQ(api()->MAPI_getIndParam(NS_LibMap::kInputFader, 0, 4, false), 321);
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(SessionActions, HelpOpensOurHelpDocument)
{
    EXPECT_EQ(perform(5), S_OK);
    // On failure the last box's text is printed, which says why the document did not open.
    ASSERT_EQ(dialogs.opened.size(), 1u) << (dialogs.boxes.empty() ? "" : qPrintable(dialogs.boxes.back().text));
    const QString file = dialogs.opened[0].toLocalFile();
    EXPECT_EQ(QFileInfo(file).fileName(), QStringLiteral("VQ_KALO.pdf"));
    QFile pdf(file);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    // The opened file has to be a real PDF, judged by its header.
    EXPECT_TRUE(pdf.readAll().startsWith("%PDF-"));
}

// The "&View" menu lists the layers of the active window, and nothing without one.
TEST_F(SessionActions, TheViewMenuListsTheActiveWindowsLayers)
{
    QMenu *view = menuOfBar(QStringLiteral("&View"));
    ASSERT_NE(view, nullptr);
    const auto texts = [&] {
        // The menu builds its entries when it is about to show, so the signal is emitted before
        // the actions are read.
        emit view->aboutToShow();
        QStringList list;
        for (QAction *a : view->actions())
            list << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return list;
    };
    EXPECT_EQ(texts(), QStringList());
    QWidget *layered = nullptr;
    // Opens an editor that has layers and waits until the shell reports it as the active window.
    ASSERT_EQ(server->CS_openEditor(kLima, 3, &layered, nullptr, true), S_OK);
    ASSERT_TRUE(pumpUntil([&] {
        QWidget *active = nullptr;
        return server->CS_activeWindow(&active) == S_OK && active == layered;
    }));
    EXPECT_EQ(texts(), (QStringList{"Show All", "Fold All", "-", "Show Faders", "Show Meters"}));
}

// A pending document action holds the memory-API lock until it runs, and gives it back when it is
// destroyed before that (here: with a second object of the add-on that goes away at once).
TEST_F(SessionActions, APendingActionGivesTheLockBackWhenItGoesAway)
{
    // An empty answer cancels the save dialog, so the action ends without writing anything.
    dialogs.fileAnswer.clear();
    HRes status = E_FAIL;
    actions()->GP_create(3, &status);
    EXPECT_EQ(status, S_OK);
    // Right after GP_create the pending action still holds the lock; it gives the lock back once
    // it has run.
    EXPECT_FALSE(lockFreeElsewhere(api()));
    EXPECT_TRUE(pumpUntil([&] { return lockFreeElsewhere(api()); }, 10000));

    // RTLD_NOLOAD returns a handle only if the add-on library is already loaded, so the second
    // object comes from the same library.
    void *library = dlopen(QFile::encodeName(m_root.filePath(QStringLiteral("Resources/Plugins/libkalo_saveload_addon.so"))).constData(),
                           RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(library, nullptr);
    auto factory = reinterpret_cast<TKaloFactory>(dlsym(library, kKaloFactorySymbol));
    ASSERT_NE(factory, nullptr);
    // A second add-on object, initialized with the same API and server as the first.
    IGenericEditorPluginInterface *second = factory();
    ASSERT_EQ(second->GP_initialize(api(), server), S_OK);
    second->GP_create(4, &status);
    EXPECT_EQ(status, S_OK);
    // The second object's pending save now holds the lock.
    EXPECT_FALSE(lockFreeElsewhere(api()));
    // A count of 0 means the object was destroyed before its action ran, and destroying it must
    // free the lock.
    EXPECT_EQ(second->Release(), 0u);
    EXPECT_TRUE(lockFreeElsewhere(api()));
    // Drops only the reference taken by dlopen above.
    dlclose(library);
    // The first action may have shown one save dialog; the destroyed action must never have shown
    // one.
    EXPECT_TRUE(dialogs.saveDialogs.size() <= 1u);
}

} // namespace
