// LibrarySession: a connected editor shell whose plug-in folder holds the built library list and
// library window add-ons, with a main window whose window area holds the editors.
#pragma once

#include "common/testpaths.h"
#include "shell/addonsession.h"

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
            paths << kalotest::qpath("KALO_LIBRARY_PLUGIN_DIR") + QStringLiteral("/") + file;
        return paths;
    }
};

} // namespace librarysession
