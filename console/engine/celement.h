// One named block of console memory: a rectangle of channels by parameters with dirty marks, masks and procedures.
#pragma once

#include "console/console_global.h"
#include "console/engine/enginetypes.h"

#include <QtCore/qglobal.h>
#include <cstdint>
#include <memory>

// Items of 16 and 32 bits are stored big-endian in the buffers. Buffers, dirty arrays and masks
// are carved out of the mixer's areas and live as long as the mixer.
//
// No lock: callers hold the console memory API's lock around every call. Nothing throws.
// Result codes: 0 done, -1 channel/parameter/element out of range, -3 no storage or mismatched
// blocks, -4 unchanged, -10 locked by an edit flag, -16 buffer too small, and whatever an
// exception procedure answers. Value operations take (channel, parameter); the min/max
// operations take (parameter, channel).
class KALO_CONSOLE_EXPORT CElement final
{
    Q_DISABLE_COPY(CElement)

public:
    CElement(const std::uint32_t *desc, CMixerMemory *mixer, std::uint32_t number);
    ~CElement();

    // --- Descriptor ---------------------------------------------------------------------------
    std::uint32_t GetNumber() const { return m_number; }
    std::uint32_t GetNumChannels() const { return m_channels; }
    std::uint32_t GetNumParams() const { return m_params; }
    std::uint32_t GetNumGroups() const { return m_groups; }
    std::uint32_t GetRelatedProcIndex() const { return m_desc[1] >> 16; }
    const ParamDesc *GetParamDesc(std::uint32_t param) const; // null out of range
    std::uint32_t GetIndParamSize(std::uint32_t param) const;
    std::uint32_t GetIndParamKind(std::uint32_t param) const;
    std::uint32_t GetIndParamGroup(std::uint32_t param) const;
    std::uint32_t GetIndParamDescIndex(std::uint32_t param) const;
    std::uint32_t GetIndPairCopyParamKind(std::uint32_t param) const;
    std::uint32_t GetIndPairResetParamKind(std::uint32_t param) const;
    std::uint32_t GetFlagRequire() const { return m_flags & 0xFFFFFF; }
    std::uint32_t GetMemoryKind() const { return m_flags & NS_ElementDesc::kMemoryKindMask; }
    bool IsSceneParam() const { return GetMemoryKind() == 0; }
    bool HasPreview() const { return m_preview != nullptr; }
    bool HasStorage() const { return m_current != nullptr; }
    std::uint32_t GetDataSize() const { return m_dataSize; }
    std::uint32_t GetGroupDirtySize() const { return m_groupDirtySize; }
    std::uint32_t GetParamDirtySize() const { return m_paramDirtySize; }
    bool GetHasPairParam() const { return m_hasPair; }
    bool HasDefaultProc(std::uint32_t param) const;
    std::uint32_t GetMaxParamsInGroup() const;
    std::uint32_t GetIndDataSize(std::uint32_t param) const;

    // --- Storage ------------------------------------------------------------------------------
    // The parameter's own current buffer (no relocation); null without storage or out of range.
    std::uint8_t *GetOwnBuffer(std::uint32_t param) const { return m_current && param < m_params ? m_current[param] : nullptr; }
    // Resolves automatic to preview or current; odd values are preview. Always current for an
    // element without preview buffers.
    bool ResolvePreview(std::uint32_t state) const;
    // The parameter's buffer in the resolved image, moved to the alternative image for scene
    // elements. Null without storage or out of range.
    std::uint8_t *GetCurrentParamPtr(std::uint32_t param, std::uint32_t state) const;
    // Dirty arrays of the resolved image (13 entries, null where the consumer has none).
    std::uint8_t *const *GetCurrentDirtyPtr(std::uint32_t state) const;
    bool IsPreviewState() const;
    bool IsEditBuffer(std::uint32_t state) const;
    std::int32_t GetIndParamAddess(std::uint32_t ch, std::uint32_t param, std::uint8_t **address,
                                   std::uint32_t *size, std::uint32_t *bit) const;
    std::int32_t GetIndSceneParamAddressOffset(std::uint32_t ch, std::uint32_t param, std::uint32_t *offset,
                                               std::uint32_t *size, std::uint32_t *bit) const;
    std::int32_t GetIndPlayBufferAddressOffset(std::uint32_t ch, std::uint32_t param, std::uint32_t *offset,
                                               std::uint32_t *size, std::uint32_t *bit) const;
    void SetAllParamDefault();
    std::int32_t CopyParamsToPreview();

    // --- Read paths ---------------------------------------------------------------------------
    std::int32_t GetIndParam(std::uint32_t ch, std::uint32_t param, bool raw, std::uint32_t state) const;
    std::int32_t GetIndParamCore(std::uint32_t ch, std::uint32_t param, std::uint32_t state) const;
    std::int32_t GetIndCurrentParam(std::uint32_t ch, std::uint32_t param, bool raw) const;
    std::int32_t GetIndParamMin(std::uint32_t param, std::uint32_t ch) const;
    std::int32_t GetIndParamMax(std::uint32_t param, std::uint32_t ch) const;
    void GetIndParamMinMax(std::int32_t *min, std::int32_t *max, std::uint32_t param, std::uint32_t ch) const;
    std::int32_t GetIndParamMinCore(std::uint32_t param) const;
    std::int32_t GetIndParamMaxCore(std::uint32_t param) const;
    void GetIndParamMinMaxCore(std::int32_t *min, std::int32_t *max, std::uint32_t param) const;
    std::int32_t GetIndParamDefault(std::uint32_t param) const;
    std::int32_t GetIndParamDefault(std::uint32_t ch, std::uint32_t param) const;
    std::int32_t GetParamsInGroup(std::uint32_t group, std::uint32_t ch, std::uint32_t *firstParam,
                                  std::int32_t *out) const;
    std::int32_t GetIndParamBlock(std::uint32_t param, std::uint32_t bufSize, void *buf) const;
    std::int32_t GetIndData(std::uint32_t param, void *buf, std::uint32_t bufSize, std::uint32_t state) const;
    std::int32_t GetString(std::uint32_t ch, std::uint32_t first, std::uint32_t last, char *buf) const;

    // --- Write paths --------------------------------------------------------------------------
    std::int32_t SetIndParam(std::uint32_t ch, std::uint32_t param, std::int32_t value, std::uint32_t mask,
                             std::uint32_t state);
    std::int32_t SetIndParamAndDirty(std::uint32_t ch, std::uint32_t param, std::int32_t value,
                                     std::uint32_t mask, std::uint32_t state);
    std::int32_t SetIndParamAndForceDirty(std::uint32_t ch, std::uint32_t param, std::int32_t value,
                                          std::uint32_t mask);
    std::int32_t SetIndParamRelativeAndDirty(std::uint32_t ch, std::uint32_t param, std::int32_t delta,
                                             std::uint32_t mask);
    std::int32_t SetIndParamCore(std::uint32_t ch, std::uint32_t param, std::int32_t value, std::uint32_t state);
    std::int32_t SetIndParamCoreComp(std::uint32_t ch, std::uint32_t param, std::int32_t value);
    std::int32_t SetRelatedParam(std::uint32_t element, std::uint32_t ch, std::uint32_t param,
                                 std::int32_t value, std::uint32_t mask);
    std::int32_t DoRelatedProc(std::uint32_t element, std::uint32_t ch, std::uint32_t param,
                               std::int32_t value, std::uint32_t mask);
    std::int32_t SetBlockParamAndDirty(const BlockParamRec *block, std::uint32_t mask);
    std::int32_t SetString(std::uint32_t ch, std::uint32_t first, std::uint32_t last, const char *buf,
                           std::uint32_t mask);
    std::int32_t CopyIndParamBlock(std::uint32_t srcElement, std::uint32_t srcParam, std::uint32_t dstElement,
                                   std::uint32_t dstParam);
    std::int32_t SetIndPlayBuffer(std::uint32_t ch, std::uint32_t param, std::int32_t value);
    std::int32_t GetIndPlayBuffer(std::uint32_t ch, std::uint32_t param) const;
    std::int32_t SyncPlayBufferWithScene();
    void SetCheckPass(bool on) { m_checkPass = on; }

    // --- Dirty marks, edit flags, deliver masks -------------------------------------------------
    std::int32_t SetIndParamDirtyCore(std::uint32_t ch, std::uint32_t param, std::uint32_t mask, std::uint32_t state);
    std::int32_t SetIndParamDirty(std::uint32_t ch, std::uint32_t param, std::uint32_t mask);
    std::int32_t SetAllParamDirty(std::uint32_t mask);
    void SetElementDirty(std::uint32_t mask);
    std::int32_t GetIndParamDirty(std::uint32_t ch, std::uint32_t param, std::uint32_t mask, bool clear);
    std::int32_t ResetIndParamDirty(std::uint32_t ch, std::uint32_t param, std::uint32_t mask);
    std::int32_t ResetAllParamDirty(std::uint32_t mask);
    std::int32_t GetElementDirty(std::uint32_t mask) const;
    std::uint32_t GetElementDirtyWord() const { return m_elementDirty; }
    std::int32_t SetIndParamDirtyForAnother(std::uint32_t ch, std::uint32_t param, std::uint32_t mask);
    std::int32_t SetDirtyFromPreview(std::uint32_t mask);
    std::int32_t SetIndEditFlag(std::uint32_t ch, std::uint32_t param, bool on);
    std::int32_t GetIndEditFlag(std::uint32_t ch, std::uint32_t param) const;
    static bool IgnoreEditFlag(std::uint32_t element, std::uint32_t param);
    void SetLibEditFlag(std::uint32_t ch, std::uint32_t param);
    std::int32_t GetIndDeliverMask(std::uint32_t ch, std::uint32_t param) const;
    void SetIndDeliverMask(std::uint32_t ch, std::uint32_t param, bool on);
    void ClearDeliverMask();

    // --- Pairing ------------------------------------------------------------------------------
    std::int32_t GetIndPairElement(std::uint32_t param, std::uint32_t *element) const;
    std::int32_t PairCopy(std::uint32_t pairElement, std::uint32_t src, std::uint32_t dst, bool reset,
                          std::uint32_t mask);
    std::int32_t PairBreak(std::uint32_t pairElement, std::uint32_t a, std::uint32_t b, std::uint32_t mask);
    void PairCopyChMix(std::uint32_t src, std::uint32_t dst, bool reset, std::uint32_t mask);
    void PairCopyToMatrix(std::uint32_t src, std::uint32_t dst, bool reset, std::uint32_t mask);
    void PairCopyToMatrixSub(std::uint32_t levelElement, std::uint32_t panElement, std::uint32_t pairElement,
                             std::uint32_t src, std::uint32_t dst, bool reset, std::uint32_t mask);

    // --- Shared state (kept in the mixer; calling these on any element affects all) -------------
    void SetGroupPairEnable(bool on);
    bool GetGroupPairEnable() const;
    void SetRecalling(bool on);
    bool GetRecalling() const;
    void SetEditFlagMask(bool on);
    bool GetEditFlagMask() const;
    void SetDirty(bool on);
    bool GetDirty() const;
    void SetRedirect(bool on);
    bool GetRedirect() const;
    void SetForceCurrent(bool on);
    bool GetForceCurrent() const;
    void SetSentEvent(bool on);
    bool GetSentEvent() const;
    void SetInitializing(bool on);
    bool GetInitializing() const;
    void SetCallbackEnable(bool on);
    bool GetCallbackEnable() const;
    bool SetCallbackProc(std::uint32_t mask, CallbackProc proc);
    void SetSceneBaseAddress(void *p);
    void *GetSceneBaseAddress() const;
    void SetSceneAlternativeAddress(void *p);
    void *GetSceneAlternativeAddress() const;
    // Point the alternative image at the stored entry of a scene (past the entry header). -3 until
    // the scene library exists.
    std::int32_t SetSceneAlternativeAddressForScene(std::uint32_t scene);
    std::int32_t SetPreviewAlternativeAddressForScene(std::uint32_t scene);
    void SetPreviewBaseAddress(void *p);
    void *GetPreviewBaseAddress() const;
    void SetPreviewAlternativeAddress(void *p);
    void *GetPreviewAlternativeAddress() const;
    void SetPlayBuffereBaseAddress(void *p);
    void *GetPlayBufferBaseAddress() const;
    void SetFadDBTable(const std::int16_t *table);
    const std::int16_t *GetFadDBTable() const;
    void SetRelatedDirtyFlag(std::uint32_t mask);
    std::uint32_t GetRelatedDirtyFlag() const;
    void SetPreviewDirtyFlag(std::uint32_t mask);
    std::uint32_t GetPreviewDirtyFlag() const;
    CLibraryBase *GetLibrary(std::uint32_t index) const;
    CCollectionBase *GetCollection(std::uint32_t index) const;
    CMixerMemory *GetMixer() const { return m_mixer; }

private:
    bool InRange(std::uint32_t ch, std::uint32_t param) const { return ch < m_channels && param < m_params; }
    // Offset of item ch of `param` inside the image that starts at `base` (scene or play buffer).
    std::int32_t BufferOffset(std::uint8_t *const *buffers, const std::uint8_t *base, std::uint32_t ch,
                              std::uint32_t param, std::uint32_t *offset, std::uint32_t *size,
                              std::uint32_t *bit) const;
    const ParamDesc &Desc(std::uint32_t param) const { return m_paramTable[m_desc[3 + param] & 0xFFFF]; }
    // A field of `param`'s descriptor; 0 for a parameter without one.
    template <typename T>
    T DescField(std::uint32_t param, T ParamDesc::*field) const
    {
        const ParamDesc *pd = GetParamDesc(param);
        return pd ? pd->*field : T(0);
    }
    // Copies `param`'s data block from what `source()` gives into `buf` (kNotAvailable for null).
    template <typename Source>
    std::int32_t CopyParamData(std::uint32_t param, void *buf, std::uint32_t bufSize, Source source) const;
    // The buffer a write of (ch, param) in `state` goes to; null with *res kNotAvailable (no scene or
    // no buffer) or kOutOfRange.
    std::uint8_t *WritableParamPtr(std::uint32_t ch, std::uint32_t param, std::uint32_t state, std::int32_t *res) const;
    // True when a dirty request for consumers `mask` ends before any array is touched: no dirty
    // arrays or no consumer of `mask` here (kDone), an empty mask or `inRange` false (kOutOfRange).
    bool DirtyRequestEnds(std::uint32_t mask, bool inRange, std::int32_t *res) const;
    // True when a read of (ch, param) is answered before any buffer is looked at: no scene yet (0),
    // and outside the check pass a parameter out of range (0) or a channel out of range (the default).
    bool AnsweredWithoutBuffer(std::uint32_t ch, std::uint32_t param, std::int32_t *value) const;
    // Lower or upper limit of `param` on channel `ch`: the table's minimum or maximum, or what the
    // element's min/max procedure makes of it.
    std::int32_t Limit(const ParamDesc &pd, std::uint32_t param, std::uint32_t ch, bool upper) const;
    void MinMax(const ParamDesc &pd, std::uint32_t param, std::uint32_t ch, std::int32_t *lo, std::int32_t *hi) const;
    // True with *value set when the tables give (ch, param) a channel-range default.
    bool ChannelRangeDefault(std::uint32_t ch, std::uint32_t param, std::int32_t *value) const;
    std::int32_t ReadItem(const std::uint8_t *buf, std::uint32_t kind, std::uint32_t ch) const;
    static void WriteItem(std::uint8_t *buf, std::uint32_t kind, std::uint32_t ch, std::int32_t value);
    static bool ItemEquals(const std::uint8_t *buf, std::uint32_t kind, std::uint32_t ch, std::int32_t value);
    void FillParam(std::uint8_t *buf, std::uint32_t param, std::int32_t value, bool clearUnused);
    bool DirtyArraysPresent() const { return (m_flags & NS_ElementDesc::kDirtyConsumerMask) != 0; }
    std::uint32_t DirtyBits(std::uint32_t consumer) const { return consumer == 0 ? m_channels * m_groups : m_channels * m_params; }
    std::uint32_t DirtySize(std::uint32_t consumer) const { return consumer == 0 ? m_groupDirtySize : m_paramDirtySize; }
    bool ArrayIsZero(const std::uint8_t *arr, std::uint32_t consumer) const;
    bool Recalling() const;
    ExceptionProc ExceptionProcOf(std::uint32_t param) const;
    CElement *ElementAt(std::uint32_t i) const;
    // Posts `params` to the consumers in `mask` unless callbacks are off or a recall is running.
    void PostWhenListening(std::uint32_t mask, const CallbackParams &params) const;
    void PostValueEvent(std::uint32_t ch, std::uint32_t param, std::int32_t value);
    bool PairElementKinds(std::uint32_t pairElement, std::uint32_t *copyKind) const;

    std::unique_ptr<std::uint8_t *[]> m_current;
    std::unique_ptr<std::uint8_t *[]> m_preview;
    std::uint32_t m_number;
    const std::uint32_t *m_desc;
    std::uint32_t m_dataSize = 0;
    std::uint32_t m_groupDirtySize = 0;
    std::uint32_t m_paramDirtySize = 0;
    std::uint32_t m_elementDirty = 0;
    CMixerMemory *m_mixer;
    std::uint8_t *m_dirty[13] = {};
    std::uint8_t *m_previewDirty[13] = {};
    std::uint8_t *m_editFlags = nullptr;
    std::unique_ptr<std::uint8_t *[]> m_play;
    std::uint8_t *m_deliverMask = nullptr;
    bool m_checkPass = false;
    bool m_hasPair = false;
    // Copies of descriptor fields and the parameter table, read on every access.
    std::uint32_t m_flags;
    std::uint32_t m_channels;
    std::uint32_t m_params;
    std::uint32_t m_groups;
    const ParamDesc *m_paramTable;
};
