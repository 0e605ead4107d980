// Fixture of the host tests: an isolated environment and the host's window and session over the real shell, started and quit like the program does.
#pragma once

#include "fakeuserdialogs.h"
#include "host/teditorsession.h"
#include "host/thostwindow.h"
#include "host/tshelllibrary.h"
#include "shell/compimpinitialise.h"
#include "utilities/modulelocation.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QFile>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTextStream>
#include <QtTest/QTest>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>

#include <gtest/gtest.h>

#include <memory>
#include <mutex>

namespace hosttest {

// Runs the GUI thread's events until `done` or the deadline (a guard against a hang, not a
// timing check).
template <typename Pred>
bool pumpUntil(Pred done, int ms = 30000)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Every test has its own settings, configuration and resource folders (no add-ons) and answers
// the host's questions and file dialogs through FakeUserDialogs.
class HostFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QStandardPaths::setTestModeEnabled(true);
        ASSERT_TRUE(m_config.isValid());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_config.path());
        const QString noAddOns = m_config.path() + QStringLiteral("/NoResources");
        qputenv(NS_Utilities::kResourceDirVariable, QFile::encodeName(noAddOns));
        ASSERT_TRUE(m_shell.isLoaded()) << qPrintable(m_shell.errorString());
    }
    void TearDown() override
    {
        if (m_window && m_window->isVisible())
            quitDiscarding();
        qunsetenv(NS_Utilities::kResourceDirVariable);
    }

    // Starts the host as main() does: the window, then the session in it.
    void start()
    {
        m_window.reset();
        m_session = std::make_unique<TEditorSession>(m_shell, m_out);
        m_window = std::make_unique<THostWindow>(*m_session);
        m_closed = false;
        m_window->onClosed = [this] { m_closed = true; };
        m_window->resize(996, 760);
        m_window->show();
        ASSERT_TRUE(m_session->open(m_window->container(), QRect(QPoint(0, 0), m_window->container()->size())));
        m_sync = component()->teardownState();
        m_window->refreshTitle();
        m_window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
    }
    // Waits until the shell has finished tearing the closed session down.
    void settle()
    {
        ASSERT_TRUE(m_closed);
        ASSERT_TRUE(pumpUntil([&] {
            std::lock_guard lock(m_sync->waitMutex);
            return m_sync->disposed;
        }));
    }
    void quitDiscarding()
    {
        m_dialogs.answers = {QMessageBox::Discard};
        choose("quitAction");
        settle();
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

    QTemporaryDir m_config;
    FakeUserDialogs m_dialogs;
    TShellLibrary m_shell;
    QString m_log;
    QTextStream m_out{&m_log};
    std::unique_ptr<TEditorSession> m_session;
    std::unique_ptr<THostWindow> m_window;
    std::shared_ptr<const TComponentSync> m_sync;
    bool m_closed = false;
};

} // namespace hosttest
