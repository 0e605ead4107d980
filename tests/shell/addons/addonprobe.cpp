// The test add-ons' diary: each records what happened to it ("alpha:initialize"), the tests read it back.
#include "addonprobe.h"

#include <QtCore/QMutex>
#include <QtCore/QMutexLocker>

namespace {

QMutex &probeLock()
{
    static QMutex lock;
    return lock;
}

QStringList &probeEvents()
{
    static QStringList list;
    return list;
}

} // namespace

void kaloProbeRecord(const char *name, const char *event)
{
    QMutexLocker lock(&probeLock());
    probeEvents().append(QString::fromLatin1(name) + u':' + QString::fromLatin1(event));
}

namespace addonprobe {

QStringList events()
{
    QMutexLocker lock(&probeLock());
    return probeEvents();
}

QStringList eventsOf(const QString &name)
{
    QStringList out;
    const QString prefix = name + u':';
    for (const QString &event : events())
        if (event.startsWith(prefix))
            out.append(event.mid(prefix.size()));
    return out;
}

void clear()
{
    QMutexLocker lock(&probeLock());
    probeEvents().clear();
}

} // namespace addonprobe
