// TLinkStatus: the status-bar text that shows the editor's link to the console.
#include "tlinkstatus.h"

#include <utility>

TLinkStatus::TLinkStatus(std::function<std::int32_t()> source, QWidget *parent)
    : QLabel(parent), m_source(std::move(source))
{
    setObjectName(QStringLiteral("linkStatus"));
    connect(&m_timer, &QTimer::timeout, this, &TLinkStatus::poll);
    m_timer.start(kPollMs);
    // The first state once the loop runs, so that a receiver connected now sees it.
    QTimer::singleShot(0, this, &TLinkStatus::poll);
}

QString TLinkStatus::textOf(std::int32_t state)
{
    switch (state) {
    case kMPLinkOnline: return QStringLiteral("Console: online");
    case kMPLinkNoPort: return QStringLiteral("Console: no port chosen");
    default: return QStringLiteral("Console: offline");
    }
}

void TLinkStatus::poll()
{
    const std::int32_t now = m_source ? m_source() : std::int32_t(kMPLinkOffline);
    if (now == m_state)
        return;
    m_state = now;
    setText(textOf(now));
    emit stateChanged(now);
}
