// IRecallOutcome: what a memory API's last total recall left behind, asked of the memory API by identifier.
#pragma once

#include "memapi/iunknown.h"

#include <cstdint>

// Answered by the console memory API's QueryInterface with one use added (the asker releases it);
// the object keeps the memory API alive while it is held. GUI thread, after MAPI_totalRecall has
// returned; the answers hold until the next recall or the next reset of the memory (New, Open, erase).
// A window holds the object while it asks the user whether to keep a receive: as long as one is
// held and the memory from before the receive is kept (RO_canPutBack), no other recall starts, so
// that RO_putBack puts back the memory from before the receive asked about. MAPI_totalRecall then
// answers ERROR_BUSY, and a queued selective recall waits for the answer.
class IRecallOutcome : public IUnknown
{
public:
    // Parts of a recall that change the receiving side: the editor's memory for a receive, the
    // console for a send (the prologue only travels towards the editor).
    enum Part : std::uint32_t {
        kPrologue = 0x01,
        kCurrentData = 0x02,
        kLibraryEntries = 0x04,
        kEpilogue = 0x08,
    };

    // The parts the last recall set out to transfer; `completed` (may be null) receives those of
    // them it transferred in full. 0 before any recall.
    virtual std::uint32_t RO_parts(std::uint32_t *completed) const = 0;
    // True while the memory as it was before a receive is kept: the receive did not finish (it
    // failed or was stopped) and had changed the memory.
    virtual bool RO_canPutBack() const = 0;
    // Puts that memory back whole and lets every window show it again; nothing is sent to the
    // console. S_OK, or E_FAIL with nothing changed when nothing is kept.
    virtual HRes RO_putBack() = 0;
    // What arrived stays: the memory kept from before the receive is dropped.
    virtual void RO_keep() = 0;

protected:
    ~IRecallOutcome() override = default;
};

inline constexpr H_GUID IID_IRecallOutcome{0x6B1E2F0A, 0x3C4D, 0x4E71, 0x9A, 0x2B, 0x5D, 0x60, 0x8E, 0x17, 0xC4, 0x93};
