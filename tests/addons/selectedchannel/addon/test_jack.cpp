// The selected-channel window end to end: the host's session and window in this process, driven with the mouse, and the stand-in console in a second process over JACK.
#include "common/testpaths.h"
#include "shellfixture.h"
#include "../../../console/e2e/standinprocess.h"

#include "console/memapi/syncutil.h"
#include "host/teditorsession.h"
#include "host/thostports.h"
#include "host/thostwindow.h"
#include "host/tlinkstatus.h"
#include "host/tshelllibrary.h"
#include "memapi/imemapi.h"
#include "shell/compimpinitialise.h"
#include "shell/editoriprefsquery.h"
#include "transport/tmidiportlist.h"
#include "widgets/controls/cfader.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTextStream>
#include <QtTest/QTest>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>

namespace selchjacktest {
namespace {

using shelltest::pumpUntil;

// Element of the input channels' faders; the tests use parameter 0 of channel 0, which the
// selected-channel window's stereo fader drives.
constexpr int kInputFader = 38;   // element of the input channels' faders, parameter 0
constexpr int kKeySelect = 270;   // the console's key settings; parameter 15 the selected channel
constexpr int kSelectedChannel = 15;

// Builds one parameter-change message with NS_SyncUtil::buildParamChange into a stack buffer of
// kMaxParamChangeLength bytes and keeps only the n bytes it reports written. The sent and received
// messages in both directions are compared against these bytes.
QByteArray paramChange(int element, int param, int channel, int value)
{
    std::uint8_t bytes[NS_SyncUtil::kMaxParamChangeLength];
    const int n = NS_SyncUtil::buildParamChange(bytes, 0, element, param, channel, value);
    return QByteArray(reinterpret_cast<const char *>(bytes), n);
}

// Fixture that copies the add-on into a temporary Resources/Plugins, starts the console process,
// waits for its JACK ports, opens the editor session in a shown window and talks to the console
// over the process's standard input and output. start() must run first in each test, and TearDown
// undoes it in reverse order.
class WindowOverJack : public shelltest::ShellFixture
{
protected:
    // `follow`: the preference that the console's channel selection is applied in the editor.
    void start(bool follow)
    {
        // Without a JACK server the test is skipped, or it fails if KALO_REQUIRE_JACK is
        // non-empty. Both macros only leave start(), so tests check IsSkipped() and
        // HasFatalFailure() themselves.
        if (!TMIDIPortList::jackServerRunning()) {
            if (!qEnvironmentVariableIsEmpty("KALO_REQUIRE_JACK"))
                FAIL() << "no JACK server answers, and KALO_REQUIRE_JACK is set";
            GTEST_SKIP() << "no JACK server (scripts/test.sh starts one with the dummy driver)";
        }
        ASSERT_TRUE(m_root.isValid());
        const QString plugins = m_root.filePath(QStringLiteral("Resources/Plugins"));
        ASSERT_TRUE(QDir().mkpath(plugins));
        // The add-on is copied in as selectedchannel.so before useResources points the shell at
        // the temporary Resources folder.
        ASSERT_TRUE(QFile::copy(kalotest::qpath("KALO_SELCH_ADDON"), plugins + QStringLiteral("/selectedchannel.so")));
        useResources(m_root.filePath(QStringLiteral("Resources")));

        // The process id in the prefix keeps the port names of runs sharing one JACK server apart;
        // ports are looked up below as "<prefix> out" and "<prefix> in".
        m_prefix = QStringLiteral("kalo-selch-%1").arg(QCoreApplication::applicationPid());
        ASSERT_TRUE(m_console.start(kalotest::qpath("KALO_FAKE_CONSOLE"), {m_prefix}))
            << m_console.readAllStandardError().toStdString();
        // The console prints "ready" once up, and 20 seconds are allowed for that. Then the script
        // line "alive 200" must be answered with a "loaded" line.
        ASSERT_TRUE(pumpUntil([&] { return lines().contains(QStringLiteral("ready")); }, 20000));
        ASSERT_TRUE(script("alive 200"));

        m_ports = std::make_unique<THostPorts>(TMIDIApi::Jack);
        // identityOf() answers for a name that is not listed too: wait until both ports are listed.
        ASSERT_TRUE(pumpUntil([&] {
            // listedName gives back its argument unchanged while no port of that name and
            // direction is listed, so a different result means the port exists.
            const auto listed = [&](const QString &name, TMIDIDirection direction) {
                return m_ports->listedName(name, direction) != name;
            };
            // The console's "out" port is an input to the host, and its "in" port is an output
            // from the host.
            return listed(m_prefix + QStringLiteral(" out"), TMIDIDirection::Input)
                   && listed(m_prefix + QStringLiteral(" in"), TMIDIDirection::Output);
        }));
        // Both identities are taken only after the wait above, because identityOf answers for
        // unlisted names too.
        THostPorts::keepChoice(m_ports->identityOf(m_prefix + QStringLiteral(" out"), TMIDIDirection::Input),
                               m_ports->identityOf(m_prefix + QStringLiteral(" in"), TMIDIDirection::Output));
        {
            // The block scope ends the QSettings object, and so writes keys 1 and 2, before the
            // session is created. Key 2 carries `follow`.
            QSettings settings = EditorIPrefsQuery::userSettings();
            settings.setValue(EditorIPrefsQuery::settingsKey(1), true);
            settings.setValue(EditorIPrefsQuery::settingsKey(2), follow);
        }
        ASSERT_TRUE(m_shell.isLoaded()) << qPrintable(m_shell.errorString());
        // The session logs through m_out into m_log.
        m_session = std::make_unique<TEditorSession>(m_shell, m_out, *m_ports);
        m_window = std::make_unique<THostWindow>(*m_session);
        m_window->resize(996, 760);
        m_window->show();
        // The window is sized and shown first, so the editor opens into the container's real
        // geometry, filling it from the origin.
        ASSERT_TRUE(m_session->open(m_window->container(), QRect(QPoint(0, 0), m_window->container()->size())));
        // The component's teardown state is kept so that TearDown can wait until the component has
        // been disposed after close().
        m_sync = static_cast<CompIMPInitialise *>(m_session->component())->teardownState();
        // The test goes on only once the link reading says "Console: online". On timeout the
        // actual text is printed.
        ASSERT_TRUE(pumpUntil([&] { return m_session->linkReading().text == QStringLiteral("Console: online"); }))
            << m_session->linkReading().text.toStdString();
    }
    void TearDown() override
    {
        // After close(), events are pumped until the kept state is disposed. A null m_sync, left
        // when start() stopped earlier, passes at once. Window, session and ports are then
        // destroyed in the reverse order of their creation.
        if (m_session) {
            m_session->close();
            ASSERT_TRUE(pumpUntil([&] { return !m_sync || shelltest::isDisposed(m_sync); }));
        }
        m_window.reset();
        m_session.reset();
        m_ports.reset();
        // The console gets "quit" and the end of its input, and is killed if it has not finished
        // within five seconds.
        if (m_console.isRunning()) {
            m_console.write("quit\n");
            m_console.closeWriteChannel();
            if (!m_console.waitForFinished(5000))
                m_console.kill();
        }
        ShellFixture::TearDown();
    }

    IMemAPI *api() const { return static_cast<CompIMPInitialise *>(m_session->component())->memAPI(); }

    // Collects the console's standard output. Only text up to the last newline is split into
    // lines, and a trailing partial line waits in m_output for its newline. For example, "rx
    // 01\nrx 0" adds "rx 01" and keeps "rx 0". The returned list holds every complete non-empty
    // line since start, so contains() also matches lines read earlier.
    QStringList lines()
    {
        m_output += QString::fromLatin1(m_console.readAllStandardOutput());
        const qsizetype end = m_output.lastIndexOf(QLatin1Char('\n'));
        if (end >= 0) {
            m_lines += m_output.left(end).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            m_output.remove(0, end + 1);
        }
        return m_lines;
    }
    // Counts the "loaded" lines before sending, so only a new "loaded" (within 10 s) ends the
    // wait, not the reply to an earlier script.
    bool script(const QByteArray &line)
    {
        const qsizetype before = lines().count(QStringLiteral("loaded"));
        m_console.write(line + "\n");
        return pumpUntil([&] { return lines().count(QStringLiteral("loaded")) > before; }, 10000);
    }
    // The console is told to transmit these bytes, written as hex after "tx ". No reply is
    // awaited.
    void consoleSends(const QByteArray &message) { m_console.write("tx " + message.toHex() + "\n"); }
    // Waits up to 10 s for an "rx <hex>" line with exactly these bytes. Since lines() keeps
    // history, an identical message received earlier also matches.
    bool consoleReceived(const QByteArray &message)
    {
        const QString line = QStringLiteral("rx ") + QString::fromLatin1(message.toHex());
        return pumpUntil([&] { return lines().contains(line); }, 10000);
    }

    // Opens a menu entry with mouse clicks: the menu bar's title, then each level.
    void chooseFromMenu(const QStringList &path)
    {
        QMenuBar *bar = nullptr;
        QAction *top = nullptr;
        // Every menu bar in the container is searched for the title, and the last match wins. An
        // ASSERT failing here returns from this helper only.
        for (QMenuBar *b : m_window->container()->findChildren<QMenuBar *>())
            for (QAction *a : b->actions())
                if (a->text() == path.first()) {
                    bar = b;
                    top = a;
                }
        ASSERT_TRUE(bar && top && top->menu()) << path.first().toStdString();
        // The title is clicked at the centre of its geometry. For each further level, the current
        // menu must become visible before its entry is clicked, and an entry with a submenu
        // becomes the next menu to search.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(top).center());
        QMenu *menu = top->menu();
        for (qsizetype i = 1; i < path.size(); ++i) {
            ASSERT_TRUE(pumpUntil([&] { return menu->isVisible(); })) << path.at(i).toStdString();
            QAction *entry = nullptr;
            for (QAction *a : menu->actions())
                if (a->text() == path.at(i))
                    entry = a;
            ASSERT_NE(entry, nullptr) << path.at(i).toStdString();
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
            if (entry->menu())
                menu = entry->menu();
        }
        // Returns only after the whole menu chain has closed.
        ASSERT_TRUE(pumpUntil([&] { return !top->menu()->isVisible(); }));
    }
    // Opens Selected Channel > Main View and searches every MDI area's subwindows for a widget
    // titled "Selected Channel". It waits until that widget's channelChanges property is above 0,
    // so the window has taken a channel. The wait's result is ignored, so callers must assert that
    // the pointer is non-null.
    QWidget *openMainView()
    {
        chooseFromMenu({QStringLiteral("&Windows"), QStringLiteral("Selected Channel"), QStringLiteral("Main View")});
        QWidget *found = nullptr;
        pumpUntil([&] {
            for (QMdiArea *area : m_window->container()->findChildren<QMdiArea *>())
                for (QMdiSubWindow *sub : area->subWindowList())
                    if (sub->widget() && sub->widget()->windowTitle() == QStringLiteral("Selected Channel"))
                        found = sub->widget();
            return found && found->property("channelChanges").toInt() > 0;
        });
        return found;
    }

    QTemporaryDir m_root;
    QString m_prefix;
    StandInProcess m_console;
    // The partial last line of console output, not yet split.
    QString m_output;
    QStringList m_lines;
    TShellLibrary m_shell;
    QString m_log;
    QTextStream m_out{&m_log};
    std::unique_ptr<THostPorts> m_ports;
    std::unique_ptr<TEditorSession> m_session;
    std::unique_ptr<THostWindow> m_window;
    // Shared with the component, so it outlives the session that TearDown resets.
    std::shared_ptr<const TComponentSync> m_sync;
};

TEST_F(WindowOverJack, TheFaderTravelsBothWaysByteExact)
{
    start(true);
    if (IsSkipped() || HasFatalFailure())
        return;
    QWidget *w = openMainView();
    ASSERT_NE(w, nullptr);
    auto *fader = w->findChild<CFader *>(QStringLiteral("stereoFader"));
    ASSERT_NE(fader, nullptr);
    // The window starts on channel 0.
    ASSERT_EQ(w->property("channel").toInt(), 0);

    // A drag of the thumb with the mouse: the console gets the fader's new value, byte exact.
    const QPoint from = fader->sliderRect().center();
    QTest::mousePress(fader, Qt::LeftButton, {}, from);
    // Eight 10-pixel steps upward, ending 80 pixels above the press point, where the button is
    // released.
    for (int dy = 10; dy <= 80; dy += 10)
        QTest::mouseMove(fader, from - QPoint(0, dy));
    QTest::mouseRelease(fader, Qt::LeftButton, {}, from - QPoint(0, 80));
    // The value the drag wrote is read back from the memory API for channel 0. It must be
    // non-zero, equal the control's value property, and be what the console received as one
    // parameter change. On failure the expected hex and all console lines are printed.
    const int dragged = api()->MAPI_getIndParam(kInputFader, 0, 0, false);
    EXPECT_NE(dragged, 0);
    EXPECT_EQ(fader->property("value").toInt(), dragged);
    EXPECT_TRUE(consoleReceived(paramChange(kInputFader, 0, 0, dragged)))
        << paramChange(kInputFader, 0, 0, dragged).toHex().toStdString() << "\n" << lines().join('\n').toStdString();

    // A change the console sends moves the control.
    consoleSends(paramChange(kInputFader, 0, 0, 512));
    // Value 512 from the console must reach the fader's value property.
    EXPECT_TRUE(pumpUntil([&] { return fader->property("value").toInt() == 512; }));
}

// `name` becomes the instance's test name, `follow` is preference key 2, and `expectedChannel` is
// the window's channel after the selection.
struct FollowCase
{
    const char *name;
    bool follow;
    int expectedChannel;
};

class Selection : public WindowOverJack, public ::testing::WithParamInterface<FollowCase>
{
};

TEST_P(Selection, TheConsolesChannelSelectionSwitchesTheWindowWhenFollowing)
{
    start(GetParam().follow);
    if (IsSkipped() || HasFatalFailure())
        return;
    QWidget *w = openMainView();
    ASSERT_NE(w, nullptr);
    auto *fader = w->findChild<CFader *>(QStringLiteral("stereoFader"));
    // The console reports 66 as parameter 15 of the key-settings element.
    consoleSends(paramChange(kKeySelect, kSelectedChannel, 0, 66));
    // A fader change sent after the selection: once it is shown, the selection was handled.
    consoleSends(paramChange(GetParam().follow ? 61 : kInputFader, 0, GetParam().follow ? 2 : 0, 300));
    EXPECT_TRUE(pumpUntil([&] { return fader->property("value").toInt() == 300; }));
    // Following moves the window to channel 66; not following leaves it on 0. The widget HAGroup
    // is visible exactly when not following.
    EXPECT_EQ(w->property("channel").toInt(), GetParam().expectedChannel);
    EXPECT_EQ(w->findChild<QWidget *>(QStringLiteral("HAGroup"))->isVisibleTo(w), !GetParam().follow);
}

INSTANTIATE_TEST_SUITE_P(Preference, Selection,
                         ::testing::Values(FollowCase{"Following", true, 66}, FollowCase{"NotFollowing", false, 0}),
                         [](const auto &info) { return info.param.name; });

} // namespace
} // namespace selchjacktest
