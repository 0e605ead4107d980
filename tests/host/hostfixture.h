// Fixture of the host tests: an isolated environment and the host's window and session over the real shell, started and quit like the program does.
#pragma once

#include "fakeuserdialogs.h"
#include "host/teditorsession.h"
#include "host/thostports.h"
#include "host/thostwindow.h"
#include "host/tshelllibrary.h"
#include "shellfixture.h"

#include <QtCore/QTextStream>
#include <QtTest/QTest>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>

#include <memory>

namespace hosttest {

using shelltest::pumpUntil;

// Every test has the shell tests' isolated settings, configuration and resource folders (no
// add-ons) and answers the host's questions and file dialogs through FakeUserDialogs.
class HostFixture : public shelltest::ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        ASSERT_TRUE(m_shell.isLoaded()) << qPrintable(m_shell.errorString());
    }
    void TearDown() override
    {
        if (m_window && m_window->isVisible())
            quitDiscarding();
        ShellFixture::TearDown();
    }

    // Starts the host as main() does: the window, then the session in it. `placed`: the window
    // takes its kept or first-start size and place, as the program's; else 996 x 760.
    void start(bool placed = false)
    {
        m_window.reset();
        m_session = std::make_unique<TEditorSession>(m_shell, m_out, m_ports);
        m_window = std::make_unique<THostWindow>(*m_session);
        m_closed = false;
        m_window->onClosed = [this] { m_closed = true; };
        if (placed)
            m_window->placeOnScreen();
        else
            m_window->resize(996, 760);
        m_window->show();
        ASSERT_TRUE(m_window->openSession());
        m_sync = component()->teardownState();
        m_window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
    }
    // Waits until the shell has finished tearing the closed session down.
    void settle()
    {
        ASSERT_TRUE(m_closed);
        ASSERT_TRUE(pumpUntil([&] { return shelltest::isDisposed(m_sync); }));
    }
    // Quits, letting go of every modified file and of a modified session.
    void quitDiscarding()
    {
        m_dialogs.answers.assign(8, QMessageBox::Discard);
        choose("quitAction");
        settle();
        m_dialogs.answers.clear();
    }

    CompIMPInitialise *component() const { return static_cast<CompIMPInitialise *>(m_session->component()); }
    IMemAPI *api() const { return component()->memAPI(); }
    NS_Utilities::TDocuSaveLoad &doc() const { return *m_session->document(); }

    // Opens the "File" menu with a click on its title and picks the entry `name` with a click.
    void choose(const char *name)
    {
        QMenuBar *bar = m_window->menuBar();
        auto *file = m_window->findChild<QMenu *>(QStringLiteral("fileMenu"));
        auto *action = m_window->findChild<QAction *>(QString::fromLatin1(name));
        ASSERT_TRUE(file && action) << name;
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(file->menuAction()).center());
        ASSERT_TRUE(pumpUntil([&] { return file->isVisible(); }));
        QTest::mouseClick(file, Qt::LeftButton, {}, file->actionGeometry(action).center());
        ASSERT_TRUE(pumpUntil([&] { return !file->isVisible(); }));
    }
    // Opens "Open Recent" and picks its entry `index`.
    void chooseRecent(int index)
    {
        QMenuBar *bar = m_window->menuBar();
        auto *file = m_window->findChild<QMenu *>(QStringLiteral("fileMenu"));
        auto *recent = m_window->findChild<QMenu *>(QStringLiteral("recentMenu"));
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(file->menuAction()).center());
        ASSERT_TRUE(pumpUntil([&] { return file->isVisible(); }));
        QTest::mouseClick(file, Qt::LeftButton, {}, file->actionGeometry(recent->menuAction()).center());
        ASSERT_TRUE(pumpUntil([&] { return recent->isVisible(); }));
        ASSERT_LT(index, recent->actions().size());
        QTest::mouseClick(recent, Qt::LeftButton, {}, recent->actionGeometry(recent->actions().at(index)).center());
        ASSERT_TRUE(pumpUntil([&] { return !file->isVisible(); }));
    }

    QString path(const QString &name) const { return m_config.filePath(name); }

    FakeUserDialogs m_dialogs;
    TShellLibrary m_shell;
    QString m_log;
    QTextStream m_out{&m_log};
    // No MIDI system of its own: ALSA's list is empty without a sequencer, and no JACK client is made.
    THostPorts m_ports{TMIDIApi::Alsa};
    std::unique_ptr<TEditorSession> m_session;
    std::unique_ptr<THostWindow> m_window;
    std::shared_ptr<const TComponentSync> m_sync;
    bool m_closed = false;
};

} // namespace hosttest
