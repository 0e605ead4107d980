// CAnimMenu: the sliding menu frame.
#include "widgets/controls/canimmenu.h"

#include <QtCore/QTimer>
#include <QtGui/QPainter>

namespace {

// The rows first … first + count − 1 of `image` (logical rows; an @2x image is cut in device pixels).
QRectF logicalRows(const QPixmap &image, int first, int count)
{
    // Only the vertical extent is scaled. At ratio 2, first 3 and count 5, the cut is device rows
    // 6 to 15, across the image's full device width.
    const qreal ratio = image.devicePixelRatio();
    return {0.0, first * ratio, image.width() * 1.0, count * ratio};
}

} // namespace

CAnimMenu::CAnimMenu(QWidget *parent, const char *name) : QFrame(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    // The frame paints every pixel.
    setAttribute(Qt::WA_OpaquePaintEvent);
    emit showMenu(false);
}

CAnimMenu::~CAnimMenu() = default;

// False before the first startAnimation, because the timer is created there, and false again once
// animProc stops it.
bool CAnimMenu::animating() const { return m_timer && m_timer->isActive(); }

void CAnimMenu::setAnimStatus(AnimWindowStatus state)
{
    m_state = state;
    emit stateChanged(state);
}

void CAnimMenu::takeSize(const QPixmap &image)
{
    // A null image leaves the size as it is. The size is logical, so a 200×100 device-pixel image
    // at ratio 2 fixes the frame at 100×50.
    if (!image.isNull())
        setFixedSize(image.deviceIndependentSize().toSize());
}

void CAnimMenu::setCloseImage(const QPixmap &image)
{
    m_close = image;
    takeSize(image);
    update();
}

void CAnimMenu::setMoveImage(const QPixmap &image)
{
    m_move = image;
    takeSize(image);
    update();
}

void CAnimMenu::setOpenImage(const QPixmap &image)
{
    m_open = image;
    takeSize(image);
    update();
}

void CAnimMenu::startAnimation()
{
    if (!m_timer) {
        m_timer = new QTimer(this);
        connect(m_timer, &QTimer::timeout, this, &CAnimMenu::animProc);
    }
    // Restarting an active timer only resets its interval; the state switch below acts on Open and
    // Closed alone.
    m_timer->start(kTickMs);
    if (m_state == Open) {
        emit showMenu(false);
        setAnimStatus(Closing);
    } else if (m_state == Closed) {
        setAnimStatus(Opening);
    }
}

void CAnimMenu::animProc()
{
    // Opening from 0 in a 100-row frame: offsets 2 to 100 still pass the check, and tick 51
    // reaches 102 and ends the slide after about one second.
    m_offset += m_state == Opening ? kStep : -kStep;
    // The offset is not clamped at the end, so a closing slide that starts from 102 takes 51 ticks
    // to reach 0.
    if (m_offset > height() || m_offset <= 0) {
        if (m_timer)
            m_timer->stop();
        if (m_state == Opening)
            setAnimStatus(Open);
        else if (m_state == Closing)
            setAnimStatus(Closed);
        // The state is settled before this repaint, so paintEvent takes its not-animating branch
        // and shows the open or closed image.
        update();
        if (m_state == Open)
            emit showMenu(true);
        return;
    }
    update();
}

void CAnimMenu::setOpen(bool open)
{
    // Full length is the closed image's logical height, so a later closing slide starts fully
    // rolled down. With no closed image the offset is 0, and a closing slide ends on its first
    // tick.
    m_offset = open ? int(m_close.deviceIndependentSize().height()) : 0;
    setAnimStatus(open ? Open : Closed);
    emit showMenu(open);
    update();
}

void CAnimMenu::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Because of the opaque-paint attribute Qt does not erase first; this fill covers whatever the
    // images leave.
    painter.fillRect(rect(), palette().window());
    if (!animating()) {
        const QPixmap &image = m_state == Open ? m_open : m_close;
        if (!image.isNull())
            painter.drawPixmap(0, 0, image);
        return;
    }
    // The moving image's last `offset` rows at the top, the closed image below them.
    const int shown = std::max(0, m_offset);
    if (!m_move.isNull()) {
        const int moveHeight = int(m_move.deviceIndependentSize().height());
        // A moving image 80 rows high at offset 30 puts its rows 50 to 79 into rows 0 to 29. Past
        // offset 80 the whole image shows.
        const int rows = std::min(shown, moveHeight);
        painter.drawPixmap(QRectF(0, 0, m_move.deviceIndependentSize().width(), rows), m_move,
                           logicalRows(m_move, moveHeight - rows, rows));
    }
    if (!m_close.isNull()) {
        const int closeHeight = int(m_close.deviceIndependentSize().height());
        // The closed image stays in place and only its first `shown` rows are skipped: height 100
        // at offset 30 draws its rows 30 to 99 at rows 30 to 99.
        if (shown < closeHeight)
            painter.drawPixmap(QRectF(0, shown, m_close.deviceIndependentSize().width(), closeHeight - shown), m_close,
                               logicalRows(m_close, shown, closeHeight - shown));
    }
}
