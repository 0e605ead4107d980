// Fixtures of the window tests: a connected component over the editor add-ons "kilo" and "lima", with or without a main window of the test's own.
#pragma once

#include "common/testpaths.h"
#include "fakehost.h"
#include "shellfixture.h"

#include "memapi/imemapi.h"
#include "shell/cuserinterfaceserver.h"
#include "shell/taddonlist.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QAction>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>

#include <future>
#include <memory>

namespace shelltest {

// The add-ons' class identifiers; their kinds are editors 1 "Scene B" (a default editor), 2 "Patch"
// (hidden on close), 3 "Meter" (several windows), 4 an action, 5 a window that closes its
// siblings of kilo, and 1 "Scene A" (a default editor), 2 "Fixed" (fixed size), 3 a layered window
// of lima. Every window of kilo and lima keeps its dynamic property "privateData" in the layout.
inline const QUuid kKilo = QUuid::fromString(QStringLiteral("{e0000001-0000-4000-8000-000000000001}"));
inline const QUuid kLima = QUuid::fromString(QStringLiteral("{e0000002-0000-4000-8000-000000000001}"));
inline const QUuid &kSceneB = kKilo;
inline const QUuid &kPatch = kKilo;
inline const QUuid &kMeter = kKilo;
inline const QUuid &kAction = kKilo;
inline const QUuid &kSiblings = kKilo;
inline const QUuid &kSceneA = kLima;
inline const QUuid &kFixed = kLima;
inline const QUuid &kLayered = kLima;

// Whether another thread can take the memory-API lock now (it gives it back at once).
inline bool lockFreeElsewhere(IMemAPI *api)
{
    return std::async(std::launch::async, [api] {
               if (api->MAPI_tryLock() != S_OK)
                   return false;
               api->MAPI_lock(false);
               return true;
           }).get();
}

inline QMdiSubWindow *frameOf(QWidget *editor)
{
    return editor ? qobject_cast<QMdiSubWindow *>(editor->parentWidget()) : nullptr;
}

// A plug-in tree with the add-ons "kilo" and "lima"; components made over it are connected to a
// fake host.
class EditorAddOns : public ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        ASSERT_TRUE(m_root.isValid());
        const QString plugins = m_root.filePath(QStringLiteral("Resources/Plugins"));
        ASSERT_TRUE(QDir().mkpath(plugins));
        for (const char *name : {"kilo", "lima"})
            ASSERT_TRUE(QFile::copy((kalotest::qpath("KALO_TEST_ADDON_DIR") + QStringLiteral("/%1.so")).arg(QLatin1String(name)),
                                    QStringLiteral("%1/%2.so").arg(plugins, QLatin1String(name))));
        useResources(m_root.filePath(QStringLiteral("Resources")));
    }
    // A new component, connected.
    CompIMPInitialise *connectedComponent()
    {
        CompIMPInitialise *made = newComponent();
        EXPECT_NE(made, nullptr);
        std::uint32_t flags = 0x40;
        EXPECT_EQ(made->MPConnect(&host, &output, MPINIT_NORMAL, 0, &flags), S_OK);
        EXPECT_NE(made->memAPI(), nullptr);
        return made;
    }
    static void disconnectAndRelease(CompIMPInitialise *made)
    {
        made->MPDisconnect();
        releaseAndSettle(made);
    }

    QTemporaryDir m_root;
    FakeHost host;
    FakeOutput output;
};

// A connected component attached to a main window of the test, whose window area holds the
// editors.
class Windows : public EditorAddOns
{
protected:
    void SetUp() override
    {
        EditorAddOns::SetUp();
        component = connectedComponent();
        ASSERT_NE(component, nullptr);
        server = component->userInterfaceServer();
        ASSERT_NE(server, nullptr);
        window = std::make_unique<QMainWindow>();
        area = server->workspace(window.get());
        window->setCentralWidget(area);
        window->resize(800, 600);
        window->show();
        ASSERT_EQ(server->UI_assignContext(window->menuBar(), area), E_FAIL); // API alive: hidden kept
        server->createUIElements();
        addonprobe::clear();
    }
    void TearDown() override
    {
        disconnectAndRelease(component);
        window.reset();
        ShellFixture::TearDown();
    }

    QMenu *windowsMenu() const { return menuOfBar(QStringLiteral("&Windows")); }
    QMenu *menuOfBar(const QString &text) const
    {
        for (QAction *action : window->menuBar()->actions())
            if (action->text() == text)
                return action->menu();
        return nullptr;
    }
    QWidget *open(const QUuid &kind, int number)
    {
        QWidget *widget = nullptr;
        EXPECT_EQ(server->CS_openEditor(kind, number, &widget, nullptr, true), S_OK);
        return widget;
    }
    TAddOnDescriptor *descriptor(const QUuid &kind) const { return component->modules()->findById(kind); }

    CompIMPInitialise *component = nullptr;
    CUserInterfaceServer *server = nullptr;
    std::unique_ptr<QMainWindow> window;
    QMdiArea *area = nullptr;
};

} // namespace shelltest
