// Small helpers of the forms built by constructors: colours, background pictures, pictures by name and the widget tree of a table.
#pragma once

#include "utilities/widgethelpers.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QRect>
#include <QtGui/QColor>
#include <QtGui/QFontInfo>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPalette>
#include <QtGui/QPixmap>
#include <QtWidgets/QLabel>
#include <QtWidgets/QWidget>

#include <deque>
#include <vector>

namespace NSFormHelpers {

// The picture `name` from the application-wide picture lookup.
inline QPixmap image(const char *name) { return NS_Utilities::loadPixmap(QString::fromLatin1(name)); }

// Text colour for window text, text and button text; background for window, base and button.
inline void setColours(QWidget *w, const QColor &text, const QColor &background)
{
    QPalette palette = w->palette();
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, text);
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button})
        palette.setColor(role, background);
    w->setPalette(palette);
}

// Text colour for window text, text and button text.
inline void setTextColour(QWidget *w, const QColor &text)
{
    QPalette palette = w->palette();
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, text);
    w->setPalette(palette);
}

// Shows `text` in `label` in the label's own font, or, where that is wider than the label, in the
// largest smaller size (down to 6 pixels) that fits, elided beyond that; a text that does not show
// whole at the label's own size has itself as tool tip. The label's own font is the one it had at
// the first call.
inline void setFittedText(QLabel *label, const QString &text)
{
    QVariant base = label->property("kaloOwnFont");
    if (!base.isValid()) {
        base = label->font();
        label->setProperty("kaloOwnFont", base);
    }
    QFont font = base.value<QFont>();
    const int indent = label->indent() > 0 ? label->indent() : 0;
    const qreal room = label->contentsRect().width() - indent - label->margin() * 2;
    int size = QFontInfo(font).pixelSize();
    while (size > 6 && QFontMetricsF(font).horizontalAdvance(text) > room)
        font.setPixelSize(--size);
    const bool whole = QFontMetricsF(font).horizontalAdvance(text) <= room;
    label->setFont(font);
    label->setText(whole ? text : QFontMetricsF(font).elidedText(text, Qt::ElideRight, room));
    label->setToolTip(font == base.value<QFont>() ? QString() : text);
}

// Draws `pixmap` as the widget's background.
inline void setBackgroundPixmap(QWidget *w, const QPixmap &pixmap)
{
    QPalette palette = w->palette();
    palette.setBrush(QPalette::Window, pixmap);
    w->setPalette(palette);
    w->setAutoFillBackground(true);
}

// The part of a form table's row that every form has: the widget's name, class, parent row (null:
// the window) and geometry; its picture, with `frames` rows for a film strip; the form's own flags;
// a boolean clip value; its named address (null: none). `Row` is the form's row, derived from this
// one, and `Kind` its class enumeration; the setters answer the row so that calls chain.
template <class Row, class Kind>
struct FormRow
{
    const char *name = nullptr;
    Kind cls{};
    const char *parent = nullptr;
    QRect geometry;
    const char *image = nullptr;
    int frames = 0;
    unsigned flags = 0;
    int clip = 0;
    const char *address = nullptr;

    // A row with everything else unset.
    static Row make(const char *name, Kind cls, const char *parent, QRect geometry)
    {
        Row row;
        row.name = name;
        row.cls = cls;
        row.parent = parent;
        row.geometry = geometry;
        return row;
    }
    Row &img(const char *i, int n = 0) { image = i; frames = n; return self(); }
    Row &f(unsigned fl) { flags |= fl; return self(); }
    Row &boolClip(int k) { clip = k; return self(); }
    Row &addr(const char *a) { address = a; return self(); }

private:
    Row &self() { return static_cast<Row &>(*this); }
};

// A copy of `text` that lives as long as the module, for the names that a table's rows make at
// run time and point to. GUI thread.
inline const char *stableName(const QByteArray &text)
{
    static std::deque<QByteArray> names;
    names.push_back(text);
    return names.back().constData();
}

// Makes the widgets of a form table in row order: a row's parent is the widget of the earlier row
// that its `parent` names, or `window` for none; each widget `create(row, parent)` makes takes the
// row's `name` and `geometry` and is appended to `made`. Answers the widgets by name. GUI thread.
template <class Row, class Create>
QHash<QByteArray, QWidget *> buildRows(const std::vector<Row> &rows, QWidget *window, QList<QWidget *> &made,
                                       Create create)
{
    QHash<QByteArray, QWidget *> byName;
    for (const Row &r : rows) {
        QWidget *parent = r.parent ? byName.value(QByteArray(r.parent)) : window;
        QWidget *w = create(r, parent);
        w->setObjectName(QLatin1String(r.name));
        w->setGeometry(r.geometry);
        byName.insert(QByteArray(r.name), w);
        made.append(w);
    }
    return byName;
}

} // namespace NSFormHelpers
