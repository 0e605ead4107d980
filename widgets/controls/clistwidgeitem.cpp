// CListWidgeItem: colours, grid lines, drop marks and the painting of a row's cells.
#include "widgets/controls/clistwidgeitem.h"

#include "widgets/controls/clistwidge.h"
#include "widgets/controls/clistwidge_p.h"

#include <QtCore/QStringList>

#include <algorithm>
#include <QtGui/QBrush>
#include <QtGui/QPainter>
#include <QtGui/QPen>
#include <QtGui/QPolygon>

// Rows start with no drag, drop or check-box flags. Inserting at index 0 puts the row first, so
// rows made in the order 3, 2, 1 show as 1, 2, 3.
CListWidgeItem::CListWidgeItem(int number, CListWidge *list)
    : QTreeWidgetItem(RowType), m_list(list), m_number(number)
{
    setFlags(flags() & ~(Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled | Qt::ItemIsUserCheckable));
    if (list)
        list->insertTopLevelItem(0, this);
}

// m_number stays 0. With a null other, the row is a free row that keeps the default colours.
CListWidgeItem::CListWidgeItem(const CListWidgeItem *other)
    : QTreeWidgetItem(RowType)
{
    setFlags(flags() & ~(Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled | Qt::ItemIsUserCheckable));
    if (!other)
        return;
    *this = *other;
    if (QTreeWidgetItem *parentItem = other->parent())
        parentItem->insertChild(0, this);
    else if (QTreeWidget *view = other->treeWidget())
        view->insertTopLevelItem(0, this);
}

CListWidgeItem::~CListWidgeItem() = default;

// Only CListWidgeItem's own fields are copied. QTreeWidgetItem's texts, flags and data stay as
// they were.
CListWidgeItem &CListWidgeItem::operator=(const CListWidgeItem &other)
{
    if (this == &other)
        return *this;
    m_list = other.m_list;
    m_normText = other.m_normText;
    m_normBack = other.m_normBack;
    m_selText = other.m_selText;
    m_selBack = other.m_selBack;
    colHoriLines = other.colHoriLines;
    colVertLines = other.colVertLines;
    iLineThick = other.iLineThick;
    bWide = other.bWide;
    bDummy = other.bDummy;
    return *this;
}

CListWidgeItem *CListWidgeItem::asRow(QTreeWidgetItem *item)
{
    // The type is checked before the static_cast, so a plain QTreeWidgetItem yields null instead
    // of a wrong cast.
    return item && item->type() == RowType ? static_cast<CListWidgeItem *>(item) : nullptr;
}

const CListWidgeItem *CListWidgeItem::asRow(const QTreeWidgetItem *item)
{
    return item && item->type() == RowType ? static_cast<const CListWidgeItem *>(item) : nullptr;
}

void CListWidgeItem::paintCell(QPainter *painter, const QPalette &, int column, int width, int)
{
    if (!painter)
        return;
    // The column's sub-column widths as ':'-separated texts. Without a list this is empty, and
    // only the background gets painted.
    const QString widths = m_list ? m_list->getSubWidths(unsigned(column)) : QString();
    const int h = m_height;
    const bool selected = isSelected();

    // The whole cell is filled in the selected or normal colour before anything else, even when
    // there are no sub-columns.
    drawMyBackground(*painter, QBrush(selected ? m_selBack : m_normBack, Qt::SolidPattern),
                     QRect(QPoint(0, 0), QPoint(width - 1, h - 1)));
    const QPen textPen(selected ? m_selText : m_normText, 0, Qt::SolidLine);
    if (widths.isEmpty())
        return;

    // Each sub-column takes the width of its own text in the row's mode, and x advances by it.
    // "40:60" puts cells at 0..39 and 40..99.
    const QStringList subs = widths.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    int x = 0;
    for (int j = 0; j < subs.size(); ++j) {
        const QString &sub = subs.at(j);
        const int w = NS_ListColumns::subColumnWidth(sub, bWide);
        const int x2 = x + w;
        // The whole text is read as a number so that drawMySurround can find the flag digit after
        // the point.
        drawMySurround(NS_ListColumns::leadingNumber(sub), *painter, x, 0, x2, h);
        // Spacer rows, and rows without a list, get only background and grid lines.
        if (!bDummy && m_list) {
            int alignment = Qt::AlignVCenter;
            if (m_list->TitleCentred(column, j))
                alignment |= Qt::AlignHCenter;
            // The data column asked of the subclass comes from the list, for this column and
            // sub-column.
            const int c = m_list->getRealColumn(column, j);
            if (isText(c, 0)) {
                const QString t = getText(c, 0);
                if (!t.isEmpty()) {
                    painter->setPen(textPen);
                    // The sub-column's own cell: x .. x + w - 1.
                    painter->drawText(QRect(QPoint(x, 0), QPoint(x2 - 1, h - 1)), alignment, t);
                }
            } else {
                const QPixmap picture = getPixmap(c, selected);
                // At most the sub-column's own width of the picture, in logical pixels; the source
                // rectangle is in the picture's device pixels.
                const qreal ratio = picture.devicePixelRatio();
                const QSizeF logical = picture.deviceIndependentSize();
                // Both sizes are clipped to the cell in logical pixels and scaled back for the
                // source. For example, a 48-wide picture at ratio 2 in a 30-wide sub-column draws
                // its left 60 device pixels into 30 logical ones.
                const qreal cw = std::min<qreal>(w, logical.width());
                const qreal ch = std::min<qreal>(h, logical.height());
                if (cw > 0 && ch > 0)
                    painter->drawPixmap(QRectF(x, 0, cw, ch), picture, QRectF(0, 0, cw * ratio, ch * ratio));
            }
        }
        x = x2;
    }

    // The drop mark is painted last, over the content. The replace triangle appears in column 0
    // only.
    switch (m_dropMark) {
    case eDragReplace:
        if (column == 0)
            AddReplaceGraphic(painter, 0, 0, width - 1, h - 1);
        break;
    case eDragInsertPrev:
        AddInsertPrevGraphic(column, painter, 0, 0, width, h);
        break;
    case eDragInsertPost:
        AddInsertPostGraphic(column, painter, 0, 0, width, h);
        break;
    case eDragNone:
        break;
    }
}

void CListWidgeItem::paintFocus(QPainter *, const QPalette &, const QRect &) {}

void CListWidgeItem::setHeight(int height)
{
    // An unchanged height sends nothing. Otherwise emitDataChanged makes the view ask data() again
    // for the size hint.
    if (height == m_height)
        return;
    m_height = height;
    emitDataChanged();
}

bool CListWidgeItem::doubleClicked(int, const QPoint &) { return false; }

void CListWidgeItem::setNorm(const QColor &text, const QColor &background)
{
    m_normText = text;
    m_normBack = background;
}

void CListWidgeItem::setSelectedCol(const QColor &text, const QColor &background)
{
    m_selText = text;
    m_selBack = background;
}

void CListWidgeItem::setDragLocation(enum_DragInsertReplace mark) { m_dropMark = mark; }

void CListWidgeItem::setDragEnabled(bool on) { setFlags(flags().setFlag(Qt::ItemIsDragEnabled, on)); }

void CListWidgeItem::repaint()
{
    QTreeWidget *view = treeWidget();
    if (!view)
        return;
    // An invalid rectangle means the row is not laid out, so nothing is updated.
    const QRect area = view->visualItemRect(this);
    if (area.isValid())
        view->viewport()->update(QRect(0, area.top(), view->viewport()->width(), area.height()));
}

QVariant CListWidgeItem::data(int column, int role) const
{
    // Only the height matters here; the width of 0 leaves column widths to the header.
    if (role == Qt::SizeHintRole)
        return QSize(0, m_height);
    return QTreeWidgetItem::data(column, role);
}

void CListWidgeItem::drawMyBackground(QPainter &painter, const QBrush &brush, const QRect &rect)
{
    painter.fillRect(rect, brush);
}

void CListWidgeItem::drawMySurround(double widthSpec, QPainter &painter, int x1, int y1, int x2, int y2)
{
    Q_UNUSED(y1);
    const int t = iLineThick;
    // For example, "8.25" has flag digit 2, so a divider is drawn at x2 - t, inside the
    // sub-column: with x2 = 40 and t = 1 it is at x = 39. The bottom line is always drawn.
    if (NS_ListColumns::flagDigit(widthSpec) & NS_ListColumns::kFlagDivider) {
        painter.setPen(QPen(colVertLines, t, Qt::SolidLine));
        painter.drawLine(x2 - t, 0, x2 - t, y2);
    }
    painter.setPen(QPen(colHoriLines, t, Qt::SolidLine));
    painter.drawLine(x1, y2 - t, x2, y2 - t);
}

void CListWidgeItem::AddReplaceGraphic(QPainter *painter, int, int, int right, int bottom)
{
    // A right-pointing triangle at the right edge. With right 99 and bottom 23 its points are
    // (94,4), (98,11), (94,19). The brush is reset afterwards so that later drawing is not filled.
    const QPolygon triangle({QPoint(right - 5, 4), QPoint(right - 1, bottom / 2), QPoint(right - 5, bottom - 4)});
    painter->setPen(QPen(m_selBack, 0, Qt::SolidLine));
    painter->setBrush(QBrush(m_selBack, Qt::SolidPattern));
    painter->drawPolygon(triangle);
    painter->setBrush(Qt::NoBrush);
}

void CListWidgeItem::AddInsertPrevGraphic(int column, QPainter *painter, int, int, int right, int)
{
    // Column 0 gets a short diagonal tick at its top-right corner; the other columns get a line
    // along the top edge.
    if (column == 0) {
        painter->setPen(QPen(m_selBack, 2, Qt::SolidLine));
        painter->drawLine(right - 5, 5, right, 0);
    } else {
        painter->setPen(QPen(m_selBack, 0, Qt::SolidLine));
        painter->drawLine(0, 0, right, 0);
    }
}

void CListWidgeItem::AddInsertPostGraphic(int column, QPainter *painter, int, int, int right, int height)
{
    // The mark's height: a height of 24 with a thickness of 1 gives y = 24.
    const int y = height - iLineThick + 1;
    if (column == 0) {
        painter->setPen(QPen(m_selBack, 2, Qt::SolidLine));
        painter->drawLine(right - 5, y - 5, right, y);
    } else {
        painter->setPen(QPen(m_selBack, 0, Qt::SolidLine));
        painter->drawLine(0, y, right, y);
    }
}
