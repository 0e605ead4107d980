// Global paste: chosen parameter groups of chosen channels of the current mix pasted into stored scenes and the libraries they link to.
#pragma once

#include "console/console_global.h"
#include "console/engine/enginetypes.h"
#include "console/engine/memutilities.h"

#include <QtCore/qglobal.h>
#include <cstdint>

// The global paste filters, installed as the scene library's deliver filter for one paste while the
// scene elements point at the target scene's stored record: reads and writes of scene elements
// reach the target scene; "live" values are read from the current scene memory. True to paste.
KALO_CONSOLE_EXPORT bool mem_GlobalPasteFilterIn(CElement **elements, std::uint32_t element, std::uint32_t param,
                                                 std::uint32_t channel, std::uint32_t unused);
KALO_CONSOLE_EXPORT bool mem_GlobalPasteFilterOut(CElement **elements, std::uint32_t element, std::uint32_t param,
                                                  std::uint32_t channel, std::uint32_t unused);
KALO_CONSOLE_EXPORT bool mem_GlobalPasteFilterOthers(CElement **elements, std::uint32_t element,
                                                     std::uint32_t param, std::uint32_t channel,
                                                     std::uint32_t unused);
// Switches the mixer's group/pair linking on for a send level or pan, unless group 0 of the input
// filter is on (inputs) or group 15 of the output filter is off (outputs).
KALO_CONSOLE_EXPORT void ForceGroupPairEnableOnForSend(CElement **elements, std::uint32_t element,
                                                       std::uint32_t param, bool input);
// False when preference channel 14 is on and a protected scene (1 and up) links to the entry
// (`link` as the scene stores it: library 1 through its input patch link, 11 through its head-amp
// link); true otherwise.
KALO_CONSOLE_EXPORT bool CheckLinkedLibraryProtection(CElement **elements, std::uint32_t library,
                                                      std::uint16_t link);

// Copies the current scene (and per input channel its patch, short name and head-amp settings) and
// pastes chosen parts of it into stored scenes: kind 0 inputs (and the input patch and head-amp
// library entries the scene links to), 1 outputs, 2 DCA groups, graphic equalisers and effects.
// The copy stays valid for as long as the object lives.
//
// No lock: callers hold the console memory API's lock. Results: 0; -1 kind above 2 (3 on an
// unprotected scene) or scene beyond the store; -3 nothing copied, no scene library, or a target
// scene without data; -5 a read-only scene; -11 a protected scene while preference channel 14 is
// on; or the scene library's error. Refusals happen before anything is written.
class KALO_CONSOLE_EXPORT CGlobalPaste
{
    Q_DISABLE_COPY(CGlobalPaste)

public:
    static constexpr std::uint32_t kInputs = 64;

    CGlobalPaste() = default;
    virtual ~CGlobalPaste();

    // Takes the record buffer from the mixer's areas; -3 without the scene library.
    virtual std::int32_t Initialize(void *mixer);
    virtual bool HasValidData() const { return m_valid; }
    virtual std::int32_t Copy();
    virtual std::int32_t Paste(std::uint16_t kind, std::uint16_t scene, std::uint32_t flags);
    virtual bool SetPasteCallbackProc(std::uint32_t mask, CallbackProc proc);

private:
    struct InputRow
    {
        XR412Params headAmp;
        bool found;
        std::uint32_t name;
        std::uint16_t patch;
    };

    CLibraryBase *Library(std::uint32_t index) const;
    // Step of an input paste: the linked input patch and head-amp entries. Answers the entry changed
    // per library (-1 when none).
    void PasteLinkedLibraries(std::uint16_t scene, std::int32_t *patchEntry, std::int32_t *headAmpEntry);

    CMixerMemory *m_mixer = nullptr;
    std::uint32_t m_recordSize = 0;
    std::uint8_t *m_record = nullptr;
    InputRow m_inputs[kInputs] = {};
    bool m_valid = false;
};
