// TInputOutput: the port object through which the memory API exchanges SysEx with the host's MIDI ports.
#include "shell/tinputoutput.h"

#include "console/memapi/mirelimemapiqobject.h"
#include "memapi/imemapi.h"
#include "shell/compimpinitialise.h"
#include "shell/shellguids.h"

#include <QtCore/QMutexLocker>

#include <cstdlib>

namespace {

// Sequence numbers of sent messages, process-wide; taken by several memory-API threads at once.
std::atomic<std::uint64_t> s_sequence{0};

// The console answers the memory API has counted; 0 without one.
std::uint64_t consoleAnswersOf(IMemAPI *api)
{
    // The answer count comes from the memory API's QObject side; an API without a
    // MirelIMemAPIQObject behind it counts as 0, like no API at all.
    const auto *side = api ? qobject_cast<const MirelIMemAPIQObject *>(api->MAPI_qself()) : nullptr;
    return side ? side->consoleAnswers() : 0;
}

QString textOf(const char16_t *name)
{
    // A null name gives an empty text, so a nameless port still gets a "<number>;" entry in the
    // name maps.
    return name ? QString::fromUtf16(name) : QString();
}

} // namespace

std::uint64_t TInputOutput::nextSequence()
{
    // write takes numbers with fetch_add, so the stored value is the next one to be handed out: 0
    // before any send, 3 after three sends.
    return s_sequence.load();
}

TInputOutput::TInputOutput(CompIMPInitialise *component, IMPAsyncOutput *output, int index)
    : m_output(output), m_component(component), m_index(index)
{
    // Without a component or host object both lists stay empty and no assignment interface is
    // held, so selectPort only records whether the port was found.
    updatePortInformation();
}

TInputOutput::~TInputOutput()
{
    // releasePort takes m_lock itself, and QMutex is not recursive, so both releases must run
    // before the locker below.
    releasePort(m_selected[1], m_index);
    releasePort(m_selected[0], m_index);
    QMutexLocker lock(&m_lock);
    freePortList(m_lists[0]);
    freePortList(m_lists[1]);
    m_names[0].clear();
    m_names[1].clear();
    // Each interface holds the use that QueryInterface added in updatePortInformation; they are
    // given back last, because releasePort above still calls through m_portAssignment.
    if (m_portAssignment)
        m_portAssignment->Release();
    if (m_portInformation)
        m_portInformation->Release();
}

void TInputOutput::Release()
{
    // The accessor's Release deletes the object outright; there is no use count to consult.
    delete this;
}

void TInputOutput::connect(IMemAPI &api)
{
    // Stored atomically so read and write on the memory API's threads see the connection without
    // taking m_lock.
    m_memAPI.store(&api);
}

int TInputOutput::read(int length, const void *data, bool withoutStatus, bool ignore)
{
    IMemAPI *api = m_memAPI.load();
    if (!api)
        return 0;
    return api->MAPI_readMIDIFromPort(m_index, data, length, withoutStatus, ignore) == S_OK ? length : 0;
}

int TInputOutput::write(int length, const void *data)
{
    std::uint32_t port = 0;
    {
        QMutexLocker lock(&m_lock);
        // Only the number is copied under the lock; a refresh that clears it after this point does
        // not stop this send.
        port = m_selected[1].number;
    }
    if (!m_memAPI.load() || !m_output || port == 0 || !data || length < 1)
        return 0;
    const auto *bytes = static_cast<const std::uint8_t *>(data);
    // A non-SysEx message answers 1 as handled, yet nothing reaches the host.
    if (bytes[0] != 0xF0)
        return 1;
    // A lone F0 would hand the host an empty message.
    if (length < 2)
        return 0;
    tagMPEVENT event;
    event.type = kMPEventSysEx;
    event.port = port;
    // fetch_add gives each concurrent sender its own number, starting at 0.
    event.sequence = s_sequence.fetch_add(1);
    event.count = 1;
    // For F0 43 10 F7 (length 4) the host gets a pointer at 43 and a length of 3.
    event.length = std::uint32_t(length - 1);
    event.data = bytes + 1;
    return m_output->MPSend(&event, 1) == S_OK ? 1 : 0;
}

QUuid TInputOutput::portIdentity(int direction) const
{
    if (direction != 0 && direction != 1)
        return {};
    QMutexLocker lock(&m_lock);
    return m_selected[direction].id;
}

std::uint32_t TInputOutput::selectedPortNumber(int direction) const
{
    if (direction != 0 && direction != 1)
        return 0;
    QMutexLocker lock(&m_lock);
    return m_selected[direction].number;
}

HRes TInputOutput::selectPorts(const QUuid *ids, int index)
{
    if (!ids)
        return E_POINTER;
    // Output first, then input, matching the order the destructor releases them in.
    selectPort(ids[1], 1, index);
    selectPort(ids[0], 0, index);
    return S_OK;
}

bool TInputOutput::referPort(const QUuid &id, int direction, std::uint32_t *number) const
{
    // Cleared first so every false answer, including a bad direction, leaves 0 in `*number`.
    if (number)
        *number = 0;
    if (direction != 0 && direction != 1)
        return false;
    QMutexLocker lock(&m_lock);
    const tagMPPORTLIST &list = m_lists[direction];
    for (std::uint32_t i = 0; i < list.count; ++i) {
        if (list.entries[i].id.toUuid() == id) {
            if (number)
                *number = list.entries[i].number;
            return true;
        }
    }
    return false;
}

HRes TInputOutput::assign(std::int32_t operation, const QUuid &id, int index)
{
    const H_GUID port = H_GUID::fromUuid(id);
    // The component goes in as IMPInitialise with its class identifier; every caller checks
    // m_portAssignment before reaching this.
    return m_portAssignment->MPAssign(operation, &port, nullptr, &CLSID_CompIMPInitialise,
                                      static_cast<IMPInitialise *>(m_component), index);
}

HRes TInputOutput::selectPort(const QUuid &id, int direction, int index)
{
    if (direction != 0 && direction != 1)
        return E_INVALIDARG;
    std::uint32_t number = 0;
    // referPort takes the lock itself, so it runs before the copy is taken under the lock.
    const bool found = referPort(id, direction, &number);
    TIOPORTINFO record;
    {
        QMutexLocker lock(&m_lock);
        // The host calls below run on this copy without the lock; it is written back at the end
        // and replaces whatever the slot held by then.
        record = m_selected[direction];
    }
    HRes status = found ? S_OK : E_FAIL;
    // Registered with a new found id: change. Registered but not found: release and clear.
    // Registered with the same id: no call. Unregistered and found: assign, and keep it registered
    // only on a non-negative status.
    if (!m_portAssignment) {
        record.assigned = found;
    } else if (record.assigned) {
        if (found && id != record.id) {
            status = assign(kMPPortChange, id, index);
        } else if (!found) {
            status = assign(kMPPortRelease, record.id, index);
            record.assigned = false;
        }
    } else if (found) {
        status = assign(kMPPortAssign, id, index);
        record.assigned = status >= 0;
    }
    // A new identity restarts the wait: consoleAnswered turns true only once the count rises past
    // this snapshot, and the online mark is cleared.
    if (record.id != id) {
        m_answersAtChoice = consoleAnswersOf(m_memAPI.load());
        m_wasOnline = false;
    }
    record.id = id;
    // A port that is not found keeps its id but has number 0, so write sends nothing on it.
    record.number = found ? number : 0;
    QMutexLocker lock(&m_lock);
    m_selected[direction] = record;
    return status;
}

bool TInputOutput::consoleAnswered() const
{
    return consoleAnswersOf(m_memAPI.load()) > m_answersAtChoice.load();
}

void TInputOutput::releasePort(TIOPORTINFO &record, int index)
{
    // The slot is reset under the lock; the host release runs outside it, using the copy.
    TIOPORTINFO old;
    {
        QMutexLocker lock(&m_lock);
        old = record;
        record = TIOPORTINFO();
    }
    if (m_portAssignment && old.assigned)
        assign(kMPPortRelease, old.id, index);
}

void TInputOutput::freePortList(tagMPPORTLIST &list)
{
    // The names and the array are freed with std::free; the reset below makes a second call free
    // nothing.
    for (std::uint32_t i = 0; list.entries && i < list.count; ++i)
        std::free(list.entries[i].name);
    std::free(list.entries);
    list = tagMPPORTLIST();
}

void TInputOutput::updatePortInformation()
{
    IUnknown *host = m_component ? m_component->hostObject() : nullptr;
    // Each interface is queried only once; later refreshes reuse what was obtained.
    if (!m_portInformation && host)
        host->QueryInterface(IID_IMPPortInformation, reinterpret_cast<void **>(&m_portInformation));
    if (!m_portAssignment && host)
        host->QueryInterface(IID_IMPPortAssignment, reinterpret_cast<void **>(&m_portAssignment));
    tagMPPORTLIST fresh[2];
    if (m_portInformation) {
        for (int direction = 0; direction < 2; ++direction) {
            // Direction 1 asks for outputs. Null entries force the count to 0 so the loops below
            // read nothing.
            m_portInformation->MPFillPortList(direction == 1, &fresh[direction]);
            if (!fresh[direction].entries)
                fresh[direction].count = 0;
        }
    }
    // The lists are read from the host without the lock and only swapped in under it. The
    // selection keeps its id and registration; only its number is cleared.
    QMutexLocker lock(&m_lock);
    for (int direction = 0; direction < 2; ++direction) {
        freePortList(m_lists[direction]);
        m_lists[direction] = fresh[direction];
        m_selected[direction].number = 0;
        m_names[direction].clear();
        const tagMPPORTLIST &list = m_lists[direction];
        // For example, port 3 named "Desk" maps to "3;Desk". An id listed twice keeps its last
        // text.
        for (std::uint32_t i = 0; i < list.count; ++i)
            m_names[direction].insert(list.entries[i].id.toUuid(), QStringLiteral("%1;%2")
                                                                       .arg(list.entries[i].number)
                                                                       .arg(textOf(list.entries[i].name)));
    }
}

QUuid TInputOutput::portIdentity(const QString &text, bool output) const
{
    QMutexLocker lock(&m_lock);
    const QMap<QUuid, QString> &names = m_names[output ? 1 : 0];
    // The whole "<number>;<name>" text must match; the first match in identifier order wins.
    for (auto it = names.constBegin(); it != names.constEnd(); ++it)
        if (it.value() == text)
            return it.key();
    return {};
}

QString TInputOutput::portName(const QUuid &id) const
{
    QMutexLocker lock(&m_lock);
    // Inputs are searched first, so an id found in both lists answers with the input's text.
    if (const auto it = m_names[0].constFind(id); it != m_names[0].constEnd())
        return it.value();
    if (const auto it = m_names[1].constFind(id); it != m_names[1].constEnd())
        return it.value();
    return QStringLiteral("<unknown port name>");
}

int TInputOutput::numberOfPlugs(bool output) const
{
    QMutexLocker lock(&m_lock);
    return int(m_names[output ? 1 : 0].size());
}

QMap<QUuid, QString> TInputOutput::plugMap(bool output) const
{
    QMutexLocker lock(&m_lock);
    return m_names[output ? 1 : 0];
}

QList<TMIDIPortEntry> TInputOutput::plugs(bool output) const
{
    QList<TMIDIPortEntry> result;
    QMutexLocker lock(&m_lock);
    const tagMPPORTLIST &list = m_lists[output ? 1 : 0];
    for (std::uint32_t i = 0; i < list.count; ++i) {
        TMIDIPortEntry entry;
        entry.identity = list.entries[i].id.toUuid();
        entry.name = m_names[output ? 1 : 0].value(entry.identity);
        entry.direction = output ? TMIDIDirection::Output : TMIDIDirection::Input;
        // The index is the host port number, not the position in the list.
        entry.index = int(list.entries[i].number);
        result.append(entry);
    }
    return result;
}
