// TCombinedImage and the off-screen picture of a control.
#include "widgets/controls/tcombinedimage.h"

#include "utilities/widgethelpers.h"

#include <QtCore/QDebug>
#include <QtGui/QPainter>

bool TCombinedImage::loadPixmap(const QString &name)
{
    m_pixmap = NS_Utilities::loadPixmap(name);
    if (m_pixmap.isNull()) {
        qCWarning(lcWidgets) << "no image named" << name;
        return false;
    }
    return true;
}

bool TCombinedImage::isUsable() const
{
    // Both counts and both pixmap sides are tested, so frameSize and frame never divide by zero.
    return m_rows > 0 && m_columns > 0 && m_pixmap.width() > 0 && m_pixmap.height() > 0;
}

QSize TCombinedImage::frameSize() const
{
    if (!isUsable())
        return {};
    return NS_Utilities::cellSize(m_pixmap, QSize(m_columns, m_rows));
}

QPixmap TCombinedImage::frame(int column, int row) const
{
    if (!isUsable() || column < 0 || column >= m_columns || row < 0 || row >= m_rows)
        return {};
    // Cut in the image's own pixels; the copy keeps its device-pixel ratio.
    const int w = m_pixmap.width() / m_columns, h = m_pixmap.height() / m_rows;
    // For example, a 120×90 pixmap with 3 columns and 2 rows gives 40×45 cuts, and frame (2, 1)
    // starts at (80, 45).
    QPixmap cut = m_pixmap.copy(column * w, row * h, w, h);
    cut.setDevicePixelRatio(m_pixmap.devicePixelRatio());
    return cut;
}

void TCombinedImage::polish(QWidget *widget)
{
    // With one column only column 0 exists, so a category set earlier is reset here rather than
    // drawing nothing.
    if (m_columns == 1)
        m_category = 0;
    // frameSize is logical, so a plain strip and an @2x strip give the widget the same size.
    if (widget && isUsable())
        widget->setFixedSize(frameSize());
}

void TCombinedImage::drawFrame(QPainter &painter, int row, QPoint at) const
{
    // The helper does not test the column; a column past the grid would draw a neighbour's remainder.
    if (!isUsable() || m_category < 0 || m_category >= m_columns)
        return;
    // The cell and the grid are both passed in x, y order: (category, row) and (columns, rows).
    NS_Utilities::drawPartialPixmap(painter, QPoint(m_category, row), m_pixmap, QSize(m_columns, m_rows), &at);
}

void TCombinedImage::draw(QPainter &painter, int valueRow, bool enabled, QPoint at) const
{
    if (enabled) {
        drawFrame(painter, valueRow, at);
        return;
    }
    if (m_disabledRow >= 0) {
        drawFrame(painter, m_disabledRow, at);
        return;
    }
    // frame() answers null for a row outside the grid, so an out-of-range value row draws nothing
    // here.
    const QPixmap source = frame(0, valueRow);
    if (!source.isNull())
        painter.drawImage(at, NS_Utilities::dimmedGrey(source));
}

QBitmap TCombinedImage::topLeftMask() const
{
    const QPixmap first = frame(0, 0);
    if (first.isNull())
        return {};
    // A widget mask is in logical pixels: the mask of an @2x frame is taken down to the frame size.
    QImage mask = first.toImage().createHeuristicMask(true);
    if (mask.size() != frameSize())
        mask = mask.scaled(frameSize(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    mask.setDevicePixelRatio(1.0);
    return QBitmap::fromImage(mask);
}

QPixmap renderOffscreen(QWidget *widget, const std::function<void(QPainter &)> &primitive)
{
    // An empty widget gets a null pixmap instead of a zero-sized paint device.
    if (!widget || widget->width() <= 0 || widget->height() <= 0)
        return {};
    QPixmap picture = NS_Utilities::createPixmap(widget->size(), widget->devicePixelRatioF());
    // The primitive may paint only parts of the widget, so the whole pixmap is filled first.
    picture.fill(widget->palette().color(widget->backgroundRole()));
    QPainter painter(&picture);
    painter.setFont(widget->font());
    painter.setPen(widget->palette().color(widget->foregroundRole()));
    painter.setBackground(widget->palette().brush(widget->backgroundRole()));
    if (primitive)
        primitive(painter);
    // Painting is finished before the pixmap is handed out.
    painter.end();
    return picture;
}
