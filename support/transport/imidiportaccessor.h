// IMIDIPortAccessor: how the transport asks a port object for the ports it knows.
#pragma once

#include "transport/tmidiportlist.h"
#include "transport/transport_global.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUuid>

// Implemented by the shell's port object. The operations are declared in their slot order
// (Release first, the destructor last). Thread: the caller's; the implementation guards its own
// lists.
class KALO_TRANSPORT_EXPORT IMIDIPortAccessor
{
public:
    // Gives up the caller's hold on the object.
    virtual void Release() = 0;
    // The identity of the port of that direction whose name text equals `text`; the null
    // identity when there is none.
    virtual QUuid portIdentity(const QString &text, bool output) const = 0;
    // The name text of the port with this identity (inputs asked first, then outputs); the
    // implementation's own text for an unknown identity.
    virtual QString portName(const QUuid &identity) const = 0;
    // The number of ports of that direction.
    virtual int numberOfPlugs(bool output) const = 0;
    // The ports of that direction, in the object's order.
    virtual QList<TMIDIPortEntry> plugs(bool output) const = 0;

protected:
    virtual ~IMIDIPortAccessor() = default;
};
