// Scene recall protection: recall-safe tests, deliver masks kept consistent across pairs, the scene pre-recall and the deliver filters of the libraries.
#include "console/procs/sceneprocs.h"

#include "console/engine/ccollectionbase.h"
#include "console/engine/celement.h"
#include "console/engine/clibrarybase.h"
#include "console/engine/cmixermemory.h"
#include "console/engine/libraryitemlists.h"
#include "console/engine/librarymapnames_p.h"
#include "console/procs/relatedjobs_p.h"

#include <algorithm>
#include <initializer_list>

namespace NS_Procs {

using namespace NS_LibMap;

namespace {

// Parameter indices inside every recall-safe element: 0 is the on flag and 1 is the group bits.
constexpr std::uint32_t kOn = 0;   // kRecallSafeOn
constexpr std::uint32_t kMode = 1; // kRecallSafeMode
// A rec->number with this value means the entry comes from rec->buffer, not from a numbered scene.
constexpr std::uint16_t kFromBuffer = 0xFFFF;

// Reads parameter p of the recall-safe master, channel 0.
std::int32_t master(CElement **elements, std::uint32_t p) { return readParam(elements, kSceneRecallSafeMaster, 0, p); }

// The setup and scene recall-safe elements that guard an element, whether their group bits apply,
// and which bit to test.
struct Group
{
    std::uint32_t setup, scene;
    bool useGroups;
    std::uint32_t bit;
};

// The recall-safe group of every scene element that has one.
bool groupOf(std::uint32_t e, Group *g)
{
    struct Row
    {
        std::initializer_list<std::uint32_t> elements;
        Group group;
    };
    // Inputs use bits 0x01 to 0x80 and mixes, matrices and stereo use 0x01 to 0x20. Effect, GEQ,
    // DCA and remote rows leave useGroups false, so only their on flag counts.
    static const Row kRows[] = {
        {{kInputPair, kInputMS, kInputLCR, kInputInsert, kInputDirectOut, kInputPhase, kInputOn, kInputPan,
          kInputSurround, kInputMute, kInputDCA, kInputToStereo},
         {kSetupRecallSafeIn, kSceneRecallSafeIn, true, 0x01}},
        {{kInputAttenuator}, {kSetupRecallSafeIn, kSceneRecallSafeIn, true, 0x02}},
        {{kInputEQLink, kInputHPF, kInputEQ}, {kSetupRecallSafeIn, kSceneRecallSafeIn, true, 0x04}},
        {{kInputGatePair, kInputGate}, {kSetupRecallSafeIn, kSceneRecallSafeIn, true, 0x08}},
        {{kInputCompPair, kInputCompLink, kInputComp}, {kSetupRecallSafeIn, kSceneRecallSafeIn, true, 0x10}},
        {{kInputFadeTime, kInputFader}, {kSetupRecallSafeIn, kSceneRecallSafeIn, true, 0x20}},
        {{kInputDelay}, {kSetupRecallSafeIn, kSceneRecallSafeIn, true, 0x40}},
        {{kInputToMix, kInputToMixPan}, {kSetupRecallSafeIn, kSceneRecallSafeIn, true, 0x80}},
        {{kMixPair, kMixType, kMixPostToStereo, kMixLCR, kMixInsert, kMixOn, kMixBalance, kMixToMatrixPan, kMixToStereo, kMixGroup,
          kMixDCA},
         {kSetupRecallSafeMix, kSceneRecallSafeMix, true, 0x01}},
        {{kMixEQLink, kMixEQ}, {kSetupRecallSafeMix, kSceneRecallSafeMix, true, 0x02}},
        {{kMixCompPair, kMixCompLink, kMixComp}, {kSetupRecallSafeMix, kSceneRecallSafeMix, true, 0x04}},
        {{kMixFadeTime, kMixFader}, {kSetupRecallSafeMix, kSceneRecallSafeMix, true, 0x08}},
        {{kMixDelay}, {kSetupRecallSafeMix, kSceneRecallSafeMix, true, 0x10}},
        {{kMixToMatrixOn, kMixToMatrixPre, kMixToMatrixLevel}, {kSetupRecallSafeMix, kSceneRecallSafeMix, true, 0x20}},
        {{kMatrixPair, kMatrixInsert, kMatrixOn, kMatrixBalance, kMatrixGroup, kMatrixDCA},
         {kSetupRecallSafeMatrix, kSceneRecallSafeMatrix, true, 0x01}},
        {{kMatrixEQLink, kMatrixEQ}, {kSetupRecallSafeMatrix, kSceneRecallSafeMatrix, true, 0x02}},
        {{kMatrixCompPair, kMatrixCompLink, kMatrixComp}, {kSetupRecallSafeMatrix, kSceneRecallSafeMatrix, true, 0x04}},
        {{kMatrixFadeTime, kMatrixFader}, {kSetupRecallSafeMatrix, kSceneRecallSafeMatrix, true, 0x08}},
        {{kMatrixDelay}, {kSetupRecallSafeMatrix, kSceneRecallSafeMatrix, true, 0x10}},
        {{kStereoPair, kStereoInsert, kStereoOn, kStereoBalance, kStereoToMatrixPan, kStereoMono, kStereoGroup, kStereoDCA},
         {kSetupRecallSafeStereo, kSceneRecallSafeStereo, true, 0x01}},
        {{kStereoEQLink, kStereoEQ}, {kSetupRecallSafeStereo, kSceneRecallSafeStereo, true, 0x02}},
        {{kStereoCompPair, kStereoCompLink, kStereoComp}, {kSetupRecallSafeStereo, kSceneRecallSafeStereo, true, 0x04}},
        {{kStereoFadeTime, kStereoFader}, {kSetupRecallSafeStereo, kSceneRecallSafeStereo, true, 0x08}},
        {{kStereoDelay}, {kSetupRecallSafeStereo, kSceneRecallSafeStereo, true, 0x10}},
        {{kStereoToMatrixOn, kStereoToMatrixPre, kStereoToMatrixLevel}, {kSetupRecallSafeStereo, kSceneRecallSafeStereo, true, 0x20}},
        {{kEffect}, {kSetupRecallSafeEffect, kSceneRecallSafeEffect, false, 0}},
        {{kGEQ}, {kSetupRecallSafeGEQ, kSceneRecallSafeGEQ, false, 0}},
        {{kDCAMute, kDCAFadeTime, kDCAFader}, {kSetupRecallSafeDCA, kSceneRecallSafeDCA, false, 0}},
        {{kRemoteOn, kRemoteFader, kRemoteEncoderOn, kRemoteEncoder},
         {kSetupRecallSafeMIDIRemote, kSceneRecallSafeMIDIRemote, false, 0}},
    };
    // The first row listing e wins. An element in no row returns false and leaves *g untouched.
    for (const Row &r : kRows)
        for (std::uint32_t x : r.elements)
            if (x == e) {
                *g = r.group;
                return true;
            }
    return false;
}

// The ten mask groups, in the order they are built.
struct MaskGroup
{
    // Channels are clamped into first..last before the recall-safe flags are read; inverted flips
    // the on flag's meaning.
    std::uint32_t setup, scene, first, last;
    bool inverted;
    std::initializer_list<std::uint32_t> elements;
};

// A static aggregate: the element lists live as long as the table.
const MaskGroup kMaskGroups[] = {
        {kSetupRecallSafeIn, kSceneRecallSafeIn, 0, 63, false,
         {kInputAttenuator, kInputEQLink, kInputHPF, kInputEQ, kInputGate, kInputCompLink, kInputComp, kInputDelay, kInputFadeTime, kInputFader, kInputToMix, kInputPair, kInputMS, kInputGatePair, kInputCompPair, kInputPan, kInputSurround, kInputLCR, kInputInsert, kInputDirectOut, kInputOn, kInputMute, kInputDCA, kInputToStereo, kInputPhase, kInputToMixPan}},
        {kSetupRecallSafeMix, kSceneRecallSafeMix, 0, 23, false,
         {kMixEQLink, kMixEQ, kMixCompLink, kMixComp, kMixFadeTime, kMixFader, kMixDelay, kMixToMatrixOn, kMixToMatrixPre, kMixToMatrixLevel, kMixPair, kMixCompPair, kMixType, kMixPostToStereo, kMixLCR, kMixInsert, kMixOn, kMixBalance, kMixToStereo, kMixGroup, kMixDCA, kMixToMatrixPan}},
        {kSetupRecallSafeMatrix, kSceneRecallSafeMatrix, 0, 7, false,
         {kMatrixEQLink, kMatrixEQ, kMatrixCompLink, kMatrixComp, kMatrixFadeTime, kMatrixFader, kMatrixDelay, kMatrixPair, kMatrixCompPair, kMatrixInsert, kMatrixOn, kMatrixBalance, kMatrixGroup, kMatrixDCA}},
        {kSetupRecallSafeStereo, kSceneRecallSafeStereo, 0, 3, false,
         {kStereoEQLink, kStereoEQ, kStereoCompLink, kStereoComp, kStereoFadeTime, kStereoFader, kStereoDelay, kStereoToMatrixOn, kStereoToMatrixPre, kStereoToMatrixLevel, kStereoPair, kStereoCompPair, kStereoMono, kStereoInsert, kStereoOn, kStereoBalance, kStereoGroup, kStereoDCA, kStereoToMatrixPan, kSceneCenterBusControl}},
        {kSetupRecallSafeEffect, kSceneRecallSafeEffect, 0, 7, false, {kEffect}},
        {kSetupRecallSafeGEQ, kSceneRecallSafeGEQ, 0, 11, false, {kGEQ}},
        {kSetupRecallSafeDCA, kSceneRecallSafeDCA, 0, 7, false, {kDCAFader, kDCAMute, kDCAFadeTime, kDCAAssignNum}},
        {kSetupRecallSafeMuteMaster, kSceneRecallSafeMuteMaster, 1, 1, true, {kDCAName}},
        {kSetupRecallSafeMIDIRemote, kSceneRecallSafeMIDIRemote, 0, 7, false, {kRemoteOn, kRemoteFader, kRemoteEncoderOn, kRemoteEncoder}},
        {kSetupRecallSafeMuteMaster, kSceneRecallSafeMuteMaster, 0, 0, false, {kSceneMuteMaster}},
};

bool cascadeLinked(CElement **elements, std::uint32_t linkParam)
{
    // Cascade linking applies only outside preview, while the scene library exists and is
    // recalling, with cascade on and the given link parameter set to 1.
    CLibraryBase *scenes = elements[0]->GetLibrary(NS_LibraryStore::kLibScene);
    return !elements[0]->IsPreviewState() && scenes && scenes->GetLibRecalling(nullptr)
           && readParam(elements, kSetupDIOCascade, 0, P_kSetupDIOCascade::kDIOCascadeOn) == 1
           && readParam(elements, kSetupDIOCascadeLink, 0, linkParam) == 1;
}

// The cascade link keeps a DCA's mute, fader, name and assignment, and a mute group's master, from a
// scene recall whatever recall safe says (flags bit 0: the DCA's mute, fader and name are recalled).
bool cascadeKeeps(CElement **elements, std::uint32_t e, std::uint32_t ch, std::uint32_t flags)
{
    // Mute masters use link parameter 20 + ch and DCAs use 12 + ch; e.g. DCA 3 reads parameter 15.
    if (e == kSceneMuteMaster)
        return cascadeLinked(elements, 20 + ch);
    if (e == kDCAMute || e == kDCAFader || e == kDCAName)
        return !(flags & 1u) && cascadeLinked(elements, 12 + ch);
    // The DCA assignment test skips the preview and cascade-on checks and needs only a recall in
    // progress and the link.
    if (e == kDCAAssignNum) {
        CLibraryBase *scenes = elements[0]->GetLibrary(NS_LibraryStore::kLibScene);
        return scenes && scenes->GetLibRecalling(nullptr) && readParam(elements, kSetupDIOCascadeLink, 0, 12 + ch) == 1;
    }
    return false;
}

void maskAll(CElement *e, std::uint32_t ch, bool on)
{
    for (std::uint32_t p = 0; p < e->GetNumParams(); ++p)
        e->SetIndDeliverMask(ch, p, on);
}

bool bit(CElement **elements, std::uint32_t e, std::uint32_t ch, std::uint32_t p)
{
    CElement *el = elementOf(elements, e);
    // A missing element or an out-of-range channel or parameter reads as unmasked and is ignored
    // by setBit. Callers may therefore pass ch + 1 past the last channel.
    return el && ch < el->GetNumChannels() && p < el->GetNumParams() && el->GetIndDeliverMask(ch, p) != 0;
}
void setBit(CElement **elements, std::uint32_t e, std::uint32_t ch, std::uint32_t p, bool on)
{
    CElement *el = elementOf(elements, e);
    if (el && ch < el->GetNumChannels() && p < el->GetNumParams())
        el->SetIndDeliverMask(ch, p, on);
}

// The value of (e, ch, p) in the entry being recalled.
std::int32_t sceneValue(CElement **elements, const LibParamRec *rec, std::uint32_t e, std::uint32_t ch, std::uint32_t p)
{
    // Points the alternative address at the buffer or the scene, reads, then restores the base
    // address. A buffer entry without a buffer, or a scene whose address cannot be set (nonzero),
    // reads live memory instead.
    CElement *door = elements[0];
    if (rec->number == kFromBuffer && !rec->buffer)
        return readParam(elements, e, ch, p);
    if (rec->number == kFromBuffer)
        door->SetSceneAlternativeAddress(rec->buffer);
    else if (door->SetSceneAlternativeAddressForScene(rec->number) != 0)
        return readParam(elements, e, ch, p);
    const std::int32_t v = readParam(elements, e, ch, p);
    door->SetSceneAlternativeAddress(door->GetSceneBaseAddress());
    return v;
}

struct PairRow
{
    // Parameters first..last inclusive are checked.
    std::uint32_t element, first, last, pair; // pair 0: no pair test
};

void SetPairedDeliverMask(CElement **elements, std::uint32_t ch, const PairRow &row)
{
    // With a pair element, nothing is done unless channel ch's pair flag is set.
    if (row.pair != 0 && readParam(elements, row.pair, ch, 0) == 0)
        return;
    // A parameter masked on only one member gets masked on both, so a pair never half-recalls it.
    for (std::uint32_t p = row.first; p <= row.last; ++p)
        if (bit(elements, row.element, ch, p) != bit(elements, row.element, ch + 1, p)) {
            setBit(elements, row.element, ch, p, true);
            setBit(elements, row.element, ch + 1, p, true);
        }
}

void SetCompGateGEQDeliverMask(CElement **elements, std::uint32_t e, std::uint32_t p, std::uint32_t ch, std::uint32_t mask)
{
    // When one member is masked and the other not, both are masked and the parameter is written 0
    // on both.
    if (bit(elements, e, ch, p) == bit(elements, e, ch + 1, p))
        return;
    for (std::uint32_t c : {ch, ch + 1}) {
        setBit(elements, e, c, p, true);
        writeParam(elements, e, c, p, 0, mask);
    }
}

void SetDelayAttDeliverMask(CElement **elements, std::uint32_t e, std::uint32_t p, std::uint32_t ch, std::uint32_t mask,
                            const LibParamRec *rec)
{
    const bool a = bit(elements, e, ch, p), b = bit(elements, e, ch + 1, p);
    if (a == b)
        return;
    // The masked member m keeps its memory. It is written the value its partner is about to
    // receive from the entry, so both end equal.
    const std::uint32_t m = a ? ch : ch + 1;
    writeParam(elements, e, m, p, sceneValue(elements, rec, e, m ^ 1u, p), mask);
}

constexpr PairRow kInputRows[] = {{kInputEQLink, 0, 0, kInputPair}, {kInputHPF, 0, 1, kInputPair}, {kInputEQ, 0, 22, kInputPair}, {kInputFadeTime, 0, 2, kInputPair}, {kInputFader, 0, 0, kInputPair},
                                  {kInputToMix, 0, 74, kInputPair}, {kInputPair, 0, 0, 0},  {kInputMS, 0, 1, 0},   {kInputSurround, 1, 2, 0},  {kInputLCR, 0, 1, kInputPair},
                                  {kInputInsert, 0, 1, kInputPair},  {kInputDirectOut, 0, 1, kInputPair}, {kInputOn, 0, 0, kInputPair},  {kInputMute, 0, 0, kInputPair}, {kInputDCA, 0, 0, kInputPair},
                                  {kInputToStereo, 0, 0, kInputPair}};
constexpr PairRow kMixRows[] = {{kMixEQLink, 0, 0, kMixPair}, {kMixEQ, 0, 42, kMixPair}, {kMixFadeTime, 0, 2, kMixPair}, {kMixFader, 0, 0, kMixPair}, {kMixToMatrixOn, 0, 0, kMixPair},
                                {kMixToMatrixPre, 0, 0, kMixPair}, {kMixPair, 0, 1, 0},   {kMixType, 0, 0, 0},  {kMixPostToStereo, 0, 0, kMixPair}, {kMixLCR, 0, 1, kMixPair},
                                {kMixInsert, 0, 1, kMixPair}, {kMixOn, 0, 0, kMixPair},  {kMixBalance, 0, 0, kMixPair}, {kMixToStereo, 0, 2, kMixPair}, {kMixGroup, 0, 0, kMixPair},
                                {kMixDCA, 0, 0, kMixPair}};
constexpr PairRow kMatrixRows[] = {{kMatrixEQLink, 0, 0, kMatrixPair}, {kMatrixEQ, 0, 22, kMatrixPair}, {kMatrixFadeTime, 0, 2, kMatrixPair}, {kMatrixFader, 0, 0, kMatrixPair}, {kMatrixPair, 0, 0, 0},
                                   {kMatrixInsert, 0, 1, kMatrixPair}, {kMatrixOn, 0, 0, kMatrixPair},  {kMatrixBalance, 0, 0, kMatrixPair}, {kMatrixGroup, 0, 0, kMatrixPair}, {kMatrixDCA, 0, 0, kMatrixPair}};
constexpr PairRow kStereoRows[] = {{kStereoEQLink, 0, 0, kStereoPair}, {kStereoEQ, 0, 42, kStereoPair}, {kStereoFadeTime, 0, 2, kStereoPair}, {kStereoFader, 0, 0, kStereoPair}, {kStereoToMatrixOn, 0, 0, kStereoPair},
                                   {kStereoToMatrixPre, 0, 0, kStereoPair}, {kStereoPair, 0, 0, 0},  {kStereoMono, 0, 0, 0}, {kStereoInsert, 0, 1, kStereoPair}, {kStereoOn, 0, 0, kStereoPair},
                                   {kStereoBalance, 0, 0, kStereoPair},  {kStereoGroup, 0, 0, kStereoPair}, {kStereoDCA, 0, 0, kStereoPair}};

// Settles pan mode when it is masked on only one member. m is the masked side and u the unmasked
// one; s is u's recalled mode and c its current mode.
void adjustPan(CElement **elements, std::uint32_t i, std::uint32_t mask, const LibParamRec *rec)
{
    namespace Pan = P_kInputPan;
    const bool bi = bit(elements, kInputPan, i, Pan::kPanMode), bj = bit(elements, kInputPan, i + 1, Pan::kPanMode);
    bool bothKept = false;
    if (bi != bj) {
        const std::uint32_t m = bi ? i : i + 1;
        const std::uint32_t u = m ^ 1u;
        const std::int32_t s = sceneValue(elements, rec, kInputPan, u, Pan::kPanMode);
        const std::int32_t c = readParam(elements, kInputPan, u, Pan::kPanMode);
        // If u's mode does not change and is not tied, m gets the same mode. If both are tied,
        // modes and pans of both are kept.
        if (s == c) {
            if (s != 3) {
                writeParam(elements, kInputPan, m, Pan::kPanMode, s, mask);
            } else {
                for (std::uint32_t x : {i, i + 1})
                    for (std::uint32_t p : {Pan::kPanMode, Pan::kChannelPan})
                        setBit(elements, kInputPan, x, p, true);
                bothKept = true;
            }
        } else if ((s == 3) != (c == 3)) {
            for (std::uint32_t p : {Pan::kPanMode, Pan::kChannelPan})
                setBit(elements, kInputPan, u, p, true);
        } else {
            setBit(elements, kInputPan, m, Pan::kPanMode, false);
        }
    }
    // Follow-pan is taken from memory when masked and from the entry when recalled.
    auto follows = [&](std::uint32_t x) {
        const bool masked = bit(elements, kInputToMix, x, P_kInputToMix::kFollowPan);
        return masked ? readParam(elements, kInputToMix, x, P_kInputToMix::kFollowPan) == 1
                      : sceneValue(elements, rec, kInputToMix, x, P_kInputToMix::kFollowPan) == 1;
    };
    const bool fi = follows(i), fj = follows(i + 1);
    for (std::uint32_t x : {i, i + 1}) {
        const bool own = x == i ? fi : fj;
        const bool other = x == i ? fj : fi;
        // A channel that follows pan, or whose partner follows while both pans are kept, gets its
        // 12 to-mix pan masks set to match its channel-pan mask.
        if (own || (bothKept && other)) {
            const bool b = bit(elements, kInputPan, x, Pan::kChannelPan);
            for (std::uint32_t q = 0; q < 12; ++q)
                setBit(elements, kInputToMixPan, x, q, b);
        }
    }
}

} // namespace

// Returns 0 when the channel is kept from recall and 1 when it is recalled. The setup flags are
// checked first and override the scene master.
std::int32_t CheckRecallSafe(CElement **elements, std::uint32_t ch, std::uint32_t setup, std::uint32_t scene,
                             bool useGroups, std::uint32_t groupMask)
{
    // Bit 0 of the group bits covers every group except the mix sends (0x40). For example, mix
    // bits 0x01 do not protect a 0x40 query.
    const bool bit0Counts = !(scene == kSceneRecallSafeMix && groupMask == 0x40);
    if (readParam(elements, setup, ch, kOn) != 0) {
        if (!useGroups)
            return 0;
        const std::uint32_t b = std::uint32_t(readParam(elements, setup, ch, kMode));
        if (((b & 1u) && bit0Counts) || (b & groupMask))
            return 0;
    }
    // With the scene master off, anything not safe in setup is recalled.
    if (master(elements, P_kSceneRecallSafeMaster::kRecallSafeOn) != 1)
        return 1;
    // Master mode 0 lists channels to keep; mode 1 lists channels to recall, so unlisted channels
    // are kept.
    const bool listsSafe = master(elements, P_kSceneRecallSafeMaster::kRecallSafeMode) == 0;
    const bool listed = readParam(elements, scene, ch, kOn) != 0;
    if (listsSafe) {
        if (!listed)
            return 1;
        if (!useGroups)
            return 0;
        const std::uint32_t b = std::uint32_t(readParam(elements, scene, ch, kMode));
        return (((b & 1u) && bit0Counts) || (b & groupMask)) ? 0 : 1;
    }
    if (!listed)
        return 0;
    if (!useGroups)
        return 1;
    const std::uint32_t b = std::uint32_t(readParam(elements, scene, ch, kMode));
    return (((b & 1u) && bit0Counts) || (b & groupMask)) ? 1 : 0;
}

std::int32_t SceneDeliverFilterForElement(CElement **elements, std::uint32_t e, std::uint32_t ch, std::uint32_t flags)
{
    CElement *el = elementOf(elements, e);
    // Returns 0 to keep and 1 to deliver; non-scene elements are always delivered.
    if (!el || !el->IsSceneParam())
        return 1;
    // The center bus control always follows stereo channel 2's group bit 0x01, whatever ch is.
    if (e == kSceneCenterBusControl)
        return CheckRecallSafe(elements, 2, kSetupRecallSafeStereo, kSceneRecallSafeStereo, true, 1);
    if (cascadeKeeps(elements, e, ch, flags))
        return 0;
    if (e == kSceneMuteMaster)
        return CheckRecallSafe(elements, 0, kSetupRecallSafeMuteMaster, kSceneRecallSafeMuteMaster, false, 0);
    // DCA assignment is kept only by the cascade link above.
    if (e == kDCAAssignNum)
        return 1;
    if (e == kDCAName) {
        const bool masterOn = master(elements, P_kSceneRecallSafeMaster::kRecallSafeOn) == 1;
        const std::int32_t mode = master(elements, P_kSceneRecallSafeMaster::kRecallSafeMode);
        const bool sceneBoth = readParam(elements, kSceneRecallSafeDCA, ch, kOn) == 1
                               && readParam(elements, kSceneRecallSafeMuteMaster, 1, kOn) == 1;
        if (CheckRecallSafe(elements, ch, kSetupRecallSafeDCA, kSceneRecallSafeDCA, false, 0) == 0) {
            if (masterOn && mode == 0 && sceneBoth)
                return 1;
            return readParam(elements, kSetupRecallSafeDCA, ch, kOn) == 1
                           && readParam(elements, kSetupRecallSafeMuteMaster, 1, kOn) == 1
                       ? 1
                       : 0;
        }
        // A DCA name not kept by the DCA flags is kept only under master mode 1 with both scene
        // flags on.
        return masterOn && mode == 1 && sceneBoth ? 0 : 1;
    }
    // Any other element follows its row's flags; elements without a row are delivered.
    Group g{};
    if (!groupOf(e, &g))
        return 1;
    return CheckRecallSafe(elements, ch, g.setup, g.scene, g.useGroups, g.bit);
}

void SetDeliverMaskAll(CElement **elements)
{
    const bool masterOn = master(elements, P_kSceneRecallSafeMaster::kRecallSafeOn) != 0;
    const bool masterMode = master(elements, P_kSceneRecallSafeMaster::kRecallSafeMode) != 0;
    for (const MaskGroup &g : kMaskGroups) {
        const bool mixes = g.scene == kSceneRecallSafeMix;
        CElement *sceneEl = elementOf(elements, g.scene);
        // Group bits are read only when the scene element has at least two parameters; otherwise
        // any group counts as set.
        const bool twoParams = sceneEl && sceneEl->GetNumParams() >= 2;
        for (std::uint32_t e : g.elements) {
            CElement *el = elementOf(elements, e);
            for (std::uint32_t ch = 0; el && ch < el->GetNumChannels(); ++ch) {
                if (cascadeKeeps(elements, e, ch, 0)) {
                    maskAll(el, ch, true);
                    continue;
                }
                // The clamp shares one flag across many channels; e.g. DCA name channel 5 reads
                // mute-master channel 1.
                const std::uint32_t c = std::clamp(ch, g.first, g.last);
                const bool setupSafe = (readParam(elements, g.setup, c, kOn) != 0) != g.inverted;
                const bool sceneSafe = (readParam(elements, g.scene, c, kOn) != 0) != g.inverted;
                if (!masterOn && !setupSafe)
                    continue;
                bool setupGroups = true, sceneGroups = true;
                if (twoParams) {
                    // For mixes the 0x40 bit is excluded here, since the sends are handled after
                    // the channel loop.
                    const std::uint32_t m = mixes ? ~0x40u : ~0u;
                    setupGroups = (std::uint32_t(readParam(elements, g.setup, c, kMode)) & m) != 0;
                    sceneGroups = (std::uint32_t(readParam(elements, g.scene, c, kMode)) & m) != 0;
                }
                if (!((setupSafe && setupGroups) || (masterOn && (masterMode || (sceneSafe && sceneGroups)))))
                    continue;
                // Masks are only ever set here, never cleared; ClearDeliverMaskAll resets them.
                if (SceneDeliverFilterForElement(elements, e, ch, 0) == 0)
                    maskAll(el, ch, true);
            }
        }
        if (!mixes)
            continue;
        // The sends of the inputs to a mix are protected by the mix's 0x40 bit.
        for (std::uint32_t m = 0; m < 24; ++m) {
            auto has40 = [&](std::uint32_t e) {
                return readParam(elements, e, m, kOn) != 0 && (readParam(elements, e, m, kMode) & 0x40) != 0;
            };
            // a is setup safe, b is scene-safe under mode 0 and c is scene-listed under mode 1.
            // Sends are masked for a or b and unmasked when only c applies.
            const bool a = has40(kSetupRecallSafeMix);
            const bool b = masterOn && !masterMode && has40(kSceneRecallSafeMix);
            const bool c = masterOn && masterMode && has40(kSceneRecallSafeMix);
            if (!(a || b || c))
                continue;
            for (std::uint32_t i = 0; i < 64; ++i) {
                if (!(a || b)) {
                    // Listed as recalled: cleared again unless the input itself is safe for its sends.
                    const std::int32_t inMode = readParam(elements, kSetupRecallSafeIn, i, kMode);
                    if (readParam(elements, kSetupRecallSafeIn, i, kOn) != 0 && (inMode & 0x81) != 0)
                        continue;
                }
                // Mix m's send triple is parameters 3m + 3 to 3m + 5 and its pan index is m / 2;
                // e.g. mix 2 uses 9 to 11 and pan 1.
                for (std::uint32_t p = 3 * m + 3; p <= 3 * m + 5; ++p)
                    setBit(elements, kInputToMix, i, p, a || b);
                setBit(elements, kInputToMixPan, i, m / 2, a || b);
            }
        }
    }
}

void ClearDeliverMaskAll(CElement **elements)
{
    // Clears the deliver masks of every element in the mask groups.
    for (const MaskGroup &g : kMaskGroups)
        for (std::uint32_t e : g.elements)
            if (CElement *el = elementOf(elements, e))
                el->ClearDeliverMask();
}

void AdjustDeliverMask(CElement **elements, std::uint32_t mask, const LibParamRec *rec)
{
    // Pan is settled before the pair rows, because adjustPan sets the to-mix pan masks that the
    // pair rows then equalize.
    for (std::uint32_t i = 0; i < 64; i += 2) {
        adjustPan(elements, i, mask, rec);
        for (const PairRow &r : kInputRows)
            SetPairedDeliverMask(elements, i, r);
        SetCompGateGEQDeliverMask(elements, kInputGatePair, 0, i, mask);
        SetCompGateGEQDeliverMask(elements, kInputCompPair, 0, i, mask);
        SetDelayAttDeliverMask(elements, kInputDelay, P_kInputDelay::kDelayGang, i, mask, rec);
        SetDelayAttDeliverMask(elements, kInputAttenuator, P_kInputAttenuator::kAttGang, i, mask, rec);
    }
    for (std::uint32_t m = 0; m < 24; m += 2) {
        for (const PairRow &r : kMixRows)
            SetPairedDeliverMask(elements, m, r);
        // For a paired mix pair k, each input's send triples 3 + 6k..5 + 6k and the next three are
        // masked together; e.g. k = 1 compares 9 to 11 with 12 to 14.
        if (readParam(elements, kMixPair, m, 0) != 0) {
            const std::uint32_t k = m / 2;
            for (std::uint32_t i = 0; i < 64; ++i)
                for (std::uint32_t p = 3 + 6 * k; p <= 5 + 6 * k; ++p)
                    if (bit(elements, kInputToMix, i, p) != bit(elements, kInputToMix, i, p + 3)) {
                        setBit(elements, kInputToMix, i, p, true);
                        setBit(elements, kInputToMix, i, p + 3, true);
                    }
        }
        SetCompGateGEQDeliverMask(elements, kMixCompPair, 0, m, mask);
        SetDelayAttDeliverMask(elements, kMixDelay, P_kMixDelay::kDelayGang, m, mask, rec);
    }
    // The buses fixed by the entry's surround mode get their mix-type mask cleared, so their type
    // is always recalled.
    const SurroundBuses buses = surroundBuses(elements, sceneValue(elements, rec, kSceneSurroundMode, 0, 0));
    for (std::uint32_t b = 0; b < buses.fixedTypes(); ++b)
        setBit(elements, kMixType, buses.first + b, 0, false);
    for (std::uint32_t m = 0; m < 8; m += 2) {
        for (const PairRow &r : kMatrixRows)
            SetPairedDeliverMask(elements, m, r);
        SetCompGateGEQDeliverMask(elements, kMatrixCompPair, 0, m, mask);
        SetDelayAttDeliverMask(elements, kMatrixDelay, P_kMatrixDelay::kDelayGang, m, mask, rec);
    }
    for (const PairRow &r : kStereoRows)
        SetPairedDeliverMask(elements, 0, r);
    SetCompGateGEQDeliverMask(elements, kStereoCompPair, 0, 0, mask);
    SetDelayAttDeliverMask(elements, kStereoDelay, P_kStereoDelay::kDelayGang, 0, mask, rec);
    // The GEQs are handled in channel pairs 0/1 to 10/11.
    for (std::uint32_t g = 0; g < 12; g += 2)
        SetCompGateGEQDeliverMask(elements, kGEQ, 0, g, mask);
}

void ScenePreRecallProc(CElement **elements, LibParamRec *rec, std::uint32_t mask, bool, bool fromRecall)
{
    // A null record, or a buffer entry outside a recall, is ignored.
    if (!rec || (rec->number == kFromBuffer && !fromRecall))
        return;
    CElement *door = elements[0];
    door->SetGroupPairEnable(false);
    if (readParam(elements, kSetupTrackingRecallMaster, 0, 0) != 0) {
        struct Row
        {
            std::uint32_t tracking, fader, reference;
        };
        static constexpr Row kRows[] = {
            {kSetupTrackingRecallIn, kInputFader, kBackupTrackingInputFader},
            {kSetupTrackingRecallMix, kMixFader, kBackupTrackingMixFader},
            {kSetupTrackingRecallMatrix, kMatrixFader, kBackupTrackingMatrixFader},
            {kSetupTrackingRecallStereo, kStereoFader, kBackupTrackingStereoFader},
            {kSetupTrackingRecallDCA, kDCAFader, kBackupTrackingDCAFader}};
        // Tracking channels copy their current fader into the reference, written with mask 0.
        for (const Row &r : kRows)
            for (std::uint32_t ch = 0; ch < channelsOf(elements, r.tracking); ++ch)
                if (readParam(elements, r.tracking, ch, 0) == 1)
                    writeParam(elements, r.reference, ch, 0, readParam(elements, r.fader, ch, 0), 0);
    }
    // The loop runs over the element numbers from the master to the MIDI remote flags. It copies
    // each flag's on state and group bits from the entry where they differ, so the masks below
    // follow the recalled safety settings.
    for (std::uint32_t e = kSceneRecallSafeMaster; e <= kSceneRecallSafeMIDIRemote; ++e) {
        CElement *el = elementOf(elements, e);
        for (std::uint32_t ch = 0; el && ch < el->GetNumChannels(); ++ch)
            for (std::uint32_t p = 0; p < std::min<std::uint32_t>(2, el->GetNumParams()); ++p) {
                const std::int32_t v = sceneValue(elements, rec, e, ch, p);
                if (v != readParam(elements, e, ch, p))
                    writeParam(elements, e, ch, p, v, mask);
            }
    }
    writeParam(elements, kSceneSurroundMode, 0, 0, sceneValue(elements, rec, kSceneSurroundMode, 0, 0), mask);
    struct PairGroup
    {
        std::uint32_t pair, setup, scene;
    };
    static constexpr PairGroup kPairs[] = {{kInputPair, kSetupRecallSafeIn, kSceneRecallSafeIn},
                                           {kMixPair, kSetupRecallSafeMix, kSceneRecallSafeMix},
                                           {kMatrixPair, kSetupRecallSafeMatrix, kSceneRecallSafeMatrix},
                                           {kStereoPair, kSetupRecallSafeStereo, kSceneRecallSafeStereo}};
    // A pair flag is recalled only when both channels of the pair are recalled for group bit 0x01.
    for (const PairGroup &pg : kPairs)
        for (std::uint32_t ch = 0; ch + 1 < channelsOf(elements, pg.pair); ch += 2) {
            const bool free = CheckRecallSafe(elements, ch, pg.setup, pg.scene, true, 1) == 1
                              && CheckRecallSafe(elements, ch ^ 1u, pg.setup, pg.scene, true, 1) == 1;
            if (!free)
                continue;
            for (std::uint32_t c : {ch, ch + 1})
                writeParam(elements, pg.pair, c, 0, sceneValue(elements, rec, pg.pair, c, 0), mask);
        }
    // Masks are built first, then made consistent across pairs and pans.
    SetDeliverMaskAll(elements);
    AdjustDeliverMask(elements, mask, rec);
}

bool SceneDeliverFilter(CElement **elements, std::uint32_t e, std::uint32_t param, std::uint32_t channel, std::uint32_t mode)
{
    // Any nonzero mode delivers; mode 0 delivers unless the parameter is masked.
    if (mode != 0)
        return true;
    return !bit(elements, e, channel, param);
}

// The per-channel filters block only the pair element of their kind.
bool InChannelDeliverFilter(CElement **, std::uint32_t e, std::uint32_t, std::uint32_t, std::uint32_t) { return e != kInputPair; }
bool MixChannelDeliverFilter(CElement **, std::uint32_t e, std::uint32_t, std::uint32_t, std::uint32_t) { return e != kMixPair; }
bool MatrixChannelDeliverFilter(CElement **, std::uint32_t e, std::uint32_t, std::uint32_t, std::uint32_t) { return e != kMatrixPair; }
bool StereoChannelDeliverFilter(CElement **, std::uint32_t e, std::uint32_t, std::uint32_t, std::uint32_t) { return e != kStereoPair; }

bool HADeliverFilter(CElement **elements, std::uint32_t e, std::uint32_t param, std::uint32_t unit, std::uint32_t)
{
    namespace X = P_kXR412;
    if (e != kXR412)
        return true;
    // Head-amp recall safety is indexed per unit as unit * 8 + input.
    auto safe = [&](std::uint32_t input) { return readParam(elements, kSetupRecallSafeHA, unit * 8 + input, 0) != 0; };
    // A gang parameter is blocked only when both inputs of its pair are safe; e.g. the third gang
    // parameter covers inputs 4 and 5.
    if (param >= X::kXR412GainGang12 && param <= X::kXR412GainGang78) {
        const std::uint32_t pair = param - X::kXR412GainGang12; // inputs 2p and 2p+1
        return !(safe(2 * pair) && safe(2 * pair + 1));
    }
    // A gain parameter maps to input (param - kXR412Gain1) % 8 and is blocked when that input is
    // safe.
    if (param >= X::kXR412Gain1 && param <= 36)
        return !safe((param - X::kXR412Gain1) % 8);
    return true;
}

} // namespace NS_Procs
