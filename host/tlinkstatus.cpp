// TLinkStatus: the status-bar text that shows the editor's link to the console.
#include "tlinkstatus.h"

#include <utility>

TLinkStatus::TLinkStatus(std::function<TLinkReading()> source, QWidget *parent)
    : QLabel(parent), m_source(std::move(source))
{
    setObjectName(QStringLiteral("linkStatus"));
    connect(&m_timer, &QTimer::timeout, this, &TLinkStatus::poll);
    m_timer.start(kPollMs);
    // The first state once the loop runs, so that a receiver connected now sees it.
    QTimer::singleShot(0, this, &TLinkStatus::poll);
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
