// TMIDITransport: fills the host's port-list record with the MIDI ports of one direction.
#pragma once

#include "transport/transport_global.h"
#include "utilities/hresult.h"

#include <QtCore/QtGlobal>

class IMIDIPortAccessor;

// One entry of a port list. On the original 32-bit hosts it is 24 bytes (4 + 16 + 4); here the
// name is a native pointer, so the entry is 32 bytes on 64-bit Linux (4 + 16, padding to 24,
// then the 8-byte pointer). Readers index the array with sizeof(tagMPPORTENTRY).
struct tagMPPORTENTRY
{
    quint32 unused;  // 0
    quint8 id[16];   // the port identity's bytes, big-endian image (QUuid::toRfc4122)
    char16_t *name;  // the port name, zero-terminated UTF-16, from malloc
};

// The host's lists of input and output ports. The arrays and every name are allocated with
// malloc by the transport and released by the caller with free (names first, then the array).
struct tagMPPORTDATA
{
    int inputCount;
    tagMPPORTENTRY *inputs;
    int outputCount;
    tagMPPORTENTRY *outputs;
};

class KALO_TRANSPORT_EXPORT TMIDITransport
{
public:
    // Fills the list of one direction of the tagMPPORTDATA at `list` (outputs when `output`,
    // else inputs); the other direction is not touched, nor is what the filled fields pointed
    // to before (free an old list first). The ports come from `ports` (its plugs(output)), or
    // from the transport's own listing of the default system when `ports` is null.
    // S_OK: the count and array are set (count 0 and a null array for no ports).
    // E_POINTER: `list` is null; nothing is written.
    // E_FAIL: memory ran out; the direction is left at count 0 and a null array.
    // Never throws. Thread: any; a given record by one thread at a time.
    static HRes MIDIPorts(IMIDIPortAccessor *ports, bool output, void *list);

    // Frees one direction's array and names and sets it to count 0 and a null array.
    static void freePorts(tagMPPORTDATA *list, bool output);
};
