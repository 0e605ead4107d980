// TBoundControl: the binding every control shares — observer registration, refresh, write path, value text, typed numbers.
#pragma once

#include "memapi/tmemproxy.h"
#include "widgets/widgets_global.h"

#include <QtCore/QString>
#include <QtGui/QPixmap>

#include <cstdint>

class QWidget;
struct TParamInfo;

namespace NS_Widgets {

// The display table of time parameters: a sample count shown as a time.
inline constexpr int kTimeTableId = -7;

// The page of a time parameter: `samples` at `frequency` rounded to the nearest 100 ms, moved by
// `steps` units of 100 ms, and back to samples (64-bit arithmetic, not clamped). False, with
// `result` untouched, when the frequency is below 0.1 Hz. Other parameters page by the page step.
KALO_WIDGETS_EXPORT bool stepOnTimeGrid(std::int64_t samples, double frequency, std::int64_t steps,
                                        std::int64_t *result);

// One parameter's part in the binding's actions (TMemProxyBasic::Kind), for a control that shows
// `at.value` of parameter (at.element, at.param, at.channel): kDefault gives the default value;
// kAltDefault the alternate default, or the default where the parameter has none; kPaste the value
// of the next record read from `data` (a QDataStream*) when that record is whole and names the same
// kind of parameter (MAPI_identicalElements), else at.value; kCopy writes `at` as the next record to
// `data` and gives at.value. Other kinds, and paste or copy without a stream, give at.value.
// `taken`, when given, says whether a paste took its value from the record (false in every other
// case). Call with the memory API ready, on the GUI thread.
KALO_WIDGETS_EXPORT int parameterAction(IMemAPI &api, int kind, const TParamInfo &at, const quint8 *data,
                                        bool *taken = nullptr);

} // namespace NS_Widgets

// The part of a control that binds it to one console parameter. A control derives from its Qt
// base first and from TBoundControl second:
//
//     class CMyControl : public QSlider, public TBoundControl
//     {
//         Q_OBJECT
//         Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)
//         Q_PROPERTY(bool undoEnable READ isUndoEnable WRITE setUndoEnable)
//         Q_PROPERTY(int numDefaultKind READ numDefaultKind WRITE setNumDefaultKind)
//     public:
//         ~CMyControl() override { unbindControl(); }          // first thing, see below
//         QString namedAddress() const override { return TMemProxy::namedAddress(); }
//         bool isUndoEnable() const override { return TMemProxy::isUndoEnable(); }
//         int numDefaultKind() const override { return TMemProxy::numDefaultKind(); }
//     public slots:
//         void process(const quint8 *d, int k, quint32 f) override { processBinding(d, k, f); }
//         void setNamedAddress(const QString &t) override { TMemProxy::setNamedAddress(t); }
//         void setUndoEnable(bool on) override { TMemProxy::setUndoEnable(on); }
//         void setNumDefaultKind(int kind) override { TMemProxy::setNumDefaultKind(kind); }
//     protected:
//         void applyRange(int lo, int hi) override { setRange(lo, hi); }
//         void applyValue(int v, int, quint32) override { setValue(v); }
//         // and from the Qt base's value-change hook: writeValue(value());
//     };
//
// The window that owns the controls sets their named addresses and binds the whole tree with
// IMemAPI::MAPI_assignServer(root, strip channel); the memory API then fills the address, installs
// its mouse filter (Ctrl-click default, Ctrl+Shift-click alternate default, an undo snapshot on
// every left press), calls applyConnection (show and connect, or hide an unmatched control) and
// refreshes the control with process(null, kRefresh, 1).
//
// Threads: everything runs on the GUI thread except process, which the memory API's worker may
// call while it holds the API lock; processBinding then only posts one refresh to the GUI thread
// (MAPI_postObserverEvent, at most one in flight per control) and calls alertedOffGuiThread. The
// control takes no lock of its own.
//
// Lifetime: the concrete control's destructor calls unbindControl() before anything else. That
// unregisters the observer under the API lock, so it waits for a delivery the worker has begun,
// and no delivery can reach the control while its parts are being destroyed. The memory API must
// outlive its bound controls.
class KALO_WIDGETS_EXPORT TBoundControl : public TMemProxy
{
public:
    TBoundControl() = default;
    // Unbinds again (harmless when the control already did).
    ~TBoundControl() override;

    // Registers the control as observer of its address (replacing an earlier registration), with
    // the silent counter raised; then, when refreshOnConnect() says so, refreshes it at once.
    // Nothing without a memory API or a ready address.
    void connectMemAPI() override;
    // Unregisters every key registered by connectMemAPI; then not connected, in every case.
    void disconnectMemAPI() override;

    // GUI thread. Unregisters and marks the control not connected; see Lifetime above.
    void unbindControl();

    // A memory API is set and element, channel and parameter are all 0 or more.
    bool isBound() const { return m_memAPI && memAPIReady(); }

protected:
    // The widget that is this control (shown, hidden, enabled by the binding).
    virtual QWidget *boundWidget();
    // Whether connectMemAPI refreshes the control at once (process(null, kRefresh, 0)), as the
    // dial does; the others wait for the assignment's refresh.
    virtual bool refreshOnConnect() const { return false; }
    // GUI thread, silent counter raised: take the parameter's range.
    virtual void applyRange(int minimum, int maximum);
    // GUI thread: show `value`. For kind kRefresh and kCopy the silent counter is raised, so the
    // write path does nothing; for the default, alternate default and paste kinds it is not, so
    // the control's write path stores the value. `flags` 1 asks for value signals even when the
    // value did not change (the assignment's first refresh).
    virtual void applyValue(int value, int kind, quint32 flags) = 0;
    // Worker thread (any thread but the GUI's), before the refresh is posted. Only atomic state
    // may be touched here.
    virtual void alertedOffGuiThread(int kind, quint32 flags);

    // The observer callback: call it from the control's process slot. Does nothing unbound. Off
    // the GUI thread it posts one refresh. On it: applies the memory API's edit state to the
    // widget, sets the range silently, reads the value and applies it by kind — kRefresh as read;
    // kDefault the default; kPaste the value of the record read from the QDataStream* in `data`
    // when MAPI_identicalElements allows the record's parameter here (the record's element and
    // channel are not compared), else the current value; kCopy writes one record of the current
    // value to the QDataStream* in `data`; kAltDefault the alternate default, or the default when
    // there is none.
    void processBinding(const quint8 *data, int kind, quint32 flags);

    // The write path: when bound and not silent, MAPI_setIndParam(value, every dirty flag, send
    // to the console). True when the write was made (whatever the memory did with it).
    bool writeValue(int value);
    // The value in memory, or `fallback` when unbound.
    int readValue(int fallback) const;
    // The display form of `value` for display table `tableId`, for the channel shown to the user
    // (channel + channel offset). The memory API fills the text or, for tables of images, the
    // pixmap. False when unbound (both left as they were) or when the memory API failed.
    bool valueText(int tableId, int value, int flag, QString *text, QPixmap *pixmap) const;
    // A number typed by the user: the parameter value for display table `tableId`, and when undo
    // is enabled an undo snapshot of the control's parameter. False when unbound (nothing done).
    bool valueForNumber(int tableId, double number, int *value);
};
