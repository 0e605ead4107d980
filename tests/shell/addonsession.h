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

#include <QtCore/QDataStream>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtGui/QAction>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>

#include <gtest/gtest.h>

#include <initializer_list>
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

    // The shell's window layout saved into `layout` and loaded from it, as a document keeps it.
    HRes saveLayout(QByteArray &layout) const
    {
        QDataStream stream(&layout, QIODevice::WriteOnly);
        return server->CS_saveViaStream(stream);
    }
    HRes loadLayout(const QByteArray &layout) const
    {
        QDataStream stream(layout);
        return server->CS_loadViaStream(stream);
    }
    // The built add-ons <folder>/libkalo_<name>_addon.so of `names`.
    static QStringList builtAddOns(const QString &folder, std::initializer_list<const char *> names)
    {
        QStringList paths;
        for (const char *name : names)
            paths << folder + QStringLiteral("/libkalo_%1_addon.so").arg(QLatin1String(name));
        return paths;
    }
    // The submenu `name` of "&Windows", or null.
    QMenu *windowsMenu(const char *name) const
    {
        for (QAction *top : window->menuBar()->actions())
            if (top->text() == QLatin1String("&Windows") && top->menu())
                for (QAction *a : top->menu()->actions())
                    if (a->text() == QLatin1String(name) && a->menu())
                        return a->menu();
        return nullptr;
    }
    // Triggers `entry` of the submenu `menu` of "&Windows".
    void choose(const char *menu, const char *entry)
    {
        QMenu *submenu = windowsMenu(menu);
        ASSERT_NE(submenu, nullptr) << menu;
        for (QAction *a : submenu->actions())
            if (a->text() == QLatin1String(entry)) {
                a->trigger();
                return;
            }
        FAIL() << entry;
    }
    // The editors of the window area whose object name is `name`.
    QList<QWidget *> editorsNamed(const char *name) const
    {
        QList<QWidget *> out;
        for (QMdiSubWindow *frame : area->subWindowList())
            if (frame->widget() && frame->widget()->objectName() == QLatin1String(name))
                out << frame->widget();
        return out;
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
