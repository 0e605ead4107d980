// IOpenFile: the files that editor pages hold open beside the session document, and the one question about all of them before they go.
#include "utilities/iopenfile.h"

#include "utilities/iuserdialogs.h"

#include <QtWidgets/QMessageBox>

#include <utility>

namespace NS_Utilities {

namespace {

// GUI thread only, like every caller.
QList<IOpenFile *> &registry()
{
    static QList<IOpenFile *> files;
    return files;
}

} // namespace

IOpenFile::~IOpenFile()
{
    unregisterOpenFile(this);
}

void registerOpenFile(IOpenFile *file)
{
    if (file && !registry().contains(file))
        registry().append(file);
}

void unregisterOpenFile(IOpenFile *file)
{
    registry().removeAll(file);
}

QList<IOpenFile *> openFiles()
{
    return registry();
}

void TOpenFileDiscards::letGo()
{
    // A file closed meanwhile has left the registry; its answer goes with it.
    const QList<IOpenFile *> files = std::exchange(m_files, {});
    for (IOpenFile *file : files)
        if (registry().contains(file))
            file->openFileDiscard();
}

HRes askAboutOpenFiles(QWidget *parent, TOpenFileDiscards &discards)
{
    discards.m_files.clear();
    QList<IOpenFile *> toSave;
    // A copy: a question's own event loop may close pages.
    const QList<IOpenFile *> files = registry();
    for (IOpenFile *file : files) {
        if (!registry().contains(file) || !file->openFileModified())
            continue;
        const QMessageBox::StandardButton answer = userDialogs()->question(
            parent, QStringLiteral("Save Changes..."),
            QStringLiteral("Save changes to %1?").arg(file->openFileTitle()),
            QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save, QMessageBox::Cancel);
        switch (answer) {
        case QMessageBox::Save:
            toSave.append(file);
            break;
        case QMessageBox::Discard:
            discards.m_files.append(file);
            break;
        default:
            discards.m_files.clear();
            return E_ABORT;
        }
    }
    // A save may open or close pages: a file closed meanwhile is passed over.
    for (IOpenFile *file : toSave) {
        if (!registry().contains(file))
            continue;
        if (const HRes result = file->openFileSave(parent); result != S_OK) {
            discards.m_files.clear();
            return result;
        }
    }
    return S_OK;
}

} // namespace NS_Utilities
