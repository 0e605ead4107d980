// THostPorts: the host's MIDI side over the transport library: port lists, port assignment, the notification point, MIDI output and input.
#pragma once

#include "shell/hostinterfaces.h"
#include "transport/tmidiinputport.h"
#include "transport/tmidioutputport.h"
#include "transport/tmidiportwatcher.h"

#include <functional>

#include <QtCore/QHash>
#include <QtCore/QMutex>
#include <QtCore/QObject>
#include <QtCore/QUuid>

#include <atomic>
#include <memory>

// The host object handed to MPConnect. It offers the port information (the watcher's last
// reading without the editor's own JACK ports, each port numbered once per session by its
// identity, so a renumbered port keeps its number), the port assignment (an assigned port is
// opened as the host's one output or input port), the connection point of the ports-changed notification (sent when the watcher sees
// ports come or go) and, through output(), the MIDI output. What the assigned input receives
// goes whole, as one SysEx event, to the event filter set with setEventFilter.
//
// Thread: created, queried and assigned on the GUI thread (the host's thread here); MPSend from
// any thread; the event filter is called on the input port's delivery thread. Uses are not
// counted: the object outlives the connection it serves. The GUI thread never calls into the MIDI
// system: the lists come from the watcher, and the ports are opened and closed on a thread of
// their own, which the GUI thread waits for a bounded time only (see assign).
class THostPorts final : public QObject, public IUnknown
{
    Q_OBJECT

public:
    explicit THostPorts(TMIDIApi api, QObject *parent = nullptr);
    // Closes both ports (the event filter is not called any more) and drops the sink. Waits at
    // most kCloseWaitMs for the ports to close; a MIDI system that holds them longer keeps them
    // on their own thread.
    ~THostPorts() override;

    // Longest waits of the GUI thread for the port thread.
    static constexpr int kOpenWaitMs = 4000;
    static constexpr int kCloseWaitMs = 400;
    Q_DISABLE_COPY(THostPorts)

    HRes QueryInterface(const H_GUID &iid, void **out) override;
    std::uint32_t AddRef() override { return 1; }
    std::uint32_t Release() override { return 1; }

    IMPAsyncOutput *output();
    // The port lists as the host sees them. GUI thread.
    const TMIDIPortWatcher &watcher() const { return m_watcher; }
    // The filter that takes what the input port receives; null stops the delivery. Takes one use
    // of the filter and gives back the one held before.
    void setEventFilter(IMPEventFilter *filter);

    // The identity of the listed port of `direction` named `name`: the port listed by exactly
    // that name, else the one port whose listed name ends in `name`; when none (or several)
    // match, the identity the name would have, so that a port that comes later is found by it.
    // The editor's own ports are not among those matched (see choices).
    QUuid identityOf(const QString &name, TMIDIDirection direction) const;

    // Keeps the chosen ports in the user's settings as the editor's stored ports, which the
    // editor selects when it connects (now and at the next start), with their names when given
    // (shown while a port is not there). A null identity is left as it is stored, with its name.
    static void keepChoice(const QUuid &input, const QUuid &output, const QString &inputName = QString(),
                           const QString &outputName = QString());
    // The listed name of the port `name` stands for (as identityOf finds it), else `name`.
    QString listedName(const QString &name, TMIDIDirection direction) const;

signals:
    // Something the console link depends on happened: the port lists changed, a port was assigned
    // or released, or the input port received a message (one signal for a burst). GUI thread.
    void linkActivity();

private:
    class Information;
    class Assignment;
    class Container;
    class Point;
    class Output;
    struct PortThread;

    // The ports of `direction` the console's may be: the watcher's last reading without the
    // editor's own JACK ports (its ends of the link, which would connect it to itself).
    QList<TMIDIPortEntry> choices(TMIDIDirection direction) const;
    HRes fillPortList(bool output, void *list);
    HRes assign(std::int32_t operation, const H_GUID *port);
    HRes send(const tagMPEVENT *events, std::uint32_t count);
    void deliver(const QByteArray &message);
    void notifyPortsChanged();
    std::uint32_t numberOf(const QUuid &identity);

    TMIDIPortWatcher m_watcher;
    std::shared_ptr<PortThread> m_ports; // the ports, shared with their thread
    QUuid m_outIdentity;                 // GUI thread: the port opened for output, null when none
    QUuid m_inIdentity;                  // GUI thread: the port opened for input, null when none
    QHash<QUuid, std::uint32_t> m_numbers; // GUI thread
    std::atomic<std::uint32_t> m_outNumber{0};
    std::atomic<std::uint32_t> m_inNumber{0};
    std::atomic<bool> m_activityPosted{false}; // a linkActivity for received input is on its way
    QMutex m_filterLock; // guards m_filter against setEventFilter during a delivery
    IMPEventFilter *m_filter = nullptr;
    IUnknown *m_sink = nullptr; // advised notification sink, one use held
    std::unique_ptr<Information> m_information;
    std::unique_ptr<Assignment> m_assignment;
    std::unique_ptr<Container> m_container;
    std::unique_ptr<Point> m_point;
    std::unique_ptr<Output> m_output;
};
