// AddOnSession: a connected editor shell whose plug-in folder holds copies of built add-ons, with a
// main window whose window area holds the editors. The add-on tests derive from it.
#pragma once

#include "shell/fakehost.h"
#include "shell/pumpuntil.h"

#include "memapi/imemapi.h"
#include "shell/compimpinitialise.h"
#include "shell/cuserinterfaceserver.h"
#include "shell/genericeditorfactory.h"
#include "shell/igenericeditorplugininterface.h"
#include "shell/taddonlist.h"
#include "utilities/modulelocation.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMenuBar>

#include <gtest/gtest.h>

#include <memory>

namespace shelltest {

// Per test: own settings, a plug-in tree with copies of the files `addOnPaths` names, a connected
// component over the console memory API, and a shown main window.
class AddOnSession : public ::testing::Test
{
protected:
    virtual QStringList addOnPaths() const = 0;

    void SetUp() override
    {
        QStandardPaths::setTestModeEnabled(true);
        ASSERT_TRUE(m_config.isValid() && m_root.isValid());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_config.path());
        const QString plugins = m_root.filePath(QStringLiteral("Resources/Plugins"));
        ASSERT_TRUE(QDir().mkpath(plugins));
        for (const QString &file : addOnPaths())
            ASSERT_TRUE(QFile::copy(file, plugins + u'/' + QFileInfo(file).fileName())) << file.toStdString();
        qputenv(NS_Utilities::kResourceDirVariable, QFile::encodeName(m_root.filePath(QStringLiteral("Resources"))));
        component = static_cast<CompIMPInitialise *>(
            static_cast<IMPInitialise *>(MyFactoryFunction(nullptr, &IID_IMPInitialise)));
        ASSERT_NE(component, nullptr);
        std::uint32_t flags = 0x40;
        ASSERT_EQ(component->MPConnect(&host, &output, MPINIT_NORMAL, 0, &flags), S_OK);
        api = component->memAPI();
        ASSERT_NE(api, nullptr);
        server = component->userInterfaceServer();
        window = std::make_unique<QMainWindow>();
        area = server->workspace(window.get());
        window->setCentralWidget(area);
        window->resize(windowSize);
        window->show();
        server->UI_assignContext(window->menuBar(), area);
        server->createUIElements();
    }
    void TearDown() override
    {
        window.reset(); // the editors go while the memory API they are bound to lives
        if (component) {
            component->MPDisconnect();
            const std::shared_ptr<const TComponentSync> sync = component->teardownState();
            EXPECT_EQ(component->Release(), 0u);
            EXPECT_TRUE(pumpUntil([&] {
                std::lock_guard lock(sync->waitMutex);
                return sync->disposed;
            }));
        }
        qunsetenv(NS_Utilities::kResourceDirVariable);
    }

    IGenericEditorPluginInterface *addOn(const QUuid &id) const
    {
        TAddOnDescriptor *d = component->modules()->findById(id);
        return d ? d->addOn : nullptr;
    }

    QSize windowSize{1200, 900};
    QTemporaryDir m_config;
    QTemporaryDir m_root;
    FakeHost host;
    FakeOutput output;
    CompIMPInitialise *component = nullptr;
    IMemAPI *api = nullptr;
    CUserInterfaceServer *server = nullptr;
    std::unique_ptr<QMainWindow> window;
    QMdiArea *area = nullptr;
};

} // namespace shelltest
