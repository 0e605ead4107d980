// TCachedData, TCacheServer, TCachedDataRef: image data that the controls of one editor window share by key.
#pragma once

#include "widgets/widgets_global.h"

#include <QtCore/QMap>
#include <QtCore/QMutex>
#include <QtCore/QString>

#include <cstdint>

class QWidget;
class TCacheServer;

// Base of data that several controls can share (for example the cut frames of identical buttons).
// Subclasses add the data. Whoever holds a use (a TCachedDataRef, or a raw insert result) gives it
// back with release().
//
// Ownership: data in no server belongs to its creator. Data stored by a server belongs to the
// server while the server lives; when the server is destroyed, entries that no control uses any
// more are deleted, and each entry still in use is deleted by the release that gives back its
// last use. So shared data outlives both the window and every control that uses it.
class KALO_WIDGETS_EXPORT TCachedData
{
public:
    TCachedData() = default;
    virtual ~TCachedData();

    // Uses taken by TCacheServer::insert and not yet released. Any thread.
    int refCount() const;
    // The key the data was made for; null once a server stored it (the server's map holds it).
    QString cacheKey() const { return m_key; }
    void setCacheKey(const QString &key) { m_key = key; }

    // Gives back one use. When no use is left and the server that stored the data is gone, the
    // data is deleted here: the caller must not touch it afterwards. Without a use to give back,
    // nothing happens. Any thread.
    void release();

private:
    Q_DISABLE_COPY(TCachedData)
    friend class TCacheServer;
    std::int32_t m_refs = 0; // guarded by the process-wide cache lock
    bool m_orphaned = false; // its server is gone: the last release deletes it
    QString m_key;
};

// A use of cached data, released when the holder goes (move-only). It either shares an entry of a
// server or owns data that no server took (deleting it when done).
class KALO_WIDGETS_EXPORT TCachedDataRef
{
public:
    TCachedDataRef() = default;
    ~TCachedDataRef() { reset(); }
    TCachedDataRef(TCachedDataRef &&other) noexcept;
    TCachedDataRef &operator=(TCachedDataRef &&other) noexcept;

    // GUI thread. The sharing step of a control's polish: looks from `control`'s parent upward for
    // the first widget that is a TCacheServer and inserts `data` under `key` there (a stored entry
    // of that key comes back and `data` is deleted); without a server the reference owns `data`
    // and sets its key. Null data gives an empty reference.
    static TCachedDataRef share(QWidget *control, const QString &key, TCachedData *data);
    // Adopts a use that TCacheServer::insert returned (counted already).
    static TCachedDataRef adopt(TCachedData *used);
    // Owns data no server took.
    static TCachedDataRef own(TCachedData *data);

    TCachedData *get() const { return m_data; }
    template <class T>
    T *as() const
    {
        return dynamic_cast<T *>(m_data);
    }
    bool isShared() const { return m_data && !m_owned; }
    explicit operator bool() const { return m_data != nullptr; }
    // Gives the use back (or deletes owned data); the reference is empty afterwards.
    void reset();

private:
    Q_DISABLE_COPY(TCachedDataRef)
    TCachedData *m_data = nullptr;
    bool m_owned = false;
};

// Mix-in of editor windows: the image cache that the controls inside the window share. Insertion
// and teardown run under the server's mutex; the map belongs to the server.
class KALO_WIDGETS_EXPORT TCacheServer
{
public:
    TCacheServer() = default;
    // Deletes the entries no control uses; leaves each entry still in use to its last release.
    virtual ~TCacheServer();

    // Null data: null, nothing locked. A key not yet stored: stores data under it, clears data's
    // own key and uses data. A key already stored: deletes data (unless it is that very entry)
    // and uses the stored entry. Either way the used entry's count is raised by one and it is
    // returned; the caller gives the use back with release() (or holds it in a TCachedDataRef).
    TCachedData *insert(const QString &key, TCachedData *data);
    // The entry stored under key, or null; no use is taken.
    TCachedData *lookup(const QString &key) const;
    int entryCount() const;

    // GUI thread. The first widget from `control`'s parent upward that is a TCacheServer, or null.
    static TCacheServer *findFor(QWidget *control);

private:
    Q_DISABLE_COPY(TCacheServer)
    mutable QMutex m_mutex;
    QMap<QString, TCachedData *> m_entries;
};
