// Fixture of the session group's tests: the two add-ons loaded from the build's plug-in folder into a shell connected to a fake host, with a main window whose menus the shell built.
#pragma once

#include "common/testpaths.h"
#include "fakeuserdialogs.h"
#include "windowsfixture.h"

#include "addons/common/formtable.h"
#include "memapi/imemapi.h"
#include "memapi/iprefsquery.h"
#include "memapi/tmidiproxyinout.h"
#include "shell/cuserinterfaceserver.h"
#include "shell/igenericeditorplugininterface.h"
#include "shell/taddonlist.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QPushButton>

#include <functional>
#include <memory>

#include <sys/stat.h>

namespace sessiontest {

using shelltest::FakeHost;
using shelltest::FakeOutput;
using shelltest::FakePort;
using shelltest::kLima;
using shelltest::lockFreeElsewhere;
using shelltest::pumpUntil;

inline const QUuid kSaveLoad = QUuid::fromString(QStringLiteral("{9D2D1E8B-FBF8-4B34-8E98-DB7F619DFAEF}"));
inline const QUuid kSystemSetup = QUuid::fromString(QStringLiteral("{04C8E12A-0FF5-4A81-A648-10E8AA1B826D}"));
inline const QUuid kTimeDisplay = QUuid::fromString(QStringLiteral("{7CD35050-AFA6-4723-B3B2-135BA13485BA}"));
inline const QUuid kAbout = QUuid::fromString(QStringLiteral("{918AE6B7-0813-40F8-A182-1B9DA8F14BD8}"));

inline QUuid portId(int n)
{
    return QUuid::fromString(QStringLiteral("{a0000000-0000-5000-8000-%1}").arg(n, 12, 10, QLatin1Char('0')));
}
inline FakePort port(int n, const QString &name)
{
    return {std::uint32_t(n), portId(n), name};
}

// Copies the session add-ons (and the test add-on "lima", whose editor 3 has layers) into a
// plug-in tree of the test's own and points the shell at it.
inline bool makePluginTree(const QTemporaryDir &root)
{
    const QString resources = root.filePath(QStringLiteral("Resources"));
    const QString plugins = resources + QStringLiteral("/Plugins");
    if (!QDir().mkpath(plugins))
        return false;
    const QStringList files{kalotest::qpath("KALO_PLUGIN_DIR") + QStringLiteral("/libkalo_saveload_addon.so"),
                            kalotest::qpath("KALO_PLUGIN_DIR") + QStringLiteral("/libkalo_systemsetup_addon.so"),
                            kalotest::qpath("KALO_PLUGIN_DIR") + QStringLiteral("/libkalo_about_addon.so"),
                            kalotest::qpath("KALO_PLUGIN_DIR") + QStringLiteral("/libkalo_mixersetup_addon.so"),
                            kalotest::qpath("KALO_PLUGIN_DIR") + QStringLiteral("/libkalo_timedisplay_addon.so"),
                            kalotest::qpath("KALO_TEST_ADDON_DIR") + QStringLiteral("/lima.so")};
    for (const QString &file : files) {
        const QString to = plugins + QLatin1Char('/') + QFileInfo(file).fileName();
        if (!QFile::copy(file, to) || chmod(QFile::encodeName(to).constData(), 0755) != 0)
            return false;
    }
    // The help document the build made for the resource folder.
    const QString help = kalotest::qpath("KALO_PLUGIN_DIR") + QStringLiteral("/../VQ_KALO.pdf");
    if (QFileInfo::exists(help) && !QFile::copy(help, resources + QStringLiteral("/VQ_KALO.pdf")))
        return false;
    for (const QString &folder : {resources, plugins})
        if (chmod(QFile::encodeName(folder).constData(), 0755) != 0)
            return false;
    qputenv(NS_Utilities::kResourceDirVariable, QFile::encodeName(resources));
    return true;
}

// A shell connected to a fake host with two input and two output ports, its menus in a main
// window; message boxes and the help opener answered by FakeUserDialogs.
class SessionFixture : public shelltest::ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        ASSERT_TRUE(m_root.isValid());
        ASSERT_TRUE(makePluginTree(m_root));
        host.ports[0] = {port(1, QStringLiteral("Desk:out A")), port(2, QStringLiteral("Desk:out B"))};
        host.ports[1] = {port(11, QStringLiteral("Desk:in C")), port(12, QStringLiteral("Desk:in D"))};
        connectShell();
    }
    void TearDown() override
    {
        disconnectShell();
        ShellFixture::TearDown();
    }

    void connectShell()
    {
        component = newComponent();
        ASSERT_NE(component, nullptr);
        std::uint32_t flags = 0x40;
        ASSERT_EQ(component->MPConnect(&host, &output, MPINIT_NORMAL, 0, &flags), S_OK);
        ASSERT_NE(component->memAPI(), nullptr);
        server = component->userInterfaceServer();
        window = std::make_unique<QMainWindow>();
        area = server->workspace(window.get());
        window->setCentralWidget(area);
        window->resize(800, 600);
        window->show();
        server->UI_assignContext(window->menuBar(), area);
        server->createUIElements();
    }
    void disconnectShell()
    {
        if (!component)
            return;
        component->MPDisconnect();
        releaseAndSettle(component);
        component = nullptr;
        window.reset();
    }

    IMemAPI *api() const { return component->memAPI(); }
    IPrefsQuery *prefs() const { return api()->MAPI_prefs(); }
    // The add-on with class identifier `id` whose first editor is titled `title` (the session actions
    // and the mixer setup share one identifier).
    IGenericEditorPluginInterface *addOn(const QUuid &id, const QString &title = {}) const
    {
        TAddOnList *list = component->modules();
        for (int i = 0; i < list->count(); ++i) {
            IGenericEditorPluginInterface *candidate = list->at(i)->addOn;
            if (list->at(i)->identifier != id || !candidate)
                continue;
            if (title.isEmpty())
                return candidate;
            TGP_Information *info = candidate->GP_inforamtion(1, nullptr);
            const bool match = info && info->title && *info->title == title;
            candidate->GP_releaseInformation(info);
            if (match)
                return candidate;
        }
        return nullptr;
    }
    QMenu *menuOfBar(const QString &text) const
    {
        for (QAction *action : window->menuBar()->actions())
            if (action->text() == text)
                return action->menu();
        return nullptr;
    }
    QAction *menuAction(const QString &menu, const QString &text) const
    {
        QMenu *m = menuOfBar(menu);
        for (QAction *action : m ? m->actions() : QList<QAction *>())
            if (action->text() == text)
                return action;
        return nullptr;
    }

    // Chooses "&File" > "System Setup..." and runs `body` on the modal dialog once it is shown;
    // `body` ends the dialog (OK or Cancel). False when the dialog never showed.
    bool runSetup(const std::function<void(QDialog *)> &body)
    {
        return runDialog(QStringLiteral("&File"), QStringLiteral("System Setup..."), QStringLiteral("SystemSetup"), body);
    }
    // Chooses `menu` > `entry` and runs `body` on the modal dialog named `name` once it is shown.
    bool runDialog(const QString &menu, const QString &entry, const QString &name,
                   const std::function<void(QDialog *)> &body)
    {
        QAction *action = menuAction(menu, entry);
        if (!action)
            return false;
        bool shown = false;
        QTimer::singleShot(0, [&] {
            QDialog *dialog = nullptr;
            shown = pumpUntil([&] {
                dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
                return dialog && dialog->objectName() == name && dialog->isVisible();
            });
            if (shown)
                body(dialog);
        });
        action->trigger();
        return shown;
    }
    static void click(QDialog *dialog, const char *name)
    {
        auto *button = dialog->findChild<QAbstractButton *>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    static QComboBox *portBox(QDialog *dialog, bool output)
    {
        return dialog->findChild<QComboBox *>(output ? QStringLiteral("combobox_iout_tem")
                                                     : QStringLiteral("combobox_inp_item"));
    }
    static QStringList items(QComboBox *box)
    {
        QStringList texts;
        for (int i = 0; i < box->count(); ++i)
            texts << box->itemText(i);
        return texts;
    }
    // Picks item `index` of a port box as a user does: the box focused, then the arrow keys.
    static void pick(QComboBox *box, int index)
    {
        box->setFocus();
        while (box->currentIndex() < index)
            QTest::keyClick(box, Qt::Key_Down);
        while (box->currentIndex() > index)
            QTest::keyClick(box, Qt::Key_Up);
    }
    // Saves `w` as <name>@1x.png and <name>@2x.png for a reader, under the build's screenshot folder.
    static void saveShots(QWidget *w, const QString &name)
    {
        addontest::saveScreenshots(w, kalotest::qpath("KALO_SESSION_SCREENSHOT_DIR"), name);
    }
    // The host's ports changed: the shell re-reads them (as on the host's notification).
    void portsChanged() { server->CS_updatePortInformation(); }

    QTemporaryDir m_root;
    FakeUserDialogs dialogs;
    FakeHost host;
    FakeOutput output;
    CompIMPInitialise *component = nullptr;
    CUserInterfaceServer *server = nullptr;
    std::unique_ptr<QMainWindow> window;
    QMdiArea *area = nullptr;
};

} // namespace sessiontest
