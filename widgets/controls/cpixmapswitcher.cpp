// CPixmapSwitcher: frame size, frame choice, palette or direct painting, and tab presses.
#include "widgets/controls/cpixmapswitcher.h"

#include "widgets/controls/tcombinedimage.h"

#include "utilities/widgethelpers.h"

#include <QtCore/QEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPalette>

#include <algorithm>

CPixmapSwitcher::CPixmapSwitcher(QWidget *parent, const char *name) : QLabel(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    setScaledContents(false);
}

CPixmapSwitcher::~CPixmapSwitcher() = default;

void CPixmapSwitcher::updateDimensions()
{
    // A count below 1 would divide by zero; such a grid is taken as one row or column.
    if (m_image.width() > 0)
        setFixedSize(NS_Utilities::cellSize(m_image, QSize(std::max(1, m_categories), std::max(1, m_subImages))));
}

void CPixmapSwitcher::adjustParams() { updateDimensions(); }

void CPixmapSwitcher::setCombinedImage(const QPixmap &image)
{
    m_image = image;
    NS_Utilities::geometry_change(this);
}

void CPixmapSwitcher::setnSubImages(int count)
{
    if (count == m_subImages)
        return;
    m_subImages = count;
    adjustParams();
}

void CPixmapSwitcher::setnImageCategories(int count)
{
    if (count == m_categories)
        return;
    m_categories = count;
    adjustParams();
}

void CPixmapSwitcher::setUsesPalleteBitmap(bool on)
{
    m_usesPalette = on;
    adjustParams();
}

void CPixmapSwitcher::setTabArea(const QRect &area) { m_tabArea = area; }
void CPixmapSwitcher::setTabbed(bool on) { m_tabbed = on; }

void CPixmapSwitcher::installPaletteFrame()
{
    const int rows = std::max(1, m_subImages);
    // A frame row of the whole image width, at the image's own device-pixel ratio.
    QPixmap frame = NS_Utilities::createPixmap(NS_Utilities::cellSize(m_image, QSize(1, rows)),
                                               m_image.devicePixelRatio());
    if (frame.isNull())
        return;
    frame.fill(Qt::transparent); // a frame outside the rows stays empty
    {
        QPainter painter(&frame);
        NS_Utilities::drawPartialPixmap(painter, QPoint(0, m_current), m_image, QSize(1, rows));
    }
    QPalette shown = palette();
    shown.setBrush(backgroundRole(), QBrush(frame));
    setPalette(shown);
    setAutoFillBackground(true);
}

void CPixmapSwitcher::setCurrentImage(int n)
{
    if (n >= m_subImages || n == m_current)
        return;
    m_current = n;
    if (m_usesPalette)
        installPaletteFrame();
    else
        update();
    emit indexChanged(n);
}

void CPixmapSwitcher::toggleImage() { setCurrentImage(m_current + 1 < m_subImages ? m_current + 1 : 0); }

void CPixmapSwitcher::toggleVisible()
{
    if (isHidden())
        show();
    else
        hide();
}

bool CPixmapSwitcher::event(QEvent *event)
{
    const bool handled = QLabel::event(event);
    if (event->type() == QEvent::Polish)
        updateDimensions();
    return handled;
}

void CPixmapSwitcher::paintEvent(QPaintEvent *event)
{
    if (m_usesPalette) {
        QLabel::paintEvent(event);
        return;
    }
    if (m_image.width() <= 0 || m_current < 0 || m_current >= m_subImages)
        return;
    // The widget's fixed width clips the row to the first column.
    QPainter painter(this);
    NS_Utilities::drawPartialPixmap(painter, QPoint(0, m_current), m_image, QSize(1, std::max(1, m_subImages)));
}

void CPixmapSwitcher::mousePressEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    if (m_tabbed && m_subImages != 0 && m_tabArea.contains(at, true)) {
        const float tabWidth = std::max(0.1f, float(m_tabArea.right() - m_tabArea.left() + 1) / float(m_subImages));
        // Positive (the press is right of the area's left edge); beyond the tabs nothing is chosen,
        // and a quotient too large for an int never becomes one.
        const float tab = float(at.x() - m_tabArea.left()) / tabWidth;
        if (tab < float(m_subImages))
            setCurrentImage(int(tab));
    }
    QLabel::mousePressEvent(event);
}
