// TDoubleBuffer: a widget base that shows a finished off-screen picture instead of drawing in its paint event.
#pragma once

#include <QtCore/QString>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

#include <utility>

// Base of controls that paint through a background picture (QWidget for T in this library). The
// control draws its look into a pixmap (renderOffscreen) whenever the look changes and hands it to
// updateErasePixmap; the paint event then only copies that pixmap, so a repaint never flickers.
// Without a picture, T paints as usual. GUI thread only.
template <class T>
class TDoubleBuffer : public T
{
public:
    explicit TDoubleBuffer(QWidget *parent = nullptr, const char *name = nullptr) : T(parent)
    {
        if (name)
            this->setObjectName(QString::fromLatin1(name));
    }
    ~TDoubleBuffer() override = default;

    // Takes `pixmap` as the widget's picture and schedules a repaint.
    void updateErasePixmap(const QPixmap &pixmap)
    {
        m_picture = pixmap;
        this->update();
    }
    const QPixmap &erasePixmap() const { return m_picture; }
    // Hands the picture over and leaves none (nothing is repainted): a control that draws the
    // next picture over this one gets it unshared, without a new allocation.
    QPixmap takeErasePixmap() { return std::exchange(m_picture, QPixmap()); }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        if (m_picture.isNull()) {
            T::paintEvent(event);
            return;
        }
        QPainter painter(this);
        painter.drawPixmap(0, 0, m_picture);
    }

private:
    QPixmap m_picture;
};
