// TestMemAPI: a small concrete memory API over an in-memory parameter store, for tests and benchmarks.
#pragma once

#include "memapi/memapitask.h"
#include "memapi/stdimemapi.h"
#include "memapi/tmemproxy.h"
#include "memapi/tresponsehandler.h"

#include <QtCore/QByteArray>
#include <QtCore/QMutex>
#include <QtCore/QMutexLocker>
#include <QtCore/QObject>
#include <QtCore/QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

// The API's QObject side: counts the blink toggles.
class TestQself : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    // Atomic so tests may read the count from any thread.
    std::atomic<int> toggles{0};
    // Set by TestMemAPI's constructor; while it is null the slot only counts.
    StdIMemAPI *api = nullptr;

public slots:
    // Counts the call, then flips the API's blink state between 0 and 1.
    void toggleBlinkOnOffState()
    {
        ++toggles;
        if (api)
            api->setBlinkState(api->blinkState() ? 0 : 1);
    }
};

// Elements of a fixed shape (params x channels), values with min/max/default, and the two
// consumer marks the worker consumes (display 0x2, send 0x20). Everything is guarded by the API
// lock, as in the console API. A parameter-change message for readMIDI is
// {0x01, element, param, channel, value (signed byte)}; other messages go to the reply waiters.
class TestMemAPI : public IMemAPIxtnd
{
public:
    // One recorded call to MAPI_postParamChangeMIDImsg.
    struct Sent
    {
        short element, param, channel;
        int value;
    };
    // kAllFlags covers every mark bit a caller may pass, but mark() keeps only kLcdFlag and
    // kSendFlag.
    static constexpr unsigned int kAllFlags = 0x1FFF;
    static constexpr unsigned int kLcdFlag = 0x2;
    static constexpr unsigned int kSendFlag = 0x20;

    // Each element gets params * channels slots, all with value 0 and no marks. The defaults of 4
    // x 8 x 8 give 64 slots per element. qselfObject keeps a typed pointer to the QObject side for
    // tests.
    explicit TestMemAPI(int elements = 4, int params = 8, int channels = 8)
        : m_params(params), m_channels(channels)
    {
        initialize();
        m_qselfObject = new TestQself;
        m_qselfObject->api = this;
        setQself(m_qselfObject);
        m_elements.resize(std::size_t(elements));
        for (auto &e : m_elements) {
            e.values.assign(std::size_t(params * channels), 0);
            e.flags.assign(std::size_t(params * channels), 0u);
        }
    }
    // The worker is joined before terminate(), so no task thread is still running against this
    // object when its QObject side is removed.
    ~TestMemAPI() override
    {
        stopTask();
        terminate();
    }

    // Makes and starts the worker (what the console API does on first use).
    MemAPITask *startTask()
    {
        // Created on the first call only; later calls return the same running task.
        if (!m_task) {
            m_task = new MemAPITask(this);
            m_task->start();
        }
        return m_task;
    }
    // requestTermination asks the task to stop, and wait() blocks until its thread ends.
    // std::exchange clears m_task before the delete, so MAPI_memApiTaskObject returns null
    // afterwards and mark() stops alerting.
    void stopTask()
    {
        if (m_task) {
            m_task->requestTermination();
            m_task->wait();
            delete std::exchange(m_task, nullptr);
        }
    }
    TestQself *qselfObject() const { return m_qselfObject; }

    // Test inspection, any thread.
    std::vector<Sent> sent() const
    {
        // Each getter copies under m_recordLock, so the caller holds a snapshot that later writes
        // do not change.
        QMutexLocker locker(&m_recordLock);
        return m_sent;
    }
    QList<QByteArray> written() const
    {
        QMutexLocker locker(&m_recordLock);
        return m_written;
    }
    std::vector<int> suspendedAtWrite() const
    {
        QMutexLocker locker(&m_recordLock);
        return m_suspendedAtWrite;
    }
    int setCalls() const { return m_setCalls.load(); }
    // Reply waiters listed now.
    int waiterCount() const { return m_responseHandlers.count(); }
    // Returned by every MAPI_writeMIDI call with valid data, after the data is recorded.
    HRes writeResult = S_OK;
    // Called by MAPI_writeMIDI after recording, on the writing thread (a console that answers at once).
    std::function<void(const QByteArray &)> onWrite;
    // False: writes mark parameters dirty without waking the worker.
    std::atomic<bool> alertOnWrite{true};
    // While false, MAPI_getIndParamEditState defers to the base default. When true, it reports
    // editShown and editEnabled with S_OK.
    bool editStateKnown = false;
    bool editShown = true;
    bool editEnabled = true;
    // Holds the API lock while applying a message, as the console does after the waiters saw it.
    std::atomic<int> appliedMessages{0};

    // IUnknown
    HRes QueryInterface(const H_GUID &iid, void **out) override
    {
        // A null out pointer is refused first. A known interface adds a use and answers this
        // object; any other interface clears out.
        if (!out)
            return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IMemAPI) {
            AddRef();
            *out = static_cast<IMemAPI *>(this);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // The use count starts at 1 and only moves; Release never deletes the object.
    std::uint32_t AddRef() override { return ++m_uses; }
    std::uint32_t Release() override { return --m_uses; }

    // Shape
    HRes MAPI_pairCopy(short, int, int, bool) override { return E_NOTIMPL; }
    HRes MAPI_pairBreak(short, int, int) override { return E_NOTIMPL; }
    // ok() sets S_OK when err is given and passes the value through.
    int MAPI_getNumElements(HRes *err = nullptr) const override { return ok(err, int(m_elements.size())); }
    int MAPI_getNumParams(short, HRes *err = nullptr) const override { return ok(err, m_params); }
    int MAPI_getNumChannels(short, HRes *err = nullptr) const override { return ok(err, m_channels); }
    HRes MAPI_getLibData(bool, int, short, short, unsigned char *, int, int *) const override { return E_NOTIMPL; }
    HRes MAPI_setLibData(int, short, short, const unsigned char *, int, bool) override { return E_NOTIMPL; }
    HRes MAPI_getLibInfo(int, short, QObject **, TLibData *, bool, unsigned char) const override { return E_NOTIMPL; }

    // Parameters
    int MAPI_getIndParamDefault(short, short, short, bool alternate, HRes *err = nullptr) const override
    {
        // alternate selects default 2, otherwise 1.
        return ok(err, alternate ? 2 : 1);
    }
    int MAPI_getIndParamMin(short, short, short, HRes *err = nullptr) const override { return ok(err, -100); }
    int MAPI_getIndParamMax(short, short, short, HRes *err = nullptr) const override { return ok(err, 100); }
    // Out-of-range addresses give 0 with E_FAIL.
    int MAPI_getIndParam(short element, short param, short channel, bool, HRes *err = nullptr) const override
    {
        QMutexLocker locker(&m_apiLock);
        const int i = index(element, param, channel);
        if (i < 0)
            return fail(err);
        return ok(err, m_elements[std::size_t(element)].values[std::size_t(i)]);
    }
    // Lock order is m_apiLock, then m_recordLock. The suspension count is logged on every call,
    // even one that then fails the range check. Writing the value already stored returns S_OK
    // without marking.
    HRes MAPI_setIndParam(short element, short param, short channel, int value, unsigned int flags,
                          EPostAction post) override
    {
        QMutexLocker locker(&m_apiLock);
        ++m_setCalls;
        {
            QMutexLocker records(&m_recordLock);
            m_suspendedAtWrite.push_back(suspendCount());
        }
        const int i = index(element, param, channel);
        if (i < 0)
            return E_FAIL;
        int &stored = m_elements[std::size_t(element)].values[std::size_t(i)];
        if (stored == value)
            return S_OK;
        stored = value;
        // The caller's send bit is always replaced by the post action. Flags 0x22 with another
        // post action keep only 0x2, while kPostSend adds 0x20.
        mark(element, i, (flags & ~kSendFlag) | (post == kPostSend ? kSendFlag : 0u));
        return S_OK;
    }
    // Unlike MAPI_setIndParam, this stores and marks even when the value is unchanged, and it
    // passes the flags as given.
    HRes MAPI_setIndParamAndDirty(short element, short param, short channel, int value, unsigned int flags) override
    {
        QMutexLocker locker(&m_apiLock);
        const int i = index(element, param, channel);
        if (i < 0)
            return E_FAIL;
        m_elements[std::size_t(element)].values[std::size_t(i)] = value;
        mark(element, i, flags);
        return S_OK;
    }
    // The worker's mark sets: dirty-all is every bit, LCD is the display mark, VQ is the send
    // mark.
    unsigned int MAPI_dirtyAllFlags(HRes *err = nullptr) const override { return unsigned(ok(err, int(kAllFlags))); }
    unsigned int MAPI_lcdFlags(HRes *err = nullptr) const override { return unsigned(ok(err, int(kLcdFlag))); }
    unsigned int MAPI_vqFlags(HRes *err = nullptr) const override { return unsigned(ok(err, int(kSendFlag))); }
    // "element/param" in decimal gives one entry; anything else none.
    HRes MAPI_parse(TCompleteAddress &out, const QString *text) const override
    {
        // The output is reset first, so a failed parse leaves no entries. "3/5" yields one entry
        // for element 3, param 5, channel 0. "3/x", "3" and "1/2/3" yield none and still return
        // S_OK.
        out.count = 0;
        out.entries = nullptr;
        const QStringList parts = text ? text->split(u'/') : QStringList();
        bool okE = false;
        bool okP = false;
        const int e = parts.size() == 2 ? parts[0].toInt(&okE) : 0;
        const int p = parts.size() == 2 ? parts[1].toInt(&okP) : 0;
        if (okE && okP) {
            out.entries = new TSingleAddress[1];
            out.entries[0].element = std::int16_t(e);
            out.entries[0].param = std::int16_t(p);
            out.entries[0].channel = 0;
            out.entries[0].count = 1;
            out.count = 1;
        }
        return S_OK;
    }
    // Binds the proxy to this API and parses its named address if nothing is parsed yet. Element
    // and param come from the first entry and the channel from the argument. The proxy is marked
    // connected only when memAPIReady() holds, then applies the connection. Without a parsed
    // entry, element and param keep their old values.
    HRes MAPI_assignServerChannel(TMemProxy *proxy, int channel) const override
    {
        if (!proxy)
            return E_FAIL;
        proxy->setMemAPI(const_cast<TestMemAPI *>(this));
        if (proxy->parsedAddress().count == 0 && !proxy->namedAddress().isEmpty())
            proxy->setNamedAddress(proxy->namedAddress());
        if (proxy->parsedAddress().count > 0) {
            const TSingleAddress &entry = proxy->parsedAddress().entries[0];
            proxy->element = entry.element;
            proxy->param = entry.param;
        }
        proxy->channel = std::int16_t(channel);
        proxy->setConnected(proxy->memAPIReady());
        proxy->applyConnection(channel);
        return S_OK;
    }
    HRes MAPI_assignServer(QObject *object, int channel) const override
    {
        // An object that is not a TMemProxy casts to null and so fails.
        return MAPI_assignServerChannel(dynamic_cast<TMemProxy *>(object), channel);
    }

    // Null until startTask() and again after stopTask().
    MemAPITask *MAPI_memApiTaskObject(HRes *err = nullptr) const override
    {
        if (err)
            *err = S_OK;
        return m_task;
    }
    // Null data or a length below 1 fails without recording anything. onWrite runs after the
    // record lock is released, so it may call written() without blocking on that lock.
    HRes MAPI_writeMIDI(const void *data, int length) const override
    {
        if (!data || length < 1)
            return E_FAIL;
        const QByteArray bytes(static_cast<const char *>(data), length);
        {
            QMutexLocker locker(&m_recordLock);
            m_written.append(bytes);
        }
        if (onWrite)
            onWrite(bytes);
        return writeResult;
    }
    // Offers the message to the reply waiters first, then applies it under the API lock.
    HRes MAPI_readMIDI(const void *data, int length, bool, bool ignore) override
    {
        // A message with ignore set, null data or zero length is accepted, does nothing and is not
        // counted. A parameter change is offered to the reply waiters before the store changes.
        // Its value byte is signed: 0x7B gives 123 and 0xFF gives -1. Clearing the send bit from
        // kAllFlags leaves only the display mark after mark(), so an incoming change is shown but
        // not sent back. A 0x01 message shorter than five bytes goes to the waiters as an ordinary
        // message.
        if (ignore || !data || length < 1)
            return S_OK;
        const auto *bytes = static_cast<const unsigned char *>(data);
        if (bytes[0] == 0x01 && length >= 5) {
            offerIncomingParamChange(bytes[1], bytes[2], bytes[3]);
            MAPI_setIndParamAndDirty(bytes[1], bytes[2], bytes[3], std::int8_t(bytes[4]), kAllFlags & ~kSendFlag);
        } else {
            offerIncomingMessage(bytes, length);
        }
        // Every handled message is counted under the API lock, after the waiters and the store
        // have seen it.
        QMutexLocker locker(&m_apiLock);
        ++appliedMessages;
        return S_OK;
    }

    // Reads through MAPI_getIndParam and hands back its error.
    HRes MAPI_getIndParamDirectMemAPI(int &value, short element, short param, short channel) const override
    {
        HRes err = S_OK;
        value = MAPI_getIndParam(element, param, channel, false, &err);
        return err;
    }
    // Answers from the element's union of marks, so it is true if some slot may hold a requested
    // mark. Out-of-range elements fail.
    HRes MAPI_getElementDirty(short element, unsigned int flags) override
    {
        QMutexLocker locker(&m_apiLock);
        if (element < 0 || std::size_t(element) >= m_elements.size())
            return E_FAIL;
        return MAPI_predicate((m_elements[std::size_t(element)].dirtyMask & flags) != 0);
    }
    // A slot is dirty when any requested mark is set on it. Clearing removes only the requested
    // marks: a slot holding 0x22 cleared with 0x2 keeps 0x20 and still counts. When a slot becomes
    // clean, dirtySlots drops, and the element's mask is cleared all at once only when that count
    // reaches zero.
    HRes MAPI_getIndParamDirty(short element, short param, short channel, unsigned int flags, bool clear) override
    {
        QMutexLocker locker(&m_apiLock);
        const int i = index(element, param, channel);
        if (i < 0)
            return E_FAIL;
        Element &e = m_elements[std::size_t(element)];
        unsigned int &f = e.flags[std::size_t(i)];
        const bool dirty = (f & flags) != 0;
        if (dirty && clear) {
            f &= ~flags;
            if (f == 0 && --e.dirtySlots == 0)
                e.dirtyMask = 0;
        }
        return MAPI_predicate(dirty);
    }
    int MAPI_getIndFloatParam(int, float, int) override { return 0; }
    HRes MAPI_getDisplayStringForValue(short, int, QString *, QPixmap *, int, int, short, short) const override
    {
        return E_NOTIMPL;
    }
    // Reports a fixed sample rate of 48000.
    int MAPI_frequency(HRes *err = nullptr) const override { return ok(err, 48000); }
    HRes MAPI_faderConvertLinearToNonLinear(int &, short, short, int) override { return E_NOTIMPL; }
    HRes MAPI_faderConvertNonLinearToLinear(int &, short, short, int) override { return E_NOTIMPL; }
    // The object serves as its own extension interface.
    IMemAPIxtnd *MAPI_xtndInterface(HRes *err = nullptr) override
    {
        if (err)
            *err = S_OK;
        return this;
    }
    HRes MAPI_translateSymbolicNames(TSymbolQuery *query) const override { return query ? S_OK : E_FAIL; }
    int MAPI_maxAllChannels(HRes *err = nullptr) const override { return ok(err, 100); }
    // The method is const, so the record goes into mutable members under m_recordLock.
    HRes MAPI_postParamChangeMIDImsg(short element, short param, short channel, int value) const override
    {
        QMutexLocker locker(&m_recordLock);
        m_sent.push_back({element, param, channel, value});
        return S_OK;
    }
    // Two params count as identical only when they are the same index.
    int MAPI_identicalElements(short, short param, short otherParam, HRes *err = nullptr) const override
    {
        return ok(err, param == otherParam ? 1 : 0);
    }
    HRes MAPI_getIndParamEditState(short element, short param, short channel, bool &shown, bool &enabled) override
    {
        if (!editStateKnown)
            return StdIMemAPI::MAPI_getIndParamEditState(element, param, channel, shown, enabled);
        shown = editShown;
        enabled = editEnabled;
        return S_OK;
    }

    // Extension
    int MAPI_fxTypeName2Index(const char *, int *index, HRes *err = nullptr) const override
    {
        if (index)
            *index = -1;
        return ok(err, 2);
    }
    HRes MAPI_effectTypeName(int, QString *) const override { return E_NOTIMPL; }
    HRes MAPI_effectTypeName(QString *, int) const override { return E_NOTIMPL; }
    HRes MAPI_effectIOtype(QString *, int) const override { return E_NOTIMPL; }
    int MAPI_selectedEffectUnit(HRes *err = nullptr) const override { return ok(err, 0); }
    HRes MAPI_setCurrentEffectUnit(int) override { return E_NOTIMPL; }
    HRes MAPI_recallEffect(int, int) override { return E_NOTIMPL; }
    HRes MAPI_getParamName(int &, int &, QString &, short &, short &, int, bool *) const override { return E_FAIL; }

private:
    // Slot i = param * channels + channel indexes both vectors. dirtySlots counts slots holding
    // any mark. dirtyMask is the union of marks set since the element was last wholly clean.
    struct Element
    {
        std::vector<int> values;
        std::vector<unsigned int> flags; // display and send marks only
        unsigned int dirtyMask = 0;
        int dirtySlots = 0;
    };
    static int ok(HRes *err, int value)
    {
        if (err)
            *err = S_OK;
        return value;
    }
    static int fail(HRes *err)
    {
        if (err)
            *err = E_FAIL;
        return 0;
    }
    // Flat slot index, or -1 when any coordinate is out of range. With 8 channels, param 3 and
    // channel 4 give 3 * 8 + 4 = 28.
    int index(short element, short param, short channel) const
    {
        if (element < 0 || std::size_t(element) >= m_elements.size() || param < 0 || param >= m_params
            || channel < 0 || channel >= m_channels)
            return -1;
        return param * m_channels + channel;
    }
    // Under the API lock: sets the worker's marks and wakes it.
    void mark(short element, int i, unsigned int flags)
    {
        // Bits other than display and send are dropped. If none is left, the slot stays as it was
        // and the worker is not woken. A slot going from clean to marked raises dirtySlots once;
        // later marks only OR in. The worker is alerted only once it has been started and while
        // alertOnWrite holds.
        Element &e = m_elements[std::size_t(element)];
        unsigned int &f = e.flags[std::size_t(i)];
        const unsigned int kept = flags & (kLcdFlag | kSendFlag);
        if (kept == 0)
            return;
        if (f == 0)
            ++e.dirtySlots;
        f |= kept;
        e.dirtyMask |= kept;
        if (m_task && alertOnWrite)
            m_task->alert();
    }

    int m_params;
    int m_channels;
    std::vector<Element> m_elements;
    TestQself *m_qselfObject = nullptr;
    // Starts at 1 for the creator's own use.
    std::atomic<std::uint32_t> m_uses{1};
    std::atomic<int> m_setCalls{0};
    // Guards m_sent, m_written and m_suspendedAtWrite. It is mutable so const writers can lock it.
    mutable QMutex m_recordLock;
    mutable std::vector<Sent> m_sent;
    mutable QList<QByteArray> m_written;
    // Suspension count seen at each MAPI_setIndParam call, written only while both locks are held.
    std::vector<int> m_suspendedAtWrite;
};
