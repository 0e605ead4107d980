// TBoundControl: the shared binding of controls to one parameter.
#include "widgets/controls/tboundcontrol.h"

#include "memapi/memapitask.h"
#include "memapi/tparaminfo.h"

#include "utilities/utilities.h"

#include <QtCore/QDataStream>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <cfloat>
#include <cmath>

TBoundControl::~TBoundControl() { unbindControl(); }

void TBoundControl::unbindControl()
{
    unregisterObserverKeys();
    m_connected = false;
}

// A cross cast from this base to the concrete control's QWidget part; it gives null for a control
// that is not a QWidget.
QWidget *TBoundControl::boundWidget() { return dynamic_cast<QWidget *>(this); }

void TBoundControl::applyRange(int, int) {}

void TBoundControl::alertedOffGuiThread(int, quint32) {}

void TBoundControl::connectMemAPI()
{
    if (!isBound())
        return;
    // The helper raises the silent counter for this scope, so writeValue refuses and the refresh
    // below cannot write the shown value back.
    TMemSilentHelper silent(m_silent, 0);
    // A second connection without a disconnection in between must not deliver twice.
    unregisterObserverKeys();
    registerObserverKey(IMemAPI::observerKey(element, param, channel));
    if (refreshOnConnect())
        process(nullptr, kRefresh, 0);
}

void TBoundControl::disconnectMemAPI()
{
    unregisterObserverKeys();
    m_connected = false;
}

void TBoundControl::processBinding(const quint8 *data, int kind, quint32 flags)
{
    if (!isBound())
        return;
    if (!NS_Utilities::mainThreadRunning()) {
        // Nothing is read here; the posted refresh reads the value on the GUI thread.
        alertedOffGuiThread(kind, flags);
        MAPI_postObserverEvent(m_memAPI, this);
        return;
    }
    setWidgetShowState(boundWidget());
    {
        // Silent only while the range is set, so a control that clips its value to the new range
        // does not write the clipped value.
        TMemSilentHelper silent(m_silent, kRefresh);
        applyRange(m_memAPI->MAPI_getIndParamMin(element, param, channel),
                   m_memAPI->MAPI_getIndParamMax(element, param, channel));
    }
    // The current value is wrapped as a record of this parameter, which the action returns for a
    // refresh or writes out for a copy.
    const int value = NS_Widgets::parameterAction(
        *m_memAPI, kind, TParamInfoWriter(*this, m_memAPI->MAPI_getIndParam(element, param, channel, false), nullptr),
        data);
    // A refresh only shows; a copy must leave memory as it is even where the control would
    // translate or clip the value. The other kinds go through the control's write path.
    TMemSilentHelper silent(m_silent, kind == kCopy ? int(kRefresh) : kind);
    applyValue(value, kind, flags);
}

bool TBoundControl::writeValue(int value)
{
    // False while silent, so values shown by a refresh or a copy never go back to memory.
    if (!isBound() || m_silent != 0)
        return false;
    m_memAPI->MAPI_setIndParam(element, param, channel, value, m_memAPI->MAPI_dirtyAllFlags(), IMemAPI::kPostSend);
    return true;
}

int TBoundControl::readValue(int fallback) const
{
    return isBound() ? m_memAPI->MAPI_getIndParam(element, param, channel, false) : fallback;
}

bool TBoundControl::valueText(int tableId, int value, int flag, QString *text, QPixmap *pixmap) const
{
    if (!isBound())
        return false;
    // Uses channel plus offset, the channel the user sees, while reads and writes use the bare
    // channel.
    return m_memAPI->MAPI_getDisplayStringForValue(short(channel + offset), tableId, text, pixmap, value, flag,
                                                   element, param)
           == S_OK;
}

bool TBoundControl::valueForNumber(int tableId, double number, int *value)
{
    if (!isBound())
        return false;
    // A double beyond float's range (or not a number) must not reach the float conversion.
    const double limited = std::isnan(number) ? 0.0 : std::clamp(number, -double(FLT_MAX), double(FLT_MAX));
    // Example: NaN becomes 0.0 and 1e300 becomes FLT_MAX before the conversion.
    const int converted = m_memAPI->MAPI_getIndFloatParam(tableId, float(limited), 0);
    if (m_undoEnabled)
        m_memAPI->MAPI_save4undo(this);
    if (value)
        *value = converted;
    return true;
}

bool NS_Widgets::stepOnTimeGrid(std::int64_t samples, double frequency, std::int64_t steps, std::int64_t *result)
{
    // Example: 48000 samples at 48000 Hz, one step: tenths 480000, units (1000 + 50) / 100 + 1 =
    // 11, result 11 × 48000000 / 10000 = 52800 samples.
    const std::int64_t tenths = std::int64_t(frequency * 10);
    const std::int64_t thousandths = std::int64_t(frequency * 1000);
    // Below 0.1 Hz tenths is 0, the divisor of the next line.
    if (tenths <= 0 || !result)
        return false;
    // samples × 10000 / tenths is the time in ms; adding 50 and dividing by 100 rounds it to units
    // of 100 ms.
    const std::int64_t units = (samples * 10000 / tenths + 50) / 100 + steps;
    *result = units * thousandths / 10000;
    return true;
}

int NS_Widgets::parameterAction(IMemAPI &api, int kind, const TParamInfo &at, const quint8 *data, bool *taken)
{
    if (taken)
        *taken = false;
    // For paste and copy, data carries a QDataStream pointer; null data gives a null stream.
    auto *stream = reinterpret_cast<QDataStream *>(const_cast<quint8 *>(data));
    switch (kind) {
    case TMemProxy::kDefault:
        return api.MAPI_getIndParamDefault(at.element, at.param, at.channel, false);
    case TMemProxy::kAltDefault: {
        HRes status = S_OK;
        const int alternate = api.MAPI_getIndParamDefault(at.element, at.param, at.channel, true, &status);
        // A failed alternate lookup falls back to the plain default.
        return status == S_OK ? alternate : api.MAPI_getIndParamDefault(at.element, at.param, at.channel, false);
    }
    case TMemProxy::kPaste: {
        if (!stream)
            return at.value;
        const TParamInfoReader record(stream);
        // A cut-short record is no record: the value stays.
        if (stream->status() != QDataStream::Ok || api.MAPI_identicalElements(at.element, at.param, record.param) == 0)
            return at.value;
        if (taken)
            *taken = true;
        return record.value;
    }
    case TMemProxy::kCopy:
        // Constructing the writer appends `at` to the stream as the next record.
        if (stream)
            TParamInfoWriter(at, stream);
        return at.value;
    default:
        return at.value;
    }
}
