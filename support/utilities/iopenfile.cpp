// IOpenFile: the files that editor pages hold open beside the session document, and the one question about all of them before they go.
#include "utilities/iopenfile.h"

#include "utilities/iuserdialogs.h"

#include <QtWidgets/QMessageBox>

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

HRes askAboutOpenFiles(QWidget *parent)
{
    // A copy: a save may open or close pages.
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
            if (file->openFileSave(parent) != S_OK)
                return E_ABORT;
            break;
        case QMessageBox::Discard:
            file->openFileDiscard();
            break;
        default:
            return E_ABORT;
        }
    }
    return S_OK;
}

} // namespace NS_Utilities
