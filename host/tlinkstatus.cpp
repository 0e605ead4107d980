// TLinkStatus: the status-bar text that shows the editor's link to the console.
#include "tlinkstatus.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>

#include <utility>

TLinkStatus::TLinkStatus(std::function<TLinkReading()> source, QWidget *parent)
    : QLabel(parent), m_source(std::move(source))
{
    setObjectName(QStringLiteral("linkStatus"));
    connect(&m_timer, &QTimer::timeout, this, &TLinkStatus::tick);
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);
    // The first state once the loop runs, so that a receiver connected now sees it.
    QTimer::singleShot(0, this, &TLinkStatus::poll);
    poke();
}

TLinkStatus::~TLinkStatus()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

void TLinkStatus::poll()
{
    const TLinkReading now = m_source ? m_source() : TLinkReading();
    // No text: no editor to ask (before it opens, after it closes); the last text stays.
    if (now.text.isEmpty() || (now.state == m_reading.state && now.text == m_reading.text))
        return;
    m_reading = now;
    setText(now.text);
    emit stateChanged(now.state, now.text);
}

void TLinkStatus::poke()
{
    m_sincePoke.start();
    // The readings come from the loop each kPollMs, never inside whoever pokes (a session that is
    // opening its ports, a port's notification).
    if (!m_timer.isActive())
        m_timer.start(kPollMs);
}

void TLinkStatus::tick()
{
    poll();
    if (m_sincePoke.elapsed() >= kSettleMs)
        m_timer.stop();
}

bool TLinkStatus::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyRelease:
    case QEvent::MouseButtonRelease:
        poke();
        break;
    default:
        break;
    }
    return QLabel::eventFilter(watched, event);
}
