// Private helpers of the transport library: RtMidi construction and errors, JACK server queries.
#pragma once

#include "transport/tmidiportlist.h"
#include "utilities/hresult.h"

#include <RtMidi.h>
#include <jack/jack.h>

#include <QtCore/QString>
#include <QtCore/QUuid>

#include <memory>
#include <mutex>
#include <string>
#include <type_traits>

namespace TransportPrivate {

// Collects the texts RtMidi reports, so that nothing is printed and nothing is thrown once an
// object carries it. Thread: RtMidi may report from its own threads; access is locked.
class ErrorSink
{
public:
    static void callback(RtMidiError::Type type, const std::string &text, void *userData);
    void set(const QString &text);
    QString last() const;

private:
    mutable std::mutex m_lock;
    QString m_last;
};

RtMidi::Api toRtMidi(TMIDIApi api);

// Create an RtMidi object of `api` with `sink` installed; null (and the reason in the sink)
// when the system cannot be opened. Never throws.
std::unique_ptr<RtMidiIn> makeInput(TMIDIApi api, const QString &clientName, ErrorSink &sink);
std::unique_ptr<RtMidiOut> makeOutput(TMIDIApi api, const QString &clientName, ErrorSink &sink);

// Puts a JACK object (input or output) out of use for good. Destroying one frees what its client's
// process thread reads (an output's ring, an input's queue) before the client is closed; an
// output first waits for one cycle, at most a second, which a loaded machine overruns, and the
// client's thread then crashes. So the connections of its port `ownPortName` are removed, an
// input's callback is cancelled and the port unregistered (the process callback then returns
// before it touches anything), and the object is destroyed only once the server has begun three
// more cycles; when the server does not show them, the object is kept, idle, until the process
// ends. An object without a port is destroyed at once. Thread: any; blocks for a few cycles.
void retireJack(std::unique_ptr<RtMidiIn> midi, const QString &ownPortName);
void retireJack(std::unique_ptr<RtMidiOut> midi, const QString &ownPortName);
// Removes every connection of our port `ownPortName` and waits until the server runs without
// them. S_OK, or E_FAIL when no server answers or the port is not found.
HRes jackDisconnectAll(const QString &ownPortName, int timeoutMs);

// Every current port of an RtMidi object as entries (-1-indexed slots whose name could not be
// read are left out). Never throws.
QList<TMIDIPortEntry> listPorts(RtMidi &midi, TMIDIApi api, TMIDIDirection direction);

// The period of the JACK server as frames and sample rate; false when no server answers.
bool jackPeriod(quint32 *frames, quint32 *sampleRate);

// The JACK server's frame time at the start of its current cycle, read through the process's one
// helper client (opened on first use, never closed; see tmidiportlist.cpp): it advances by one
// period per cycle the server really ran, not by wall time. Thread: any.
class JackClock
{
public:
    JackClock();
    // Closes nothing: the helper client stays for the process.
    ~JackClock();
    bool isValid() const { return m_client != nullptr; }
    // False when the server does not answer (the frame time is then left alone).
    bool cycleStart(quint32 *frames) const;

private:
    Q_DISABLE_COPY(JackClock)
    jack_client_t *m_client = nullptr;
};

// A port name that no other port on this machine carries ("<base>-<process id>-<serial>"), so
// that a port of ours can be found by name whatever name JACK gave its client.
QString uniquePortName(const QString &base);

// Connects our JACK port named `ownPortName` (as given to RtMidi) with the port whose full name is
// `otherPort` (ours sends to it when `ownIsSource`, else it sends to ours), by name, so that no
// port coming or going in between can make it the wrong one. Returns once the server runs the
// connection (two whole cycles later), so that nothing sent through it right away is lost;
// that blocks the caller for a few periods.
// S_OK; E_INVALIDARG when `otherPort` is not there (any more); E_FAIL when no server answers,
// our port is not found, the connection is refused or the server does not cycle in `timeoutMs`.
HRes jackConnect(const QString &ownPortName, const QString &otherPort, bool ownIsSource,
                 int timeoutMs);

// How long opening waits for the server to run a new connection.
inline constexpr int kSettleTimeoutMs = 2000;

// Opens `midi` (an RtMidiIn or RtMidiOut) on the listed port with `identity`, or as a port of our
// own named `virtualName`. On JACK the connection is made by name and waited for (see
// jackConnect), so that nothing sent right after open is lost.
template <typename Midi>
HRes connectPort(Midi &midi, TMIDIApi api, ErrorSink &sink, const QUuid &identity, const QString &virtualName,
                 QString *ownPortName)
{
    constexpr bool output = std::is_same_v<Midi, RtMidiOut>;
    // Without a server RtMidi's JACK output leaks a ring on every attempt: do not ask it.
    if (api == TMIDIApi::Jack && !TMIDIPortList::jackServerRunning())
        return E_FAIL;
    try {
        if (!virtualName.isEmpty()) {
            midi.openVirtualPort(virtualName.toStdString());
            *ownPortName = virtualName;
            return S_OK;
        }
        TMIDIPortEntry other;
        for (const TMIDIPortEntry &entry :
             listPorts(midi, api, output ? TMIDIDirection::Output : TMIDIDirection::Input))
            if (entry.identity == identity)
                other = entry;
        if (other.index < 0)
            return TMIDIPortList::jackServerRunning() || api != TMIDIApi::Jack ? E_INVALIDARG : E_FAIL;
        const QString role = output ? QStringLiteral("out") : QStringLiteral("in");
        if (api == TMIDIApi::Jack) {
            // By name: an index can point at another port by the time RtMidi uses it.
            const QString own = uniquePortName(role);
            midi.openVirtualPort(own.toStdString());
            *ownPortName = own;
            return jackConnect(own, other.name, output, kSettleTimeoutMs);
        }
        midi.openPort(unsigned(other.index), role.toStdString());
        return midi.isPortOpen() ? S_OK : E_FAIL;
    } catch (const RtMidiError &error) {
        sink.set(QString::fromStdString(error.getMessage()));
    } catch (...) {
    }
    return E_FAIL;
}

} // namespace TransportPrivate
