// JackClient: the process's one JACK client, which carries every JACK port, query and notice of the process.
#pragma once

#include "transport/tmidiportlist.h"
#include "utilities/hresult.h"

#include <QtCore/QString>

#include <cstddef>
#include <cstdint>

namespace TransportPrivate {

// libjack keeps one table of its clients' wake-up futexes per process, shared by all the clients
// of the process; a client that opens while another of the same process has not yet read the
// server's notice of a third one closing can have its futex unmapped under its process thread,
// which then crashes inside libjack. So the process holds one client only: opened on first use
// (again when its server went away and one answers later), closed only when the process ends,
// since closing a client makes libjack cancel its threads wherever they are. It lists the ports, tells of ports coming
// and going, answers the server's period and clock, and carries every port of ours; its process
// callback moves the MIDI of all of them.
//
// Thread: every member from any thread. The calls that talk to the server block while it does
// not answer. The process callback takes no lock, allocates nothing and never waits: it reads the
// port list through an atomic pointer (a change publishes a new list and frees the old one once
// the callback has passed), takes an output's events from a lock-free ring and hands an input's
// to its receiver. Once the process has begun to end (its client is closed at exit), nothing
// opens a client again and no call reaches the closed one.
class JackClient
{
public:
    // Handed each event that reaches an input port, on the server's process thread, where it
    // must copy and go: no lock another thread holds, no allocation, no wait. Real-time messages
    // (F8–FF, one byte) are not handed over.
    using Receive = void (*)(void *owner, const std::uint8_t *data, std::size_t size);
    // Told that ports came, went or were renamed, on a libjack thread; must not call into JACK.
    using Notice = void (*)(void *context);

    struct Port;

    static JackClient &instance();
    // The name asked of the server for the client (JACK answers another one, such as
    // "name-01", when it is in use); before the client's first use only. Without it the
    // client asks for the name KALO_JACK_CLIENT_NAME holds, else for the program's name.
    static void setName(const QString &name);
    // Whether the server can take `name` as a client name: not empty, no ':'. A name longer than
    // nameLimit() is asked for cut to it, at a character's start.
    static bool isClientName(const QString &name);
    // The longest client name, in bytes of UTF-8, to which JACK still adds "-01" and so on when
    // the name is taken (a longer one would leave a second copy without a client).
    static int nameLimit();
    // The name the open client got; empty while none is open. Never waits for the server.
    QString openName();

    // True when the client is open on a running server (opening it if need be).
    bool available();
    // The full name the client got ("name:" begins every port of ours), empty when none.
    QString clientName();
    // The server's period in frames and its sample rate; false when the client is not open on a
    // running server. Neither this nor cycleStart() opens a client: a sender's pacing asks them
    // for every event.
    bool period(std::uint32_t *frames, std::uint32_t *sampleRate);
    // The frame time at the start of the server's current cycle: it advances by one period
    // per cycle the server really ran. False as for period().
    bool cycleStart(std::uint32_t *frames);
    // Waits until the server has begun three more cycles (a change made before belongs to the
    // running graph then); false when it does not within `timeoutMs` or no server answers.
    bool waitForCycles(int timeoutMs);
    // The MIDI ports of the server that send (Input) or take (Output) MIDI, in the server's
    // order; `ok` false when no server answers (the list is then empty).
    QList<TMIDIPortEntry> ports(TMIDIDirection direction, bool *ok);
    // `notice` is called whenever the server tells of a port that came, went or was renamed,
    // or of its own end. One watcher per process (the port monitor).
    void setWatcher(Notice notice, void *context);

    // A port of ours named `name` (or `name-01`, `name-02` … when one of ours has that name):
    // an input port hands what reaches it to `receive` with `owner`; an output port sends what
    // write() queues. Null when no server answers or the server refuses; `fullName` is set to
    // the name others list the port under.
    Port *openPort(const QString &name, bool input, Receive receive, void *owner, QString *fullName);
    // Removes the port: an output's queue is first carried out whole (see delivered()) and its
    // buffer then cleared by one more cycle, so that every event queued leaves once, none is lost
    // and none is presented again; then, once the process callback touches the port no more (and
    // an input's `receive` is not called again), the port is unregistered. Waits at most about
    // `timeoutMs` in all (a server that does not answer finishes the unregistration later). Null
    // is harmless.
    void closePort(Port *port, int timeoutMs);
    // Connects our port with the port named `other` in full (ours sends to it when ours is an
    // output) and returns once the server runs the connection. S_OK; E_INVALIDARG when `other` is
    // not there; E_FAIL when no server answers, the connection is refused or the server does not
    // cycle within `timeoutMs`.
    HRes connect(Port *port, const QString &other, int timeoutMs);
    // Queues one event (at most kMaxEventBytes) of an output port for the next cycles. S_OK;
    // ERROR_BUSY when the port's queue has no room for it now; E_FAIL when the port went with
    // its server or the event is empty or too long. One thread writes to a port.
    HRes write(Port *port, const std::uint8_t *data, std::size_t size);
    // Whether every event write() queued on the output `port` went out in a cycle that is over:
    // S_OK; ERROR_BUSY while some wait in the queue or go in the running cycle; E_FAIL when the
    // port went with its server.
    HRes delivered(Port *port);
    // Events of the output `port` that write() took but no empty port buffer of the server holds
    // (a server whose MIDI buffers are smaller than the event): dropped and counted here. Once
    // the port went with its server, also those that no cycle that is over carried.
    quint64 dropped(Port *port);

    // The longest event write() takes, and the bytes an output port's queue holds.
    static constexpr std::size_t kMaxEventBytes = 8192;
    static constexpr std::size_t kQueueBytes = 64 * 1024;

private:
    JackClient() = default;
    struct State;
    State *state();
};

} // namespace TransportPrivate
