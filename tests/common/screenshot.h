// Screenshots for a reader: saved only into the folder KALO_SCREENSHOT_DIR names (scripts/screenshots.sh sets it).
#pragma once

#include <QtCore/QDir>
#include <QtCore/QString>
#include <QtGui/QImage>

namespace testcommon {

// The folder screenshots go to; empty when none are asked for.
inline QString screenshotFolder()
{
    return qEnvironmentVariable("KALO_SCREENSHOT_DIR");
}

// Saves `image` as <folder>/<name>.png when the screenshot folder is set. True when it was saved or
// none was asked for; false when the folder or the file could not be written.
inline bool saveScreenshot(const QImage &image, const QString &name)
{
    const QString folder = screenshotFolder();
    if (folder.isEmpty())
        return true;
    return QDir().mkpath(folder) && image.save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

} // namespace testcommon
