// Checks of an image collection against the manifest of the image generator that draws it.
#pragma once

#include "imagemanifest.h"
#include "utilities/widgethelpers.h"

#include <gtest/gtest.h>

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtGui/QPixmap>

namespace addontest {

// The lines of the manifest `file` into `entries`; a fatal failure, with the parser's errors, when it
// does not parse.
inline void readManifest(const QString &file, QList<NS_Images::ImageEntry> &entries)
{
    QStringList errors;
    ASSERT_TRUE(NS_Images::parseManifestFile(file, entries, errors)) << errors.join(QLatin1Char('\n')).toStdString();
}

// The lines of a manifest by image name.
inline QHash<QString, NS_Images::ImageEntry> byName(const QList<NS_Images::ImageEntry> &entries)
{
    QHash<QString, NS_Images::ImageEntry> out;
    for (const NS_Images::ImageEntry &e : entries)
        out.insert(e.name, e);
    return out;
}

// Every line's image is registered and drawn at the size its line gives (a fatal failure at the first
// one missing).
inline void expectDrawnAtTheirSize(const QList<NS_Images::ImageEntry> &entries)
{
    for (const NS_Images::ImageEntry &e : entries) {
        const QPixmap pixmap = NS_Utilities::loadPixmap(e.name);
        ASSERT_FALSE(pixmap.isNull()) << e.name.toStdString();
        EXPECT_EQ(pixmap.deviceIndependentSize().toSize(), e.size) << e.name.toStdString();
    }
}

} // namespace addontest
