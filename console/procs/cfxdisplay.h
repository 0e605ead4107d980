// The effect display object: an effect unit's parameters read and written by display position.
#pragma once

#include "console/console_global.h"
#include "console/engine/enginetypes.h"

#include <QtCore/qglobal.h>
#include <cstdint>

namespace NS_Effect {

// A working copy of one unit, filled by CEffectDisp::SetPrmBuf.
struct FX_PRM
{
    std::uint16_t prm[32]; // kEffectParam1 ... kEffectParam32
    std::uint8_t type;
    std::uint8_t bypass;
    std::uint8_t mix;
    std::uint8_t utility;
    std::uint16_t bpm;
};

// What GetParam reports; only the fields whose request bit is set are filled.
struct FX_PRMINFO
{
    std::int32_t value = 0;   // 0x1
    std::int32_t max = 0;     // 0x2
    std::int32_t min = 0;     // 0x4
    char name[9] = {};        // 0x8
    char data[9] = {};        // 0x10
    std::int32_t element = 0; // 0x20
    std::int32_t channel = 0; // 0x40
    std::int32_t param = 0;   // 0x80
    std::int32_t exists = 0;  // 0x100
    std::int32_t ctlKind = 0; // 0x200
    std::uint8_t type = 0;    // 0x400
    std::uint8_t category = 0; // 0x800
    std::int32_t result = 0;  // 0x4000
    std::int32_t defaultValue = 0; // 0x8000
    const char *maxLabel = nullptr; // 0x1000
    const char *minLabel = nullptr; // 0x2000
};

// Request bits of GetParam.
enum : std::uint32_t {
    kReqValue = 0x1,
    kReqMax = 0x2,
    kReqMin = 0x4,
    kReqName = 0x8,
    kReqData = 0x10,
    kReqElement = 0x20,
    kReqChannel = 0x40,
    kReqParam = 0x80,
    kReqExists = 0x100,
    kReqCtlKind = 0x200,
    kReqType = 0x400,
    kReqCategory = 0x800,
    kReqMaxLabel = 0x1000,
    kReqMinLabel = 0x2000,
    kReqResult = 0x4000,
    kReqDefault = 0x8000,
};

// Result bits (bit 0 set: success). 0x20, 0x40 and 0x80 come from the value text (delay note,
// modulation note, no text).
inline constexpr std::int32_t kDispOk = 1;
inline constexpr std::int32_t kDispBadType = 2;
inline constexpr std::int32_t kDispEmpty = 4;
inline constexpr std::int32_t kDispBadSetter = 8;
inline constexpr std::int32_t kDispWriteRefused = 16;

// Kinds of control reported for bit 0x200.
enum FxCtlKind : std::int32_t {
    kCtlValue = 0, kCtlTap = 1, kCtlPlay = 2, kCtlRecord = 3, kCtlPanPos = 4, kCtlPanEr = 5, kCtlPanRev = 6,
    kCtlPanReset = 7, kCtlGrMeter = 8, kCtlStereoGrMeter = 9, kCtlDualGrMeter = 10, kCtlEqFlat = 11,
    kCtlEqCurve = 12,
};

struct SubControl; // a sub position's control (cfxdisplay.cpp)

// The engine's view of the effect units as the console's effect screen shows them. Holds the
// element array (not owned) and no other state: every call reads the memory afresh.
// Called with the console memory API's lock held, on the caller's thread; locks nothing itself.
// A write that the memory refuses part-way leaves the earlier words written and reports 16.
class KALO_CONSOLE_EXPORT CEffectDisp
{
    Q_DISABLE_COPY(CEffectDisp)

public:
    CEffectDisp() = default;
    virtual ~CEffectDisp() = default;

    virtual void Initialize(CElement **elements) { m_elements = elements; }

    // Position 0-31 main, 64-91 sub (others: 4). Result bits above.
    virtual std::int32_t GetParam(int unit, int pos, FX_PRMINFO *info, std::uint32_t flags);
    virtual std::int32_t SetParam(int unit, int pos, int value, std::uint32_t flags);
    // Adds step to the displayed value.
    virtual std::int32_t SetParam2(int unit, int pos, int step, std::uint32_t flags);
    // On/off write: applied only when it turns 0 into 1 or 1 into 0, else the current value again.
    virtual std::int32_t SetParam3(int unit, int pos, int value, std::uint32_t flags);
    // 1 dirty, 0 clean, or a failure code.
    virtual std::int32_t GetParamDirty(int unit, int pos, std::uint32_t flags, bool clear);
    virtual std::int32_t SetParamDirty(int unit, int pos, std::uint32_t flags);
    virtual std::int32_t ResetParamDirty(int unit, int pos, std::uint32_t flags);
    virtual std::int32_t UpdateMemory(int unit, FX_PRM *buf, std::uint32_t flags);
    virtual void InitTempoPrmBase(int unit);

    virtual std::int32_t GetMainParam(int unit, int pos, FX_PRMINFO *info, std::uint32_t flags);
    virtual std::int32_t GetSubParam(int unit, int pos, FX_PRMINFO *info, std::uint32_t flags);
    virtual std::int32_t SetMainParam(int unit, int pos, int value, std::uint32_t flags);
    virtual std::int32_t SetSubParam(int unit, int pos, int value, std::uint32_t flags);
    virtual std::int32_t GetMainParamDirty(int unit, int pos, std::uint32_t flags, bool clear);
    virtual std::int32_t GetSubParamDirty(int unit, int pos, std::uint32_t flags, bool clear);
    virtual std::int32_t SetMainParamDirty(int unit, int pos, std::uint32_t flags);
    virtual std::int32_t SetSubParamDirty(int unit, int pos, std::uint32_t flags);
    virtual std::int32_t ResetMainParamDirty(int unit, int pos, std::uint32_t flags);
    virtual std::int32_t ResetSubParamDirty(int unit, int pos, std::uint32_t flags);
    virtual std::int32_t GetSwtEQParamDirty(int unit, int pos, std::uint32_t flags, bool clear);

    virtual std::int32_t SetBPMData(int unit, int pos, int bpm, std::uint32_t flags);
    virtual std::int32_t SetDynSoloData(int unit, int index, int value, std::uint32_t flags);
    virtual std::int32_t SetSwtEQAlgoTypeData(int unit, int pos, int value, std::uint32_t flags);

    virtual void SetPrmBuf(int unit, FX_PRM *buf);
    virtual std::int32_t GetDispPrmName(int type, int offset, char *name);
    virtual std::int32_t GetDispPrmData(int offset, FX_PRM *buf, char *text);
    virtual std::int32_t GetDispPrmMax(int type, int offset, std::int32_t *max);
    virtual std::int32_t GetDispPrmValue(int offset, const FX_PRM *buf, std::int32_t *value);
    virtual std::int32_t UpdateDispPrmData(int unit, int offset, int value, FX_PRM *buf);
    virtual void SyncStart(int unit, FX_PRM *buf);
    virtual int CheckTempoPrm(int unit, int offset, int value, FX_PRM *buf);
    virtual std::int32_t UpdateTempoData(int unit, int bpm, FX_PRM *buf);
    // The default of kEffect parameter `param` in the type's preset of the effect library;
    // the library's result (0 read, negative: no such entry).
    virtual std::int32_t GetMainParamDefault(std::uint8_t type, std::int32_t param, std::int32_t *out);

protected:
    CElement **m_elements = nullptr;

private:
    // kDispOk when the unit's type is known and has the sub position, else the result to answer
    // (bad type, the position's own refusal, or empty); the type through `typeOut` when asked.
    std::int32_t subPositionServed(int unit, int pos, int *typeOut = nullptr);
    // The dirty address of a sub position of the unit's type: kDispOk with `c` filled, or the
    // result to answer (bad type, the position's own refusal, or empty).
    std::int32_t subDirtyTarget(int unit, int pos, bool reading, SubControl &c);
    int currentFs() const;
    void writeTempoBase(int unit, const FX_PRM &buf);
};

// Creates the display object for the mixer memory's element array (the mixer keeps it).
KALO_CONSOLE_EXPORT void fx_displibInit(CEffectDisp **out, CElement **elements);

} // namespace NS_Effect
