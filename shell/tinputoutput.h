// TInputOutput: the port object through which the memory API exchanges SysEx with the host's MIDI ports.
#pragma once

#include "memapi/tmidiproxyinout.h"
#include "shell/genericeditor_global.h"
#include "shell/hostinterfaces.h"
#include "transport/imidiportaccessor.h"

#include <QtCore/QMap>
#include <QtCore/QMutex>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <atomic>
#include <cstdint>

class CompIMPInitialise;
class IMemAPI;

// Made by the component at connection, one per memory-API proxy index. Keeps the host's port
// lists (input 0, output 1), the selected port of each direction and their names
// ("<host number>;<name>").
//
// Thread: write on the memory API's threads; read on the host's thread inside the event filter
// (under the memory-API lock); selection and refresh on the caller's thread. The object's own
// lock guards the lists and the selection; it is not held while the host sends.
class KALO_GENERICEDITOR_EXPORT TInputOutput : public QObject, public TMIDIProxyInOut, public IMIDIPortAccessor
{
    Q_OBJECT

public:
    // The selected port of one direction.
    struct TIOPORTINFO
    {
        std::uint32_t number = 0; // host port number; 0 = none
        QUuid id;
        bool assigned = false; // registered with the host for this client
    };

    // `output` is held without an added use (the component holds one). Reads the port lists.
    TInputOutput(CompIMPInitialise *component, IMPAsyncOutput *output, int index);
    // Releases the output, then the input port with the host, frees the lists and gives back the
    // host interfaces.
    ~TInputOutput() override;

    void connect(IMemAPI &api);

    // One incoming SysEx message without its F0 to the memory API: `length` when it took it,
    // else 0 (also without a memory API).
    int read(int length, const void *data, bool withoutStatus, bool ignore) override;
    // One complete message. 1: sent, or not a SysEx message (first byte other than F0: nothing
    // is sent). 0: not sent (no memory API, no output, no output port selected, fewer than two
    // bytes, or the host refused it). The host gets the bytes after the F0, its length minus
    // one and the next number of the process-wide sequence; it copies them during the call.
    int write(int length, const void *data) override;

    // The selected port's identifier of direction 0 (input) or 1 (output); null otherwise.
    QUuid portIdentity(int direction) const override;
    // ids[1] for the output, then ids[0] for the input; 0.
    HRes selectPorts(const QUuid *ids, int index) override;
    // Selects the port `id` of `direction`, registering it with the host (or moving or releasing
    // the registration); the host's status, or whether it was found when no host call was made.
    HRes selectPort(const QUuid &id, int direction, int index);
    // Whether `id` is listed in that direction now, with its host number (0 when not).
    bool referPort(const QUuid &id, int direction, std::uint32_t *number) const;
    // Re-reads both port lists; the selected host numbers become 0 until selected again.
    void updatePortInformation();
    // The selected host port number of a direction (0: none).
    std::uint32_t selectedPortNumber(int direction) const;
    // Whether the console has answered (its console-alive message) since the ports were last
    // chosen: a port chosen again with another identity starts the wait anew. Any thread.
    bool consoleAnswered() const;
    // Whether the link has been online since the ports were last chosen: whoever reads the link
    // as online records it (describeLink), and only such a link reads as lost when it is not online
    // any more. Any thread.
    bool wasOnline() const { return m_wasOnline.load(); }
    void recordOnline() { m_wasOnline.store(true); }

    void setReceiveChannelMessages(bool receive) { m_receiveChannelMessages = receive; }
    bool receiveChannelMessages() const { return m_receiveChannelMessages; }

    // IMIDIPortAccessor.
    void Release() override;
    QUuid portIdentity(const QString &text, bool output) const override;
    QString portName(const QUuid &id) const override;
    int numberOfPlugs(bool output) const override;
    // Entries with the identifier, the name text and the host number as index.
    QList<TMIDIPortEntry> plugs(bool output) const override;
    QMap<QUuid, QString> plugMap(bool output) const;

    // The last sequence number handed to the host plus one (process-wide).
    static std::uint64_t nextSequence();

private:
    Q_DISABLE_COPY(TInputOutput)

    void releasePort(TIOPORTINFO &record, int index);
    void freePortList(tagMPPORTLIST &list);
    HRes assign(std::int32_t operation, const QUuid &id, int index);

    IMPAsyncOutput *m_output;
    IMPPortInformation *m_portInformation = nullptr;
    IMPPortAssignment *m_portAssignment = nullptr;
    std::atomic<IMemAPI *> m_memAPI{nullptr};
    CompIMPInitialise *m_component;
    mutable QMutex m_lock; // guards the lists, the selection and the names
    tagMPPORTLIST m_lists[2];
    TIOPORTINFO m_selected[2];
    int m_index;
    bool m_receiveChannelMessages = false;
    QMap<QUuid, QString> m_names[2];
    // The memory API's count of console answers when the ports were last chosen.
    std::atomic<std::uint64_t> m_answersAtChoice{0};
    std::atomic<bool> m_wasOnline{false};
};
