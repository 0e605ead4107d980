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
// not answer; none of them holds a lock the process callback takes while it talks to the server.
class JackClient
{
public:
    // Handed each event that reaches an input port, on the server's process thread, where it
    // must copy and go. Real-time messages (F8–FF, one byte) are not handed over.
    using Receive = void (*)(void *owner, const std::uint8_t *data, std::size_t size);
    // Told that ports came, went or were renamed, on a libjack thread; must not call into JACK.
    using Notice = void (*)(void *context);

    struct Port;

    static JackClient &instance();
    // The name asked of the server for the client (JACK answers another one, such as
    // "name-01", when it is in use); before the client's first use only. Without it the
    // client asks for the name KALO_JACK_CLIENT_NAME holds, else for the program's name.
    static void setName(const QString &name);
    // Whether the server can take `name` as a client name: not empty, no ':'.
    static bool isClientName(const QString &name);
    // The name the open client got; empty while none is open. Never waits for the server.
    QString openName();

    // True when the client is open on a running server (opening it if need be).
    bool available();
    // The full name the client got ("name:" begins every port of ours), empty when none.
    QString clientName();
    // The server's period in frames and its sample rate; false when no server answers.
    bool period(std::uint32_t *frames, std::uint32_t *sampleRate);
    // The frame time at the start of the server's current cycle: it advances by one period
    // per cycle the server really ran. False when no server answers.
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
    // Removes the port: once it returns, the process callback touches it no more and `receive`
    // is not called again. It then unregisters the port from the server, waiting for that at
    // most `timeoutMs` (a server that does not answer finishes it later). Null is harmless.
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

    // The longest event write() takes, and the bytes an output port's queue holds.
    static constexpr std::size_t kMaxEventBytes = 8192;
    static constexpr std::size_t kQueueBytes = 64 * 1024;

private:
    JackClient() = default;
    struct State;
    State *state();
};

} // namespace TransportPrivate
