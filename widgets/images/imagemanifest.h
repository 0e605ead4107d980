// The image manifests: one readable line per generated image (name, size, frame grid, kind, options).
#pragma once

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace NS_Images {

// What an image shows; each kind reads its own options (see manifests/README.images).
enum class ImageKind { Dial, Fader, Button, Lamp, Meter, Background, Text, Note };

// One manifest line. `size` is the whole image in logical pixels; `grid` is columns (image
// categories) × rows (sub-images or states); every frame is size / grid and the division is exact.
struct ImageEntry
{
    QString name;
    QSize size;
    QSize grid;
    ImageKind kind = ImageKind::Text;
    QList<QPair<QString, QString>> options; // in line order; a key may repeat (label=...)
    QString origin;                         // "file:line", for messages

    QSize frameSize() const { return {size.width() / grid.width(), size.height() / grid.height()}; }
    // The value of the first option `key`, or `fallback` when the line has none.
    QString option(const QString &key, const QString &fallback = {}) const;
    // Every value of option `key`, in line order.
    QStringList values(const QString &key) const;
    // The option's value split at "|": one word per row or column.
    QStringList words(const QString &key) const;
};

QString kindName(ImageKind kind);

// Parses manifest text. Lines: `name WxH CxR kind [key=value | key="quoted value"]...`; "#" starts a
// comment at the start of a line or after a space, outside quotes (inside a value it is part of it:
// color=#E5533D); blank lines are skipped. The colour options (color, background, and each word of
// colors) must name a colour: an empty or malformed one refuses the line. Every refused line adds one "file:line: reason"
// to `errors` and no entry; a name given twice (also across files parsed into the same list) is
// refused. Returns true when nothing was refused.
bool parseManifest(const QString &text, const QString &fileName, QList<ImageEntry> &entries,
                   QStringList &errors);
// Reads and parses a manifest file; an unreadable file is one error.
bool parseManifestFile(const QString &path, QList<ImageEntry> &entries, QStringList &errors);

} // namespace NS_Images
