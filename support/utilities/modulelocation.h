// NS_Utilities resource location, directory listing and help document launching.
#pragma once

#include "utilities/utilities_global.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

class QDir;
class QUrl;
class QWidget;

namespace NS_Utilities {

// Environment variable naming a resource directory that replaces the installed one (tests).
inline constexpr char kResourceDirVariable[] = "KALO_RESOURCE_DIR";

// The absolute path of the resource directory: the directory named by KALO_RESOURCE_DIR when
// set; otherwise "Resources" beside the shared library named by `libraryId` (a loaded library
// whose file name is lib<libraryId>.so…, for example "kalo_shell"), or beside this library
// when `libraryId` is null or names no loaded library. Empty when that directory does not
// exist. Safe from any thread.
KALO_UTILITIES_EXPORT QString moduleLocation(const QString *libraryId = nullptr);

// Appends to `out` the absolute path of every file below `dir` in listing order; with
// `recursive`, the files of each subfolder (sorted by name ignoring case) follow at the
// folder's place, depth first. Symbolic links, hidden entries, "." and ".." are never listed
// or followed. Sets the filter of `dir`.
KALO_UTILITIES_EXPORT void enumDirectory(QDir &dir, QStringList &out, bool recursive);

// Opens the help document `fileName` of the resource directory with the desktop's default
// application. Only a plain file name (no "/" or "\", no leading ".") of a file that exists
// in that directory is opened; otherwise, or when the desktop refuses it, a warning box with
// `caption` says "Failed to load …". `parent` is not used. GUI thread only.
KALO_UTILITIES_EXPORT void ShowHelpDocumentation(const QString &caption, QWidget *parent,
                                                 const QString &fileName,
                                                 const QString *libraryId = nullptr);

// Hands the document at `url` (a file URL of an existing file) to the desktop's default
// application; true when it was handed over. GUI thread only.
KALO_UTILITIES_EXPORT bool LaunchHelpSystem(const QString &url);

// Status codes of FinderLaunch.
inline constexpr int kParamErr = -50;   // no documents given
inline constexpr int kFileNotFound = -43; // a document does not exist
inline constexpr int kLaunchFailed = -10810; // the desktop refused a document

// Opens `count` local files with the desktop's default applications, in order; the first
// failure is returned at once: kParamErr for a count below 1 or null paths, kFileNotFound for
// a file that does not exist, kLaunchFailed when the desktop refuses it; 0 when all were
// opened. GUI thread only.
KALO_UTILITIES_EXPORT int FinderLaunch(long count, const QString *paths);

} // namespace NS_Utilities
