// The re-synchronise dialog end to end: real MIDI through JACK to the stand-in console in a second process.
#include "syncfixture.h"

#include "../../console/e2e/consoleoverjack.h"

#include <QtCore/QMutexLocker>

#include <QtTest/QTest>
#include <QtWidgets/QProgressDialog>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

#include <functional>
#include <set>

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
    void synchronise(bool upload)
    {
        QPointer<QDialog> dialog = openSurround<QDialog>(5);
        ASSERT_NE(dialog, nullptr);
        ModalAnswer<QDialog> answer([upload](QDialog *d) {
            d->findChild<QRadioButton *>(QLatin1String(upload ? "pc2console_item" : "console2pc_item"))->setChecked(true);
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

// Stop in the progress dialog ends the recall without a message; an entry is either left as it
// was or received whole.
TEST_F(SyncOverJack, StopEndsTheRecallWithoutAMessage)
{
    QByteArray before, after;
    QMap<int, QBitArray> map;
    slowSceneEntries(before, after, map);
    ASSERT_FALSE(HasFatalFailure());
    QPointer<QDialog> dialog = selectiveDialog(reinterpret_cast<quintptr>(&map));
    bool stopped = false;
    onProgress = [&](QDialog *) {
        QProgressDialog *progress = progressDialog();
        if (stopped || !progress || !lines().contains(QStringLiteral("block M 4 0")))
            return;
        stopped = true;
        auto *stop = progress->findChild<QPushButton *>();
        ASSERT_NE(stop, nullptr);
        EXPECT_EQ(stop->text(), QStringLiteral("Stop"));
        screenshot(progress, QStringLiteral("progress"));
        QTest::mouseClick(stop, Qt::LeftButton);
    };
    run(dialog);
    ASSERT_TRUE(stopped);
    EXPECT_TRUE(dialogs.warnings.isEmpty()) << dialogs.warnings.value(0).toStdString();
    for (int n = 4; n <= 5; ++n) {
        const QByteArray now = editorEntry(n, int(before.size()));
        EXPECT_TRUE(now == before || now == after) << n;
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

    QByteArray stored = QByteArray::fromHex("f043103e0f00");
    stored += "LibUnStrSCENE___";
    stored += QByteArray::fromHex("00030000f7");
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
