// CTimeDisplay: the console's running time-code counter as hh:mm:ss.ff, repainted at a limited rate.
#pragma once

#include "memapi/tmemproxy.h"
#include "widgets/widgets_global.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QString>
#include <QtCore/QTimer>
#include <QtWidgets/QWidget>

#include <atomic>
#include <cstdint>
#include <functional>

class CSimpleNotifier;

// The counter is not a parameter: the display asks the memory API to have the console send it
// (MAPI_reqTimeCodeCounter, renewed by the request timer every 8000 ms for the control's whole
// life) and receives each value as four bytes, hours, minutes, seconds and frames, through
// process(data, 0, byte count). A second binding follows the event list's frame rate
// (kTCEventFrameRate); formats 1 and 3 show a trailing point.
//
// Threads: process may run on any thread (the MIDI input delivers under the API lock). There it
// only stores the counter, one atomic 32-bit word, marks the display dirty (atomic) and posts a
// refresh (MAPI_postObserverEvent). Everything else, painting included, runs on the GUI thread.
// A repaint is only ever requested (update()); the paint event draws.
//
// Rate limit: updateIfNeeded requests a repaint only when more than 1000 / updateFrequency()
// milliseconds have passed on the paint clock since the last paint (or check without news); the
// paint restarts the clock. The clock is a seam: setPaintClock replaces it (tests step it).
//
// Lifetime: the destructor first withdraws the time-code registration under the API lock, so a
// counter the MIDI input is delivering finishes before the display goes and none reaches it
// afterwards. The memory API must outlive the display.
class KALO_WIDGETS_EXPORT CTimeDisplay : public QWidget, public TMemProxy
{
    Q_OBJECT
    Q_PROPERTY(int updateFrequency READ updateFrequency WRITE setUpdateFrequency)
    Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)

public:
    static constexpr int kRequestIntervalMs = 8000;
    static constexpr int kDefaultFrequency = 20;

    explicit CTimeDisplay(QWidget *parent = nullptr, const char *name = nullptr);
    ~CTimeDisplay() override;

    // When a memory API is set: connects its frequentServiceEvent() to updateIfNeeded, creates the
    // frame-rate notifier once; then, in every case, postTimecodeRequest().
    void connectMemAPI() override;
    // Deletes the frame-rate notifier, then disconnects as every binding does. The counter
    // request and the frequent-service connection stay.
    void disconnectMemAPI() override;
    QString namedAddress() const override { return TMemProxy::namedAddress(); }
    bool isUndoEnable() const override { return TMemProxy::isUndoEnable(); }
    int numDefaultKind() const override { return TMemProxy::numDefaultKind(); }

    // The stored frequency when above 0, else 20.
    int updateFrequency() const;
    int timeCodeFormat() const { return m_format; }
    // The counter as hours << 24 | minutes << 16 | seconds << 8 | frames. Any thread.
    std::uint32_t counter() const { return m_counter.load(std::memory_order_acquire); }
    bool isDirty() const { return m_dirty.load(std::memory_order_acquire); }
    // The text last drawn ("00:00:00.00" before the first paint).
    QString text() const { return m_text; }
    // The text the display would draw now.
    QString currentText() const;
    // The renewal timer of the counter request (running from construction).
    QTimer *requestTimer() { return &m_requestTimer; }
    // The paint clock's source: milliseconds of a monotonic clock. GUI thread; restarts the clock.
    void setPaintClock(std::function<std::int64_t()> now);

    QSize sizeHint() const override;

public slots:
    // Kind 0 with data: takes the four counter bytes when `flags` (the byte count the memory API
    // hands on) is 0 or at least 4; a shorter message is dropped. Then, on the GUI thread,
    // updateIfNeeded(); elsewhere one refresh is posted to the GUI thread.
    void process(const quint8 *data, int kind, quint32 flags) override;
    void setNamedAddress(const QString &text) override { TMemProxy::setNamedAddress(text); }
    void setUndoEnable(bool enable) override { TMemProxy::setUndoEnable(enable); }
    void setNumDefaultKind(int kind) override { TMemProxy::setNumDefaultKind(kind); }
    void setUpdateFrequency(int frequency) { m_frequency = frequency; }
    // GUI thread. The rate-limited repaint request (see the class comment); only while visible.
    void updateIfNeeded();
    // When a memory API is set: registers the display anew as the counter's receiver and asks
    // the console to send it.
    void postTimecodeRequest();
    // A new format marks the display dirty.
    void setTimeCodeFormat(int format);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::int64_t now() const;
    void restartPaintClock() { m_lastPaint = now(); }

    mutable int m_digitHeight = 0;
    int m_frequency = kDefaultFrequency;
    std::atomic<bool> m_dirty{false};
    QString m_text = QStringLiteral("00:00:00.00");
    std::atomic<std::uint32_t> m_counter{0};
    QTimer m_requestTimer;
    QElapsedTimer m_monotonic;
    std::function<std::int64_t()> m_clock;
    std::int64_t m_lastPaint = 0;
    CSimpleNotifier *m_formatNotifier = nullptr;
    int m_format = 0;
};
