// TCombinedImage: a film strip of equally sized frames that controls draw themselves from; geometry_change, rootObjectOfClass, renderOffscreen.
#pragma once

#include "widgets/widgets_global.h"

#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QSize>
#include <QtGui/QBitmap>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

#include <functional>

class QPainter;

// One pixmap cut into a grid of `columns` (image categories) by `rows` (sub-images) frames, each
// image width / columns wide and image height / rows high (integer division: a remainder on the
// right or at the bottom is never drawn). Rows are a control's states or positions, columns its
// variants (normal and focused, or what a window selects). Holds the current column and the row of
// the disabled frame (-1: none). A value type; GUI thread only (QPixmap).
class KALO_WIDGETS_EXPORT TCombinedImage
{
public:
    TCombinedImage() = default;

    const QPixmap &pixmap() const { return m_pixmap; }
    void setPixmap(const QPixmap &pixmap) { m_pixmap = pixmap; }
    // The image of that exact (case-sensitive) name from the images every library shares
    // (NS_Utilities::loadPixmap). An unknown name leaves no image (nothing is drawn), logs a
    // warning and answers false.
    bool loadPixmap(const QString &name);
    // nImageCategories and nSubImages; stored as given.
    int columns() const { return m_columns; }
    void setColumns(int columns) { m_columns = columns; }
    int rows() const { return m_rows; }
    void setRows(int rows) { m_rows = rows; }
    // The column drawn. Stored as given; a column outside 0 … columns − 1 draws nothing.
    int category() const { return m_category; }
    void setCategory(int column) { m_category = column; }
    // The row of the disabled frame, or -1 when the disabled look is the grey copy of the value's frame.
    int disabledRow() const { return m_disabledRow; }
    void setDisabledRow(int row) { m_disabledRow = row; }

    // Rows and columns are positive and the image is not empty.
    bool isUsable() const;
    // The size of one frame in logical pixels (the same for a plain and an @2x image); empty when not usable.
    QSize frameSize() const;
    // The frame (column, row) as a pixmap of its own; null outside the grid or when not usable.
    QPixmap frame(int column, int row) const;

    // Fixes the widget's size to one frame when usable (a control is always one frame large,
    // whatever its form said); with a single column the current column becomes 0.
    void polish(QWidget *widget);
    // Draws frame (current column, row) with its top-left corner at `at`. Nothing for a row or
    // column outside the grid or an unusable image.
    void drawFrame(QPainter &painter, int row, QPoint at = {}) const;
    // The control's look for the value shown in `valueRow`: enabled, that frame; disabled, the
    // disabled row of the current column, or without one the dimmed grey copy (NS_Utilities::dimmedGrey)
    // of the value's frame taken from column 0 (whatever column is current).
    void draw(QPainter &painter, int valueRow, bool enabled, QPoint at = {}) const;
    // The heuristic mask of frame (0, 0), for controls drawn transparent; null when not usable.
    QBitmap topLeftMask() const;

private:
    QPixmap m_pixmap;
    int m_columns = 1;
    int m_rows = 1;
    int m_category = 0;
    int m_disabledRow = -1;
};

namespace NS_Utilities {

// GUI thread. After a control's image, frame counts or column changed: false for a null or
// invisible widget; otherwise schedules a repaint and answers true.
template <class T>
bool geometry_change(T *widget)
{
    if (!widget || !widget->isVisible())
        return false;
    widget->update();
    return true;
}

} // namespace NS_Utilities

// GUI thread. The widget itself or its nearest ancestor that is a T (dynamic cast), else null.
// With T = IEditorExtensions it finds the editor window that contains a control.
template <class T>
QWidget *rootObjectOfClass(QWidget *widget)
{
    for (QWidget *w = widget; w; w = w->parentWidget())
        if (dynamic_cast<T *>(w))
            return w;
    return nullptr;
}

// GUI thread. The off-screen picture of a control: a pixmap of the widget's logical size at the
// widget's device-pixel ratio (sharp on a high-density screen), filled with its background colour, drawn by `primitive` with a painter that has the widget's font and text pen.
// A control keeps it and shows it from its paint event, so that a repaint never flickers.
KALO_WIDGETS_EXPORT QPixmap renderOffscreen(QWidget *widget, const std::function<void(QPainter &)> &primitive);
