// TMIDIPortList: the MIDI ports of one system (JACK or the ALSA sequencer), each with an identity that survives renumbering.
#include "transport/tmidiportlist.h"

#include "transport/rtmidisupport_p.h"

#include <QtCore/QRegularExpression>

#include <mutex>

namespace TransportPrivate {

// RtMidi passes back the pointer that make registered with setErrorCallback; a null pointer is
// ignored.
void ErrorSink::callback(RtMidiError::Type, const std::string &text, void *userData)
{
    if (userData)
        static_cast<ErrorSink *>(userData)->set(QString::fromStdString(text));
}

// The lock lets set and last run on different threads, so a reader never sees a half-written text.
void ErrorSink::set(const QString &text)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_last = text;
}

QString ErrorSink::last() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_last;
}

// The system is always ALSA here. Every exception ends up as text in the sink and a null result,
// so callers only test for null.
template <typename T>
static std::unique_ptr<T> make(const QString &clientName, ErrorSink &sink)
{
    try {
        // The constructor reports without the sink (it throws); every later call uses it.
        auto midi = std::make_unique<T>(RtMidi::LINUX_ALSA, clientName.toStdString());
        midi->setErrorCallback(&ErrorSink::callback, &sink);
        return midi;
    } catch (const RtMidiError &error) {
        sink.set(QString::fromStdString(error.getMessage()));
    } catch (const std::exception &error) {
        sink.set(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        sink.set(QStringLiteral("unknown RtMidi failure"));
    }
    return nullptr;
}

std::unique_ptr<RtMidiIn> makeInput(const QString &clientName, ErrorSink &sink)
{
    return make<RtMidiIn>(clientName, sink);
}

std::unique_ptr<RtMidiOut> makeOutput(const QString &clientName, ErrorSink &sink)
{
    return make<RtMidiOut>(clientName, sink);
}

// Each entry keeps the system's current index i as its port number, while its identity comes from
// the name, so the identity stays the same when the index moves. Any exception empties the list
// rather than returning part of it.
QList<TMIDIPortEntry> listPorts(RtMidi &midi, TMIDIDirection direction)
{
    QList<TMIDIPortEntry> entries;
    try {
        const unsigned int count = midi.getPortCount();
        for (unsigned int i = 0; i < count; ++i) {
            // A port that went between the count and this read answers an empty name.
            const QString name = QString::fromStdString(midi.getPortName(i));
            if (name.isEmpty())
                continue;
            entries.append({TMIDIPortList::identity(TMIDIApi::Alsa, direction, name), name, direction, int(i)});
        }
    } catch (...) {
        entries.clear();
    }
    return entries;
}

// A non-null identity names the other port by its entry in JACK's current list. If it is absent,
// the result is E_INVALIDARG when the list could be read and E_FAIL when the server gave none.
// *port is written only on success; a failed connection closes the new port first.
HRes openJackPort(bool input, const QUuid &identity, const QString &virtualName, const QString &ownName,
                  JackClient::Receive receive, void *owner, ErrorSink &sink, JackClient::Port **port,
                  QString *fullName)
{
    JackClient &jack = JackClient::instance();
    if (!jack.available()) {
        sink.set(QStringLiteral("no JACK server answers"));
        return E_FAIL;
    }
    QString other;
    if (!identity.isNull()) {
        // Our input takes from a port that sends (an Input entry), our output sends to one that takes.
        bool listed = false;
        for (const TMIDIPortEntry &entry : jack.ports(input ? TMIDIDirection::Input : TMIDIDirection::Output, &listed))
            if (entry.identity == identity)
                other = entry.name;
        if (other.isEmpty())
            return listed ? E_INVALIDARG : E_FAIL;
    }
    // Here an empty `other` means a virtual port, because a listed identity that was not found has
    // already returned.
    JackClient::Port *opened = jack.openPort(other.isEmpty() ? virtualName : ownName, input, receive, owner, fullName);
    if (!opened) {
        sink.set(QStringLiteral("the JACK server refused a port"));
        return E_FAIL;
    }
    if (!other.isEmpty()) {
        const HRes connected = jack.connect(opened, other, kSettleTimeoutMs);
        if (FAILED(connected)) {
            sink.set(QStringLiteral("the JACK server did not connect %1").arg(other));
            jack.closePort(opened, kSettleTimeoutMs);
            return connected;
        }
    }
    *port = opened;
    return S_OK;
}

} // namespace TransportPrivate

using namespace TransportPrivate;

// Namespace of the transport's port identities; never change it, stored ports depend on it.
static const QUuid kPortNamespace(0x57a0d1cb, 0x221f, 0x4146, 0xa8, 0x4a, 0xa7, 0x3e, 0xf4, 0x1f, 0xd1, 0xe5);

// One RtMidi object per direction is made on first use and kept, so later listings reuse it.
struct TMIDIPortList::Private
{
    ErrorSink sink;
    std::unique_ptr<RtMidiIn> input;
    std::unique_ptr<RtMidiOut> output;
    bool inputTried = false;
    bool outputTried = false;
};

TMIDIPortList::TMIDIPortList(TMIDIApi api) : d(std::make_unique<Private>()), m_api(api) {}

TMIDIPortList::~TMIDIPortList() = default;

QList<TMIDIPortEntry> TMIDIPortList::ports(TMIDIDirection direction, HRes *result)
{
    const bool input = direction == TMIDIDirection::Input;
    bool &tried = input ? d->inputTried : d->outputTried;
    const bool missing = input ? !d->input : !d->output;
    // JACK lists through the shared client and never touches the RtMidi objects; the result says
    // whether the server answered.
    if (m_api == TMIDIApi::Jack) {
        bool listed = false;
        QList<TMIDIPortEntry> entries = JackClient::instance().ports(direction, &listed);
        if (result)
            *result = listed ? S_OK : E_FAIL;
        return entries;
    }
    // ALSA refuses at construction when there is no sequencer: asked once, not on every call.
    if (missing && !tried) {
        if (input)
            d->input = makeInput(QStringLiteral("kalo-list-in"), d->sink);
        else
            d->output = makeOutput(QStringLiteral("kalo-list-out"), d->sink);
    }
    // Set even after a failed construction, so a missing ALSA sequencer gives E_FAIL on every
    // later call without a new attempt.
    tried = true;
    // The cast gives both branches of the conditional the common base type RtMidi.
    RtMidi *midi = input ? static_cast<RtMidi *>(d->input.get()) : d->output.get();
    if (!midi) {
        if (result)
            *result = E_FAIL;
        return {};
    }
    if (result)
        *result = S_OK;
    return listPorts(*midi, direction);
}

TMIDIPortEntry TMIDIPortList::find(const QUuid &identity, TMIDIDirection direction)
{
    for (const TMIDIPortEntry &entry : ports(direction))
        if (entry.identity == identity)
            return entry;
    // When the port is not listed now, the entry keeps the identity and direction but has an empty
    // name and index -1.
    return {identity, QString(), direction, -1};
}

QString TMIDIPortList::lastError() const
{
    return d->sink.last();
}

QString TMIDIPortList::apiName(TMIDIApi api)
{
    return api == TMIDIApi::Jack ? QStringLiteral("jack") : QStringLiteral("alsa");
}

// ALSA appends the " client:port" address, which changes with renumbering, so only that trailing
// part is removed; for example, "Keys 20:0" becomes "Keys". JACK names are used as listed.
QString TMIDIPortList::stableName(TMIDIApi api, const QString &listedName)
{
    if (api != TMIDIApi::Alsa)
        return listedName;
    static const QRegularExpression address(QStringLiteral(" \\d+:\\d+$"));
    QString name = listedName;
    name.remove(address);
    return name;
}

// For the name "Keys 20:0" the key is "alsa/input/Keys", hashed as a version 5 UUID in
// kPortNamespace, so the same name and direction always give the same identity.
QUuid TMIDIPortList::identity(TMIDIApi api, TMIDIDirection direction, const QString &listedName)
{
    const QString key = QStringLiteral("%1/%2/%3")
                            .arg(apiName(api),
                                 direction == TMIDIDirection::Input ? QStringLiteral("input")
                                                                    : QStringLiteral("output"),
                                 stableName(api, listedName));
    return QUuid::createUuidV5(kPortNamespace, key);
}

bool TMIDIPortList::jackServerRunning()
{
    return JackClient::instance().available();
}

bool TMIDIPortList::setJackClientName(const QString &name)
{
    // The limit is counted in UTF-8 bytes, not characters; a rejected name leaves the current one
    // in place.
    if (!JackClient::isClientName(name) || name.toUtf8().size() > jackClientNameLimit())
        return false;
    JackClient::setName(name);
    return true;
}

int TMIDIPortList::jackClientNameLimit()
{
    return JackClient::nameLimit();
}

QString TMIDIPortList::jackClientName()
{
    return JackClient::instance().openName();
}

TMIDIApi TMIDIPortList::defaultApi()
{
    // JACK whenever a server answers now, otherwise ALSA.
    return jackServerRunning() ? TMIDIApi::Jack : TMIDIApi::Alsa;
}

QList<TMIDIPortEntry> TMIDIPortList::list(TMIDIApi api, TMIDIDirection direction, HRes *result)
{
    // A temporary list: any RtMidi object it makes for ALSA is built and destroyed within this
    // call.
    TMIDIPortList ports(api);
    return ports.ports(direction, result);
}
