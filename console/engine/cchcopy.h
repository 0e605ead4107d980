// Channel copy and paste: one channel's complete settings copied and pasted onto another channel of its kind, through the paste filter.
#pragma once

#include "console/console_global.h"
#include "console/engine/enginetypes.h"
#include "console/engine/memutilities.h"

#include <QtCore/qglobal.h>
#include <cstdint>

// What HasValidData reports of the copy.
struct ChCopyInfo
{
    std::uint16_t kind;
    std::uint16_t firstChannel;  // the even channel of a copied pair, else the copied channel
    std::uint16_t secondChannel; // the odd channel of a copied pair, else the copied channel
    std::uint32_t paired;        // 0 or 1
};

// The paste filters: true to paste (element, param, channel). The input filter answers the input
// patch, the short name and the head-amp settings from their own groups of kSetupPasteFilterIn; the
// output filter answers the sends of a pasted mix bus from group 15 of kSetupPasteFilterOut; both
// hand everything else to the common filter with their setup element.
KALO_CONSOLE_EXPORT bool mem_PasteFilterIn(CElement **elements, std::uint32_t element, std::uint32_t param,
                                           std::uint32_t channel, std::uint32_t unused);
KALO_CONSOLE_EXPORT bool mem_PasteFilterOut(CElement **elements, std::uint32_t element, std::uint32_t param,
                                            std::uint32_t channel, std::uint32_t unused);
// `filterElement` is the setup element holding one switch per group (the group is its channel).
KALO_CONSOLE_EXPORT bool mem_PasteFilterCommon(CElement **elements, std::uint32_t element, std::uint32_t param,
                                               std::uint32_t filterElement, std::uint32_t channel);

// Copies an input channel, mix bus, matrix or stereo output (kinds 0-3) as its library record plus
// what the record does not hold (pair links, input patch and head-amp settings, short name, the
// sends to a mix bus) and pastes it onto a channel of the same kind. A copy of a pair keeps both
// halves; a mono copy fills both halves (outputs with the balance mirrored), so that a paste onto
// a pair sets both channels. One copy can be pasted any number of times.
//
// No lock: callers hold the console memory API's lock. Results: 0, -1 unknown kind or channel,
// -3 nothing copied or no channel library, -7 the copy is of another kind, or a library's error.
// Refusals change nothing.
class KALO_CONSOLE_EXPORT CChCopy
{
    Q_DISABLE_COPY(CChCopy)

public:
    static constexpr std::uint32_t kKindCount = 4;
    static constexpr std::uint32_t kInputs = 64;

    CChCopy() = default;
    virtual ~CChCopy();

    // Takes the record buffers from the mixer's areas; -3 when the channel libraries are missing.
    virtual std::int32_t Initialize(void *mixer);
    virtual std::int32_t Copy(std::uint16_t kind, std::uint16_t channel);
    // `flags`: the consumers marked for every parameter set.
    virtual std::int32_t Paste(std::uint16_t kind, std::uint16_t channel, std::uint32_t flags);
    // Fills `info` (when given) and answers whether a copy is held.
    virtual bool HasValidData(ChCopyInfo *info) const;
    virtual bool SetPasteCallbackProc(std::uint32_t mask, CallbackProc proc);

    // One row of the kind table.
    struct KindRow
    {
        std::uint32_t kind;
        std::uint32_t channels;
        std::uint32_t library;
        std::uint32_t variant;
        std::uint32_t pairElement;
        std::uint32_t nameElement;
        std::uint32_t input;
        DeliverFilter filter;
    };
    static const KindRow *GetKindRow(std::uint32_t kind);

    // When the row's filter accepts (element, param, channel): sets the value on the channel and its
    // partner through the element engine's related write.
    static void SetPairDataWithFilter(const KindRow &row, CElement **elements, std::uint32_t element,
                                      std::uint32_t param, std::uint32_t channel, std::int32_t value,
                                      std::uint32_t flags);

private:
    struct Send
    {
        std::uint32_t on;
        std::uint8_t position;
        std::uint16_t level;
    };
    // The links of a copied pair, captured from the copied channel.
    struct PairSettings
    {
        std::int32_t panMode = 0;
        bool paired = false;
        std::int32_t attGang = 0;
        std::int32_t gatePair = 0;
        std::int32_t compPair = 0;
        std::int32_t surroundLink = 0;
        std::int32_t mixTypeFix = 0;
        std::int32_t delayGang = 0;
        std::int32_t msDecode = 0;
        std::int32_t sGain = 0;
        std::int32_t surroundPattLink = 0;
    };

    CElement **Elements() const;
    std::int32_t Get(std::uint32_t element, std::uint32_t channel, std::uint32_t param) const;
    CLibraryBase *Library(std::uint32_t index) const;
    void CaptureExtras(const KindRow &row, std::uint32_t half, std::uint32_t channel);
    void PasteInputExtras(const KindRow &row, std::uint32_t channel, std::uint32_t partner, std::uint32_t half,
                          bool targetPaired, std::uint32_t flags);
    void PasteMixSends(std::uint32_t bus, std::uint32_t half, std::uint32_t flags);

    CMixerMemory *m_mixer = nullptr;
    std::uint32_t m_recordSize = 0;
    std::uint8_t *m_record[2] = {};
    bool m_valid = false;
    std::uint16_t m_kind = 0;
    std::uint16_t m_source[2] = {};
    std::uint16_t m_channel = 0;
    PairSettings m_pair;
    std::uint16_t m_patch[2] = {};
    XR412Params m_headAmp[2] = {};
    bool m_headAmpFound[2] = {};
    Send m_sends[2][kInputs] = {};
    std::int16_t m_pans[2][kInputs] = {};
    std::uint32_t m_name[2] = {0x20202020u, 0x20202020u};
};
