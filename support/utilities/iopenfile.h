// IOpenFile: the files that editor pages hold open beside the session document, and the one question about all of them before they go.
#pragma once

#include "utilities/hresult.h"
#include "utilities/utilities_global.h"

#include <QtCore/QList>
#include <QtCore/QString>

class QWidget;

namespace NS_Utilities {

// A file an editor page holds open (a library or scene file of a file pane). It registers itself
// while it exists, so that quitting, a new session or opening another one can ask about it
// whichever window or tab shows it. GUI thread only.
class KALO_UTILITIES_EXPORT IOpenFile
{
public:
    virtual ~IOpenFile();

    // True when it holds changes that would be lost.
    virtual bool openFileModified() const = 0;
    // How the question names it: its kind and its file, e.g. Gate Library "gate.KLV".
    virtual QString openFileTitle() const = 0;
    // Saves it, asking for a name when it has none: S_OK, E_ABORT when the user cancelled, else a
    // failure (already told to the user).
    virtual HRes openFileSave(QWidget *parent) = 0;
    // Lets its changes go: it no longer counts as modified.
    virtual void openFileDiscard() = 0;
};

// Registration, in the order of first registration; a file registers once however often asked.
KALO_UTILITIES_EXPORT void registerOpenFile(IOpenFile *file);
KALO_UTILITIES_EXPORT void unregisterOpenFile(IOpenFile *file);
KALO_UTILITIES_EXPORT QList<IOpenFile *> openFiles();

// The files answered Discard by askAboutOpenFiles: they keep their changes until the operation
// the question was asked for goes ahead (letGo(), before anything closes them: a load lets them go
// itself, TDocuSaveLoad::DSL_loadFile); an operation that stops later (a question cancelled, a
// file dialog closed, a load refused) drops the answers and every file stays modified. GUI thread
// only.
class KALO_UTILITIES_EXPORT TOpenFileDiscards
{
public:
    // Lets go of each file answered Discard that is still open.
    void letGo();

private:
    friend HRes askAboutOpenFiles(QWidget *parent, TOpenFileDiscards &discards);
    QList<IOpenFile *> m_files;
};

// Asks about each modified open file in turn, Save / Discard / Cancel (through IUserDialogs; the
// question names the file's kind and file), every question before anything is done. A Cancel
// gives E_ABORT with nothing done. Otherwise the files answered Save are saved in turn (a save
// that does not complete gives its result, E_ABORT or a failure already told to the user, and
// nothing further is saved), and the files answered Discard go into `discards`, for the caller to
// let go once its whole operation goes ahead. S_OK when every answer was Save or Discard and
// every save completed (or no file was modified).
KALO_UTILITIES_EXPORT HRes askAboutOpenFiles(QWidget *parent, TOpenFileDiscards &discards);

} // namespace NS_Utilities
