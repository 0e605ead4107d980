// TMIDIReaderRefConInterface: the receiver that an input port hands complete incoming messages to.
#pragma once

#include "transport/transport_global.h"

// Implemented by whoever takes incoming MIDI (the shell's port object). read is called with one
// complete message at a time, in arrival order, never concurrently for one receiver:
// - SysEx: the bytes after the leading F0 up to and including the closing F7, with
//   withoutStatus true;
// - channel messages (only when the port was asked for them): the whole message from its status
//   byte, with withoutStatus false.
// ignore is false from the transport. The answer is the receiver's own; the transport does not
// use it. `data` is valid only during the call.
class KALO_TRANSPORT_EXPORT TMIDIReaderRefConInterface
{
public:
    virtual int read(int length, const void *data, bool withoutStatus, bool ignore) = 0;
    virtual ~TMIDIReaderRefConInterface() = default;
};
