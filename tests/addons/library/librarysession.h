// LibrarySession: a connected editor shell whose plug-in folder holds the built library list and
// library window add-ons, with a main window whose window area holds the editors.
#pragma once

#include "shell/addonsession.h"

#include <QtGui/QAction>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QMenu>

namespace librarysession {

using shelltest::pumpUntil;

inline const QUuid kLibTemplate = QUuid::fromString(QStringLiteral("{8FF5A98A-6E8D-4BBD-B919-CEF6DB362535}"));
inline const QUuid kLibrary = QUuid::fromString(QStringLiteral("{2180E9EA-0D61-4604-BE33-6FCC71E6F521}"));

// The library list and library window add-ons (and whatever `addOnFiles` adds) from the build's
// plug-in folder.
class LibrarySession : public shelltest::AddOnSession
{
protected:
    virtual QStringList addOnFiles() const
    {
        return {QStringLiteral("libkalo_libtemplate_addon.so"), QStringLiteral("libkalo_library_addon.so")};
    }
    QStringList addOnPaths() const override
    {
        QStringList paths;
        for (const QString &file : addOnFiles())
            paths << QStringLiteral(KALO_LIBRARY_PLUGIN_DIR "/") + file;
        return paths;
    }

    // The submenu `name` of "&Windows", or null.
    QMenu *windowsMenu(const char *name) const
    {
        for (QAction *top : window->menuBar()->actions())
            if (top->text() == QLatin1String("&Windows") && top->menu())
                for (QAction *a : top->menu()->actions())
                    if (a->text() == QLatin1String(name))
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
};

} // namespace librarysession
