// TMIDIPortWatcher: re-reads the port lists on a timer and reports ports that come and go.
#include "transport/tmidiportwatcher.h"

#include <utility>

static bool contains(const QList<TMIDIPortEntry> &entries, const QUuid &identity)
{
    for (const TMIDIPortEntry &entry : entries)
        if (entry.identity == identity)
            return true;
    return false;
}

TMIDIPortWatcher::TMIDIPortWatcher(TMIDIApi api, int intervalMs, QObject *parent)
    : QObject(parent), m_list(api)
{
    m_inputs = m_list.ports(TMIDIDirection::Input);
    m_outputs = m_list.ports(TMIDIDirection::Output);
    connect(&m_timer, &QTimer::timeout, this, &TMIDIPortWatcher::refresh);
    setInterval(intervalMs);
}

TMIDIPortWatcher::~TMIDIPortWatcher() = default;

TMIDIApi TMIDIPortWatcher::api() const
{
    return m_list.api();
}

int TMIDIPortWatcher::interval() const
{
    return m_timer.isActive() ? m_timer.interval() : 0;
}

void TMIDIPortWatcher::setInterval(int intervalMs)
{
    if (intervalMs > 0)
        m_timer.start(intervalMs);
    else
        m_timer.stop();
}

QList<TMIDIPortEntry> TMIDIPortWatcher::ports(TMIDIDirection direction) const
{
    return direction == TMIDIDirection::Input ? m_inputs : m_outputs;
}

TMIDIPortEntry TMIDIPortWatcher::find(const QUuid &identity, TMIDIDirection direction) const
{
    for (const TMIDIPortEntry &entry : ports(direction))
        if (entry.identity == identity)
            return entry;
    return {identity, QString(), direction, -1};
}

void TMIDIPortWatcher::refresh()
{
    const QList<TMIDIPortEntry> inputs = m_list.ports(TMIDIDirection::Input);
    const QList<TMIDIPortEntry> outputs = m_list.ports(TMIDIDirection::Output);
    if (inputs == m_inputs && outputs == m_outputs)
        return;
    const QList<TMIDIPortEntry> oldInputs = std::exchange(m_inputs, inputs);
    const QList<TMIDIPortEntry> oldOutputs = std::exchange(m_outputs, outputs);
    // The lists are replaced before any signal, so a receiver that asks sees the new state.
    for (const TMIDIPortEntry &entry : oldInputs)
        if (!contains(inputs, entry.identity))
            Q_EMIT portRemoved(entry);
    for (const TMIDIPortEntry &entry : oldOutputs)
        if (!contains(outputs, entry.identity))
            Q_EMIT portRemoved(entry);
    for (const TMIDIPortEntry &entry : inputs)
        if (!contains(oldInputs, entry.identity))
            Q_EMIT portAdded(entry);
    for (const TMIDIPortEntry &entry : outputs)
        if (!contains(oldOutputs, entry.identity))
            Q_EMIT portAdded(entry);
    Q_EMIT portsChanged();
}
