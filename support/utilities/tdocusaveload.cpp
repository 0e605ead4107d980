// NS_Utilities::TDocuSaveLoad: dialogs, questions, files and state of the document frame.
#include "utilities/tdocusaveload.h"

#include "utilities/iopenfile.h"
#include "utilities/iuserdialogs.h"
#include "utilities/utilities.h"
#include "utilities/widgethelpers.h"

#include <QtCore/QBuffer>
#include <QtCore/QCoreApplication>
#include <QtCore/QDataStream>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtWidgets/QWidget>

#include <cerrno>
#include <cmath>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace NS_Utilities {

namespace {

// Opens `file` for reading only when it names a regular file. The file is opened without waiting
// (a FIFO without a writer would block an ordinary open) and checked on the opened descriptor, so
// a file swapped after a check by name is caught too. False with `reason` for the user otherwise.
bool openRegularFile(QFile &file, QString &reason)
{
    const QByteArray name = QFile::encodeName(file.fileName());
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        reason = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        reason = QStringLiteral("it is not a regular file");
        return false;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0
        || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        reason = QCoreApplication::translate("QFile", qPrintable(file.errorString()));
        return false;
    }
    return true;
}

} // namespace

TDocuSaveLoad::~TDocuSaveLoad() = default;

HRes TDocuSaveLoad::DSL_saveAs(QWidget *parent, int value)
{
    const bool wasSaved = m_saved;
    const bool wasDirty = m_dirty;
    m_saved = false;
    m_saveFormat = -1;
    const HRes result = DSL_save(parent, value);
    // A cancelled or failed Save As, and a Save As to an export format (whatever its outcome),
    // leave the document with its file: only the document's own format gives it another. A
    // failed one also keeps its modified state.
    if (result == E_ABORT || m_saveFormat > 0) {
        m_saved = wasSaved;
    } else if (result != S_OK) {
        m_saved = wasSaved;
        m_dirty = wasDirty;
    }
    return result;
}

bool TDocuSaveLoad::DSL_documentDirty() const
{
    return m_dirty;
}

bool TDocuSaveLoad::DSL_documentSaved() const
{
    return m_saved;
}

HRes TDocuSaveLoad::DSL_loadTest(QDataStream &, int)
{
    return S_OK;
}

QString TDocuSaveLoad::DSL_loadRefusal() const
{
    return QString();
}

QString TDocuSaveLoad::DSL_documentKind() const
{
    return QString();
}

void TDocuSaveLoad::DSL_registerExtension(const QString &ext, const QString &description)
{
    m_extensions.append(ext);
    m_descriptions.append(description);
}

void TDocuSaveLoad::DSL_replaceExtension(int index, const QString &ext)
{
    if (index >= 0 && index < m_extensions.size())
        m_extensions[index] = ext;
}

QString TDocuSaveLoad::DSL_defaultExt() const
{
    return m_extensions.value(0);
}

QString TDocuSaveLoad::DSL_prompt() const
{
    QStringList entries;
    for (qsizetype i = 0; i < m_extensions.size(); ++i)
        entries.append(m_descriptions.value(i) + QStringLiteral("( *") + m_extensions.at(i)
                       + u')');
    return entries.join(QStringLiteral(";;"));
}

int TDocuSaveLoad::DSL_appendExt(QString &path, const QString &filter) const
{
    const qsizetype dot = path.lastIndexOf(u'.');
    if (dot >= 0 && dot > path.lastIndexOf(u'/'))
        path.truncate(dot);
    if (!filter.isNull()) {
        for (qsizetype i = 0; i < m_extensions.size(); ++i) {
            if (!m_extensions.at(i).isEmpty()
                && filter.contains(m_extensions.at(i), Qt::CaseInsensitive)) {
                path += m_extensions.at(i);
                return int(i);
            }
        }
    }
    path += DSL_defaultExt();
    return 0;
}

QString TDocuSaveLoad::DSL_documentName() const
{
    if (m_name.isEmpty())
        m_name = QStringLiteral("Untitled %1").arg(m_untitledCounter++);
    return m_name;
}

QString TDocuSaveLoad::buildDialogCaption(QWidget *parent, const QString &fallback) const
{
    const QString start = parent ? parent->window()->windowTitle() : fallback;
    const QString kind = DSL_documentKind();
    if (start.isEmpty())
        return kind;
    return kind.isEmpty() ? start : start + QStringLiteral(" - %1").arg(kind);
}

QWidget *TDocuSaveLoad::dialogParent(QWidget *parent)
{
    return parent ? parent : dynamic_cast<QWidget *>(this);
}

HRes TDocuSaveLoad::DSL_discardCurrentDocument(QWidget *parent, int)
{
    if (!cancelPopupWidgets())
        return E_ABORT;
    parent = dialogParent(parent);
    if (!DSL_documentDirty())
        return S_OK;
    const QMessageBox::StandardButton answer = userDialogs()->question(
        parent, buildDialogCaption(parent, QStringLiteral("Save Changes...")),
        QStringLiteral("Save changes to ") + DSL_documentName() + u'?',
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save,
        QMessageBox::Cancel);
    switch (answer) {
    case QMessageBox::Save:
    case QMessageBox::Yes:
        return DSL_save(parent, 0);
    case QMessageBox::Discard:
    case QMessageBox::No:
        m_dirty = false;
        m_saved = false;
        return S_OK;
    default:
        return E_ABORT;
    }
}

bool TDocuSaveLoad::confirmOverwrite(QWidget *parent, const QString &path)
{
    if (!QFileInfo::exists(path))
        return true;
    // The old file stays until the new one is complete (QSaveFile replaces it), so nothing is
    // removed here.
    return userDialogs()->question(
               parent, buildDialogCaption(parent, QStringLiteral("Overwrite File?")),
               QStringLiteral("A file called %1 already exists. Do you want to overwrite it?")
                   .arg(path),
               QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes, QMessageBox::No)
           == QMessageBox::Yes;
}

HRes TDocuSaveLoad::DSL_save(QWidget *parent, int)
{
    parent = dialogParent(parent);
    QString path = DSL_documentName();
    QString selectedFilter;
    const QString caption = buildDialogCaption(parent, DSL_moduleName());
    const auto notSaved = [&](const QString &which) {
        userDialogs()->critical(parent, caption,
                                QStringLiteral("Document \"%1\" not saved.").arg(which));
    };

    if (!DSL_documentSaved()) {
        path = userDialogs()->getSaveFileName(parent,
                                              QStringLiteral("Choose a filename to save under"),
                                              path, DSL_prompt(), &selectedFilter);
        if (path.isEmpty())
            return E_ABORT;
        m_saveFormat = DSL_appendExt(path, selectedFilter);
        if (!confirmOverwrite(parent, path)) {
            notSaved(path);
            return E_FAIL;
        }
    }

    const int format = DSL_appendExt(path, selectedFilter);
    m_saveFormat = format;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        userDialogs()->critical(
            parent, caption,
            QStringLiteral("Could not open '%1' for writing: %2")
                .arg(path, QCoreApplication::translate("QFile", qPrintable(file.errorString()))));
        return E_FAIL;
    }

    HRes result = E_FAIL;
    {
        QDataStream stream(&file);
        result = DSL_saveViaStream(stream, format);
        if (result == S_OK && stream.status() != QDataStream::Ok) {
            // The document was written, but not all of it reached the file.
            file.cancelWriting();
            notSaved(path);
            result = E_FAIL;
        }
    }
    if (result == S_OK && !file.commit()) {
        notSaved(path);
        result = E_FAIL;
    }
    // Without commit, QSaveFile drops the temporary file and leaves the old one untouched.

    // An export, written or not, leaves the document's name and flags alone.
    if (format != 0)
        return result;
    return finishTransfer(result, format, path, true);
}

HRes TDocuSaveLoad::DSL_okToLoad(QWidget *parent, int, QFile &file)
{
    const QString name = file.fileName();
    QString reason;
    if (openRegularFile(file, reason))
        return S_OK;
    userDialogs()->critical(parent, buildDialogCaption(parent, DSL_moduleName()),
                            QStringLiteral("Could not open '%1' for reading: %2").arg(name, reason));
    return E_FAIL;
}

HRes TDocuSaveLoad::DSL_load(QWidget *parent, int value)
{
    return DSL_loadFile(parent, value, QString());
}

HRes TDocuSaveLoad::DSL_loadFile(QWidget *parent, int value, const QString &givenPath, TOpenFileDiscards *discards)
{
    parent = dialogParent(parent);
    const bool wasDirty = DSL_documentDirty();
    const bool wasSaved = DSL_documentSaved();

    HRes result = DSL_discardCurrentDocument(parent, value);
    if (result != S_OK)
        return result;

    // The document is unchanged until it is erased: a load that stops before that gives it
    // back its state. A document saved by the discard question stays clean and saved.
    const auto restoreState = [&] {
        if (DSL_documentSaved()) {
            m_dirty = false;
        } else {
            m_dirty = wasDirty;
            m_saved = wasSaved;
        }
    };

    QString selectedFilter;
    QString path = givenPath;
    if (path.isNull()) {
        path = userDialogs()->getOpenFileName(parent, QStringLiteral("Choose a document to load"), QString(),
                                              DSL_prompt(), &selectedFilter);
    } else {
        // The file's own extension names its format.
        const QString suffix = QFileInfo(path).suffix();
        if (!suffix.isEmpty())
            selectedFilter = QStringLiteral("*.") + suffix;
    }
    if (path.isEmpty()) {
        restoreState();
        return E_ABORT;
    }

    // The format follows the chosen extension; the file opened is the one chosen, unless it
    // does not exist and only its name with the format's extension does.
    QString withExt = path;
    const int format = DSL_appendExt(withExt, selectedFilter);
    if (!QFileInfo::exists(path) && QFileInfo::exists(withExt))
        path = withExt;

    QFile file(path);
    result = DSL_okToLoad(parent, value, file);
    if (result < 0) {
        restoreState();
        return result;
    }
    if (!file.isOpen() && !file.open(QIODevice::ReadOnly)) {
        restoreState();
        return E_FAIL;
    }

    // The file is read once: the check and the load see the same bytes, so a file changed on disk
    // between them cannot empty the document after it passed.
    QByteArray bytes;
    const qint64 size = file.size();
    QString unread; // why the file was not read, for the user
    if (size > kMaxLoadBytes) {
        unread = QStringLiteral("The file is too large.");
    } else {
        if (size >= 0)
            bytes = file.read(size);
        if (size < 0 || bytes.size() != size || !file.atEnd())
            unread = QStringLiteral("The file could not be read whole.");
    }
    const bool whole = unread.isEmpty();
    file.close();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);

    HRes check = E_FAIL;
    if (whole) {
        QDataStream stream(&buffer);
        check = DSL_loadTest(stream, format);
        if (check == S_OK && stream.status() != QDataStream::Ok)
            check = E_FAIL;
    }
    if (check != S_OK || !buffer.seek(0)) {
        QString text = QStringLiteral("Different Kinds of Data!");
        if (const QString why = whole ? DSL_loadRefusal() : unread; !why.isEmpty())
            text += QStringLiteral("\n\n") + why;
        userDialogs()->critical(parent, buildDialogCaption(parent, DSL_moduleName()), text);
        restoreState();
        return E_FAIL;
    }

    // The load goes ahead: the files answered Discard for it go before the erase closes them.
    if (discards)
        discards->letGo();
    DSL_eraseCurrentDocument(format);
    if (QCoreApplication::instance() && mainThreadRunning())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    {
        QDataStream stream(&buffer);
        result = DSL_loadViaStream(stream, format);
    }

    return finishTransfer(result, format, path, false);
}

HRes TDocuSaveLoad::finishTransfer(HRes result, int format, QString &path, bool saving)
{
    if (result != S_OK) {
        // A failed save keeps the file the document has (the old file is still there), so the
        // next Save writes to it again without asking; a failed load leaves no file.
        m_dirty = true;
        if (!saving)
            m_saved = false;
    } else if (format == 0) {
        DSL_updateDocumentStatus(path);
    }
    return result;
}

bool TDocuSaveLoad::DSL_checkFileFormat(const QString &kind, const QVariant &header) const
{
    const QStringList fields = header.toString().split(u';', Qt::SkipEmptyParts);
    return fields.size() >= 4 && fields.at(3) == kind;
}

bool TDocuSaveLoad::DSL_checkFileFormat(const float &version, const QVariant &header) const
{
    const QStringList fields = header.toString().split(u';', Qt::SkipEmptyParts);
    if (fields.size() < 4)
        return false;
    bool ok = false;
    const float fileVersion = fields.at(1).toFloat(&ok);
    if (!ok || !std::isfinite(fileVersion))
        return false;
    return std::floor(version) == std::floor(fileVersion) && version >= fileVersion;
}

} // namespace NS_Utilities
