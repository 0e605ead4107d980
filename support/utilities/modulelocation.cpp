// NS_Utilities resource location, directory listing and help document launching.
#include "utilities/modulelocation.h"

#include "utilities/iuserdialogs.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QUrl>

#include <dlfcn.h>
#include <link.h>

namespace NS_Utilities {

namespace {

// The directory of the loaded shared object whose file name begins with "lib<id>.so"; empty
// when none is loaded.
QString loadedLibraryDir(const QString &id)
{
    // The search carries the prefix in and the found directory out through the void pointer of
    // dl_iterate_phdr. For example, id "kalo_shell" gives the prefix "libkalo_shell.so", which
    // also matches "libkalo_shell.so.1".
    struct Search
    {
        QString prefix;
        QString dir;
    } search{QStringLiteral("lib") + id + QStringLiteral(".so"), QString()};
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *data) -> int {
            auto *s = static_cast<Search *>(data);
            // Skips objects that carry no file name, such as an entry with an empty dlpi_name.
            if (!info->dlpi_name || !*info->dlpi_name)
                return 0;
            const QFileInfo file(QString::fromLocal8Bit(info->dlpi_name));
            if (!file.fileName().startsWith(s->prefix))
                return 0;
            s->dir = file.absolutePath();
            // A nonzero return stops the walk, so the first matching object in load order wins.
            return 1;
        },
        &search);
    return search.dir;
}

// The directory of this library, found from the address of one of its functions.
QString ownLibraryDir()
{
    Dl_info info{};
    // dladdr on one of this library's own functions yields the path of the object that holds it. A
    // failure or a missing name gives an empty result.
    if (!dladdr(reinterpret_cast<void *>(&ownLibraryDir), &info) || !info.dli_fname)
        return QString();
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
}

// A name of the folder's own files: no path separator and no leading "." (which also rules out
// "." and ".." and hidden files).
bool isPlainFileName(const QString &name)
{
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(u'\\')
           && !name.startsWith(u'.');
}

} // namespace

QString moduleLocation(const QString *libraryId)
{
    QString dir;
    // The environment variable takes precedence over `libraryId`. Its directory is checked for
    // existence only at the end, like the other two choices.
    const QByteArray overridden = qgetenv(kResourceDirVariable);
    if (!overridden.isEmpty()) {
        dir = QString::fromLocal8Bit(overridden);
    } else {
        QString libraryDir;
        if (libraryId && !libraryId->isEmpty())
            libraryDir = loadedLibraryDir(*libraryId);
        if (libraryDir.isEmpty())
            libraryDir = ownLibraryDir();
        // With no library directory there is no relative fallback: the result is empty.
        if (libraryDir.isEmpty())
            return QString();
        dir = libraryDir + QStringLiteral("/Resources");
    }
    const QFileInfo info(dir);
    // absoluteFilePath() turns a relative directory named by the variable into an absolute path,
    // resolved against the current working directory.
    return info.isDir() ? info.absoluteFilePath() : QString();
}

void enumDirectory(QDir &dir, QStringList &out, bool recursive)
{
    // Hidden entries are left out because QDir::Hidden is not in the filter. Symbolic links are
    // left out by NoSymLinks.
    dir.setFilter(QDir::Dirs | QDir::Files | QDir::NoSymLinks | QDir::NoDotAndDotDot);
    const QString own = dir.absolutePath();
    const QFileInfoList entries = dir.entryInfoList();
    for (const QFileInfo &entry : entries) {
        // A second guard against links, in case the listing still returns one.
        if (entry.isSymLink())
            continue;
        if (entry.isDir()) {
            const QString path = entry.absoluteFilePath();
            // A folder whose path is not longer than the listed folder's own path is never
            // entered. This keeps the recursion from listing a folder inside itself.
            if (!recursive || path.size() <= own.size() || path == own)
                continue;
            // Subfolders are sorted by name ignoring case. The top folder keeps whatever sorting
            // the caller gave `dir`.
            QDir sub(path + u'/', QString(), QDir::Name | QDir::IgnoreCase);
            enumDirectory(sub, out, true);
        } else {
            out.append(entry.absoluteFilePath());
        }
    }
}

void ShowHelpDocumentation(const QString &caption, QWidget *parent, const QString &fileName,
                           const QString *libraryId)
{
    const QString dir = moduleLocation(libraryId);
    QString urlText = fileName;
    bool opened = false;
    // The plain-name check keeps the opened path inside the resource directory. A name such as
    // "../x" never reaches the launcher.
    if (!dir.isEmpty() && isPlainFileName(fileName)) {
        const QString path = QDir(dir).filePath(fileName);
        urlText = QUrl::fromLocalFile(path).toString();
        // The launch happens only when the file exists; otherwise `opened` stays false.
        opened = QFileInfo(path).isFile() && LaunchHelpSystem(urlText);
    }
    // The warning names the file URL when one was built. Otherwise it names `fileName` as given.
    if (!opened)
        userDialogs()->warning(parent, caption,
                               QStringLiteral("Failed to load \"%1\" help document.\n\n"
                                              "Please try re-installing the package.\n")
                                   .arg(urlText));
}

bool LaunchHelpSystem(const QString &url)
{
    // Tolerant: the readable text of a file URL keeps spaces as they are ("file:///a b/c").
    const QUrl parsed(url, QUrl::TolerantMode);
    if (!parsed.isValid() || !parsed.isLocalFile())
        return false;
    const QString path = parsed.toLocalFile();
    // 0 from FinderLaunch is its only success code.
    return FinderLaunch(1, &path) == 0;
}

int FinderLaunch(long count, const QString *paths)
{
    if (count < 1 || !paths)
        return kParamErr;
    // Stops at the first failure. Files opened before it stay opened.
    for (long i = 0; i < count; ++i) {
        const QFileInfo file(paths[i]);
        if (paths[i].isEmpty() || !file.exists())
            return kFileNotFound;
        if (!userDialogs()->openUrl(QUrl::fromLocalFile(file.absoluteFilePath())))
            return kLaunchFailed;
    }
    return 0;
}

} // namespace NS_Utilities
