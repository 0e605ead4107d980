// NS_Utilities::CGridLayout: placing generated widgets line by line in a frame.
#include "utilities/cgridlayout.h"

#include <QtWidgets/QFrame>

namespace NS_Utilities {

// The parent becomes the owner of this object.
CGridLayout::CGridLayout(QObject *parent)
    : QObject(parent)
{
}

CGridLayout::~CGridLayout() = default;

QFrame *CGridLayout::createGroup(QWidget *parent)
{
    // A null parent falls back to this object's parent when that parent is a widget; otherwise the
    // frame is created without a parent.
    if (!parent)
        parent = qobject_cast<QWidget *>(this->parent());
    return createGroup(parent, m_position, m_userValue, m_count, m_perLine, m_hSpacing,
                       m_vSpacing, m_rowMajor, m_start);
}

QFrame *CGridLayout::createGroup(QWidget *parent, const QPoint &position, int userValue,
                                 int count, int perLine, int hSpacing, int vSpacing,
                                 bool rowMajor, const QPoint &start)
{
    auto *frame = new QFrame(parent);
    frame->setFrameShape(QFrame::NoFrame);
    frame->setFrameShadow(QFrame::Plain);
    frame->setLineWidth(0);

    // A perLine below 1 becomes count (or 1 when count is not positive), so every widget shares
    // one line.
    if (perLine < 1)
        perLine = count > 0 ? count : 1;

    QPoint cursor = start;
    int lastW = 0;
    int lastH = 0;
    QPoint lastAt = start; // where the last widget was placed
    int extent = 0;
    // The extent is the line's length along its direction, fixed by the first completed line; e.g.
    // row-major, perLine 3, widgets 40 wide, hSpacing 5, start x 0: the third widget sits at x 90,
    // so the extent is 130.
    bool lineCompleted = false;
    for (int index = 1; index <= count; ++index) {
        QWidget *widget = createWidget(frame, cursor, index, userValue);
        emit widgetCreated(widget);
        // The cursor is not moved for a null widget, so no room is taken for it.
        if (!widget)
            continue;
        lastW = widget->width();
        lastH = widget->height();
        lastAt = cursor;
        // Every perLine-th index ends a line: the cursor moves on by the last widget's height
        // (row-major) or width, plus spacing, and goes back to the start of the line.
        if (index % perLine == 0) {
            if (!lineCompleted) {
                extent = rowMajor ? cursor.x() + lastW : cursor.y() + lastH;
                lineCompleted = true;
            }
            // After the last widget the cursor stays on its line, so the frame size below counts
            // no empty line.
            if (index != count) {
                if (rowMajor) {
                    cursor.ry() += lastH + vSpacing;
                    cursor.setX(start.x());
                } else {
                    cursor.rx() += lastW + hSpacing;
                    cursor.setY(start.y());
                }
            }
        } else if (rowMajor) {
            cursor.rx() += lastW + hSpacing;
        } else {
            cursor.ry() += lastH + vSpacing;
        }
    }
    // Without a complete line the extent ends at the last widget (the cursor has already moved
    // past it).
    if (!lineCompleted)
        extent = rowMajor ? lastAt.x() + lastW : lastAt.y() + lastH;

    // The cross size is the cursor on the last line plus the last widget's size; e.g. rows at y 0
    // and 25 of widgets 20 high give a height of 45.
    if (rowMajor)
        frame->setGeometry(position.x(), position.y(), extent, cursor.y() + lastH);
    else
        frame->setGeometry(position.x(), position.y(), cursor.x() + lastW, extent);
    return frame;
}

} // namespace NS_Utilities
