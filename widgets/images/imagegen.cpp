// The image generator: draws every manifest image at device-pixel ratios 1 and 2, writes the
// Qt resource collection file that lists them and a contact sheet of all of them.
//
// kalo_imagegen --out DIR --qrc FILE --sheet FILE MANIFEST...
// Exit status 0 on success; 1 with "file:line: reason" lines on standard error when a manifest
// line is refused or a file cannot be written (nothing is half-written into the collection file).
#include "imagemanifest.h"
#include "imagepainter.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtCore/QTextStream>
#include <QtGui/QFont>
#include <QtGui/QFontMetrics>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <algorithm>
#include <cstdio>

using namespace NS_Images;

namespace {

// Each grid cell is one frame of size frameSize(); frames are drawn row by row into a single image
// of e.size · ratio physical pixels.
QImage render(const ImageEntry &e, int ratio)
{
    QImage image(e.size * ratio, QImage::Format_ARGB32_Premultiplied);
    // With the ratio set, drawFrame works in logical units for both ratios, and the painter
    // scales.
    image.setDevicePixelRatio(ratio);
    // A new QImage has undefined contents, so the background must be cleared to stay transparent.
    image.fill(Qt::transparent);
    QPainter p(&image);
    const QSize frame = e.frameSize();
    for (int r = 0; r < e.grid.height(); ++r) {
        for (int c = 0; c < e.grid.width(); ++c) {
            const QRectF rect(c * frame.width(), r * frame.height(), frame.width(), frame.height());
            // save/restore also discards any pen, brush or transform drawFrame leaves behind, so
            // each frame starts from the same painter state.
            p.save();
            p.setClipRect(rect); // nothing of one frame bleeds into the next
            drawFrame(p, e, c, r, rect);
            p.restore();
        }
    }
    return image;
}

// "name@2x.png" for "name.png" (the extension kept as written, ".PNG" too): the name under which
// the image lookup asks for the ratio-2 picture.
QString highDensityName(const QString &name)
{
    return name.left(name.size() - 4) + QStringLiteral("@2x") + name.right(4);
}

// All frames of every image, each image's frames side by side (wrapped) under its name; the
// images flow left to right. Drawn from the @2x images at ratio 2, so small frames stay legible.
QImage contactSheet(const QList<ImageEntry> &entries, const QList<QImage> &dense)
{
    // All in the sheet's logical pixels; the usable width is 1400 − 2 · 8 = 1384.
    constexpr int kWidth = 1400, kMargin = 8, kCaption = 14, kGap = 3, kSpace = 14;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(10);
    const QFontMetrics metrics(font);
    struct Block { QRect rect; qreal scale; int perLine; QString caption; };
    QList<Block> blocks;
    // First pass: lays out one block per image, left to right, wrapping to a new row; lineHeight
    // is the tallest block in the current row.
    int x = kMargin, y = kMargin, lineHeight = 0;
    for (const ImageEntry &e : entries) {
        const QSize f = e.frameSize();
        // Frames wider than the usable width are scaled down, never up. A 2000-pixel frame gets
        // 1384/2000 = 0.692.
        const qreal scale = std::min(1.0, qreal(kWidth - 2 * kMargin) / f.width());
        const int fw = std::max(1, int(f.width() * scale)), fh = std::max(1, int(f.height() * scale));
        const int frames = e.grid.width() * e.grid.height();
        // The extra kGap accounts for there being no gap after the last frame. Frames 40 wide give
        // (1384 + 3) / 43 = 32 per line, clamped to 1 … frames.
        const int perLine = std::clamp((kWidth - 2 * kMargin + kGap) / (fw + kGap), 1, frames);
        // Ceiling division: 33 frames at 32 per line need 2 lines.
        const int lines = (frames + perLine - 1) / perLine;
        const QString caption = QStringLiteral("%1  %2x%3  %4x%5 %6").arg(e.name).arg(e.size.width())
                                    .arg(e.size.height()).arg(e.grid.width()).arg(e.grid.height())
                                    .arg(kindName(e.kind));
        // A block is as wide as its frame row or its caption, whichever is wider.
        const int w = std::max(perLine * (fw + kGap) - kGap, metrics.horizontalAdvance(caption));
        const int h = kCaption + lines * (fh + kGap);
        // A block that is first in its row never wraps, so even an over-wide block gets a row of
        // its own instead of looping.
        if (x > kMargin && x + w > kWidth - kMargin) {
            x = kMargin;
            y += lineHeight + kSpace;
            lineHeight = 0;
        }
        blocks.append({QRect(x, y, w, h), scale, perLine, caption});
        x += w + kSpace;
        lineHeight = std::max(lineHeight, h);
    }
    // Height comes from the last row; both dimensions are doubled for ratio 2.
    QImage sheet(QSize(kWidth, y + lineHeight + kMargin) * 2, QImage::Format_ARGB32_Premultiplied);
    sheet.setDevicePixelRatio(2);
    sheet.fill(QColor(0x1E, 0x1F, 0x24));
    QPainter p(&sheet);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setFont(font);
    // Second pass draws in the same order, so blocks, entries and dense share the index i.
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const ImageEntry &e = entries.at(i);
        const Block &b = blocks.at(i);
        const QSize f = e.frameSize();
        p.setPen(QColor(0xC0, 0xC4, 0xCC));
        p.drawText(QRect(b.rect.left(), b.rect.top(), b.rect.width(), kCaption), Qt::AlignLeft | Qt::AlignVCenter,
                   b.caption);
        // Same formula as the layout pass, so frames fill exactly the block computed there.
        const int fw = std::max(1, int(f.width() * b.scale)), fh = std::max(1, int(f.height() * b.scale));
        int k = 0;
        for (int r = 0; r < e.grid.height(); ++r) {
            for (int c = 0; c < e.grid.width(); ++c, ++k) {
                // k counts frames row by row; k % perLine is the column in the block and k /
                // perLine its line.
                const QRect target(b.rect.left() + (k % b.perLine) * (fw + kGap),
                                   b.rect.top() + kCaption + (k / b.perLine) * (fh + kGap), fw, fh);
                p.fillRect(target, QColor(0x44, 0x46, 0x4E)); // shows transparent parts
                // The source rectangle is in the @2x image's physical pixels, hence every
                // coordinate times 2.
                p.drawImage(target, dense.at(i), QRect(c * f.width() * 2, r * f.height() * 2, f.width() * 2, f.height() * 2));
            }
        }
    }
    return sheet;
}

bool writeImage(const QImage &image, const QString &path, QStringList &errors)
{
    QSaveFile file(path);
    // QSaveFile replaces the target only on a successful commit, so a failed write leaves any
    // earlier file untouched.
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit()) {
        // The return value goes unused by the callers here; they test the errors list instead.
        errors << QStringLiteral("%1: cannot write: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QCommandLineParser cli;
    cli.setApplicationDescription(QStringLiteral("Draws the editor's images from their manifests."));
    cli.addHelpOption();
    const QCommandLineOption outOption(QStringLiteral("out"), QStringLiteral("Folder for the images."), QStringLiteral("dir"));
    const QCommandLineOption qrcOption(QStringLiteral("qrc"), QStringLiteral("Resource collection file to write."), QStringLiteral("file"));
    const QCommandLineOption sheetOption(QStringLiteral("sheet"), QStringLiteral("Contact sheet PNG to write."), QStringLiteral("file"));
    cli.addOptions({outOption, qrcOption, sheetOption});
    cli.addPositionalArgument(QStringLiteral("manifest"), QStringLiteral("Manifest files."), QStringLiteral("manifest..."));
    cli.process(app);
    // --sheet is optional; the other two options and a manifest are not.
    if (!cli.isSet(outOption) || !cli.isSet(qrcOption) || cli.positionalArguments().isEmpty()) {
        std::fprintf(stderr, "kalo_imagegen: --out, --qrc and at least one manifest are needed\n");
        return 1;
    }

    QList<ImageEntry> entries;
    QStringList errors;
    // Every manifest is parsed before anything is written, so one refused line anywhere stops all
    // output and every error is still reported.
    for (const QString &manifest : cli.positionalArguments())
        parseManifestFile(manifest, entries, errors);
    const QDir out(cli.value(outOption));
    if (errors.isEmpty() && !QDir().mkpath(out.path()))
        errors << QStringLiteral("%1: cannot create the folder").arg(out.path());

    QList<QImage> dense;
    if (errors.isEmpty()) {
        for (const ImageEntry &e : entries) {
            // Writing continues after a failed file, but the sheet and the collection file below
            // are then skipped. The ratio-2 image is kept so dense lines up with entries.
            writeImage(render(e, 1), out.filePath(e.name), errors);
            dense.append(render(e, 2));
            writeImage(dense.last(), out.filePath(highDensityName(e.name)), errors);
        }
    }
    if (errors.isEmpty() && cli.isSet(sheetOption))
        writeImage(contactSheet(entries, dense), cli.value(sheetOption), errors);
    if (errors.isEmpty()) {
        // If open fails, commit below also fails and its error is recorded.
        QSaveFile qrc(cli.value(qrcOption));
        if (qrc.open(QIODevice::WriteOnly | QIODevice::Text)) {
            // The stream is scoped inside this block, so it flushes its buffer before commit.
            QTextStream s(&qrc);
            const QDir qrcDir = QFileInfo(cli.value(qrcOption)).absoluteDir();
            s << "<!DOCTYPE RCC><RCC version=\"1.0\">\n<qresource prefix=\"/\">\n";
            for (const ImageEntry &e : entries) {
                for (const QString &name : {e.name, highDensityName(e.name)})
                    s << "  <file alias=\"" << name << "\">" << qrcDir.relativeFilePath(out.filePath(name)) << "</file>\n";
            }
            s << "</qresource>\n</RCC>\n";
        }
        if (!qrc.commit())
            errors << QStringLiteral("%1: cannot write: %2").arg(qrc.fileName(), qrc.errorString());
    }
    // Every collected error is printed, then the exit status is 1.
    for (const QString &e : errors)
        std::fprintf(stderr, "%s\n", qPrintable(e));
    return errors.isEmpty() ? 0 : 1;
}
