// TMIDIPortList: the MIDI ports of one system (JACK or the ALSA sequencer), each with an identity that survives renumbering.
#pragma once

#include "transport/transport_global.h"
#include "utilities/hresult.h"

#include <QtCore/QList>
#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <memory>

// The MIDI systems the transport speaks through.
enum class TMIDIApi { Jack, Alsa };

// Input: a port that sends MIDI, which the transport receives from.
// Output: a port that takes MIDI, which the transport sends to.
enum class TMIDIDirection { Input, Output };

// One port as listed now. The identity depends only on the system, the direction and the
// port's name; the index is the port's position in the system's current list, valid until the next
// port appears or goes (-1 for a port not listed).
struct TMIDIPortEntry
{
    QUuid identity;
    QString name;
    TMIDIDirection direction = TMIDIDirection::Input;
    int index = -1;

    friend bool operator==(const TMIDIPortEntry &a, const TMIDIPortEntry &b)
    {
        return a.identity == b.identity && a.name == b.name && a.direction == b.direction
               && a.index == b.index;
    }
    friend bool operator!=(const TMIDIPortEntry &a, const TMIDIPortEntry &b) { return !(a == b); }
};
Q_DECLARE_METATYPE(TMIDIPortEntry)

// Lists the ports of one system: JACK's through the process's one JACK client, the ALSA
// sequencer's through RtMidi handles that it keeps between calls (one per direction, opened on
// first use).
//
// Thread: one thread uses an instance. Every MIDI system error stays inside: an unavailable system
// (no JACK server, no ALSA sequencer device) lists no ports and reports E_FAIL.
class KALO_TRANSPORT_EXPORT TMIDIPortList
{
public:
    explicit TMIDIPortList(TMIDIApi api);
    ~TMIDIPortList();

    TMIDIApi api() const { return m_api; }

    // The current ports of `direction` in the system's order. `result`, when given: S_OK, or
    // E_FAIL when the system could not be asked (the list is then empty).
    QList<TMIDIPortEntry> ports(TMIDIDirection direction, HRes *result = nullptr);
    // The current entry of the port with this identity; an entry with index -1 (and the
    // identity given) when no such port is listed now.
    TMIDIPortEntry find(const QUuid &identity, TMIDIDirection direction);

    // The last error text the MIDI system reported to this list (empty when none).
    QString lastError() const;

    // Short lower-case name of a system: "jack" or "alsa".
    static QString apiName(TMIDIApi api);
    // The part of a listed name that identifies the port: the name itself for JACK; for ALSA
    // without the trailing client:port address ("Synth:Port 1 128:0" → "Synth:Port 1"),
    // which the sequencer hands out anew when a client comes back.
    static QString stableName(TMIDIApi api, const QString &listedName);
    // Name-based identity (version 5 UUID in the transport's own namespace) of a port.
    static QUuid identity(TMIDIApi api, TMIDIDirection direction, const QString &listedName);
    // True when a JACK server answers (the one JACK_DEFAULT_SERVER names, if set). Never starts one.
    static bool jackServerRunning();
    // The name the process's one JACK client asks the server for (JACK answers "name-01" and so
    // on when it is taken); every JACK port of the process is listed as "<client>:<port>". Takes
    // effect only before the first JACK call of the process; without it the client asks for the
    // name the environment variable KALO_JACK_CLIENT_NAME holds, else for the program's name
    // (QCoreApplication::applicationName()), cut to jackClientNameLimit() if need be. False, and
    // nothing changed, for a name the server cannot take (empty, or holding ':') or one longer
    // than jackClientNameLimit().
    static bool setJackClientName(const QString &name);
    // The longest JACK client name, in bytes of UTF-8: the longest to which JACK can still add
    // "-01" for a second client of that name.
    static int jackClientNameLimit();
    // The name the process's JACK client got ("kalo", or "kalo-01" when another client has that
    // name); empty while none is open. Never waits for the server.
    static QString jackClientName();
    // JACK while a JACK server runs, else ALSA.
    static TMIDIApi defaultApi();
    // One-shot listing through a temporary TMIDIPortList.
    static QList<TMIDIPortEntry> list(TMIDIApi api, TMIDIDirection direction,
                                      HRes *result = nullptr);

private:
    Q_DISABLE_COPY(TMIDIPortList)

    struct Private;
    std::unique_ptr<Private> d;
    TMIDIApi m_api;
};
