// Fixture of the selected-channel add-on tests: the shell with its console memory API, loading the add-on and the editor stand-ins from a plug-in folder, and a main window whose menu opens the windows.
#pragma once

#include "common/testpaths.h"
#include "fakehost.h"
#include "shellfixture.h"
#include "utilities/fakeuserdialogs.h"

#include "memapi/ieditorextensions.h"
#include "memapi/imemapi.h"
#include "memapi/tmemproxy.h"
#include "shell/cuserinterfaceserver.h"
#include "shell/igenericeditorplugininterface.h"
#include "shell/taddonlist.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>

#include <functional>
#include <unistd.h>
#include <memory>

namespace selchaddontest {

using shelltest::pumpUntil;

inline const QUuid kSelectedChannel = QUuid::fromString(QStringLiteral("{95304B36-33F5-4803-B8D7-8DFFC9E2C22B}"));

// Answers questions as FakeUserDialogs does and runs `whileAsking` before answering.
class AskingDialogs : public FakeUserDialogs
{
public:
    std::function<void()> whileAsking;
    QMessageBox::StandardButton question(QWidget *parent, const QString &caption, const QString &text,
                                         QMessageBox::StandardButtons buttons, QMessageBox::StandardButton def,
                                         QMessageBox::StandardButton escape) override
    {
        if (whileAsking)
            whileAsking();
        return FakeUserDialogs::question(parent, caption, text, buttons, def, escape);
    }
};

// Puts the add-on at `target`: a hard link to one copy made for the whole process. The add-on
// stays mapped once loaded, so every test loads that one file again instead of a new copy each.
inline bool placeAddOn(const QString &target)
{
    static QTemporaryDir store;
    const QString copy = store.filePath(QStringLiteral("selectedchannel.so"));
    if (!QFile::exists(copy) && !QFile::copy(kalotest::qpath("KALO_SELCH_ADDON"), copy))
        return false;
    return ::link(QFile::encodeName(copy).constData(), QFile::encodeName(target).constData()) == 0
           || QFile::copy(copy, target);
}

class AddOnFixture : public shelltest::ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        ASSERT_TRUE(m_root.isValid());
        const QString plugins = m_root.filePath(QStringLiteral("Resources/Plugins"));
        ASSERT_TRUE(QDir().mkpath(plugins));
        ASSERT_TRUE(placeAddOn(plugins + QStringLiteral("/selectedchannel.so")));
        for (const char *stub : {"pairing", "library"})
            ASSERT_TRUE(QFile::copy((kalotest::qpath("KALO_SELCH_STUB_DIR") + QStringLiteral("/%1.so")).arg(QLatin1String(stub)),
                                    QStringLiteral("%1/%2.so").arg(plugins, QLatin1String(stub))));
        useResources(m_root.filePath(QStringLiteral("Resources")));

        component = newComponent();
        ASSERT_NE(component, nullptr);
        std::uint32_t flags = 0x40;
        ASSERT_EQ(component->MPConnect(&host, &output, MPINIT_NORMAL, 0, &flags), S_OK);
        api = component->memAPI();
        ASSERT_NE(api, nullptr);
        server = component->userInterfaceServer();
        ASSERT_NE(server, nullptr);
        window = std::make_unique<QMainWindow>();
        area = server->workspace(window.get());
        window->setCentralWidget(area);
        window->resize(1000, 720);
        window->show();
        server->UI_assignContext(window->menuBar(), area);
        server->createUIElements();
        addonprobe::clear();
    }
    void TearDown() override
    {
        dialogs.reset();
        component->MPDisconnect();
        releaseAndSettle(component);
        window.reset();
        ShellFixture::TearDown();
    }

    // The menu entry at `path` below "&Windows" ("Selected Channel", "Main View").
    QAction *menuEntry(const QString &submenu, const QString &entry) const
    {
        for (QAction *top : window->menuBar()->actions()) {
            if (top->text() != QStringLiteral("&Windows") || !top->menu())
                continue;
            for (QAction *sub : top->menu()->actions()) {
                if (sub->text() != submenu || !sub->menu())
                    continue;
                for (QAction *action : sub->menu()->actions())
                    if (action->text() == entry)
                        return action;
            }
        }
        return nullptr;
    }
    // Opens a view from its menu entry and waits for its first channel change.
    QWidget *openFromMenu(const QString &entry)
    {
        QAction *action = menuEntry(QStringLiteral("Selected Channel"), entry);
        EXPECT_NE(action, nullptr) << entry.toStdString();
        if (!action)
            return nullptr;
        action->trigger();
        QMdiSubWindow *frame = area->activeSubWindow();
        QWidget *w = frame ? frame->widget() : nullptr;
        EXPECT_NE(w, nullptr);
        if (w) {
            EXPECT_TRUE(pumpUntil([w] { return w->property("channelChanges").toInt() > 0; }));
        }
        return w;
    }
    QWidget *openMain() { return openFromMenu(QStringLiteral("Main View")); }

    // Element and parameter of a symbolic name ("kInputDCA/kDCAAssign").
    std::pair<int, int> symbol(const char *name) const
    {
        IMemAPI::TSymbolQuery rows[2];
        rows[0].name = name;
        api->MAPI_translateSymbolicNames(rows);
        return {rows[0].element, rows[0].param};
    }
    int read(const char *name, int channel) const
    {
        const auto [e, p] = symbol(name);
        return api->MAPI_getIndParam(short(e), short(p), short(channel), false);
    }
    // Writes as the console would: the value is stored, observers told, nothing sent.
    void write(const char *name, int channel, int value) const
    {
        const auto [e, p] = symbol(name);
        api->MAPI_setIndParam(short(e), short(p), short(channel), value, api->MAPI_dirtyAllFlags(), IMemAPI::kPostNone);
    }
    // Selects a strip channel as the console does, and waits until `w` shows it.
    void selectChannel(QWidget *w, int channel)
    {
        const int before = w->property("channelChanges").toInt();
        if (read("kBackupKeySelect/kKeySelectSelCh", 0) == channel && w->property("channel").toInt() == channel)
            return;
        write("kBackupKeySelect/kKeySelectSelCh", 0, channel);
        ASSERT_TRUE(pumpUntil([&] {
            return w->property("channelChanges").toInt() > before && w->property("channel").toInt() == channel;
        })) << "channel " << channel;
    }
    // Runs posted work until none is left for a moment's worth of rounds.
    static void settle()
    {
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    template <class T = QWidget>
    static T *child(QWidget *w, const char *name)
    {
        return w->findChild<T *>(QLatin1String(name));
    }
    // The (element, parameter, channel) a bound control resolved to.
    static std::tuple<int, int, int> resolved(QWidget *control)
    {
        auto *proxy = dynamic_cast<TMemProxy *>(control);
        if (!proxy || !proxy->isConnected())
            return {-1, -1, -1};
        return {proxy->element, proxy->param, proxy->channel};
    }
    static IEditorExtensions *extension(QWidget *w) { return dynamic_cast<IEditorExtensions *>(w); }
    IGenericEditorPluginInterface *addOn() const
    {
        TAddOnDescriptor *d = component->modules()->findById(kSelectedChannel);
        return d ? d->addOn : nullptr;
    }

    QTemporaryDir m_root;
    shelltest::FakeHost host;
    shelltest::FakeOutput output;
    CompIMPInitialise *component = nullptr;
    IMemAPI *api = nullptr;
    CUserInterfaceServer *server = nullptr;
    std::unique_ptr<QMainWindow> window;
    QMdiArea *area = nullptr;
    std::unique_ptr<AskingDialogs> dialogs = std::make_unique<AskingDialogs>();
};

} // namespace selchaddontest
