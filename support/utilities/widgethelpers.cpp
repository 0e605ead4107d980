// NS_Utilities pixmap and widget helpers.
#include "utilities/widgethelpers.h"

#include "utilities/missingimages.h"
#include "utilities/modulelocation.h"
#include "utilities/utilities.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>
#include <QtCore/QMutex>
#include <QtCore/QSet>
#include <QtGui/QColor>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QPalette>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcImages, "kalo.utilities.images")

namespace NS_Utilities {

namespace {

// An image is named by a plain file name of the images folder: no folder part, never "." or
// "..", never a resource path.
bool isSafeImageName(const QString &name)
{
    // Both separator kinds are refused on every platform, and so is a leading ":", so a name stays
    // inside the images folder and never reaches a resource path directly.
    return !name.isEmpty() && !name.startsWith(u':') && !name.contains(u'/')
           && !name.contains(u'\\') && name != u"." && name != u"..";
}

// "name@2x.png" for "name.png": the variant for device-pixel ratio 2, drawn at the same logical size.
QString highDensityName(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.left(dot) + QStringLiteral("@2x") + name.mid(dot) : name + QStringLiteral("@2x");
}

// Loads the first of `names` found in the compiled collections (":/images/", then ":/") or, after
// them, in the installed images folder. A file named "…@2x.…" comes back with device-pixel ratio 2.
bool loadFirst(QPixmap &pixmap, const QStringList &names)
{
    // Every candidate is tried in both compiled locations before any installed file is tried. A
    // compiled plain image therefore beats an installed @2x variant.
    for (const QString &candidate : names) {
        for (const QString &path : {QStringLiteral(":/images/") + candidate, QStringLiteral(":/") + candidate}) {
            if (QFileInfo::exists(path) && pixmap.load(path))
                return true;
        }
    }
    // Without a module location the installed folder is skipped, and only compiled images count.
    const QString resources = moduleLocation();
    if (resources.isEmpty())
        return false;
    for (const QString &candidate : names) {
        const QString path = resources + QStringLiteral("/images/") + candidate;
        // isFile rejects folders and missing paths before load is attempted.
        if (QFileInfo(path).isFile() && pixmap.load(path))
            return true;
    }
    return false;
}

QMutex &missingMutex()
{
    static QMutex mutex;
    return mutex;
}

// Guarded by missingMutex().
QSet<QString> &missingNames()
{
    static QSet<QString> names;
    return names;
}

// Says once per name that an image was asked for and is nowhere; later requests stay quiet.
void reportMissingOnce(const QString &name, const char *why)
{
    // The set is fetched before locking, but it is only read or changed while the lock is held.
    QSet<QString> &reported = missingNames();
    {
        // The check and the insert run under one lock, so two threads asking for the same missing
        // name report it once. The warning itself is written after the lock is released.
        QMutexLocker lock(&missingMutex());
        if (reported.contains(name))
            return;
        reported.insert(name);
    }
    qCWarning(lcImages).noquote() << QStringLiteral("image \"%1\" %2; it is drawn as nothing")
                                         .arg(name, QLatin1String(why));
}

} // namespace

QPixmap loadPixmap(const QString &name)
{
    QPixmap pixmap;
    // An unsafe name is recorded and reported like a missing image, and the result is a null
    // pixmap.
    if (!isSafeImageName(name)) {
        reportMissingOnce(name, "is not a plain image file name");
        return pixmap;
    }
    // On a high-density screen the @2x variant wins; a name without one falls back to the plain image.
    QStringList names{name};
    const auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (app && app->devicePixelRatio() > 1.0 && !name.contains(QStringLiteral("@2x.")))
        names.prepend(highDensityName(name));
    if (!loadFirst(pixmap, names)) {
        // The result is reset, so a failed search always returns a null pixmap.
        pixmap = QPixmap();
        reportMissingOnce(name, "is in no registered image collection (\":/\" + name) and not in the "
                                "resource directory's images folder");
    }
    return pixmap;
}

QStringList missingImageNames()
{
    QMutexLocker lock(&missingMutex());
    // The set is copied under the lock and sorted, so callers get an alphabetical snapshot.
    QStringList names(missingNames().cbegin(), missingNames().cend());
    names.sort();
    return names;
}

void drawPartialPixmap(QPainter &painter, const QPoint &cell, const QPixmap &strip,
                       const QSize &grid, const QPoint *target)
{
    // Nothing is drawn for a null strip, for a grid with no rows or columns, or for a row outside
    // the grid.
    if (strip.isNull() || grid.width() < 1 || grid.height() < 1)
        return;
    if (cell.y() < 0 || cell.y() >= grid.height())
        return;
    // Cell size in device pixels comes from integer division. A 100x40 strip on a 4x2 grid gives
    // 25x20 cells, so cell (1,1) is read from (25,20).
    const int w = strip.width() / grid.width();
    const int h = strip.height() / grid.height();
    // Without a target, the cell is drawn at the painter's origin.
    const QPoint at = target ? *target : QPoint(0, 0);
    painter.drawPixmap(at, strip, QRect(cell.x() * w, cell.y() * h, w, h));
}

void drawPixmapPart(QPainter &painter, const QPoint &target, const QPixmap &pixmap, const QRect &source)
{
    if (pixmap.isNull() || source.isEmpty())
        return;
    // `source` is in logical units and is scaled to device pixels. At ratio 2, source (10,0,16,16)
    // reads pixels (20,0,32,32), while the target keeps the logical 16x16 size.
    const qreal ratio = pixmap.devicePixelRatio();
    const QRectF pixels(source.x() * ratio, source.y() * ratio, source.width() * ratio, source.height() * ratio);
    painter.drawPixmap(QRectF(target, source.size()), pixmap, pixels);
}

QSize cellSize(const QPixmap &strip, const QSize &grid)
{
    if (strip.isNull() || grid.width() < 1 || grid.height() < 1)
        return {0, 0};
    const qreal ratio = strip.devicePixelRatio();
    // The division is done in device pixels, then converted to logical units: a 96-pixel-wide
    // strip at ratio 2 with 3 columns gives 32 pixels, which is 16 logical.
    return {int((strip.width() / grid.width()) / ratio), int((strip.height() / grid.height()) / ratio)};
}

QPixmap createPixmap(const QSize &logical, qreal ratio)
{
    if (logical.isEmpty())
        return {};
    // Ratios below 1 are raised to 1, and the pixel size rounds up so the logical area is covered.
    // For example, 10x10 at 1.5 gives 15x15, and 11x11 at 1.5 gives 17x17.
    ratio = std::max<qreal>(1.0, ratio);
    QPixmap pixmap(int(std::ceil(logical.width() * ratio)), int(std::ceil(logical.height() * ratio)));
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

QImage applyGreyTransformation(const QPixmap &pixmap)
{
    QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
            // The grey level weights red, green and blue by 56, 33 and 11 percent, with a floor of
            // 50 so black becomes dark grey; pure red gives 142. qRgb drops alpha, so every pixel
            // ends up opaque.
            const int g = std::max(50, (56 * qRed(p) + 33 * qGreen(p) + 11 * qBlue(p)) / 100);
            line[x] = qRgb(g, g, g);
        }
    }
    return image;
}

QImage dimmedGrey(const QPixmap &pixmap)
{
    QImage image = applyGreyTransformation(pixmap);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Each level moves halfway towards 128: 50 becomes 89, and 255 becomes 191.
            const int g = (qRed(line[x]) + 128) / 2;
            line[x] = qRgb(g, g, g);
        }
    }
    return image;
}

void greyDisabledImage(const QPixmap *source, QPixmap *out, float desaturate, float lighten)
{
    if (!source || !out)
        return;
    QImage image = source->toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            int h = 0, s = 0, v = 0;
            QColor(line[x]).getHsv(&h, &s, &v);
            // Saturation loses the `desaturate` fraction of itself, and value moves the `lighten`
            // fraction towards 255. With 0.65, a value of 100 becomes 100 + int(0.65 * 155) = 200.
            s = std::clamp(s - int(desaturate * float(s)), 0, 255);
            v = std::clamp(v + int(lighten * float(255 - v)), 0, 255);
            // The OR sets full alpha, so the result is opaque even where the source was
            // transparent.
            line[x] = QColor::fromHsv(h, s, v).rgb() | 0xFF000000u;
        }
    }
    *out = QPixmap::fromImage(image);
}

void createDisabledImage(QWidget *widget, QPixmap *out)
{
    if (!widget || !out)
        return;
    const QPixmap snapshot = widget->grab();
    // The widget's current look keeps 15% of its saturation and has its value moved 65% of the way
    // towards white.
    greyDisabledImage(&snapshot, out, 0.85f, 0.65f);
}

void hideShowWidgets(bool disable, QWidget *widget, bool discard)
{
    if (!widget)
        return;
    // The overlay is found by object name among all descendants, not only among direct children.
    QWidget *overlay = widget->findChild<QWidget *>(QLatin1String(kDisabledOverlayName));
    // In every mode, discard first deletes an existing overlay.
    if (discard && overlay) {
        delete overlay;
        overlay = nullptr;
    }
    // The overlay is captured by reference, so the list leaves out whichever overlay exists when
    // the lambda runs, including one created below.
    const auto otherChildren = [widget, &overlay] {
        QList<QWidget *> children =
            widget->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
        children.removeAll(overlay);
        return children;
    };
    if (disable) {
        if (discard) {
            // Disabling with discard deletes the widget itself once control returns to the event
            // loop.
            widget->deleteLater();
            return;
        }
        if (!overlay) {
            overlay = new QWidget(widget);
            overlay->setObjectName(QLatin1String(kDisabledOverlayName));
        }
        // A visible overlay means the widget already looks disabled, so the snapshot is not taken
        // again.
        if (!overlay->isVisible()) {
            // Snapshot first: the overlay itself must not be part of the greyed look.
            overlay->hide();
            QPixmap look;
            createDisabledImage(widget, &look);
            QPalette palette = overlay->palette();
            palette.setBrush(QPalette::Window, QBrush(look));
            overlay->setPalette(palette);
            overlay->setAutoFillBackground(true);
            // The overlay covers the widget's whole area at its size at this moment.
            overlay->setGeometry(0, 0, widget->width(), widget->height());
            overlay->show();
            overlay->raise();
            // The real children are hidden, so only the greyed snapshot shows; enabling shows the
            // direct children again.
            for (QWidget *child : otherChildren())
                child->hide();
        }
        return;
    }
    if (discard) {
        // Enabling with discard only shows the widget and leaves its children as they are.
        widget->show();
        return;
    }
    if (overlay)
        overlay->hide();
    for (QWidget *child : otherChildren())
        child->show();
}

// Only Shift, Control and Alt are mapped to the module's flag bits; other modifiers are ignored.
int modifierStateFrom(Qt::KeyboardModifiers modifiers)
{
    int state = 0;
    if (modifiers & Qt::ShiftModifier)
        state |= kShiftButton;
    if (modifiers & Qt::ControlModifier)
        state |= kControlButton;
    if (modifiers & Qt::AltModifier)
        state |= kAltButton;
    return state;
}

int modifierState()
{
    // Without a GUI application no keyboard state can be queried, so 0, meaning no modifier, is
    // returned.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return 0;
    return modifierStateFrom(QGuiApplication::queryKeyboardModifiers());
}

bool cancelPopupWidgets()
{
    // Without a widget application there can be no popup, so there is nothing to close.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return true;
    // Only the GUI thread closes the active popup; other threads just learn whether one is open.
    // The result is false when a popup is still active after the close.
    if (mainThreadRunning()) {
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
    }
    return QApplication::activePopupWidget() == nullptr;
}

int numberOfWidgets(QWidget *widget)
{
    // The widget counts itself plus every descendant widget. A null widget counts all widgets of
    // the application instead.
    if (widget)
        return int(widget->findChildren<QWidget *>().size()) + 1;
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return 0;
    return int(QApplication::allWidgets().size());
}

// Accepts its arguments and does nothing.
void checkForSystemLimit(QWidget *, const char *, bool) {}

} // namespace NS_Utilities
