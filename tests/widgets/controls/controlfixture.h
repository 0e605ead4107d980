// Helpers of the control tests: the console memory API made offline, parameter access and painted test images.
#pragma once

#include "../../console/memapi/apifixture.h"
#include "console/engine/librarymapnames_p.h"
#include "memapi/tparaminfo.h"

#include <QtCore/QBuffer>
#include <QtCore/QDataStream>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

namespace controltest {

namespace Lib = NS_LibMap;

// The console memory API through its factory, with the shell's doubles associated.
class ControlFixture : public apitest::ApiFixture
{
protected:
    void SetUp() override
    {
        apitest::ApiFixture::SetUp();
        associate();
    }
    int value(short e, short p, short c) { return api().MAPI_getIndParam(e, p, c, false); }
    HRes set(short e, short p, short c, int v)
    {
        return api().MAPI_setIndParam(e, p, c, v, api().MAPI_dirtyAllFlags(), IMemAPI::kPostNone);
    }
    int minimum(short e, short p, short c) { return api().MAPI_getIndParamMin(e, p, c); }
    int maximum(short e, short p, short c) { return api().MAPI_getIndParamMax(e, p, c); }
    int defaultOf(short e, short p, short c, bool alternate = false)
    {
        return api().MAPI_getIndParamDefault(e, p, c, alternate);
    }
    qsizetype undoCount() { return console().undoData().size(); }
    // The records of the newest undo step.
    QList<TParamInfo> newestUndoRecords()
    {
        QList<TParamInfo> records;
        if (console().undoData().isEmpty())
            return records;
        QDataStream in(console().undoData().last()->data());
        while (!in.atEnd()) {
            TParamInfoReader r(&in);
            if (in.status() != QDataStream::Ok)
                break;
            records.append(r);
        }
        return records;
    }
};

// The colour of cell (column, row) in gridImage: distinct for up to 6 columns and 64 rows.
inline QColor cellColour(int column, int row) { return QColor(40 * column + 10, 4 * row, 200); }

// A combined image of `columns` × `rows` cells of `cell` size, each filled with cellColour;
// `extra` adds a remainder on the right and at the bottom painted white.
inline QPixmap gridImage(int columns, int rows, QSize cell, QSize extra = QSize(0, 0))
{
    QImage image(columns * cell.width() + extra.width(), rows * cell.height() + extra.height(),
                 QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < rows; ++r)
            painter.fillRect(c * cell.width(), r * cell.height(), cell.width(), cell.height(), cellColour(c, r));
    painter.end();
    return QPixmap::fromImage(image);
}

// The colour of a widget's pixel as it draws itself now.
inline QColor pixelOf(QWidget &widget, QPoint at = {1, 1})
{
    return widget.grab().toImage().pixelColor(at);
}

} // namespace controltest
