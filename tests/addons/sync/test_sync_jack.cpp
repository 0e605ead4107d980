// The re-synchronise dialog end to end: real MIDI through JACK to the stand-in console in a second process.
#include "syncfixture.h"

#include "../../console/e2e/consoleoverjack.h"

#include <QtCore/QFile>
#include <QtCore/QMutexLocker>
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>

#include <QtTest/QTest>
#include <QtWidgets/QProgressDialog>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

#include <atomic>
#include <functional>
#include <optional>
#include <set>
#include <vector>

using namespace synctest;
using namespace e2etest;

namespace {

// The stand-in answers a recall; the add-ons are loaded over the linked memory API.
class SyncOverJack : public SyncAddOnsOver<RecallOverJack>
{
protected:
    void SetUp() override
    {
        SyncAddOnsOver<RecallOverJack>::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        initializeAddOns();
        api().MAPI_setOnline(3);
    }
    // Runs the re-synchronise dialog as the menu does: the user picks the direction and OK.
    // Every progress dialog caption and label seen on the way is kept.
    void synchronise(bool upload, bool allLibs = true)
    {
        QPointer<QDialog> dialog = openSurround<QDialog>(5);
        ASSERT_NE(dialog, nullptr);
        ModalAnswer<QDialog> answer([upload, allLibs](QDialog *d) {
            d->findChild<QRadioButton *>(QLatin1String(upload ? "pc2console_item" : "console2pc_item"))->setChecked(true);
            d->findChild<QCheckBox *>(QStringLiteral("allLibs_item"))->setChecked(allLibs);
            QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("ok_item")), Qt::LeftButton);
        });
        run(dialog);
        EXPECT_EQ(answer.answered, 1);
    }
    // Runs a configured dialog to its end, watching its progress dialog.
    void run(QPointer<QDialog> dialog)
    {
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (!dialog)
                return;
            if (QProgressDialog *progress = progressDialog()) {
                captions.insert(progress->windowTitle());
                if (!progress->labelText().isEmpty())
                    labels.insert(progress->labelText());
            }
            if (onProgress)
                onProgress(dialog);
        });
        watch.start(2);
        EXPECT_EQ(dynamic_cast<IEditorExtensions *>(dialog.data())->EX_execute(), S_OK);
        watch.stop();
        EXPECT_TRUE(waitFor([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return dialog.isNull();
        }));
    }

    // The editor's memory as the windows read it: its stored areas, the plug-in card store and
    // every parameter's value (the work area also holds the marks that notify the windows).
    struct Memory
    {
        MirelCMixerMemory::TImage image;
        std::vector<int> values;
        bool operator==(const Memory &other) const
        {
            for (int area : {0, 1, 3})
                if (image.areas[area] != other.image.areas[area])
                    return false;
            return image.plugin == other.image.plugin && values == other.values;
        }
    };
    Memory editorMemory()
    {
        Memory out;
        QMutexLocker locker(&console().apiLock());
        out.image = console().mixer()->image();
        for (short e = 0; e < api().MAPI_getNumElements(); ++e)
            for (short p = 0; p < api().MAPI_getNumParams(e); ++p)
                for (short c = 0; c < api().MAPI_getNumChannels(e); ++c)
                    out.values.push_back(api().MAPI_getIndParam(e, p, c, false));
        return out;
    }
    static QProgressDialog *progressDialog()
    {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *progress = qobject_cast<QProgressDialog *>(widget); progress && progress->isVisible())
                return progress;
        return nullptr;
    }
    QPointer<QDialog> selectiveDialog(quintptr selection)
    {
        QPointer<QDialog> dialog = openSurround<QDialog>(5);
        EXPECT_NE(dialog, nullptr);
        if (dialog) {
            dialog->setProperty("recall_selective", QVariant::fromValue<quintptr>(selection));
            dialog->setProperty("recall_upload", false);
        }
        return dialog;
    }

    // Has the next run click Stop in its progress dialog once the stand-in sends the first block of
    // scene 4 (a receive of slowSceneEntries has then changed scene 3); `stopped` tells it did.
    void stopAtSceneFour(bool &stopped)
    {
        const qsizetype blocks = lines().count(QStringLiteral("block M 4 0"));
        onProgress = [this, blocks, &stopped](QDialog *) {
            QProgressDialog *progress = progressDialog();
            if (stopped || !progress || lines().count(QStringLiteral("block M 4 0")) == blocks)
                return;
            stopped = true;
            auto *stop = progress->findChild<QPushButton *>();
            ASSERT_NE(stop, nullptr);
            EXPECT_EQ(stop->text(), QStringLiteral("Stop"));
            screenshot(progress, QStringLiteral("progress"));
            QTest::mouseClick(stop, Qt::LeftButton);
        };
    }

    // What the console says when it stored scene `n` (below 128) on its own ("LibUnStr").
    static QByteArray sceneStoredAtTheConsole(int n)
    {
        QByteArray message = QByteArray::fromHex("f043103e0f00") + "LibUnStrSCENE___";
        message += char(0);
        message += char(n);
        return message + QByteArray::fromHex("0000f7");
    }

    // Scripts the stand-in to answer a whole transfer with the values and items of `memory`.
    void serve(ConsoleMemory &memory)
    {
        QList<QByteArray> batch = memory.valueLines();
        for (const auto &[key, bytes] : memory.items())
            batch << "item " + QByteArray(1, key.first) + " " + QByteArray::number(key.second) + " " + bytes.toHex();
        ASSERT_TRUE(scriptAll(batch));
    }

    std::set<QString> captions;
    std::set<QString> labels;
    std::function<void(QDialog *)> onProgress;
};

} // namespace

// The whole memory through the dialog, console to editor and back: after the receive the editor
// holds every item of the console byte for byte and its prologue and epilogue values; after the
// send a console that had forgotten everything holds every item again.
TEST_F(SyncOverJack, WholeMemoryBothWaysThroughTheDialog)
{
    ConsoleMemory memory;
    ASSERT_TRUE(memory.valid());
    MirelIMemAPI &model = memory.api();
    ASSERT_TRUE(memory.makeDistinct());
    const std::map<ConsoleMemory::Key, QByteArray> items = memory.items();
    ASSERT_TRUE(items.count({'M', 3}) && items.count({'M', 7}));
    ASSERT_NE(api().MAPI_getIndParam(NS_LibMap::kInputFader, 0, 0, false), 100);
    serve(memory);

    synchronise(false);
    EXPECT_TRUE(dialogs.warnings.isEmpty()) << dialogs.warnings.value(0).toStdString();
    EXPECT_TRUE(captions.count(QStringLiteral("KALO - Synchronization (console->pc)")));
    EXPECT_FALSE(labels.empty());
    expectEditorHolds(items, model);
    EXPECT_EQ(api().MAPI_getIndParam(NS_LibMap::kInputFader, 0, 0, false), 100);

    const qsizetype forgotten = lines().count(QStringLiteral("forgotten"));
    m_console.write("forget\n");
    ASSERT_TRUE(waitFor([&] { return lines().count(QStringLiteral("forgotten")) > forgotten; }, 10000));
    synchronise(true);
    EXPECT_TRUE(dialogs.warnings.isEmpty()) << dialogs.warnings.value(0).toStdString();
    EXPECT_TRUE(captions.count(QStringLiteral("KALO - Synchronization (pc->console)")));
    EXPECT_EQ(m_prefs.properties.value(17).toInt(), 1); // the direction is kept for next time
    expectConsoleHolds(items);
}

// A console that stops answering halfway ends the transfer with the failure text; the link
// stays usable: a change then reaches the console and the next synchronisation succeeds.
TEST_F(SyncOverJack, AConsoleFallingSilentEndsWithAFailureTextAndTheLinkStaysUsable)
{
    ConsoleMemory memory;
    ASSERT_TRUE(memory.valid());
    memory.settleValues();
    serve(memory);
    ASSERT_TRUE(script("silent-after 20"));
    synchronise(false);
    ASSERT_EQ(dialogs.warnings.size(), 1);
    EXPECT_EQ(dialogs.captions.value(0), QStringLiteral("Synchronize"));
    EXPECT_EQ(dialogs.warnings.value(0).toStdString(),
              "Synchronization failed.\n\nSome data transfer was not complete.\n[ Timeout error. (1460) ]");

    ASSERT_TRUE(script("silent-after -1"));
    const qsizetype before = receivedAll().size();
    ASSERT_EQ(api().MAPI_setIndParam(NS_LibMap::kInputFader, 0, 3, 700, api().MAPI_dirtyAllFlags(),
                                     IMemAPI::kPostSend),
              S_OK);
    sendPendingChanges();
    bool arrived = false;
    for (const auto &[element, param, channel, value] : changesSentFrom(before))
        arrived = arrived || (element == NS_LibMap::kInputFader && param == 0 && channel == 3 && value == 700);
    EXPECT_TRUE(arrived);
    synchronise(false);
    EXPECT_EQ(dialogs.warnings.size(), 1) << dialogs.warnings.join(QStringLiteral("\n--\n")).toStdString();
}

// A selection set handed over as the whole pointer receives exactly its entries; a second
// request while that recall runs is refused with a message and leaves the first one alone.
TEST_F(SyncOverJack, ASecondRequestWhileARecallRunsIsRefused)
{
    QByteArray before, after;
    QMap<int, QBitArray> map;
    slowSceneEntries(before, after, map);
    ASSERT_FALSE(HasFatalFailure());
    QPointer<QDialog> first = selectiveDialog(reinterpret_cast<quintptr>(&map));
    bool fired = false;
    onProgress = [&](QDialog *) {
        if (fired || !lines().contains(QStringLiteral("block M 4 0")))
            return;
        fired = true;
        QPointer<QDialog> second = selectiveDialog(42);
        ASSERT_NE(second, nullptr);
        dynamic_cast<IEditorExtensions *>(second.data())->EX_execute();
    };
    run(first);
    ASSERT_TRUE(fired);
    EXPECT_EQ(dialogs.warnings.join(QStringLiteral("\n--\n")).toStdString(),
              "Synchronization failed.\n\nAnother synchronization is running. Please wait until it has finished.\n"
              "[ Synchronization already running. (170) ]");
    EXPECT_TRUE(captions.count(QStringLiteral("KALO - Partial Synchronization (console->pc)")));
    for (int n = 3; n <= 5; ++n)
        EXPECT_EQ(editorEntry(n, int(before.size())), after) << n;
}

// Stop in the progress dialog is never silent. After a receive that changed the memory the user
// is asked: No puts back the whole memory as it was before (and sends nothing), Yes keeps what
// arrived, where an entry is either left as it was or received whole.
TEST_F(SyncOverJack, StopAsksWhetherToKeepWhatArrived)
{
    for (const QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
        SCOPED_TRACE(answer == QMessageBox::No ? "go back" : "keep");
        QByteArray before, after;
        QMap<int, QBitArray> map;
        slowSceneEntries(before, after, map);
        ASSERT_FALSE(HasFatalFailure());
        const Memory memoryBefore = editorMemory();
        dialogs.answer = answer;
        dialogs.questions.clear();
        dialogs.warnings.clear();
        QPointer<QDialog> dialog = selectiveDialog(reinterpret_cast<quintptr>(&map));
        bool stopped = false;
        stopAtSceneFour(stopped);
        run(dialog);
        onProgress = nullptr;
        ASSERT_TRUE(stopped);
        EXPECT_TRUE(dialogs.warnings.isEmpty()) << dialogs.warnings.value(0).toStdString();
        ASSERT_EQ(dialogs.questions.size(), 1);
        EXPECT_EQ(dialogs.questions.value(0).toStdString(),
                  "Synchronize|Synchronization stopped.\n\nSome data transfer was not complete.\n\n"
                  "Keep the data received so far?\n(No puts back the data you had before the synchronization.)");
        if (answer == QMessageBox::No) {
            const qsizetype sent = receivedAll().size();
            EXPECT_TRUE(editorMemory() == memoryBefore);
            for (int n = 3; n <= 5; ++n)
                EXPECT_EQ(editorEntry(n, int(before.size())), before) << n;
            sendPendingChanges();
            EXPECT_TRUE(changesSentFrom(sent).isEmpty()) << "the memory put back was sent";
        } else {
            EXPECT_EQ(editorEntry(3, int(before.size())), after);
            for (int n = 4; n <= 5; ++n) {
                const QByteArray now = editorEntry(n, int(before.size()));
                EXPECT_TRUE(now == before || now == after) << n;
            }
        }
    }
}

// A transfer asked for while "Keep the data received so far?" is open never replaces the memory
// that No puts back: one the console asks for (a scene it stored on its own) waits for the answer
// and runs after it; one asked for in a second window is refused with a message, as while a
// transfer runs.
struct AskedCase
{
    const char *name;
    bool byConsole; // else a second window
};

void PrintTo(const AskedCase &c, std::ostream *os)
{
    *os << c.name;
}

class SyncOverJackWhileAsked : public SyncOverJack, public ::testing::WithParamInterface<AskedCase>
{
};

TEST_P(SyncOverJackWhileAsked, NoPutsBackTheMemoryFromBeforeTheStoppedReceive)
{
    const bool byConsole = GetParam().byConsole;
    QByteArray before, after;
    QMap<int, QBitArray> map;
    slowSceneEntries(before, after, map);
    ASSERT_FALSE(HasFatalFailure());
    // Scene 6 holds `before` here and `after` at the console.
    ASSERT_EQ(api().MAPI_setLibData(0, 6, 0, reinterpret_cast<const unsigned char *>(before.constData()),
                                    int(before.size()), true),
              S_OK);
    ASSERT_TRUE(script("item M 6 " + after.toHex()));
    ASSERT_TRUE(script("alive 200"));
    ASSERT_TRUE(waitFor([&] { return (api().MAPI_online() & 3u) == 3u; }, 10000));
    const Memory memoryBefore = editorMemory();

    // The batch had its turn: its timer fired while a request was queued.
    bool queued = false;
    bool batchTurn = false;
    const QMetaObject::Connection turn = QObject::connect(&console().selectiveRecallTimer(), &QTimer::timeout,
                                                          [&] { batchTurn = batchTurn || queued; });
    int startedWhileAsked = -1;
    bool answered = false;
    std::optional<Memory> atQueuedStart; // when the queued recall opened its window
    const auto find = services.find;
    services.find = [&](const QUuid &id) {
        if (answered && !atQueuedStart)
            atQueuedStart = editorMemory();
        return find(id);
    };
    const auto restore = qScopeGuard([&] {
        QObject::disconnect(turn);
        services.find = find;
        dialogs.onQuestion = nullptr;
        onProgress = nullptr;
    });
    QMap<int, QBitArray> six = sceneEntry(6);
    dialogs.answer = QMessageBox::No;
    dialogs.onQuestion = [&] {
        if (byConsole) {
            const int opened = services.openCalls;
            consoleSends(sceneStoredAtTheConsole(6));
            // The question's own event loop, as a message box runs it.
            EXPECT_TRUE(waitFor(
                [&] {
                    queued = queued || console().selectiveBulkRequests(false, false);
                    return batchTurn;
                },
                20000));
            startedWhileAsked = services.openCalls - opened;
        } else {
            QPointer<QDialog> second = selectiveDialog(reinterpret_cast<quintptr>(&six));
            ASSERT_NE(second, nullptr);
            dynamic_cast<IEditorExtensions *>(second.data())->EX_execute();
        }
        answered = true;
    };

    QPointer<QDialog> dialog = selectiveDialog(reinterpret_cast<quintptr>(&map));
    bool stopped = false;
    stopAtSceneFour(stopped);
    run(dialog);
    ASSERT_TRUE(stopped);
    ASSERT_TRUE(answered);
    ASSERT_EQ(dialogs.questions.size(), 1);
    if (byConsole) {
        EXPECT_EQ(startedWhileAsked, 0) << "a recall started while the user was asked";
        EXPECT_TRUE(waitFor([&] { return editorEntry(6, int(before.size())) == after; }, 20000))
            << "the queued recall ran after the answer";
        ASSERT_TRUE(atQueuedStart.has_value());
        EXPECT_TRUE(*atQueuedStart == memoryBefore) << "No put back memory from another moment";
        EXPECT_TRUE(dialogs.warnings.isEmpty()) << dialogs.warnings.value(0).toStdString();
    } else {
        EXPECT_TRUE(editorMemory() == memoryBefore) << "No put back memory from another moment";
        EXPECT_EQ(dialogs.warnings.join(QStringLiteral("\n--\n")).toStdString(),
                  "Synchronization failed.\n\nAnother synchronization is running. Please wait until it has finished.\n"
                  "[ Synchronization already running. (170) ]");
    }
    for (int n = 3; n <= 5; ++n)
        EXPECT_EQ(editorEntry(n, int(before.size())), before) << n;
}

INSTANTIATE_TEST_SUITE_P(Requests, SyncOverJackWhileAsked,
                         ::testing::Values(AskedCase{"ByTheConsole", true}, AskedCase{"InASecondWindow", false}),
                         [](const auto &info) { return std::string(info.param.name); });

// A receive that fails after it changed the memory asks too, with the failure's text: No puts
// the memory back as it was, Yes keeps the values that arrived.
TEST_F(SyncOverJack, AFailedReceiveAsksWhetherToKeepWhatArrived)
{
    ConsoleMemory memory;
    ASSERT_TRUE(memory.valid());
    memory.settleValues();
    // The first value of the prologue differs at the console.
    const ConsoleMemory::Request first = ConsoleMemory::requests(memory.api(), TTotalRecallTask::prologueList()).value(0);
    const short e = short(first.element), p = short(first.param);
    const int mine = api().MAPI_getIndParam(e, p, 0, false);
    const int theirs = mine == api().MAPI_getIndParamMax(e, p, 0) ? api().MAPI_getIndParamMin(e, p, 0)
                                                                    : api().MAPI_getIndParamMax(e, p, 0);
    ASSERT_NE(theirs, mine);
    ASSERT_EQ(memory.api().MAPI_setIndParam(e, p, 0, theirs, memory.api().MAPI_dirtyAllFlags(), IMemAPI::kPostNone),
              S_OK);
    ASSERT_EQ(memory.api().MAPI_getIndParam(e, p, 0, false), theirs);
    serve(memory);
    for (const QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
        SCOPED_TRACE(answer == QMessageBox::No ? "go back" : "keep");
        const Memory memoryBefore = editorMemory();
        dialogs.answer = answer;
        dialogs.questions.clear();
        dialogs.warnings.clear();
        ASSERT_TRUE(script("silent-after 20"));
        synchronise(false);
        ASSERT_TRUE(script("silent-after -1"));
        EXPECT_TRUE(dialogs.warnings.isEmpty()) << dialogs.warnings.value(0).toStdString();
        ASSERT_EQ(dialogs.questions.size(), 1);
        EXPECT_EQ(dialogs.questions.value(0).toStdString(),
                  "Synchronize|Synchronization failed.\n\nSome data transfer was not complete.\n"
                  "[ Timeout error. (1460) ]\n\n"
                  "Keep the data received so far?\n(No puts back the data you had before the synchronization.)");
        if (answer == QMessageBox::No) {
            EXPECT_TRUE(editorMemory() == memoryBefore);
            EXPECT_EQ(api().MAPI_getIndParam(e, p, 0, false), mine);
        } else {
            EXPECT_EQ(api().MAPI_getIndParam(e, p, 0, false), theirs);
        }
    }
}

// A send whose link is switched off during its last part (the epilogue) ends as a failure that
// says what the console holds.
TEST_F(SyncOverJack, ASendThatLosesTheLinkFailsAndSaysWhatTheConsoleHolds)
{
    ConsoleMemory memory;
    ASSERT_TRUE(memory.valid());
    memory.settleValues();
    serve(memory);
    std::atomic<bool> pulled{false};
    m_port.onWrite = [&](const std::uint8_t *data, int length) {
        // The first value of the epilogue goes out; the link is off for everything after it.
        NS_SyncUtil::ParamChangeHeader h;
        if (!pulled && length > 6 && (data[2] & 0xF0) == 0x10 && data[5] != 0x00
            && NS_SyncUtil::parseParamChangeHeader(data + 5, length - 5, api().MAPI_getNumElements(), &h)
            && h.element == TTotalRecallTask::epilogueList()->element) {
            pulled = true;
            api().MAPI_updateOnline(~1u, 0u);
        }
    };
    synchronise(true, false);
    m_port.onWrite = nullptr;
    api().MAPI_updateOnline(~1u, 1u);
    ASSERT_TRUE(pulled);
    EXPECT_TRUE(dialogs.questions.isEmpty());
    ASSERT_EQ(dialogs.warnings.size(), 1);
    EXPECT_EQ(dialogs.warnings.value(0).toStdString(),
              "Synchronization failed.\n\nSome data transfer was not complete.\n[ Failure error. (-2147483640) ]\n\n"
              "The console holds in full: current data.\nNot sent in full: epilogue.");
}

// Stop during a send says so too, and what the console holds: the epilogue, sent last, is not
// there yet when Stop comes with the first items on their way.
TEST_F(SyncOverJack, StopDuringASendSaysWhatTheConsoleHolds)
{
    ConsoleMemory memory;
    ASSERT_TRUE(memory.valid());
    memory.settleValues();
    serve(memory);
    std::atomic<bool> sending{false};
    m_port.onWrite = [&](const std::uint8_t *data, int length) {
        if (length > 10 && (data[2] & 0xF0) == 0x00 && data[3] == NS_SyncUtil::kModelGroup)
            sending = true; // a bulk block of the current data
    };
    bool stopped = false;
    onProgress = [&](QDialog *) {
        QProgressDialog *progress = progressDialog();
        if (stopped || !progress || !sending)
            return;
        stopped = true;
        QTest::mouseClick(progress->findChild<QPushButton *>(), Qt::LeftButton);
    };
    synchronise(true, false);
    m_port.onWrite = nullptr;
    ASSERT_TRUE(stopped);
    EXPECT_TRUE(dialogs.questions.isEmpty());
    ASSERT_EQ(dialogs.warnings.size(), 1);
    const QString text = dialogs.warnings.value(0);
    EXPECT_TRUE(text.startsWith(QStringLiteral("Synchronization stopped.\n\nSome data transfer was not complete.\n\n"
                                               "The console holds in full: ")))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("epilogue."))) << text.toStdString();
}

// "Offline Edit" is the user's choice and outlives the session: after New, Open and an Open that
// fails, an edit reaches nothing at the console, and the sync window's switch still shows offline
// after the console has answered.
TEST_F(SyncOverJack, OfflineEditOutlivesNewAndOpen)
{
    auto &document = *static_cast<MirelIMemAPIQObject *>(api().MAPI_qself());
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString session = folder.filePath(QStringLiteral("session.KLV"));
    const QString damaged = folder.filePath(QStringLiteral("damaged.KLV"));
    {
        QFile file(session);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QDataStream stream(&file);
        ASSERT_EQ(document.DSL_saveViaStream(stream, 1), S_OK);
    }
    {
        QFile whole(session);
        QFile cut(damaged);
        ASSERT_TRUE(whole.open(QIODevice::ReadOnly) && cut.open(QIODevice::WriteOnly));
        cut.write(whole.readAll().chopped(100));
    }
    struct Step
    {
        const char *name;
        std::function<void()> run;
    };
    const Step steps[] = {
        {"New", [&] { document.DSL_newSession(); }},
        {"Open", [&] { EXPECT_EQ(document.DSL_loadFile(nullptr, 0, session), S_OK); }},
        {"OpenRefused", [&] { EXPECT_NE(document.DSL_loadFile(nullptr, 0, damaged), S_OK); }},
    };
    IGenericEditorPluginInterface *surround = addOn(kSurround);
    ASSERT_NE(surround, nullptr);
    int value = 600;
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        ASSERT_EQ(api().MAPI_online() & 1u, 1u);
        const qsizetype before = receivedAll().size();
        surround->GP_create(4, nullptr); // Offline Edit on
        ASSERT_EQ(api().MAPI_online() & 1u, 0u);
        QPointer<QWidget> window = openSurround(3);
        ASSERT_NE(window, nullptr);
        window->show();
        auto *onOff = window->findChild<QAbstractButton *>(QStringLiteral("online_offline_button"));
        ASSERT_NE(onOff, nullptr);
        EXPECT_FALSE(onOff->isChecked());

        step.run();
        EXPECT_EQ(api().MAPI_online() & 1u, 0u);
        const std::uint64_t answers = console().qobject()->consoleAnswers();
        consoleSends(QByteArray::fromHex("f043103e0f7ff7")); // the console is alive
        ASSERT_TRUE(waitFor([&] { return console().qobject()->consoleAnswers() > answers; }, 10000));
        QCoreApplication::processEvents();
        EXPECT_FALSE(onOff->isChecked());

        ++value;
        ASSERT_EQ(api().MAPI_setIndParam(NS_LibMap::kInputFader, 0, 3, value, api().MAPI_dirtyAllFlags(),
                                         IMemAPI::kPostSend),
                  S_OK);
        sendPendingChanges();
        delete window.data();
        surround->GP_create(4, nullptr); // Offline Edit off: the marker of receivedAll goes out
        for (const auto &[element, param, channel, sent] : changesSentFrom(before))
            EXPECT_FALSE(element == NS_LibMap::kInputFader && channel == 3 && sent == value) << "sent while offline";
    }
}

// A scene the console stored on its own ("LibUnStr") is fetched by the selective recall through
// the re-synchronise window; the session is then marked modified, so that Quit asks before the
// scene is lost.
TEST_F(SyncOverJack, AnEntryFetchedFromTheConsoleMarksTheSessionModified)
{
    const QByteArray record = sceneRecord();
    ASSERT_EQ(api().MAPI_setLibData(0, 3, 0, nullptr, 0, true), S_OK);
    ASSERT_TRUE(script("item M 3 " + record.toHex()));
    QString path = QStringLiteral("saved.HSE");
    console().qobject()->DSL_updateDocumentStatus(path);
    ASSERT_FALSE(console().qobject()->DSL_documentDirty());

    const QByteArray stored = sceneStoredAtTheConsole(3);
    // The console is on line: it says so unasked, as a console does.
    ASSERT_TRUE(script("alive 200"));
    ASSERT_TRUE(waitFor([&] { return (api().MAPI_online() & 3u) == 3u; }, 10000));
    consoleSends(stored);
    ASSERT_TRUE(waitFor([&] { return editorEntry(3, int(record.size())) == record; }, 20000));
    EXPECT_TRUE(waitFor([&] { return QApplication::activeModalWidget() == nullptr; }, 10000));
    EXPECT_GE(services.openCalls, 1);
    EXPECT_TRUE(dialogs.warnings.isEmpty()) << dialogs.warnings.value(0).toStdString();
    EXPECT_TRUE(console().qobject()->DSL_documentDirty());
}
