// The display text of the console's texts: infinity and note codes turned into symbols.
#include "widgets/controls/displaytext.h"

#include "widgets/controls/notevalues.h"

#include <QtGui/QFontInfo>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

namespace NS_Widgets {

namespace {

// The model's U+20AC is shown as the infinity sign.
constexpr char16_t kEuroSign = 0x20AC;
constexpr char16_t kInfinityFirst = 0x10, kInfinitySecond = 0x11;
// Note 3, for example, is the pair 0x86 0x87.
constexpr char16_t kNoteCodeBase = 0x80; // note n: 0x80 + 2n, 0x81 + 2n

// Musical symbols: the breve at U+1D15C, then whole, half, quarter, eighth, sixteenth, 32nd.
constexpr char32_t kBreveSymbol = 0x1D15C;

} // namespace

QString noteSymbol(int n)
{
    // Checked before kNoteValues is indexed.
    if (n < kFirstNote || n > kLastNote)
        return {};
    const NoteValue &v = kNoteValues[n];
    // The note's base value is its offset from the breve: base 2 gives U+1D15E.
    const char32_t symbol = kBreveSymbol + char32_t(static_cast<int>(v.base));
    // The symbol lies outside the 16-bit range, so the string holds it as two UTF-16 units.
    QString out = QString::fromUcs4(&symbol, 1);
    if (v.dotted)
        out += u'.';
    if (v.triplet)
        out += u'3';
    return out;
}

QString displayText(const QString &modelText)
{
    QString out;
    out.reserve(modelText.size());
    for (qsizetype i = 0; i < modelText.size(); ++i) {
        const char16_t c = modelText.at(i).unicode();
        // 0 past the end, so a first half in the last place is kept as it stands.
        const char16_t next = i + 1 < modelText.size() ? modelText.at(i + 1).unicode() : 0;
        if (c == kEuroSign) {
            out += QChar(kInfinitySign);
        } else if (c == kInfinityFirst && next == kInfinitySecond) {
            out += QChar(kInfinitySign);
            ++i;
        } else if (c >= kNoteCodeBase + 2 * kFirstNote && c <= kNoteCodeBase + 2 * kLastNote
                   && (c - kNoteCodeBase) % 2 == 0 && next == c + 1) {
            out += noteSymbol((c - kNoteCodeBase) / 2);
            ++i;
        } else {
            out += QChar(c);
        }
    }
    return out;
}

QFont fittedFont(const QFont &font, const QString &text, int width, int height)
{
    constexpr int kSmallestPixels = 6;
    const auto fits = [&](const QFont &f, int room) {
        const QFontMetricsF metrics(f);
        return metrics.horizontalAdvance(text) <= room && (height <= 0 || metrics.ascent() + metrics.descent() <= height);
    };
    // The font comes back unchanged when nothing needs fitting or the text already fits the full
    // width.
    if (text.isEmpty() || width <= 0 || fits(font, width))
        return font;
    width -= 2; // a smaller text keeps a pixel free at each side
    QFont fitted = font;
    // One pixel smaller at each step from the font's actual pixel size; an 11-pixel font tries 10
    // down to 7, and if none fits, 6 is returned whether the text fits or not.
    for (int pixels = QFontInfo(font).pixelSize() - 1; pixels > kSmallestPixels; --pixels) {
        fitted.setPixelSize(pixels);
        if (fits(fitted, width))
            return fitted;
    }
    fitted.setPixelSize(kSmallestPixels);
    return fitted;
}

void drawDisplayText(QPainter &painter, const QRect &rect, int flags, const QString &modelText)
{
    painter.drawText(rect, flags, displayText(modelText));
}

} // namespace NS_Widgets
