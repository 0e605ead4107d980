// Checks shared by the add-on tests: one row of a form table against a created widget tree, its named
// address, a film strip against its widget, and a window rendered at device-pixel ratio 1 and 2 (saved when asked).
#pragma once

#include "memapi/tmemproxy.h"
#include "utilities/widgethelpers.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QList>
#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

#include <ostream>
#include <string>

namespace addontest {

// One widget of a form as its table gives it. `geometry` null: not checked. `address` is the named
// address (null for none); each test says how it reads it.
struct FormRow
{
    const char *name;
    const char *cls;
    const char *parent;
    QRect geometry;
    const char *address = nullptr;
};

// A row's name, for the parameters of a table test.
inline void PrintTo(const FormRow &row, std::ostream *os)
{
    *os << row.name;
}

// The one widget below `root` named as `row`, checked for the row's class, parent and geometry.
// Null, with a failure, when that name is not there exactly once.
inline QWidget *expectFormWidget(const QWidget *root, const FormRow &row)
{
    const QList<QWidget *> found = root->findChildren<QWidget *>(QLatin1String(row.name));
    EXPECT_EQ(found.size(), 1) << row.name;
    if (found.size() != 1)
        return nullptr;
    QWidget *w = found.first();
    EXPECT_STREQ(w->metaObject()->className(), row.cls) << row.name;
    EXPECT_NE(w->parentWidget(), nullptr) << row.name;
    if (w->parentWidget()) {
        EXPECT_EQ(w->parentWidget()->objectName(), QLatin1String(row.parent)) << row.name;
    }
    if (!row.geometry.isNull()) {
        EXPECT_EQ(w->geometry(), row.geometry) << row.name;
    }
    return w;
}

// The named address of `w` is the row's (as the form gives it, before any binding); a control of a
// row without one has none.
inline void expectNamedAddress(QWidget *w, const FormRow &row)
{
    auto *proxy = dynamic_cast<TMemProxy *>(w);
    if (!row.address) {
        if (proxy) {
            EXPECT_TRUE(proxy->namedAddress().isEmpty()) << row.name;
        }
        return;
    }
    ASSERT_NE(proxy, nullptr) << row.name;
    EXPECT_EQ(proxy->namedAddress(), QLatin1String(row.address)) << row.name;
}

// One film strip a form names: the widget, its image and the image's frames, stacked top to bottom.
struct StripRow
{
    const char *name;
    const char *image;
    int frames;
};

// The strip's widget below `root` and its image exist, the image holds whole frames, and one frame is
// the widget's size.
inline void expectStrip(const QWidget *root, const StripRow &strip)
{
    QWidget *w = root->findChild<QWidget *>(QLatin1String(strip.name));
    ASSERT_NE(w, nullptr) << strip.name;
    const QPixmap pixmap = NS_Utilities::loadPixmap(QString::fromLatin1(strip.image));
    ASSERT_FALSE(pixmap.isNull()) << strip.image;
    const QSize size = pixmap.deviceIndependentSize().toSize();
    EXPECT_EQ(size.height() % strip.frames, 0) << strip.image;
    EXPECT_EQ(w->property("nSubImages").toInt(), strip.frames) << strip.name;
    EXPECT_EQ(QSize(size.width(), size.height() / strip.frames), w->size()) << strip.name;
}

// True when every pixel of `image` has the same colour (an empty image counts as one colour): a
// drawn area that a reader could not tell from a blank one.
inline bool isSingleColour(const QImage &image)
{
    if (image.isNull())
        return true;
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != first)
                return false;
    return true;
}

// The heading cells `first` and `second` of `heading` (a grab of a picture over a grid's first two
// columns or rows) each name their column: neither is blank, and they differ from each other.
inline void expectHeadingCells(const QImage &heading, const QRect &first, const QRect &second, const std::string &what)
{
    ASSERT_TRUE(heading.rect().contains(first) && heading.rect().contains(second)) << what;
    EXPECT_FALSE(isSingleColour(heading.copy(first))) << what << ": the first heading cell is blank";
    EXPECT_FALSE(isSingleColour(heading.copy(second))) << what << ": the second heading cell is blank";
    EXPECT_FALSE(heading.copy(first) == heading.copy(second)) << what << ": two cells read the same";
}

// The folder that screenshots go to, named by KALO_SCREENSHOT_DIR (scripts/screenshots.sh sets it);
// empty when unset: the tests then save nothing.
inline QString screenshotFolder()
{
    return qEnvironmentVariable("KALO_SCREENSHOT_DIR");
}

// Whether `image` holds more than one colour.
inline bool hasSeveralColours(const QImage &image)
{
    return !isSingleColour(image);
}

// Renders `w` at device-pixel ratio 1 and 2 over `fill` and checks that each rendering shows
// something (more than one colour). When the screenshot folder is set, saves them there as
// <group>-<name>@1x.png and @2x.png, the group being what `dir` holds below "screenshots/".
inline void saveScreenshots(QWidget *w, const QString &dir, const QString &name, const QColor &fill = Qt::black)
{
    const QString folder = screenshotFolder();
    const qsizetype below = dir.lastIndexOf(QLatin1String("/screenshots"));
    QString group = below < 0 ? QString() : dir.mid(below + 12);
    while (group.startsWith(u'/'))
        group.remove(0, 1);
    group.replace(u'/', u'-');
    const QString file = group.isEmpty() ? name : group + u'-' + name;
    if (!folder.isEmpty()) {
        ASSERT_TRUE(QDir().mkpath(folder)) << folder.toStdString();
    }
    for (int ratio : {1, 2}) {
        QPixmap shot(w->size() * ratio);
        shot.setDevicePixelRatio(ratio);
        shot.fill(fill);
        w->render(&shot);
        EXPECT_TRUE(hasSeveralColours(shot.toImage())) << file.toStdString() << " at ratio " << ratio << " is one colour";
        if (folder.isEmpty())
            continue;
        const QString path = folder + QStringLiteral("/%1@%2x.png").arg(file).arg(ratio);
        ASSERT_TRUE(shot.save(path)) << path.toStdString();
    }
}

} // namespace addontest
