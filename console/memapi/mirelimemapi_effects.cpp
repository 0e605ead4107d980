// Effect parameters by display position, effect units and effect type names of the console memory API.
#include "console/memapi/mirelimemapi.h"
#include "console/engine/celement.h"
#include "console/engine/clibrarybase.h"
#include "console/engine/librarymapnames_p.h"
#include "console/procs/cfxdisplay.h"
#include "console/procs/fxpositions.h"
#include "console/procs/fxunits.h"

#include <QtCore/QMutexLocker>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

namespace Lib = NS_LibMap;
using NS_Effect::FX_ADR2POS;
using NS_Effect::FX_MEMAPI_ADR;
using NS_Effect::FX_PRMINFO;

// The effect type of a unit that cannot be read (no model, unit outside 0-7): beyond every table,
// so that each conversion answers "bad type".
constexpr int kNoType = 255;
constexpr int kEffectLibrary = 10;
constexpr int kFirstSubPosition = 64;

// List position -> effect type of the effect type list (the numbers 001-054 of its texts).
constexpr std::array<std::uint8_t, 54> kTypeListOrder = {
    0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26,
    27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 49, 61, 58, 59, 60, 52, 53, 54, 55, 56, 57};

int clampUnit(int unit)
{
    return std::clamp(unit, 0, NS_Effect::kUnitCount - 1);
}

// The text an effect-display call (result 1: found) wrote into `buffer`, or the empty text.
QString displayText(std::int32_t result, const char *buffer)
{
    return result == 1 ? QString::fromLatin1(buffer) : QString();
}

} // namespace

int MirelIMemAPI::effectType(int unit) const
{
    if (unit < 0 || unit >= NS_Effect::kUnitCount)
        return kNoType;
    QMutexLocker locker(&m_apiLock);
    CElement **e = elements();
    if (!e || !e[Lib::kEffect])
        return kNoType;
    return e[Lib::kEffect]->GetIndParam(std::uint32_t(unit), Lib::P_kEffect::kEffectType, false, kPreviewAutomatic)
        & 0xFF;
}

int MirelIMemAPI::getFxParam(void *info, short element, short param, short unit, int mask) const
{
    if (element < 1 || param < 0 || unit < 0)
        return 0;
    QMutexLocker locker(&m_apiLock);
    NS_Effect::CEffectDisp *display = effects();
    int pos = 0;
    if (!display || !NS_Effect::fx_positionOfAddress(elements(), unit, element, param, &pos))
        return 0;
    FX_PRMINFO scratch;
    display->GetParam(unit, pos, info ? static_cast<FX_PRMINFO *>(info) : &scratch, std::uint32_t(mask));
    return 1;
}

int MirelIMemAPI::setFxParam(short element, short param, short unit, int value, unsigned int flags)
{
    if (element < 1 || param < 0 || unit < 0)
        return 0;
    QMutexLocker locker(&m_apiLock);
    NS_Effect::CEffectDisp *display = effects();
    int pos = 0;
    if (!display || !NS_Effect::fx_positionOfAddress(elements(), unit, element, param, &pos))
        return 0;
    // A position the display refuses to write still counts as handled: the element itself is never
    // written around the display's coupling rules.
    display->SetParam(unit, pos, value, flags);
    markDocumentModified();
    return 1;
}

bool MirelIMemAPI::isHiddenFxParam(int unit, int position) const
{
    if (unit < 0 || unit >= NS_Effect::kUnitCount)
        return true;
    QMutexLocker locker(&m_apiLock);
    NS_Effect::CEffectDisp *display = effects();
    if (!display)
        return true;
    FX_PRMINFO info; // a refused request leaves `exists` at 0: hidden
    display->GetParam(unit, position, &info, NS_Effect::kReqExists);
    return info.exists == 0;
}

int MirelIMemAPI::dispPosToAddress(int type, int position, void *address, int *relation)
{
    if (type < 0 || type > 255)
        return NS_Effect::kCnvBadType;
    const auto t = std::uint8_t(type);
    FX_MEMAPI_ADR scratch{};
    auto *adr = address ? static_cast<FX_MEMAPI_ADR *>(address) : &scratch;
    const std::int32_t r = NS_Effect::fx_cnvDispToAdrOfs(t, position, adr);
    if (r != NS_Effect::kCnvFound || !relation)
        return r;
    // Relation of the position to the address: 1 when it also shows the next parameter (a value of
    // two words), -1 when it is the address's second position, 0 otherwise.
    *relation = 0;
    FX_MEMAPI_ADR copy = *adr;
    FX_ADR2POS found{};
    if (NS_Effect::fx_cnvAdrToDispPos(t, &copy, &found) != NS_Effect::kCnvFound)
        return r;
    if (found.second < 0) {
        ++copy.param;
        FX_ADR2POS next{};
        if (NS_Effect::fx_cnvAdrToDispPos(t, &copy, &next) == NS_Effect::kCnvFound && next.pos == position)
            *relation = 1;
    } else if (found.pos == position) {
        *relation = 1;
    } else if (found.second == position) {
        *relation = -1;
    }
    return r;
}

HRes MirelIMemAPI::MAPI_getParamName(int &relation, int &position, QString &name, short &element, short &param,
                                     int unit, bool *shown) const
{
    QMutexLocker locker(&m_apiLock);
    const int type = effectType(unit);
    const int old = position;
    const int pos8 = old & 0xFF;
    FX_MEMAPI_ADR adr{};
    const HRes result = dispPosToAddress(type, pos8, &adr, &relation) == NS_Effect::kCnvFound ? S_OK : E_FAIL;

    FX_PRMINFO info;
    if (result == S_OK && getFxParam(&info, short(adr.element), short(adr.param), short(unit), NS_Effect::kReqName))
        name = QString::fromLatin1(info.name, qsizetype(strnlen(info.name, sizeof info.name))).simplified();
    else
        name.clear();
    if (result == S_OK) {
        element = short(adr.element);
        param = short(adr.param);
    }
    const int offset = NS_Effect::fx_DispToAdrOfs(std::uint8_t(type), std::uint8_t(pos8));
    // Sub positions have no parameter offset: the caller keeps the position it asked for.
    if (!(offset == NS_Effect::kNoOffset && old >= kFirstSubPosition))
        position = offset;
    if (shown)
        *shown = !isHiddenFxParam(unit, old);
    return result;
}

int MirelIMemAPI::MAPI_selectedEffectUnit(HRes *err) const
{
    const int unit = MAPI_getIndParam(Lib::kBackupKeySelect, Lib::P_kBackupKeySelect::kKeySelectEff, 0, false);
    if (err)
        *err = S_OK;
    return clampUnit(unit);
}

HRes MirelIMemAPI::MAPI_setCurrentEffectUnit(int unit)
{
    return MAPI_setIndParam(Lib::kBackupKeySelect, Lib::P_kBackupKeySelect::kKeySelectEff, 0, clampUnit(unit),
                            MAPI_dirtyAllFlags(), kPostSend);
}

HRes MirelIMemAPI::MAPI_recallEffect(int entry, int unit)
{
    // The entry travels as the library's 16-bit entry word; a wider number would wrap onto another entry.
    if (entry < 0 || entry > 0xFFFF)
        return E_FAIL;
    QMutexLocker locker(&m_apiLock);
    if (unit < 0)
        unit = MAPI_selectedEffectUnit();
    unit = clampUnit(unit);
    CLibraryBase *library = m_mixer ? m_mixer->GetLibrary(kEffectLibrary) : nullptr;
    if (!library)
        return E_FAIL;
    if (library->Recall(0, std::uint16_t(unit), std::uint16_t(entry), MAPI_dirtyAllFlags(), false) != 0)
        return E_FAIL;
    // Observers of the unit's effect type rebuild their controls.
    trigerMemAPITask(Lib::kEffect, Lib::P_kEffect::kEffectType, unit);
    return S_OK;
}

int MirelIMemAPI::MAPI_fxTypeName2Index(const char *name, int *index, HRes *err) const
{
    int result = 0;
    if (name) {
        char padded[17];
        std::memset(padded, ' ', 16);
        padded[16] = 0;
        std::memcpy(padded, name, strnlen(name, 16));
        int type = -1;
        int code = 0;
        NS_Effect::fx_typeName2Index(padded, &type, &code);
        result = type;
        if (index && type >= 0)
            *index = code;
    } else {
        const int type = index ? *index : 0;
        const auto it = std::find(kTypeListOrder.begin(), kTypeListOrder.end(), type);
        result = int(it - kTypeListOrder.begin());
        if (index)
            *index = result;
    }
    if (err)
        *err = S_OK;
    return result;
}

HRes MirelIMemAPI::MAPI_effectTypeName(int unit, QString *name) const
{
    if (!name)
        return S_OK;
    QMutexLocker locker(&m_apiLock);
    char buf[13] = {};
    CElement **e = elements();
    *name = displayText(e ? NS_Effect::fx_getTypeName2(e, clampUnit(unit), buf) : 0, buf);
    return S_OK;
}

HRes MirelIMemAPI::MAPI_effectTypeName(QString *name, int type) const
{
    if (!name)
        return S_OK;
    char buf[17] = {};
    *name = displayText(NS_Effect::fx_getTypeName(type, buf), buf);
    return S_OK;
}

HRes MirelIMemAPI::MAPI_effectIOtype(QString *text, int type) const
{
    if (!text)
        return E_FAIL;
    char buf[9] = {};
    *text = displayText(NS_Effect::fx_getIOType(type, buf), buf).simplified();
    return S_OK;
}
