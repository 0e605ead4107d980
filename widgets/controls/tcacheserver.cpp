// TCachedData, TCachedDataRef and TCacheServer: the shared image cache of an editor window.
#include "widgets/controls/tcacheserver.h"

#include <QtWidgets/QWidget>

#include <utility>

namespace {

// Guards the use counts and the stored/orphaned marks of every entry. An entry may outlive its
// server, so its last release cannot rely on the server's mutex. Always taken after a server's.
QMutex &cacheLock()
{
    // A function-local static is built on first use, so every entry and server can lock it without
    // depending on the order in which statics are initialised.
    static QMutex lock;
    return lock;
}

} // namespace

TCachedData::~TCachedData() = default;

int TCachedData::refCount() const
{
    QMutexLocker locker(&cacheLock());
    return m_refs;
}

void TCachedData::release()
{
    // The decision is taken under the lock, but the delete happens after the lock is dropped, so a
    // subclass destructor never runs while the cache lock is held.
    bool last = false;
    {
        QMutexLocker locker(&cacheLock());
        if (m_refs <= 0)
            return;
        --m_refs;
        // Only an orphaned entry deletes itself. While its server lives, a count of zero keeps the
        // entry in the map for later inserts of the same key.
        last = m_refs == 0 && m_orphaned;
    }
    if (last)
        delete this;
}

// The moved-from reference ends empty and not owning, so its destructor's reset() does nothing.
TCachedDataRef::TCachedDataRef(TCachedDataRef &&other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_owned(std::exchange(other.m_owned, false))
{
}

TCachedDataRef &TCachedDataRef::operator=(TCachedDataRef &&other) noexcept
{
    if (this != &other) {
        // Gives back or deletes what this reference held first, so a reassigned reference never
        // keeps its previous use.
        reset();
        m_data = std::exchange(other.m_data, nullptr);
        m_owned = std::exchange(other.m_owned, false);
    }
    return *this;
}

TCachedDataRef TCachedDataRef::share(QWidget *control, const QString &key, TCachedData *data)
{
    if (!data)
        return {};
    // insert may delete data when the key is already stored, so only the returned pointer is used,
    // and it already carries the counted use that adopt takes over.
    if (TCacheServer *server = TCacheServer::findFor(control))
        return adopt(server->insert(key, data));
    // A control with no TCacheServer above it keeps its own copy under the key and deletes it in
    // reset().
    data->setCacheKey(key);
    return own(data);
}

TCachedDataRef TCachedDataRef::adopt(TCachedData *used)
{
    // Not owned, so reset() gives the use back with release() instead of deleting.
    TCachedDataRef ref;
    ref.m_data = used;
    return ref;
}

TCachedDataRef TCachedDataRef::own(TCachedData *data)
{
    TCachedDataRef ref;
    ref.m_data = data;
    ref.m_owned = data != nullptr;
    return ref;
}

void TCachedDataRef::reset()
{
    TCachedData *data = std::exchange(m_data, nullptr);
    if (!data)
        return;
    if (std::exchange(m_owned, false))
        delete data;
    else
        data->release();
}

TCacheServer::~TCacheServer()
{
    QList<TCachedData *> unused;
    {
        // Server mutex first, then the cache lock, in the same order as insert, so the two never
        // wait on each other crosswise.
        QMutexLocker locker(&m_mutex);
        QMutexLocker entries(&cacheLock());
        for (TCachedData *data : std::as_const(m_entries)) {
            // For example, an entry with two uses left is marked and kept; the second of the two
            // releases then finds zero uses and deletes it.
            if (data->m_refs > 0)
                data->m_orphaned = true; // a live control still draws from it
            else
                unused.append(data);
        }
        m_entries.clear();
    }
    qDeleteAll(unused);
}

TCachedData *TCacheServer::insert(const QString &key, TCachedData *data)
{
    if (!data)
        return nullptr;
    TCachedData *duplicate = nullptr;
    TCachedData *used = nullptr;
    {
        QMutexLocker locker(&m_mutex);
        QMutexLocker entries(&cacheLock());
        const auto found = m_entries.constFind(key);
        if (found == m_entries.constEnd()) {
            m_entries.insert(key, data);
            // The map key now names the data, so its own key is cleared and cacheKey() is null for
            // stored data.
            data->m_key = QString();
            used = data;
        } else {
            used = found.value();
            // For example, two identical buttons polish with key K: the first's data is stored,
            // the second's is deleted below, and both use the first's entry with a count of 2.
            if (used != data) // the very entry inserted again must not delete itself
                duplicate = data;
        }
        ++used->m_refs;
    }
    delete duplicate;
    return used;
}

TCachedData *TCacheServer::lookup(const QString &key) const
{
    QMutexLocker locker(&m_mutex);
    // No count is taken, so the pointer stays valid only while the server lives or someone holds a
    // use.
    return m_entries.value(key, nullptr);
}

int TCacheServer::entryCount() const
{
    QMutexLocker locker(&m_mutex);
    return int(m_entries.size());
}

TCacheServer *TCacheServer::findFor(QWidget *control)
{
    // Starts at the parent, so a control that is itself a server finds the server that encloses
    // it.
    for (QWidget *w = control ? control->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto *server = dynamic_cast<TCacheServer *>(w))
            return server;
    return nullptr;
}
