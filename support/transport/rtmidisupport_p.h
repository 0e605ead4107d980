// Private helpers of the transport library: RtMidi construction and errors (ALSA), opening JACK ports.
#pragma once

#include "transport/jackclient_p.h"
#include "transport/tmidiportlist.h"
#include "utilities/hresult.h"

#include <RtMidi.h>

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

// Create an ALSA RtMidi object with `sink` installed; null (and the reason in the sink) when the
// sequencer cannot be opened. Never throws. (JACK goes through JackClient, not RtMidi.)
std::unique_ptr<RtMidiIn> makeInput(const QString &clientName, ErrorSink &sink);
std::unique_ptr<RtMidiOut> makeOutput(const QString &clientName, ErrorSink &sink);

// Every current port of an ALSA RtMidi object as entries (slots whose name could not be read
// are left out). Never throws.
QList<TMIDIPortEntry> listPorts(RtMidi &midi, TMIDIDirection direction);

// How long opening waits for the server to run a new connection.
inline constexpr int kSettleTimeoutMs = 2000;

// Opens a JACK port of ours on the process's one client: connected to the listed port with
// `identity` and named `ownName`, or, with a null identity, named `virtualName` for others to
// connect to. On success `*port` and `*fullName` are set; on failure nothing stays open.
// S_OK; E_INVALIDARG when no such port is listed now; E_FAIL when no server answers or it
// refuses or does not run the connection in time (the reason in the sink).
HRes openJackPort(bool input, const QUuid &identity, const QString &virtualName, const QString &ownName,
                  JackClient::Receive receive, void *owner, ErrorSink &sink, JackClient::Port **port,
                  QString *fullName);

// Opens `midi` (an ALSA RtMidiIn or RtMidiOut) on the listed port with `identity`, or as a port
// of our own named `virtualName`.
template <typename Midi>
HRes connectPort(Midi &midi, ErrorSink &sink, const QUuid &identity, const QString &virtualName)
{
    constexpr bool output = std::is_same_v<Midi, RtMidiOut>;
    try {
        if (!virtualName.isEmpty()) {
            midi.openVirtualPort(virtualName.toStdString());
            return S_OK;
        }
        TMIDIPortEntry other;
        for (const TMIDIPortEntry &entry :
             listPorts(midi, output ? TMIDIDirection::Output : TMIDIDirection::Input))
            if (entry.identity == identity)
                other = entry;
        if (other.index < 0)
            return E_INVALIDARG;
        midi.openPort(unsigned(other.index), output ? "out" : "in");
        return midi.isPortOpen() ? S_OK : E_FAIL;
    } catch (const RtMidiError &error) {
        sink.set(QString::fromStdString(error.getMessage()));
    } catch (...) {
    }
    return E_FAIL;
}

} // namespace TransportPrivate
