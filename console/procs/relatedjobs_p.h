// Shared jobs of the related-parameter procedures: pairing, gangs, balance, links, fader backups and tracking.
#pragma once

#include "console/engine/enginetypes.h"

#include <cstdint>

// Every job runs inside the set call of an element's related procedure, on the caller's thread,
// under the console memory API's lock. "Write" is CElement::SetRelatedParam on element 0 with the
// caller's mask: it stores raw and runs no procedure of the target, which keeps chains of related
// writes finite. Failed writes are ignored unless a job says otherwise. Reads follow each element's
// preview state.
namespace NS_Procs {

// One link family: which groups a channel can join, and what a link carries.
struct LinkInfoRec
{
    std::uint32_t enableElement; // kSceneInputLink or kSceneOutputLink
    std::uint32_t enableParam;   // bit n-1 of its value enables link group n
    std::uint32_t kinds;         // channel kinds sharing the groups (1 or 3)
    std::uint32_t linkElement[3];
    std::uint32_t linkParam;
    std::uint32_t targetElement[3];
    std::uint32_t pairElement[3];
};

enum ELinkFamily {
    kLinkInputComp,
    kLinkInputHPF,
    kLinkInputEQ,
    kLinkMixComp,
    kLinkMixEQ,
    kLinkMatrixComp,
    kLinkMatrixEQ,
    kLinkStereoComp,
    kLinkStereoEQ,
    kLinkGEQ,
    kLinkFamilyCount
};
const LinkInfoRec &linkInfo(ELinkFamily family);

// The element of that number, null when the map has none; its channel count (0 for none).
CElement *elementOf(CElement **elements, std::uint32_t element);
std::uint32_t channelsOf(CElement **elements, std::uint32_t element);

// The surround buses of a surround mode (kSurroundMode 1 3.1, 2 5.1, 3 6.1; any other mode has none):
// how many mixes they take (4, 6, 7), and the first of them (mix 8 when kSetupSurrBusGroup is on,
// else mix 0). A mix pair has one mix type, so the mode fixes the type of its buses rounded up to
// whole pairs (4, 6, 8 mixes from the first): 6.1 fixes its seventh bus's partner as well.
struct SurroundBuses
{
    std::uint32_t first, count;
    std::uint32_t fixedTypes() const { return (count + 1) & ~1u; }
};
std::uint32_t surroundBusCount(std::int32_t mode);
SurroundBuses surroundBuses(CElement **elements, std::int32_t mode);

// Frames per second of time-code frame rate 0-5 (kTCEventFrameRate); rate 0's for any other value.
std::int32_t timeCodeFrames(std::int32_t rate);

// Reads (element, ch, param) in the buffer that follows the element's preview state; 0 for an
// element that does not exist.
std::int32_t readParam(CElement **elements, std::uint32_t element, std::uint32_t ch, std::uint32_t param);
// Raw write without procedures of the target; the engine's result code.
std::int32_t writeParam(CElement **elements, std::uint32_t element, std::uint32_t ch, std::uint32_t param,
                        std::int32_t value, std::uint32_t mask);

// True when the partner (channel ^ 1) was written: the parameter is pair-copied and the pair switch
// (pairElement, channel, pairParam) is on.
bool PairJob(CElement **elements, const ElemParamRec *rec, std::uint32_t mask, std::uint32_t pairElement,
             std::uint32_t pairParam);
// The write's status when the pair switch is on in current memory, else 0; no pair-copy test.
std::int32_t PairJobCurrent(CElement **elements, const ElemParamRec *rec, std::uint32_t mask,
                            std::uint32_t pairElement, std::uint32_t pairParam);
// Gang modes 0 off, 1 same direction, 2 reverse, 3 absolute; may rewrite rec->value.
void GangJob(CElement **elements, ElemParamRec *rec, std::uint32_t mask, std::uint32_t gangParam);
// The partner moves the other way; the move is cut to what the partner's range allows.
void BalanceJob(CElement **elements, ElemParamRec *rec, std::uint32_t mask);
void ToMatrixJob(CElement **elements, const ElemParamRec *rec, std::uint32_t mask, std::uint32_t sourcePairElement);
void LinkOnJob(CElement **elements, const ElemParamRec *rec, std::uint32_t mask, const LinkInfoRec &info);
void LinkJob(CElement **elements, const ElemParamRec *rec, std::uint32_t mask, const LinkInfoRec &info);
void LinkPairJob(CElement **elements, const ElemParamRec *rec, std::uint32_t mask, const LinkInfoRec &info,
                 std::uint32_t pairElement, std::uint32_t pairParam);
// Copies every parameter through the full set path of the target, so its own procedures run.
void CopyElementParams(CElement **elements, std::uint32_t element, std::uint32_t from, std::uint32_t to,
                       std::uint32_t mask);
// pairElement 0: the kind has no pairs.
void FaderProcCommon(CElement **elements, const ElemParamRec *rec, std::uint32_t mask, std::uint32_t pairElement,
                     std::uint32_t cueElement, std::uint32_t backupElement);
void TrackingProcCommon(CElement **elements, const ElemParamRec *rec, std::uint32_t mask, std::uint32_t pairElement,
                        std::uint32_t trackingElement, std::uint32_t referenceElement);
// Writes the audible state of one channel of an on-element (1 heard, 0 not) to its active-on backup,
// in current memory also while preview is on.
void SetActiveOn(CElement **elements, std::uint32_t onElement, std::uint32_t activeElement, std::uint32_t ch,
                 std::uint32_t mask);
// Posts notice 45 {new value, element, param, channel, old value} when callbacks are enabled.
void RelatedChangeCallback(CElement **elements, const ElemParamRec *rec, std::uint32_t mask);

} // namespace NS_Procs
