// TMIDIPortWatcher: re-reads the port lists on a timer and reports ports that come and go.
#pragma once

#include "transport/tmidiportlist.h"
#include "transport/transport_global.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QTimer>

// Lives on the thread it was created on (it needs that thread's event loop for the timer);
// every operation is called there and every signal is emitted there.
class KALO_TRANSPORT_EXPORT TMIDIPortWatcher : public QObject
{
    Q_OBJECT

public:
    // Reads the lists once at construction (no signals for that first reading), then every
    // `intervalMs` milliseconds (no timer for 0 or less: call refresh()).
    explicit TMIDIPortWatcher(TMIDIApi api, int intervalMs = 1000, QObject *parent = nullptr);
    ~TMIDIPortWatcher() override;

    TMIDIApi api() const;
    int interval() const;
    void setInterval(int intervalMs);

    // The ports of the last reading.
    QList<TMIDIPortEntry> ports(TMIDIDirection direction) const;
    // The entry of the last reading with this identity; index -1 when the port is not listed.
    TMIDIPortEntry find(const QUuid &identity, TMIDIDirection direction) const;

public Q_SLOTS:
    // Reads both lists now. Emits portRemoved for each port gone, then portAdded for each new
    // one (by identity), then portsChanged once when anything differs, a renumbered port
    // included. Nothing is emitted when the lists are the same.
    void refresh();

Q_SIGNALS:
    void portAdded(const TMIDIPortEntry &entry);
    void portRemoved(const TMIDIPortEntry &entry);
    void portsChanged();

private:
    Q_DISABLE_COPY(TMIDIPortWatcher)

    TMIDIPortList m_list;
    QList<TMIDIPortEntry> m_inputs;
    QList<TMIDIPortEntry> m_outputs;
    QTimer m_timer;
};
