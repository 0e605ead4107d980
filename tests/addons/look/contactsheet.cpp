// kalo_contactsheet: lays the screenshots of a folder out on one contact sheet per device-pixel ratio, each under its name.
#include <QtCore/QCollator>
#include <QtCore/QDir>
#include <QtCore/QTextStream>
#include <QtGui/QFont>
#include <QtGui/QFontMetrics>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <algorithm>
#include <cstdio>

namespace {

// Five columns per row; the row count follows from the number of screenshots.
constexpr int kColumns = 5;
constexpr int kCell = 360;    // a thumbnail's largest side, in sheet pixels at ratio 1
constexpr int kCaption = 18;  // the height of a name under a thumbnail
constexpr int kGap = 12;

// Writes <folder>/contact-sheet@<ratio>x.png from the <name>@<ratio>x.png files; false when
// there are none or the sheet cannot be written.
bool makeSheet(const QDir &folder, int ratio, QTextStream &out)
{
    const QString suffix = QStringLiteral("@%1x.png").arg(ratio);
    QStringList names;
    // Earlier sheets end in the same suffix and are left out, so that a rerun does not place the
    // old sheet on the new one.
    for (const QString &file : folder.entryList({QLatin1Char('*') + suffix}, QDir::Files))
        if (!file.startsWith(QLatin1String("contact-sheet")))
            names << file;
    QCollator collator;
    // Numeric mode orders "knob2" before "knob10".
    collator.setNumericMode(true);
    std::sort(names.begin(), names.end(), collator);
    if (names.isEmpty())
        return false;
    // Rounds up: 11 screenshots give (11 + 4) / 5 = 3 rows.
    const int rows = int((names.size() + kColumns - 1) / kColumns);
    const QSize cell(kCell, kCell + kCaption);
    // Logical width is 5 × (360 + 12) + 12 = 1872, and each row takes 378 + 12. Multiplying by the
    // ratio gives pixels, and the ratio set on the sheet keeps the painter's coordinates logical.
    QImage sheet(QSize(kColumns * (cell.width() + kGap) + kGap, rows * (cell.height() + kGap) + kGap) * ratio,
                 QImage::Format_RGB32);
    sheet.setDevicePixelRatio(ratio);
    sheet.fill(QColor(0x30, 0x30, 0x30));
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QFont font = painter.font();
    font.setPixelSize(12);
    painter.setFont(font);
    painter.setPen(Qt::white);
    for (int i = 0; i < names.size(); ++i) {
        // Index 7 lands in column 2, row 1, at 12 + 2 × 372 = 756 and 12 + 390 = 402.
        const QPoint at(kGap + (i % kColumns) * (cell.width() + kGap), kGap + (i / kColumns) * (cell.height() + kGap));
        QImage shot(folder.filePath(names[i]));
        if (shot.isNull())
            continue;
        // With the ratio set, deviceIndependentSize is the pixel size divided by the ratio.
        shot.setDevicePixelRatio(ratio);
        const QSizeF size = shot.deviceIndependentSize().scaled(QSizeF(kCell, kCell), Qt::KeepAspectRatio);
        // A shot that fits in the square keeps its own size and is never enlarged. A larger one
        // shrinks to fit with its aspect kept, so 800×400 becomes 360×180.
        const QSizeF shown = shot.deviceIndependentSize().width() <= kCell && shot.deviceIndependentSize().height() <= kCell
                                 ? shot.deviceIndependentSize()
                                 : size;
        painter.drawImage(QRectF(at, shown), shot);
        const QString name = names[i].chopped(suffix.size());
        // The caption sits under the full square, whatever the shot's height.
        painter.drawText(QRect(at.x(), at.y() + kCell, kCell, kCaption), Qt::AlignLeft | Qt::AlignVCenter,
                         painter.fontMetrics().elidedText(name, Qt::ElideMiddle, kCell));
    }
    // The painter must end before the image is saved.
    painter.end();
    const QString path = folder.filePath(QStringLiteral("contact-sheet@%1x.png").arg(ratio));
    if (!sheet.save(path)) {
        out << "kalo_contactsheet: cannot write " << path << '\n';
        return false;
    }
    out << "kalo_contactsheet: " << path << " (" << names.size() << " screenshots)\n";
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QTextStream out(stdout);
    if (argc != 2) {
        out << "usage: kalo_contactsheet FOLDER\n";
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    bool any = false;
    for (int ratio : {1, 2})
        any = makeSheet(folder, ratio, out) || any;
    if (!any)
        out << "kalo_contactsheet: no screenshots in " << folder.path() << '\n';
    // The exit code is 0 when some sheet was written, 1 when none was, and 2 for wrong usage.
    return any ? 0 : 1;
}
