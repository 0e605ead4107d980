// End to end over JACK: the host window with its ports over the JACK server, the stand-in console running; the user picks the stand-in's ports in the system setup dialog, the editor goes online and a parameter change reaches the stand-in; the time-code counter window asks for the counter, shows it and stops it.
#include "common/testpaths.h"
#include "sessionfixture.h"

#include "../console/e2e/standinprocess.h"
#include "../transport/jackfixture.h"

#include "console/engine/librarymapnames_p.h"
#include "host/teditorsession.h"
#include "host/thostports.h"
#include "host/thostwindow.h"
#include "host/tshelllibrary.h"
#include "widgets/controls/ctimedisplay.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>
#include <QtCore/QTextStream>
#include <QtWidgets/QLabel>

#include <algorithm>
#include <functional>

using namespace sessiontest;

namespace {

class SetupOverJack : public JackTest
{
protected:
    void SetUp() override
    {
        JackTest::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        QStandardPaths::setTestModeEnabled(true);
        ASSERT_TRUE(m_root.isValid());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_root.filePath(QStringLiteral("config"))));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_root.filePath(QStringLiteral("config")));
        ASSERT_TRUE(makePluginTree(m_root));
        ASSERT_TRUE(m_shell.isLoaded()) << qPrintable(m_shell.errorString());
        m_prefix = clientName("console");
    }
    void TearDown() override
    {
        if (m_window) {
            m_dialogs.answers = {QMessageBox::Discard};
            m_window->close();
            shelltest::pumpUntil([&] { return m_closed; });
            if (m_sync)
                shelltest::pumpUntil([&] { return shelltest::isDisposed(m_sync); });
        }
        m_window.reset();
        m_session.reset();
        if (m_console.isRunning()) {
            m_console.write("quit\n");
            m_console.waitForFinished(20000);
        }
        qunsetenv(NS_Utilities::kResourceDirVariable);
    }

    // Lines the stand-in printed so far.
    QStringList consoleLines()
    {
        m_consoleText += QString::fromLocal8Bit(m_console.readAllStandardOutput());
        return m_consoleText.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    bool waitForConsoleLine(const QString &line, int ms = 20000)
    {
        return pumpUntil([&] { return consoleLines().contains(line) || !m_console.isRunning(); }, ms)
               && consoleLines().contains(line);
    }

    void start()
    {
        m_session = std::make_unique<TEditorSession>(m_shell, m_out, m_ports);
        m_window = std::make_unique<THostWindow>(*m_session);
        m_window->onClosed = [this] { m_closed = true; };
        m_window->resize(996, 760);
        m_window->show();
        ASSERT_TRUE(m_session->open(m_window->container(), QRect(QPoint(0, 0), m_window->container()->size())));
        m_sync = static_cast<CompIMPInitialise *>(m_session->component())->teardownState();
    }
    // The host window's menu entry with `text`.
    QAction *windowAction(const QString &text) const
    {
        for (QAction *a : m_window->findChildren<QAction *>())
            if (a->text() == text)
                return a;
        return nullptr;
    }
    void goOnline();
    // Opens File > System Setup... and hands the dialog and its port boxes to `use` while it is
    // shown; `use` closes it.
    void inSystemSetup(const std::function<void(QDialog *, QComboBox *inputs, QComboBox *outputs)> &use);
    IMemAPI *api() const { return static_cast<CompIMPInitialise *>(m_session->component())->memAPI(); }
    // The link state the host's status bar shows.
    bool online() const { return m_session->linkState() == kMPLinkOnline; }

    QTemporaryDir m_root;
    QString m_prefix;
    FakeUserDialogs m_dialogs;
    TShellLibrary m_shell;
    QString m_log;
    QTextStream m_out{&m_log};
    THostPorts m_ports{TMIDIApi::Jack};
    std::unique_ptr<TEditorSession> m_session;
    std::unique_ptr<THostWindow> m_window;
    std::shared_ptr<const TComponentSync> m_sync;
    bool m_closed = false;
    StandInProcess m_console;
    QString m_consoleText;
};

// Picks the item whose text begins with `start` in a port box, with the keyboard.
void pickStarting(QComboBox *box, const QString &start)
{
    const int index = box->findText(start, Qt::MatchStartsWith);
    ASSERT_GE(index, 1) << qPrintable(start);
    box->setFocus();
    while (box->currentIndex() < index)
        QTest::keyClick(box, Qt::Key_Down);
    while (box->currentIndex() > index)
        QTest::keyClick(box, Qt::Key_Up);
}

// Picks the stand-in's ports in File > System Setup... with the keyboard; the editor goes online.
void SetupOverJack::goOnline()
{
    ASSERT_TRUE(m_console.start(kalotest::qpath("KALO_FAKE_CONSOLE"), {m_prefix}));
    ASSERT_TRUE(waitForConsoleLine(QStringLiteral("ready"))) << m_console.readAllStandardError().constData();
    ASSERT_TRUE(m_console.write("alive 200\n"));
    ASSERT_TRUE(waitForConsoleLine(QStringLiteral("loaded")));
    start();
    if (HasFatalFailure())
        return;
    EXPECT_FALSE(online());
    inSystemSetup([&](QDialog *dialog, QComboBox *inputs, QComboBox *outputs) {
        // The stand-in's ports are listed by name ("<client>:<prefix> out" sends to the editor).
        EXPECT_TRUE(pumpUntil([&] { return inputs->findText(m_prefix + QStringLiteral(" out"), Qt::MatchEndsWith) > 0; }, 10000));
        pickStarting(inputs, inputs->itemText(inputs->findText(m_prefix + QStringLiteral(" out"), Qt::MatchEndsWith)));
        pickStarting(outputs, outputs->itemText(outputs->findText(m_prefix + QStringLiteral(" in"), Qt::MatchEndsWith)));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("buttonOk")), Qt::LeftButton);
    });
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(pumpUntil([&] { return online(); }, 20000)) << qPrintable(m_log);
}

void SetupOverJack::inSystemSetup(const std::function<void(QDialog *, QComboBox *, QComboBox *)> &use)
{
    QAction *action = windowAction(QStringLiteral("System Setup..."));
    ASSERT_NE(action, nullptr);
    // A dialog closed before is gone first (the shell shows one at a time).
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    bool shown = false;
    QTimer::singleShot(0, [&] {
        QDialog *dialog = nullptr;
        shown = pumpUntil([&] {
            dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            return dialog && dialog->objectName() == QLatin1String("SystemSetup");
        });
        if (shown)
            use(dialog, dialog->findChild<QComboBox *>(QStringLiteral("combobox_inp_item")),
                dialog->findChild<QComboBox *>(QStringLiteral("combobox_iout_tem")));
    });
    action->trigger();
    ASSERT_TRUE(shown);
}

TEST_F(SetupOverJack, ThePortsChosenInTheDialogTakeTheEditorOnline)
{
    goOnline();
    if (HasFatalFailure())
        return;
    // Input 3's fader to 700 reaches the stand-in byte for byte.
    ASSERT_EQ(api()->MAPI_setIndParam(NS_LibMap::kInputFader, 0, 2, 700, api()->MAPI_dirtyAllFlags(nullptr),
                                      IMemAPI::kPostSend),
              S_OK);
    EXPECT_TRUE(waitForConsoleLine(QStringLiteral("rx f043103e0f01270103000000053cf7"))) << qPrintable(consoleLines().join(u'\n'));
}

// The port boxes offer the ports of others: the editor's own, its ends of the link on its JACK
// client, which JACK lists too, are no choice for the console's.
TEST_F(SetupOverJack, TheEditorsOwnPortsAreNotAmongThePortChoices)
{
    goOnline();
    if (HasFatalFailure())
        return;
    const QString own = TMIDIPortList::jackClientName() + QLatin1Char(':');
    ASSERT_GT(own.size(), 1);
    const auto ownListed = [&](TMIDIDirection direction) {
        const QList<TMIDIPortEntry> listed = TMIDIPortList::list(TMIDIApi::Jack, direction);
        return std::any_of(listed.begin(), listed.end(), [&](const TMIDIPortEntry &e) { return e.name.startsWith(own); });
    };
    ASSERT_TRUE(ownListed(TMIDIDirection::Input) && ownListed(TMIDIDirection::Output));
    QStringList offered;
    inSystemSetup([&](QDialog *dialog, QComboBox *inputs, QComboBox *outputs) {
        for (QComboBox *box : {inputs, outputs})
            for (int i = 0; i < box->count(); ++i)
                offered << box->itemText(i);
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("buttonCancel")), Qt::LeftButton);
    });
    EXPECT_TRUE(offered.filter(QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(own))).isEmpty())
        << qPrintable(offered.join(u'\n'));
    EXPECT_EQ(offered.filter(m_prefix).size(), 2) << qPrintable(offered.join(u'\n'));
}

// The host's matching of a port name, which reads the command line's --input and --output, matches
// none of the editor's own ports either: a name that only one of them ends in, or that names one in
// full, is not found, as the name of a port that is not there; the console's are still found.
TEST_F(SetupOverJack, TheCommandLinesPortNamesMatchNoneOfTheEditorsOwnPorts)
{
    goOnline();
    if (HasFatalFailure())
        return;
    const QString own = TMIDIPortList::jackClientName() + QLatin1Char(':');
    ASSERT_GT(own.size(), 1);
    struct TName
    {
        QString name;
        TMIDIDirection direction;
    };
    for (const TName &named : {TName{QStringLiteral("kalo-out"), TMIDIDirection::Input},
                               TName{QStringLiteral("kalo-in"), TMIDIDirection::Output},
                               TName{own + QStringLiteral("kalo-out"), TMIDIDirection::Input},
                               TName{own + QStringLiteral("kalo-in"), TMIDIDirection::Output}}) {
        const QUuid ownPort =
            TMIDIPortList::identity(TMIDIApi::Jack, named.direction, own + named.name.section(QLatin1Char(':'), -1));
        ASSERT_TRUE(pumpUntil([&] { return m_ports.watcher().find(ownPort, named.direction).index >= 0; }, 10000));
        EXPECT_EQ(m_ports.listedName(named.name, named.direction).toStdString(), named.name.toStdString());
        EXPECT_EQ(m_ports.identityOf(named.name, named.direction),
                  TMIDIPortList::identity(TMIDIApi::Jack, named.direction, named.name))
            << qPrintable(named.name);
    }
    EXPECT_EQ(m_ports.listedName(m_prefix + QStringLiteral(" out"), TMIDIDirection::Input).toStdString(),
              (m_prefix + QStringLiteral("-client:") + m_prefix + QStringLiteral(" out")).toStdString());
}

// The counter window asks the stand-in for the time code, shows what it sends and stops it when it closes.
TEST_F(SetupOverJack, TheConsolesTimeCodeShowsInTheCounterWindow)
{
    goOnline();
    if (HasFatalFailure())
        return;
    QAction *counter = windowAction(QStringLiteral("Timecode Counter"));
    ASSERT_NE(counter, nullptr);
    counter->trigger();
    QPointer<QWidget> form = m_window->findChild<QWidget *>(QStringLiteral("TimeDisplay"));
    ASSERT_NE(form, nullptr);
    auto *display = form->findChild<CTimeDisplay *>(QStringLiteral("timedisplay"));
    ASSERT_NE(display, nullptr);
    EXPECT_TRUE(waitForConsoleLine(QStringLiteral("rx f043303e0f2b00f7"))) << qPrintable(consoleLines().join(u'\n'));
    ASSERT_TRUE(m_console.write("tx f043103e0f2b01020304f7\n"));
    EXPECT_TRUE(pumpUntil([&] { return display->currentText() == QLatin1String("01:02:03.04"); }, 20000))
        << qPrintable(display->currentText());
    ASSERT_TRUE(m_console.write("tx f043103e0f2b173b3b1df7\n"));
    EXPECT_TRUE(pumpUntil([&] { return display->currentText() == QLatin1String("23:59:59.29"); }, 20000))
        << qPrintable(display->currentText());
    // The user closes the window: the console is told to stop.
    form->parentWidget()->close();
    EXPECT_TRUE(waitForConsoleLine(QStringLiteral("rx f043303e0f2b7ff7"))) << qPrintable(consoleLines().join(u'\n'));
}

} // namespace
