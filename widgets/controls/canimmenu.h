// CAnimMenu: a frame that slides a menu open and closed, drawn from a closed, a moving and an open image.
#pragma once

#include "widgets/widgets_global.h"

#include <QtGui/QPixmap>
#include <QtWidgets/QFrame>

class QTimer;

// A frame that shows a closed image, an open image, and during a slide a moving image that rolls
// down over the closed one two rows per tick of its 20 ms timer. Its owner shows the real menu on
// showMenu(true), which comes when an opening slide has finished or from setOpen(true). The last
// non-null image set fixes the frame's size. GUI thread only.
class KALO_WIDGETS_EXPORT CAnimMenu : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(QPixmap closeImage READ closeImage WRITE setCloseImage)
    Q_PROPERTY(QPixmap moveImage READ moveImage WRITE setMoveImage)
    Q_PROPERTY(QPixmap openImage READ openImage WRITE setOpenImage)

public:
    enum AnimWindowStatus { Closed = 0, Opening = 1, Open = 2, Closing = 3 };
    Q_ENUM(AnimWindowStatus)

    static constexpr int kTickMs = 20;
    static constexpr int kStep = 2;

    explicit CAnimMenu(QWidget *parent = nullptr, const char *name = nullptr);
    ~CAnimMenu() override;

    const QPixmap &closeImage() const { return m_close; }
    const QPixmap &moveImage() const { return m_move; }
    const QPixmap &openImage() const { return m_open; }
    AnimWindowStatus animStatus() const { return m_state; }
    int offset() const { return m_offset; }
    // The slide's timer: null before the first startAnimation.
    QTimer *animationTimer() const { return m_timer; }
    bool animating() const;
    // Stores the state and emits stateChanged with it.
    void setAnimStatus(AnimWindowStatus state);

public slots:
    void setCloseImage(const QPixmap &image);
    void setMoveImage(const QPixmap &image);
    void setOpenImage(const QPixmap &image);
    // (Re)starts the 20 ms timer; an open menu starts closing (showMenu(false)), a closed one
    // opening; a slide in progress keeps its direction.
    void startAnimation();
    // Jumps to open or closed without a slide; emits stateChanged and showMenu(open).
    void setOpen(bool open);

signals:
    void stateChanged(CAnimMenu::AnimWindowStatus state);
    void showMenu(bool show);

protected slots:
    // One tick: two rows further; at the end the timer stops and the state settles.
    void animProc();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void takeSize(const QPixmap &image);

    QPixmap m_close;
    QPixmap m_move;
    QPixmap m_open;
    QTimer *m_timer = nullptr;
    int m_offset = 0;
    AnimWindowStatus m_state = Closed;
};
