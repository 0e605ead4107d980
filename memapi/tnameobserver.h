// TNameObserver: binds a channel, bus or scene name packed into parameters to a text field.
#pragma once

#include "memapi/memapi_global.h"
#include "memapi/tmemproxy.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <atomic>
#include <cstdint>

// Character k of a name lives in parameter (param + k / 4), byte 3 - (k mod 4) of its value: the
// first of each group of four in the top byte. Characters are 8-bit (above 255 stored as 0);
// unused positions hold blanks. Reading ends a parameter's contribution at a 0 byte.
//
// Refreshes from the worker only raise the pending counter and post one marshalled call; reading,
// the stored name and the signals belong to the GUI thread, so any number of refreshes before
// the GUI thread runs give one nameChange pair.
class KALO_MEMAPI_EXPORT TNameObserver : public QObject, public TMemProxy
{
    Q_OBJECT

public:
    static constexpr int kShortNameChars = 4;
    static constexpr int kLongNameChars = 16;

    TNameObserver(QObject *parent, const QString &namedAddress, int firstChar, int charCount);
    ~TNameObserver() override;

    // A new observer child of `lineEdit` (null for a null line edit), wired to its return,
    // acceptEdit and abortEdit signals and feeding its setText.
    static TNameObserver *CreateAndConnect(QObject *lineEdit, const QString &namedAddress, bool isLong);

    // Packing helpers: the parameter values of a name of `count` parameters, and the text of values.
    static std::uint32_t packName(const QString &text, int paramIndex);
    static QString unpackName(const std::int32_t *values, int count);

    // GUI thread: registers the keys of the parameters the name is read from, reloads and posts
    // one change notice.
    void connectMemAPI() override;
    // Unregisters the keys registered since the last disconnection (also when the connected flag
    // was cleared meanwhile); then not connected. The destructor does the same first.
    void disconnectMemAPI() override;

    int firstParam() const { return m_first; }
    int paramCount() const { return m_count; }

public slots:
    // Kind 0 only: counts the refresh and posts the change notice when none is pending; the notice
    // emits when the name read back changed. Safe on the worker.
    void process(const quint8 *data, int kind, quint32 flags) override;
    void setLongName(const QString &text);
    void setShortName(const QString &text);
    void setShortNameFromParent();
    void setLongNameFromParent();
    // A short name is accepted only by a one-parameter observer; an unchanged text does nothing.
    // Writes the packed values under suspension, refreshes the other observers, then emits once:
    // the refreshes this write causes do not emit again.
    void setName(bool isShort, const QString &text);
    QString getName() const;
    // Re-reads the name and emits it even when unchanged (an aborted edit restores its field).
    void reloadValues();

signals:
    void nameChange(bool isShort, const QString &name);
    void nameChange(const QString &name);

private:
    Q_DISABLE_COPY(TNameObserver)
    static void emitChangesCallback(QObject *target);
    void postEmitChanges();
    void emitChanges();
    // GUI thread, bound and ready: the text of the name's parameters as they are now.
    QString readName() const;
    // Reads the name's parameters; true when the text differs from the last text read or written
    // (then it is stored as the name).
    bool doReloadValues();
    QList<std::uint32_t> observerKeys() const;

    std::uint8_t m_first;
    std::uint8_t m_count;
    std::atomic<std::int32_t> m_pending{0}; // refreshes requested and not yet run
    std::atomic<bool> m_announce{false};    // the next emitChanges emits even an unchanged name
    QString m_name;
    QString m_loaded; // the name as last read back from, or written to, the parameters
};
