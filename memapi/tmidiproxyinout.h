// TMIDIProxyInOut: the port object through which the memory API exchanges SysEx with the console.
#pragma once

#include "memapi/memapi_global.h"
#include "utilities/hresult.h"

#include <QtCore/QUuid>

// Implemented by the shell's port object. write takes one complete SysEx message beginning with
// 0xF0 and hands it to the host's MIDI output without that byte; it answers non-zero on success
// (data not beginning with 0xF0 is not sent but reported as success). read is how the shell's
// event filter delivers one complete incoming message (without its leading 0xF0) to the memory
// API; it calls MAPI_readMIDIFromPort.
class KALO_MEMAPI_EXPORT TMIDIProxyInOut
{
public:
    virtual int write(int length, const void *data) = 0;
    virtual int read(int length, const void *data, bool withoutStatus, bool ignore) = 0;
    // The selected input (0) or output (1) port's identity; null for other directions, when none
    // is selected, or for a port object that does not select ports.
    virtual QUuid portIdentity(int) const { return {}; }
    // Selects ids[1] as the output and ids[0] as the input port; E_NOTIMPL where ports are not chosen.
    virtual HRes selectPorts(const QUuid *, int) { return E_NOTIMPL; }

protected:
    virtual ~TMIDIProxyInOut() = default;
};
