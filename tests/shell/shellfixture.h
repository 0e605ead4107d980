// Fixtures of the shell tests: an isolated environment (settings, resources) and component helpers.
#pragma once

#include "addonprobe.h"
#include "plugintree.h"
#include "pumpuntil.h"
#include "shell/compimpinitialise.h"
#include "shell/genericeditorfactory.h"
#include "utilities/modulelocation.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QFile>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <mutex>

namespace shelltest {

inline bool isDisposed(const std::shared_ptr<const TComponentSync> &sync)
{
    std::lock_guard lock(sync->waitMutex);
    return sync->disposed;
}

// Every test: its own settings and configuration folder, and a resource folder of its own (empty
// unless a plug-in tree is made), so that nothing reads or writes the user's real files.
class ShellFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QStandardPaths::setTestModeEnabled(true);
        ASSERT_TRUE(m_config.isValid());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
        // QSettings fixes its user path once per process (in test mode below ~/.qttest):
        // each test points it at its own folder.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_config.path());
        useResources(m_config.path() + QStringLiteral("/NoResources"));
        addonprobe::clear();
    }
    void TearDown() override { qunsetenv(NS_Utilities::kResourceDirVariable); }

    static void useResources(const QString &dir)
    {
        qputenv(NS_Utilities::kResourceDirVariable, QFile::encodeName(dir));
    }
    // Points the shell at a fresh plug-in tree.
    void useTree()
    {
        m_tree = std::make_unique<TPluginTree>();
        ASSERT_TRUE(m_tree->isValid());
        useResources(m_tree->resourceDir());
    }

    static CompIMPInitialise *newComponent()
    {
        return static_cast<CompIMPInitialise *>(
            static_cast<IMPInitialise *>(MyFactoryFunction(nullptr, &IID_IMPInitialise)));
    }
    // The last release on the GUI thread, then the queued rest of the teardown.
    static void releaseAndSettle(CompIMPInitialise *component)
    {
        const std::shared_ptr<const TComponentSync> sync = component->teardownState();
        EXPECT_EQ(component->Release(), 0u);
        EXPECT_TRUE(pumpUntil([&] { return isDisposed(sync); }));
    }

    QTemporaryDir m_config;
    std::unique_ptr<TPluginTree> m_tree;
};

} // namespace shelltest
