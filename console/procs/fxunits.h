// Effect units: allocation of processing, the tempo base, the recall hook and type services.
#pragma once

#include "console/console_global.h"
#include "console/engine/enginetypes.h"

#include <cstdint>

// Every function runs on the caller's thread under the console memory API's lock and takes the
// engine's element array (elements[0] is the door to engine-wide state). None keeps state.
namespace NS_Effect {

inline constexpr int kUnitCount = 8;

// Channel map of a unit: channel numbers and map bytes of inputs and outputs (255: not connected).
struct FX_CHN
{
    std::uint8_t inCh[8];
    std::uint8_t inMap[8];
    std::uint8_t outCh[8];
    std::uint8_t outMap[8];
};

// Allocation case 0-8 of the allocation kinds of the types of units 0 and 1 (0 when the pair is
// not listed or a type is beyond 61).
KALO_CONSOLE_EXPORT int fx_getAllocType(std::uint8_t typeUnit0, std::uint8_t typeUnit1);
// Writes kEffectUtility of all eight units from the allocation case (flags 0x1FFF); the edit-flag
// mask is restored afterwards.
KALO_CONSOLE_EXPORT void fx_setAllocAndUtility(CElement **elements);
// Copies the unit's parameters and BPM into its tempo base (kBackupEffect), types with a tempo row
// only, with the engine in recalling mode (restored afterwards).
KALO_CONSOLE_EXPORT void fx_InitTempoPrmBase(CElement **elements, int unit);
// The effect rack's state after a reset: utility and tempo bases (no hook).
KALO_CONSOLE_EXPORT void fx_comnReset(CElement **elements);
// Start-up of the effect rack: utility, tempo bases, and the recall hook entered with mask 2.
KALO_CONSOLE_EXPORT void fx_comnInit(CElement **elements, CLibraryBase **libraries);
// The recall hook: after a scene recall refreshes all units, after an effect-library recall the
// unit recalled (utility always for all units).
KALO_CONSOLE_EXPORT void fx_ScnRecallCallBack(CallbackParams params);
// Fix-ups after a recall: the tape type's make-up sum (type 57), the equaliser's frequency limit by
// sampling rate (type 56).
KALO_CONSOLE_EXPORT void fx_fixMakeUpSum(CElement **elements, int unit);
KALO_CONSOLE_EXPORT void fx_limitEqFreq(CElement **elements, int unit);

// 0 valid, -12 invalid (a six-channel type, or a type above 61 or a unit above 7).
KALO_CONSOLE_EXPORT std::int32_t fx_chkRclValidity(int unit, int type, std::uint8_t, std::uint8_t,
                                                   CElement **elements);
// 0 usable, 1 not usable (the same split).
KALO_CONSOLE_EXPORT std::int32_t fx_chkUsableFxType(int unit, int type, CElement **elements);
// 1 large (or invalid input), 0 not large.
KALO_CONSOLE_EXPORT std::int32_t fx_chkHugeFxType(int unit, int type, CElement **elements);

// With a name: its type (first 16 bytes compared) into *index (-1 when none) and, when set is
// given, its parameter set; 1 found, 2 not found or no index. Without a name: the parameter set of
// type *index (0-61) into *set; 1, or 2 for bad arguments.
KALO_CONSOLE_EXPORT std::int32_t fx_typeName2Index(const char *name, int *index, int *set);
// The 16-character name and a NUL into buf (17 bytes); 1, or 2 for a type above 61.
KALO_CONSOLE_EXPORT std::int32_t fx_getTypeName(int type, char *buf);
// The first 12 characters of the unit's type name and a NUL (13 bytes), or "Not Work !! " when the
// unit's kEffectUtility is 0; 1, or 2 when the unit's type is above 61.
KALO_CONSOLE_EXPORT std::int32_t fx_getTypeName2(CElement **elements, int unit, char *buf);
// "%dIN/%dOUT", cut to 8 characters, NUL (9 bytes); 1, or 2 for a type above 61.
KALO_CONSOLE_EXPORT std::int32_t fx_getIOType(int type, char *buf);
// The unit's channel map; 1, or 2 when the type is above 61 or a kind is 4, 6 or 7.
KALO_CONSOLE_EXPORT std::int32_t fx_getFxChInfo(CElement **elements, int unit, FX_CHN *chn);

// The display position through which an effect address of a unit is read and written: true with
// *pos set (the second position of a value shown twice when the address is that position's own);
// false when the address shows at no position of the unit's type and is read or written in the
// element directly.
KALO_CONSOLE_EXPORT bool fx_positionOfAddress(CElement **elements, int unit, std::int32_t element, std::int32_t param,
                                              int *pos);

// Min/max procedure of kEffectParam1-32: the maximum from the effect parameter maximum table by the
// unit's kEffectType; the minimum 0. Bound at index 17 of the min/max table.
KALO_CONSOLE_EXPORT std::int32_t EffParamMinMaxProc(CElement **elements, ElemParamRec *rec, std::uint32_t isMax);

} // namespace NS_Effect
