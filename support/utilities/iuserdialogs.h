// IUserDialogs: the one seam through which the utilities reach message boxes, file dialogs and the desktop opener.
#pragma once

#include "utilities/utilities_global.h"

#include <QtCore/QString>
#include <QtWidgets/QMessageBox>

class QUrl;
class QWidget;

namespace NS_Utilities {

// Everything the document frame, the help opener and the other helpers ask of the user or of
// the desktop goes through the installed IUserDialogs. The default shows the real Qt dialogs and
// opens documents with QDesktopServices; tests install their own to answer without a modal box
// on screen and without launching anything. GUI thread only.
class KALO_UTILITIES_EXPORT IUserDialogs
{
public:
    virtual ~IUserDialogs();

    // A question box with the given buttons; the answer is the button chosen (escapeButton when
    // the box is closed without a choice).
    virtual QMessageBox::StandardButton question(QWidget *parent, const QString &caption,
                                                 const QString &text,
                                                 QMessageBox::StandardButtons buttons,
                                                 QMessageBox::StandardButton defaultButton,
                                                 QMessageBox::StandardButton escapeButton) = 0;
    virtual void critical(QWidget *parent, const QString &caption, const QString &text) = 0;
    virtual void warning(QWidget *parent, const QString &caption, const QString &text) = 0;
    virtual void information(QWidget *parent, const QString &caption, const QString &text) = 0;

    // File dialogs: the chosen path, or an empty string when cancelled. `selectedFilter`, when
    // given, receives the filter entry the user chose.
    virtual QString getSaveFileName(QWidget *parent, const QString &caption, const QString &start,
                                    const QString &filter, QString *selectedFilter) = 0;
    virtual QString getOpenFileName(QWidget *parent, const QString &caption, const QString &start,
                                    const QString &filter, QString *selectedFilter) = 0;

    // A folder chosen in a folder dialog named `name` (folders only, links resolved), or an empty
    // string when cancelled. The default shows Qt's dialog.
    virtual QString getExistingDirectory(QWidget *parent, const QString &name, const QString &caption,
                                         const QString &start);

    // Hands a document to the desktop's default application; true when it was handed over.
    virtual bool openUrl(const QUrl &url) = 0;
};

// The installed seam; never null (the default when none was installed).
KALO_UTILITIES_EXPORT IUserDialogs *userDialogs();
// Installs `dialogs` (not owned; null restores the default) and returns the one it replaces.
KALO_UTILITIES_EXPORT IUserDialogs *setUserDialogs(IUserDialogs *dialogs);

} // namespace NS_Utilities
