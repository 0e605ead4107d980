// Drawing of one frame of a manifest image: flat shapes, clear state differences, readable text.
#include "imagepainter.h"

#include "widgets/controls/notevalues.h"

#include <QtCore/QRegularExpression>
#include <QtGui/QFont>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>
#include <cmath>

namespace NS_Images {

namespace {

// The one palette of every generated image.
namespace Palette {
const QColor window(0x2E, 0x30, 0x38);
const QColor panel(0x3A, 0x3D, 0x48);
const QColor line(0x5A, 0x5F, 0x70);
const QColor text(0xE6, 0xE8, 0xEE);
const QColor dimText(0x8A, 0x8F, 0x9C);
const QColor disabledFill(0x2A, 0x2C, 0x33);
// A disabled knob: dimmer than an enabled one, yet standing out from the window behind it.
const QColor disabledKnob(0x4A, 0x4E, 0x5A);
const QColor disabledText(0x5E, 0x62, 0x6D);
const QColor accent(0x4F, 0xA3, 0xE0);
const QColor on(0x5C, 0xD6, 0x5C);
const QColor warn(0xE8, 0xC5, 0x47);
const QColor hot(0xE5, 0x53, 0x3D);
const QColor knob(0x6B, 0x70, 0x80);
const QColor cap(0xC9, 0xCD, 0xD6);
} // namespace Palette

QColor colorOption(const ImageEntry &e, const QString &key, const QColor &fallback)
{
    const QColor c(e.option(key));
    return c.isValid() ? c : fallback;
}

// Word `index` of a "|"-separated option; the last word serves every later index.
QString wordAt(const QStringList &words, int index)
{
    if (words.isEmpty())
        return {};
    return words.at(std::min<qsizetype>(index, words.size() - 1));
}

QFont fontFor(const QString &style, bool bold, qreal pixelSize)
{
    QFont f;
    if (style == u"dot")
        f.setFamily(QStringLiteral("DejaVu Sans Mono"));
    else if (style == u"big")
        f.setFamily(QStringLiteral("DejaVu Sans"));
    else
        f.setFamily(QStringLiteral("DejaVu Sans Condensed"));
    f.setPixelSize(std::max(5, int(pixelSize)));
    f.setBold(bold || style == u"big");
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

// Draws `text` in `rect`, shrinking the font until it fits the width.
void drawFittedText(QPainter &p, const QRectF &rect, const QString &text, QFont font,
                    Qt::Alignment align, const QColor &color)
{
    if (text.isEmpty())
        return;
    while (font.pixelSize() > 5 && QFontMetricsF(font).horizontalAdvance(text) > rect.width() - 2)
        font.setPixelSize(font.pixelSize() - 1);
    p.setFont(font);
    p.setPen(color);
    p.drawText(rect.adjusted(1, 0, -1, 0), int(align | Qt::AlignVCenter), text);
}

// Qt arcs start at 3 o'clock counter-clockwise; a knob angle is 0 at 12 o'clock, clockwise.
void drawKnobArc(QPainter &p, const QRectF &r, qreal from, qreal to)
{
    p.drawArc(r, int((90.0 - from) * 16), int(-(to - from) * 16));
}

void drawDial(QPainter &p, const ImageEntry &e, int column, int row, const QRectF &f)
{
    const QString disabled = e.option(QStringLiteral("disabled"), QStringLiteral("none"));
    const int rows = e.grid.height();
    const int disabledRow = disabled == u"first" ? 0 : disabled == u"last" ? rows - 1 : -1;
    const int valueRows = rows - (disabledRow >= 0 ? 1 : 0);
    const int start = disabledRow == 0 ? 1 : 0;
    const bool isDisabled = row == disabledRow;
    int i = row - start;
    if (e.option(QStringLiteral("order"), QStringLiteral("up")) == u"down")
        i = valueRows - 1 - i;
    const qreal t = valueRows > 1 ? qreal(i) / qreal(valueRows - 1) : 0.0;
    const qreal angle = -135.0 + 270.0 * t;
    const bool fromCentre = e.option(QStringLiteral("arc")) == u"center";
    const QColor accent = colorOption(e, QStringLiteral("color"), Palette::accent);

    const qreal size = std::min(f.width(), f.height());
    const QPointF c = f.center();
    const qreal ring = size / 2.0 - 1.5;
    const QRectF ringRect(c.x() - ring, c.y() - ring, 2 * ring, 2 * ring);
    const qreal ringWidth = std::max(1.5, size / 14.0);

    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(isDisabled ? Palette::panel : Palette::line, ringWidth, Qt::SolidLine, Qt::FlatCap));
    drawKnobArc(p, ringRect, -135.0, 135.0);
    if (!isDisabled) {
        p.setPen(QPen(accent, ringWidth, Qt::SolidLine, Qt::FlatCap));
        const qreal from = fromCentre ? 0.0 : -135.0;
        if (std::abs(angle - from) > 0.5)
            drawKnobArc(p, ringRect, std::min(from, angle), std::max(from, angle));
    }

    const qreal body = ring - ringWidth - std::max(1.0, size / 20.0);
    p.setPen(QPen(isDisabled ? Palette::disabledText : Palette::line, 1.0));
    p.setBrush(isDisabled ? Palette::disabledKnob : Palette::knob);
    p.drawEllipse(c, body, body);
    if (column > 0) { // further categories: a focus ring around the body
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Palette::warn, 1.0));
        p.drawEllipse(c, body + 0.5, body + 0.5);
    }
    if (!isDisabled) {
        const qreal rad = qDegreesToRadians(angle);
        const QPointF dir(std::sin(rad), -std::cos(rad));
        p.setPen(QPen(Palette::text, std::max(1.5, size / 16.0), Qt::SolidLine, Qt::RoundCap));
        p.drawLine(c + dir * body * 0.2, c + dir * body * 0.92);
    }
}

void drawFader(QPainter &p, const ImageEntry &e, int, int row, const QRectF &f)
{
    const bool isDisabled = e.grid.height() > 1 && row == e.grid.height() - 1;
    const bool pressed = !isDisabled && row > 0;
    const QRectF body = f.adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(isDisabled ? Palette::disabledFill : Palette::line, 1.0));
    p.setBrush(isDisabled ? Palette::panel : pressed ? Palette::text : Palette::cap);
    p.drawRoundedRect(body, 2, 2);
    const QColor mark = isDisabled ? Palette::disabledText : colorOption(e, QStringLiteral("color"), Palette::window);
    p.setPen(QPen(mark, std::max(1.0, std::min(f.width(), f.height()) / 8.0)));
    if (f.height() >= f.width()) // a vertical fader's knob: the value line across
        p.drawLine(QPointF(f.left() + 1.5, f.center().y()), QPointF(f.right() - 1.5, f.center().y()));
    else
        p.drawLine(QPointF(f.center().x(), f.top() + 1.5), QPointF(f.center().x(), f.bottom() - 1.5));
}

QPainterPath shapePath(const QString &shape, const QRectF &r)
{
    QPainterPath path;
    if (shape == u"round") {
        path.addEllipse(r);
    } else if (shape.startsWith(u"arrow-")) {
        const QString dir = shape.mid(6);
        QPolygonF tri;
        if (dir == u"left")
            tri << QPointF(r.right(), r.top()) << QPointF(r.left(), r.center().y()) << r.bottomRight();
        else if (dir == u"right")
            tri << r.topLeft() << QPointF(r.right(), r.center().y()) << r.bottomLeft();
        else if (dir == u"up")
            tri << r.bottomLeft() << QPointF(r.center().x(), r.top()) << r.bottomRight();
        else
            tri << r.topLeft() << QPointF(r.center().x(), r.bottom()) << r.topRight();
        path.addPolygon(tri);
        path.closeSubpath();
    } else {
        path.addRoundedRect(r, 2, 2);
    }
    return path;
}

// An equaliser shelf curve across `f` in `ink`: raised at the low end (shelf-low) or the high end.
void drawShelfMark(QPainter &p, const QString &mark, const QRectF &f, const QColor &ink)
{
    const QRectF r = f.adjusted(f.width() * 0.2, f.height() * 0.28, -f.width() * 0.2, -f.height() * 0.28);
    const bool low = mark == u"shelf-low";
    const qreal from = low ? r.top() : r.bottom();
    const qreal to = low ? r.bottom() : r.top();
    QPainterPath curve(QPointF(r.left(), from));
    curve.lineTo(QPointF(r.left() + r.width() * 0.3, from));
    curve.cubicTo(QPointF(r.center().x(), from), QPointF(r.center().x(), to), QPointF(r.right() - r.width() * 0.3, to));
    curve.lineTo(QPointF(r.right(), to));
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ink, std::max(1.0, f.height() / 10.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(curve);
    p.restore();
}

// Button rows: 0 on, 1 off, 2 pressed, 3 disabled.
void drawButton(QPainter &p, const ImageEntry &e, int column, int row, const QRectF &f)
{
    const QColor onColor = colorOption(e, QStringLiteral("color"), Palette::on);
    QColor fill, border, ink;
    switch (row) {
    case 0: fill = onColor; border = onColor.lighter(130); ink = Palette::window; break;
    case 1: fill = Palette::panel; border = Palette::line; ink = Palette::text; break;
    case 2: fill = Palette::accent; border = Palette::text; ink = Palette::window; break;
    default: fill = Palette::disabledFill; border = Palette::panel; ink = Palette::disabledText; break;
    }
    const QString shape = e.option(QStringLiteral("shape"), QStringLiteral("rect"));
    p.setPen(QPen(border, 1.0));
    p.setBrush(fill);
    p.drawPath(shapePath(shape, f.adjusted(0.5, 0.5, -0.5, -0.5)));
    const QString mark = e.option(QStringLiteral("mark"), QString());
    if (!mark.isEmpty()) {
        drawShelfMark(p, mark, f, ink);
        return;
    }
    const QString word = wordAt(e.words(QStringLiteral("text")), column);
    if (!shape.startsWith(u"arrow-"))
        drawFittedText(p, f, word, fontFor(QStringLiteral("sans"), true, f.height() * 0.62),
                       Qt::AlignHCenter, ink);
}

void drawLamp(QPainter &p, const ImageEntry &e, int column, int row, const QRectF &f)
{
    static const QStringList defaults{QStringLiteral("#3A3D48"), QStringLiteral("#5CD65C"),
                                      QStringLiteral("#E8C547"), QStringLiteral("#E5533D")};
    const QStringList colors = e.words(QStringLiteral("colors"));
    const QColor fill(wordAt(colors.isEmpty() ? defaults : colors, row));
    const QString shape = e.option(QStringLiteral("shape"), QStringLiteral("round"));
    const qreal s = std::min(f.width(), f.height());
    const QRectF r = shape == u"round" ? QRectF(f.center().x() - s / 2, f.center().y() - s / 2, s, s)
                                       : f;
    p.setPen(QPen(Palette::line, 1.0));
    p.setBrush(fill.isValid() ? fill : Palette::panel);
    p.drawPath(shapePath(shape, r.adjusted(0.5, 0.5, -0.5, -0.5)));
    const QString word = wordAt(e.words(QStringLiteral("text")), column);
    const bool dark = fill.isValid() && fill.lightness() > 128;
    drawFittedText(p, f, word, fontFor(QStringLiteral("sans"), true, f.height() * 0.62),
                   Qt::AlignHCenter, dark ? Palette::window : Palette::text);
}

// A needle instrument on a face of `color`: a scale arc with its hot end in red and the needle at
// row / (rows − 1) of the scale, turning about a pivot below the frame.
void drawNeedleMeter(QPainter &p, const ImageEntry &e, int row, const QRectF &f)
{
    const int rows = e.grid.height();
    const qreal t = rows > 1 ? qreal(row) / qreal(rows - 1) : 0.0;
    p.fillRect(f, colorOption(e, QStringLiteral("color"), QColor(0xE8, 0xDF, 0xC4)));
    p.setPen(QPen(Palette::line, 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawRect(f.adjusted(0.5, 0.5, -0.5, -0.5));
    const QPointF pivot(f.center().x(), f.bottom() + f.height() * 0.35);
    const qreal radius = f.height() * 1.05;
    const qreal sweep = 45.0; // degrees either side of upright
    const QRectF arc(pivot.x() - radius, pivot.y() - radius, 2 * radius, 2 * radius);
    p.setPen(QPen(QColor(0x30, 0x30, 0x30), 1.2));
    drawKnobArc(p, arc, -sweep, sweep * 0.4);
    p.setPen(QPen(Palette::hot, 2.0));
    drawKnobArc(p, arc, sweep * 0.4, sweep);
    p.setPen(QPen(QColor(0x30, 0x30, 0x30), 1.0));
    for (int tick = 0; tick <= 10; ++tick) {
        const qreal rad = qDegreesToRadians(-sweep + 2 * sweep * tick / 10.0);
        const QPointF dir(std::sin(rad), -std::cos(rad));
        p.drawLine(pivot + dir * radius, pivot + dir * (radius - (tick % 5 == 0 ? 5.0 : 3.0)));
    }
    const qreal rad = qDegreesToRadians(-sweep + 2 * sweep * t);
    const QPointF dir(std::sin(rad), -std::cos(rad));
    p.save();
    p.setClipRect(f);
    p.setPen(QPen(QColor(0x20, 0x20, 0x20), 1.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(pivot + dir * (radius * 0.45), pivot + dir * (radius + 2.0));
    p.restore();
}

// A segmented meter strip: level meters light from the bottom (green, yellow over 70 %, red over
// 90 %); gain-reduction meters light from the top in amber. "unlit" draws the same segments dark.
// With several rows, the rows are the meter's steps: row 0 lights nothing, the last row everything
// (fill=rows says so explicitly). style=needle draws a needle instrument instead.
void drawMeter(QPainter &p, const ImageEntry &e, int, int row, const QRectF &f)
{
    if (e.option(QStringLiteral("style")) == u"needle") {
        drawNeedleMeter(p, e, row, f);
        return;
    }
    const bool vertical = f.height() >= f.width();
    const qreal length = vertical ? f.height() : f.width();
    const bool lit = e.option(QStringLiteral("state"), QStringLiteral("lit")) == u"lit";
    const bool gr = e.option(QStringLiteral("style")) == u"gr";
    int segments = e.option(QStringLiteral("segments")).toInt();
    if (segments <= 0)
        segments = std::max(1, int(length / 3.0));
    const qreal step = length / segments;
    const qreal gap = step >= 3.0 ? 1.0 : 0.0;
    p.fillRect(f, Palette::window);
    const int steps = e.grid.height() - 1;
    const int litSegments = steps > 0 ? (segments * row + steps / 2) / steps : segments;
    for (int s = 0; s < segments; ++s) {
        // s counts from the meter's rest end: the bottom (left) for levels, the top for gain reduction
        const qreal pos = qreal(s) / segments;
        QColor c = gr ? QColor(0xF0, 0x9A, 0x3A) : pos >= 0.9 ? Palette::hot : pos >= 0.7 ? Palette::warn : Palette::on;
        if (!lit || s >= litSegments)
            c = c.darker(350);
        QRectF seg;
        const qreal from = s * step, to = (s + 1) * step - gap;
        if (vertical) {
            seg = gr ? QRectF(f.left(), f.top() + from, f.width(), to - from)
                     : QRectF(f.left(), f.bottom() - to, f.width(), to - from);
        } else {
            seg = gr ? QRectF(f.right() - to, f.top(), to - from, f.height())
                     : QRectF(f.left() + from, f.top(), to - from, f.height());
        }
        p.fillRect(seg, c);
    }
}

// The words of a "|"-separated list; a word "pA..Bs" (A and B whole numbers, p and s any text)
// stands for pAs, p(A+1)s, … pBs (or downwards), so that a heading of 48 numbers reads "1..48"
// and 16 slot outputs "S1-1..16". A range of more than 4096 words stays one word as written.
QStringList expandWords(const QString &text)
{
    QStringList out;
    static const QRegularExpression range(QStringLiteral("^(.*?)([0-9]+)\\.\\.([0-9]+)(.*)$"));
    for (const QString &word : text.split(u'|')) {
        const QRegularExpressionMatch m = range.match(word);
        if (!m.hasMatch()) {
            out << word;
            continue;
        }
        const int from = m.captured(2).toInt(), to = m.captured(3).toInt();
        if (std::abs(to - from) >= 4096) {
            out << word;
            continue;
        }
        const int step = from <= to ? 1 : -1;
        for (int n = from; n != to + step; n += step)
            out << m.captured(1) + QString::number(n) + m.captured(4);
    }
    return out;
}

// One heading of a cell grid: "[@row ]x,y,thickness,cell,gap[/gap...]:WORDS". Cell i starts at
// x + Σ(cell + gap[j mod gaps]) over j < i (columns) or at y + the same sum (rows), so that the cells
// line up with a grid control's cells; word i is drawn in cell i. `row` limits the heading to one
// frame row of the image.
struct CellHeading
{
    int frameRow = -1;
    int x = 0, y = 0, thickness = 0, cell = 0;
    QList<int> gaps;
    QStringList words;
};

bool parseCellHeading(const QString &value, CellHeading &out)
{
    static const QRegularExpression re(
        QStringLiteral("^(?:@([0-9]+) )?(-?[0-9]+),(-?[0-9]+),([0-9]+),([0-9]+),([0-9]+(?:/[0-9]+)*):(.*)$"));
    const QRegularExpressionMatch m = re.match(value);
    if (!m.hasMatch())
        return false;
    out.frameRow = m.captured(1).isEmpty() ? -1 : m.captured(1).toInt();
    out.x = m.captured(2).toInt();
    out.y = m.captured(3).toInt();
    out.thickness = m.captured(4).toInt();
    out.cell = m.captured(5).toInt();
    for (const QString &g : m.captured(6).split(u'/'))
        out.gaps << g.toInt();
    out.words = expandWords(m.captured(7));
    return true;
}

// Draws the words of a heading into its cells: along x (`across`) or down y. Each cell gets a
// darker plate so that neighbouring numbers never run together, and the text is fitted to the
// cell (smaller type, never clipped letters).
void drawCellHeading(QPainter &p, const QRectF &f, const CellHeading &h, bool across, const QColor &ink)
{
    qreal at = across ? h.x : h.y;
    for (qsizetype i = 0; i < h.words.size(); ++i) {
        const QRectF cell = across ? QRectF(f.left() + at, f.top() + h.y, h.cell, h.thickness)
                                   : QRectF(f.left() + h.x, f.top() + at, h.thickness, h.cell);
        p.fillRect(cell, Palette::panel);
        const QString &word = h.words.at(i);
        const qreal size = across ? std::min<qreal>(h.thickness * 0.8, 9.0) : std::min<qreal>(h.cell * 0.8, 10.0);
        if (across && h.thickness >= 2 * h.cell) { // names over narrow, tall cells stand upright
            p.save();
            p.translate(cell.center());
            p.rotate(-90);
            const QRectF upright(-cell.height() / 2, -cell.width() / 2, cell.height(), cell.width());
            drawFittedText(p, upright, word, fontFor(QStringLiteral("sans"), false, std::min<qreal>(h.cell * 0.8, 10.0)),
                           Qt::AlignLeft, ink);
            p.restore();
        } else {
            drawFittedText(p, cell, word, fontFor(QStringLiteral("sans"), false, size), Qt::AlignHCenter, ink);
        }
        at += h.cell + h.gaps.at(i % h.gaps.size());
    }
}

// The send rows of a send composite's background: a heading band of `header` pixels, then groups
// of four rows (gap[k] pixels above group k) at a pitch of `pitch`; each row shows its send's name
// in the margin left of the bar (the group's first row brighter) and the bar's empty track, so that
// a send at its lowest level still reads as a send. columns=N repeats the rows across the width.
void drawSendRows(QPainter &p, const ImageEntry &e, const QRectF &f)
{
    const int sends = e.option(QStringLiteral("sends")).toInt();
    const int pitch = e.option(QStringLiteral("pitch"), QStringLiteral("8")).toInt();
    const int margin = e.option(QStringLiteral("margin"), QStringLiteral("9")).toInt();
    const int header = e.option(QStringLiteral("header"), QStringLiteral("0")).toInt();
    const int first = e.option(QStringLiteral("first"), QStringLiteral("1")).toInt();
    const int columns = std::max(1, e.option(QStringLiteral("columns"), QStringLiteral("1")).toInt());
    const QString prefix = e.option(QStringLiteral("prefix"));
    const QStringList names = e.words(QStringLiteral("names"));
    QStringList gaps = e.words(QStringLiteral("gaps"));
    if (gaps.isEmpty())
        gaps << QStringLiteral("0");
    QSize bar(26, 6);
    static const QRegularExpression sizeRe(QStringLiteral("^([0-9]+)x([0-9]+)$"));
    if (const auto m = sizeRe.match(e.option(QStringLiteral("bar"))); m.hasMatch())
        bar = QSize(m.captured(1).toInt(), m.captured(2).toInt());
    const qreal columnWidth = f.width() / columns;
    for (int column = 0; column < columns; ++column) {
        const qreal left = f.left() + column * columnWidth;
        qreal y = f.top() + header;
        for (int i = 0; i < sends; ++i) {
            const int group = i / 4;
            if (i % 4 == 0) {
                const int gap = wordAt(gaps, group).toInt();
                const qreal groupHeight = gap + 4 * pitch;
                // Every second group of four on a lighter ground, a line over each group.
                if (group % 2 == 1)
                    p.fillRect(QRectF(left + 1, y, columnWidth - 2, groupHeight), QColor(0x35, 0x38, 0x42));
                p.fillRect(QRectF(left + 1, y, columnWidth - 2, 1), Palette::line);
                y += gap;
            }
            const QString name = i < names.size() ? names.at(i) : prefix + QString::number(first + i);
            const QRectF label(left + 1, y + (bar.height() - pitch) / 2.0, margin - 1, pitch);
            drawFittedText(p, label, name, fontFor(QStringLiteral("sans"), i % 4 == 0, pitch),
                           Qt::AlignRight, i % 4 == 0 ? Palette::text : Palette::dimText);
            const QRectF track(left + margin, y, std::min<qreal>(bar.width(), columnWidth - margin - 1), bar.height());
            p.fillRect(track, Palette::disabledFill);
            p.setPen(QPen(Palette::panel, 1.0));
            p.setBrush(Qt::NoBrush);
            p.drawRect(track.adjusted(0.5, 0.5, -0.5, -0.5));
            y += pitch;
        }
    }
}

void drawBackground(QPainter &p, const ImageEntry &e, int, int row, const QRectF &f)
{
    QColor base = colorOption(e, QStringLiteral("color"), Palette::window);
    if (row > 0 && e.option(QStringLiteral("highlight")) != u"none") // further rows: highlighted states
        base = base.lighter(100 + 35 * row);
    p.fillRect(f, base);
    if (e.option(QStringLiteral("frame")) == u"on") {
        p.setPen(QPen(Palette::line, 1.0));
        p.setBrush(Qt::NoBrush);
        p.drawRect(f.adjusted(0.5, 0.5, -0.5, -0.5));
    }
    const QString heading = e.option(QStringLiteral("heading"));
    if (!heading.isEmpty()) {
        const int header = e.option(QStringLiteral("header")).toInt();
        const qreal band = std::min<qreal>(header > 0 ? header : 18.0, f.height());
        const QRectF top(f.left(), f.top(), f.width(), band);
        p.fillRect(top, Palette::panel);
        drawFittedText(p, top, heading, fontFor(QStringLiteral("big"), true, band * 0.7),
                       Qt::AlignHCenter, Palette::text);
    }
    if (e.option(QStringLiteral("sends")).toInt() > 0)
        drawSendRows(p, e, f);
    for (const QString &value : e.values(QStringLiteral("cols"))) {
        CellHeading h;
        if (parseCellHeading(value, h) && (h.frameRow < 0 || h.frameRow == row))
            drawCellHeading(p, f, h, true, Palette::text);
    }
    for (const QString &value : e.values(QStringLiteral("rows"))) {
        CellHeading h;
        if (parseCellHeading(value, h) && (h.frameRow < 0 || h.frameRow == row))
            drawCellHeading(p, f, h, false, Palette::text);
    }
    for (const QString &label : e.values(QStringLiteral("label"))) {
        const qsizetype colon = label.indexOf(u':');
        const QStringList nums = label.left(colon).split(u',');
        const QRectF r(f.left() + nums.at(0).toInt(), f.top() + nums.at(1).toInt(), nums.at(2).toInt(),
                       nums.at(3).toInt());
        drawFittedText(p, r, label.mid(colon + 1), fontFor(QStringLiteral("sans"), false, std::min(11.0, r.height() * 0.85)),
                       Qt::AlignHCenter, Palette::dimText);
    }
}

void drawText(QPainter &p, const ImageEntry &e, int column, int row, const QRectF &f)
{
    const QColor back(e.option(QStringLiteral("background")));
    if (back.isValid())
        p.fillRect(f, back);
    const QStringList colors = e.words(QStringLiteral("colors"));
    QColor ink(wordAt(colors, row));
    if (!ink.isValid())
        ink = row == 0 ? Palette::text : row == 1 ? Palette::on : Palette::dimText;
    const QStringList words = e.words(QStringLiteral("text"));
    // Words run over the frames row by row (one per row when there is one column).
    const QString word = wordAt(words, row * e.grid.width() + column);
    const QString align = e.option(QStringLiteral("align"), QStringLiteral("center"));
    const Qt::Alignment a = align == u"left" ? Qt::AlignLeft : align == u"right" ? Qt::AlignRight : Qt::AlignHCenter;
    const qreal size = e.option(QStringLiteral("size")).toDouble();
    drawFittedText(p, f, word,
                   fontFor(e.option(QStringLiteral("font"), QStringLiteral("sans")),
                           e.option(QStringLiteral("weight")) == u"bold",
                           size > 0 ? size : f.height() * 0.8),
                   a, ink);
}

// A note of the display font drawn as a figure: head, stem, flags, dot and triplet mark.
void drawNote(QPainter &p, const ImageEntry &e, int, int, const QRectF &f)
{
    const QColor ink = colorOption(e, QStringLiteral("color"), Palette::text);
    const int n = e.option(QStringLiteral("note")).toInt();
    p.setPen(QPen(ink, 1.2, Qt::SolidLine, Qt::FlatCap));
    p.setBrush(Qt::NoBrush);
    if (n < NS_Widgets::kFirstNote || n > NS_Widgets::kLastNote) {
        const qreal y = f.center().y(), w = 4.0, gap = 2.0, total = 4 * w + 3 * gap;
        for (int i = 0; i < 4; ++i) {
            const qreal x = f.center().x() - total / 2 + i * (w + gap);
            p.drawLine(QPointF(x, y), QPointF(x + w, y));
        }
        return;
    }
    const NS_Widgets::NoteValue v = NS_Widgets::kNoteValues[n];
    const qreal h = f.height();
    const qreal headW = h * 0.42, headH = h * 0.3;
    const bool triplet = v.triplet;
    const qreal width = headW + (v.dotted ? 4.0 : 0.0) + (triplet ? 6.0 : 0.0) + 3.0;
    const QPointF head(f.center().x() - width / 2 + headW / 2, f.bottom() - headH / 2 - 1.0);
    p.save();
    p.translate(head);
    p.rotate(-20);
    const bool filled = v.base >= NS_Widgets::NoteBase::Quarter;
    p.setBrush(filled ? QBrush(ink) : Qt::NoBrush);
    p.drawEllipse(QPointF(0, 0), headW / 2, headH / 2);
    p.restore();
    p.setBrush(Qt::NoBrush);
    if (v.base == NS_Widgets::NoteBase::Breve) { // the two-whole note: bars either side
        p.drawLine(QPointF(head.x() - headW / 2 - 1.5, head.y() - headH), QPointF(head.x() - headW / 2 - 1.5, head.y() + headH));
        p.drawLine(QPointF(head.x() + headW / 2 + 1.5, head.y() - headH), QPointF(head.x() + headW / 2 + 1.5, head.y() + headH));
    }
    const qreal stemX = head.x() + headW / 2 - 0.4;
    const qreal stemTop = f.top() + 1.0;
    if (v.base >= NS_Widgets::NoteBase::Half)
        p.drawLine(QPointF(stemX, head.y() - 0.5), QPointF(stemX, stemTop));
    const int flags = v.base >= NS_Widgets::NoteBase::Eighth ? int(v.base) - int(NS_Widgets::NoteBase::Quarter) : 0;
    for (int i = 0; i < flags; ++i) {
        const qreal y = stemTop + i * 2.5;
        p.drawLine(QPointF(stemX, y), QPointF(stemX + 3.5, y + 3.0));
    }
    qreal x = head.x() + headW / 2 + (flags ? 4.5 : 2.0);
    if (v.dotted) {
        p.setBrush(ink);
        p.drawEllipse(QPointF(x, head.y() - 0.5), 0.9, 0.9);
        p.setBrush(Qt::NoBrush);
        x += 3.0;
    }
    if (triplet) {
        QFont font = fontFor(QStringLiteral("sans"), true, h * 0.6);
        p.setFont(font);
        p.drawText(QRectF(x, f.top(), 8.0, h * 0.7), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("3"));
    }
}

} // namespace

void drawFrame(QPainter &painter, const ImageEntry &entry, int column, int row, const QRectF &frame)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    switch (entry.kind) {
    case ImageKind::Dial: drawDial(painter, entry, column, row, frame); break;
    case ImageKind::Fader: drawFader(painter, entry, column, row, frame); break;
    case ImageKind::Button: drawButton(painter, entry, column, row, frame); break;
    case ImageKind::Lamp: drawLamp(painter, entry, column, row, frame); break;
    case ImageKind::Meter: drawMeter(painter, entry, column, row, frame); break;
    case ImageKind::Background: drawBackground(painter, entry, column, row, frame); break;
    case ImageKind::Text: drawText(painter, entry, column, row, frame); break;
    case ImageKind::Note: drawNote(painter, entry, column, row, frame); break;
    }
    painter.restore();
}

} // namespace NS_Images
