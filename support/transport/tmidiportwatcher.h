// TMIDIPortWatcher: the MIDI port lists as the MIDI system announces them, handed to one thread as signals.
#pragma once

#include "transport/tmidiportlist.h"
#include "transport/transport_global.h"

#include <QtCore/QList>
#include <QtCore/QObject>

#include <memory>

// The lists come from one client of the MIDI system per process and system, kept open for the
// life of the process on a thread of its own: on JACK a client told of every port that is
// registered, unregistered or renamed; on ALSA a sequencer client subscribed to the system's
// announcements. That thread reads the lists again only when it is told of a change (or asked
// with refresh()); without a JACK server it tries to reach one every few seconds. No call of this
// class waits on the MIDI system: a server that stalls holds up that thread only.
//
// Thread: a watcher lives on the thread it was created on; every operation is called there and
// every signal is emitted there (the reading is handed over as a queued call).
class KALO_TRANSPORT_EXPORT TMIDIPortWatcher : public QObject
{
    Q_OBJECT

public:
    // Takes the lists of the last reading; waits at most `firstReadingMs` for the first reading of
    // the process when none was made yet (no signals for what it takes). A reading that comes
    // later is reported through the signals.
    explicit TMIDIPortWatcher(TMIDIApi api, int firstReadingMs = kFirstReadingMs, QObject *parent = nullptr);
    ~TMIDIPortWatcher() override;

    static constexpr int kFirstReadingMs = 2000;

    TMIDIApi api() const;
    // True when the last reading reached the MIDI system (a JACK server answered, the ALSA
    // sequencer opened).
    bool isAvailable() const;

    // The ports of the last reading.
    QList<TMIDIPortEntry> ports(TMIDIDirection direction) const;
    // The entry of the last reading with this identity; index -1 when the port is not listed.
    TMIDIPortEntry find(const QUuid &identity, TMIDIDirection direction) const;

    // Whether a JACK server answers, asked on a thread of its own: when it has not answered after
    // `timeoutMs`, a server is there but stalled, and the answer is JACK too. Otherwise as
    // TMIDIPortList::defaultApi(). Thread: any.
    static TMIDIApi defaultApi(int timeoutMs);

public Q_SLOTS:
    // Asks for the lists to be read again now; the answer comes later as signals. Returns at once.
    void refresh();

Q_SIGNALS:
    // For each new reading that differs: portRemoved for each port gone, then portAdded for each
    // new one (by identity), then portsChanged once (a renumbered port included). The lists are
    // those of the new reading when they are emitted.
    void portAdded(const TMIDIPortEntry &entry);
    void portRemoved(const TMIDIPortEntry &entry);
    void portsChanged();

private:
    Q_DISABLE_COPY(TMIDIPortWatcher)

    friend class TMIDIPortMonitor;
    // Takes the monitor's last reading; emits the signals when `report`. Thread: the watcher's.
    void take(bool report);

    TMIDIApi m_api;
    QList<TMIDIPortEntry> m_inputs;
    QList<TMIDIPortEntry> m_outputs;
    bool m_available = false;
    quint64 m_generation = 0;
};
