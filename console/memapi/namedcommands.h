// Named console commands: building and sending them, the table of received names, parsing and applying them.
#pragma once

#include "console/console_global.h"
#include "utilities/hresult.h"

#include <cstdint>
#include <vector>

class MirelIMemAPI;
struct TCAT_ID_Plus_LibKind;
struct TConsoleCommandSet;

// A named command is F0 43 1n 3E 0F 00, an 8-character command name, an 8-character type field
// (a library's type name; a pairing mode; for window control the start of its data), a body and
// F7. Body numbers are 14-bit, high 7 bits first; texts are blank-padded and 7-bit; bytes are 7-bit.
namespace NS_NamedCommands {

inline constexpr int kNameLength = 8;
inline constexpr int kMaxNumber = 0x3FFF;
// How long a store or clear waits for the console's acknowledgement.
inline constexpr int kReplyTimeoutMs = 5000;
// Longest command sent through a reply waiter.
inline constexpr int kMaxWaitedLength = 4095;
// Words of a scene's MIDI message as the console sends them.
inline constexpr int kMIDIMessageWords = 20;

// Codes of the received commands (0: not a received command).
enum Code : int {
    kNone = 0,
    kLibStr = 1, kLibRcl, kLibUnStr, kLibUnRcl, kLibStrUd, kLibRclUd, kLibCpy, kLibPst, kLibClr, kLibCut,
    kLibIns, kLibMov, kLibEdtUd, kLibTitl, kLibPrtc, kLibLink, kWindCtrl, kLibCmnt, kLibMidi, kLibTime,
    kLibGpi, kLibTrns, kLibSlct, kColUnStr,
};

// --- console channel codes ------------------------------------------------------------------------
// The code by which a command addresses a channel of a library's variant; the channel itself when
// the library and variant have no row.
KALO_CONSOLE_EXPORT int consoleChannelCode(int library, int variant, int channel);
// The inverse for a received code: variant = the code and channel 0 when no row holds it.
KALO_CONSOLE_EXPORT void decodeConsoleChannelCode(int library, int code, int *variant, int *channel);

// --- the table of received names ----------------------------------------------------------------
// Any thread. Each mixer memory registers once when it is built and unregisters when it goes; names
// are known only while at least one registration is held.
KALO_CONSOLE_EXPORT void register_function_handlers();
KALO_CONSOLE_EXPORT void unregister_function_handlers();
KALO_CONSOLE_EXPORT int registeredUses();
// The code of an 8-byte command name (a zero byte ends it); kNone for an unknown name or while
// nothing is registered. Reads at most 8 bytes.
KALO_CONSOLE_EXPORT int commandCode(const std::uint8_t *name);

// --- building (pure) ---------------------------------------------------------------------------------
// Appends the fields of one command; `ok()` turns false for a field that does not fit its encoding,
// and such a command must not be sent.
class KALO_CONSOLE_EXPORT CommandBuilder
{
public:
    // F0 43 1n 3E 0F 00, the command name and the type field (each an 8-character text).
    CommandBuilder(std::uint8_t device, const char *name, const char *typeField);
    // A number 0-16383 in two bytes.
    CommandBuilder &number(int value);
    // `width` characters: blank-padded after a shorter text (a zero ends it), cut after a longer
    // one, every character masked to 7 bits. Null is all blanks.
    CommandBuilder &text(const char *value, int width);
    // One data byte 0-127.
    CommandBuilder &byte(int value);
    CommandBuilder &flag(bool on) { return byte(on ? 1 : 0); }
    // Appends F7; the whole message (F0 .. F7).
    const std::vector<std::uint8_t> &finish();
    bool ok() const { return m_ok; }

private:
    std::vector<std::uint8_t> m_bytes;
    bool m_ok = true;
    bool m_finished = false;
};

// --- sending -------------------------------------------------------------------------------------------
// Each builds one command and hands it to MAPI_writeMIDI; store and clear go through a reply waiter
// and answer its result (1460 without a matching reply in kReplyTimeoutMs, or the console's result).
// E_FAIL (nothing sent) for a null API, a number above 16383 or negative, a byte above 127, a library
// the mapping table lacks, an edit kind above 6 or an undo kind other than 1 and 2.
//
// Called inside the engine callback (the API lock held); a store or clear blocks its thread for as
// long as it waits, and its reply is matched by the MIDI reader, which never waits for the lock.
//
// `words`: library id, entry, variant, channel (the engine's event words 2-5).
KALO_CONSOLE_EXPORT HRes sendLibStoreRecallCommand(MirelIMemAPI *api, const std::uint32_t *words, const char *command);
// kind 0-6: copy, paste, clear (waits for "RLibClr_"), cut, insert, move, edit undo.
KALO_CONSOLE_EXPORT HRes sendLibEditCommand(MirelIMemAPI *api, int kind, int a, int b, int c, const char *typeName);
// `words`: library id, entry. The title is read from the editor's own library under the API lock.
KALO_CONSOLE_EXPORT HRes sendTitleCommand(MirelIMemAPI *api, const std::uint32_t *words);
// `words`: library id, entry, protect (non-zero: protected).
KALO_CONSOLE_EXPORT HRes sendProtectCommand(MirelIMemAPI *api, const std::uint32_t *words);
KALO_CONSOLE_EXPORT HRes sendLibLinkCommand(MirelIMemAPI *api, int library, int entry, int linkedLibrary,
                                            int linkedEntry, bool on);
KALO_CONSOLE_EXPORT HRes sendLibCommentCommand(MirelIMemAPI *api, int library, int entry, const char *comment);
// `count` words (none when count <= 0).
KALO_CONSOLE_EXPORT HRes sendLibMIDILinkCommand(MirelIMemAPI *api, int library, int entry, const std::uint16_t *words,
                                                int count, bool transmit);
// Full year; month and day counted from 0.
KALO_CONSOLE_EXPORT HRes sendLibTimeStampCommand(MirelIMemAPI *api, int library, int entry, int year, int month,
                                                 int day, int hour, int minute, int second);
KALO_CONSOLE_EXPORT HRes sendLibGPICommand(MirelIMemAPI *api, int library, int entry, int a, int b);
KALO_CONSOLE_EXPORT HRes sendLibRmtTransportCommand(MirelIMemAPI *api, int library, int entry, int a, int b);
KALO_CONSOLE_EXPORT HRes sendLibSelRecallCommand(MirelIMemAPI *api, int library, int entry, bool on);
// kind 1: store undo, 2: recall undo.
KALO_CONSOLE_EXPORT HRes sendLibUndoCommand(MirelIMemAPI *api, int library, int kind);
// `mode`: "PAIROFF_", "PAIRONCP" or "PAIRONRS"; the two channels as console channel codes.
KALO_CONSOLE_EXPORT HRes sendPairCommand(MirelIMemAPI *api, int codeA, int codeB, const char *mode);

// --- receiving -----------------------------------------------------------------------------------------
// One received command, read whole before anything is applied.
struct ReceivedCommand
{
    int code = kNone;
    const TCAT_ID_Plus_LibKind *row = nullptr; // the type field's library (null for window control)
    int numbers[3] = {0, 0, 0};                // entry (or a) and the further numbers in body order
    int linkedEntry = 0;
    int year = 0;
    std::uint8_t bytes[5] = {0, 0, 0, 0, 0};   // flag, GPI/transport bytes, month .. second
    char text[33] = {};                        // title, comment or linked type name, zero-ended
    std::uint16_t words[kMIDIMessageWords] = {};
    const std::uint8_t *windowData = nullptr;  // window control: the bytes after the command name
    int windowLength = 0;
};
// Reads a command from its group byte 0x00 (`length` bytes from there, the closing F7 included).
// False, with `out` unspecified, for an unknown name or type, a field that is missing or not 7-bit,
// or an F7 that does not follow the body exactly. Reads nothing outside the `length` bytes.
KALO_CONSOLE_EXPORT bool parseCommand(const std::uint8_t *body, int length, ReceivedCommand *out);
// The MIDI reader's call for every received named command, after the reply waiters have seen it,
// with the API lock held (it takes the lock itself for other callers). Applies it with every
// consumer marked except the send mark, so that nothing is echoed. 1 when it was acted on, 0 when
// it was dropped (malformed, unknown, for a library it does not concern, or an entry outside the
// library).
KALO_CONSOLE_EXPORT int process_otherdata(MirelIMemAPI *api, const std::uint8_t *body, int length);

// The set installed in every console memory API, with the selective recall's requests.
KALO_CONSOLE_EXPORT const TConsoleCommandSet &commandSet();

} // namespace NS_NamedCommands
