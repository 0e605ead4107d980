// Value tables and display texts of the console memory API: text lists, typed-in numbers, value
// texts and the texts and images of effect parameter values.
#include "console/memapi/mirelimemapi.h"

#include "console/engine/librarymapnames_p.h"
#include "console/memapi/valuetables.h"
#include "console/procs/cfxdisplay.h"
#include "console/procs/fxpositions.h"
#include "console/procs/fxunits.h"
#include "utilities/widgethelpers.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMutexLocker>
#include <QtCore/QThread>
#include <QtGui/QPixmap>

#include <cstring>

namespace {

namespace Lib = NS_LibMap;

// The table id through which a control of an effect parameter asks for the address's second
// display position.
constexpr int kSecondPositionTableId = 4096;
// The display position of the tempo (its text gets " BPM").
constexpr int kTempoPosition = 66;
// Result bits of the effect display that mark a value shown as an image: delay note, modulation
// note, no text.
constexpr std::int32_t kImageFlags = 0x20 | 0x40 | 0x80;
constexpr QChar kInfinity(0x20AC);

} // namespace

HRes MirelIMemAPI::MAPI_stringList(int tableId, QStringList *out) const
{
    if (!out)
        return E_INVALIDARG;
    out->clear();
    const NS_ValueTables::TTextVariant *table =
        NS_ValueTables::StringTableForTableId(tableId, valueTableVariant(tableId));
    if (!table)
        return E_INVALIDARG;
    out->reserve(table->count);
    for (int i = 0; i < table->count; ++i)
        out->append(table->texts[i]);
    return S_OK;
}

int MirelIMemAPI::MAPI_getIndFloatParam(int tableId, float number, int selector)
{
    return NS_ValueTables::valueForNumber(tableId, number, selector);
}

HRes MirelIMemAPI::MAPI_getDisplayStringForValue(short channel, int tableId, QString *text, QPixmap *image, int value,
                                                 int /*flag: no effect*/, short element, short param) const
{
    if (element == Lib::kEffect) {
        QString scratch; // the effect value text is always written; a caller without a pointer gets nothing
        QString &out = text ? *text : scratch;
        QMutexLocker locker(&m_apiLock);
        const int type = effectType(channel);
        const NS_Effect::FX_MEMAPI_ADR address{element, param};
        NS_Effect::FX_ADR2POS positions{};
        if (type < 0 || type > 255
            || NS_Effect::fx_cnvAdrToDispPos(std::uint8_t(type), &address, &positions) != NS_Effect::kCnvFound) {
            out = QString();
            return S_OK;
        }
        const int position = tableId == kSecondPositionTableId ? positions.second : positions.pos;
        const HRes status = getDisplayStringForEffectValue(channel, position, &out, image, value);
        if (status == S_OK)
            NS_ValueTables::replaceInfinity(out);
        return status;
    }
    if (!text)
        return S_OK;
    if (NS_ValueTables::isDirectFormatId(tableId)) {
        *text = NS_ValueTables::directFormatText(tableId, value);
        NS_ValueTables::replaceInfinity(*text);
        return S_OK;
    }
    const NS_ValueTables::TTextVariant *table =
        NS_ValueTables::StringTableForTableId(tableId, valueTableVariant(tableId));
    if (!table) {
        *text = QString::number(value);
        return E_INVALIDARG;
    }
    // Every value outside the table shows the null entry after its last text.
    *text = value >= 0 && value < table->count ? table->texts[value] : table->texts[table->count];
    NS_ValueTables::replaceInfinity(*text);
    return S_OK;
}

HRes MirelIMemAPI::getDisplayStringForEffectValue(int unit, int position, QString *text, QPixmap *image,
                                                  int value) const
{
    NS_Effect::FX_PRMINFO info;
    std::int32_t flags = 0;
    if (unit >= 0 && unit < NS_Effect::kUnitCount) {
        QMutexLocker locker(&m_apiLock);
        if (NS_Effect::CEffectDisp *display = effects())
            flags = display->GetParam(unit, position, &info, 0xFFFF);
    }

    QString shown;
    if (flags & kImageFlags) {
        const int bank = (flags & 0x40) ? 100 : (flags & 0x80) ? 200 : 0;
        shown = QString::asprintf("kalo_%03lld.png", static_cast<long long>(value) + bank);
        // Pixmaps belong to the GUI thread: elsewhere the image is left as it is and the name is the text.
        const QCoreApplication *app = QCoreApplication::instance();
        if (image && app && QThread::currentThread() == app->thread())
            *image = NS_Utilities::loadPixmap(shown);
    } else if (flags & 1) {
        shown = QString::fromLatin1(info.data, qsizetype(strnlen(info.data, sizeof info.data)));
        if (position == kTempoPosition)
            shown = QStringLiteral("%1 BPM").arg(shown);
    } else {
        shown = QString(kInfinity);
    }
    shown = shown.simplified();
    const qsizetype at = shown.indexOf(QLatin1String("\x10\x11"));
    if (at >= 0)
        shown.replace(at, 2, kInfinity);
    if (text)
        *text = shown;
    return S_OK;
}
