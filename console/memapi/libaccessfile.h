// CLibAccessFile: the library back end over one entry's data held in memory (a library file's entry).
#pragma once

#include "console/memapi/ilibaccessor.h"

#include <memory>

// The entry is a buffer of the library's data size owned by the accessor; the live library serves
// only as the codec of the entry's fields (through its sized buffer forms) and as the source and
// target of the current data. An entry without a buffer reads as empty. A store that fails leaves
// no buffer. Thread and lock contract: see ILibAccessor.
class KALO_CONSOLE_EXPORT CLibAccessFile : public ILibAccessor
{
    Q_DISABLE_COPY(CLibAccessFile)

public:
    CLibAccessFile(IMemAPI *api, int libraryId, CLibraryBase *library);
    ~CLibAccessFile() override;

    HRes Store(std::uint16_t number, std::uint32_t flags) override;
    HRes Recall(std::uint16_t number, std::uint32_t flags) override;
    HRes Clear(std::uint16_t number) override;
    HRes StoreUndo(std::uint32_t flags) override;
    HRes RecallUndo(std::uint32_t flags, bool forceCurrent) override;
    HRes ClearUndo(std::uint32_t flags) override;
    HRes PrepareForundo() override;
    using ILibAccessor::GetData;
    HRes GetData(std::uint16_t number, unsigned char **data, int &size) override;
    HRes SetData(std::uint16_t number, const void *data, std::uint32_t size, std::uint32_t flags, bool force) override;
    HRes HasValidData(std::uint16_t number, bool &valid) override;
    HRes GetSize(std::uint16_t number, std::uint32_t *size) override;
    HRes SetTitle(std::uint16_t number, const char *title, std::uint32_t flags) override;
    HRes GetTitle(std::uint16_t number, char *out) override;
    HRes SetProtect(std::uint16_t number, bool on, std::uint32_t flags) override;
    HRes GetProtect(std::uint16_t number, std::uint16_t *protect) override;
    HRes IsReadOnly(std::uint16_t number, bool *readOnly) override;
    HRes SetInPatch(std::uint16_t number, std::uint16_t link, bool on, std::uint32_t flags) override;
    HRes GetInPatch(std::uint16_t number, std::uint16_t *link, bool *on) override;
    HRes SetOutPatch(std::uint16_t number, std::uint16_t link, bool on, std::uint32_t flags) override;
    HRes GetOutPatch(std::uint16_t number, std::uint16_t *link, bool *on) override;
    HRes SetHALink(std::uint16_t number, std::uint16_t link, bool on, std::uint32_t flags) override;
    HRes GetHALink(std::uint16_t number, std::uint16_t *link, bool *on) override;
    HRes SetComment(std::uint16_t number, const char *text, std::uint8_t length, std::uint32_t flags) override;
    HRes GetComment(std::uint16_t number, char *out) override;
    HRes SetMIDIMessage(std::uint16_t number, const std::uint16_t *words, bool transmit, std::uint32_t flags) override;
    HRes GetMIDIMessage(std::uint16_t number, std::uint16_t *words, bool *transmit) override;
    HRes SetDateTime(std::uint16_t number, const QDateTime *dateTime, std::uint32_t flags) override;
    HRes GetDateTime(std::uint16_t number, QDateTime *dateTime) override;
    HRes SetGPIOutControl(std::uint16_t number, std::uint8_t port, std::uint8_t value, std::uint32_t flags) override;
    HRes GetGPIOutControl(std::uint16_t number, std::uint8_t port, std::uint8_t *value) override;
    HRes SetRemoteTransport(std::uint16_t number, std::uint8_t remote, std::uint8_t transport,
                            std::uint32_t flags) override;
    HRes GetRemoteTransport(std::uint16_t number, std::uint8_t *remote, std::uint8_t *transport) override;
    HRes SetRecallSafeMaster(std::uint16_t number, bool on, std::uint32_t flags) override;
    HRes GetRecallSafeMaster(std::uint16_t number, bool *on, bool *mode) override;
    HRes RecallDCAParams(std::uint16_t number, std::uint16_t dca, std::uint32_t flags) override;
    HRes RecallMuteMasterParam(std::uint16_t number, std::uint16_t group, std::uint32_t flags) override;
    int getFileSide() const override { return 1; }

private:
    // Fills `buffer` (allocated with the library's data size when null) with the selected
    // channel's current data and refreshes every window on success. Always 0: a failure shows in
    // the error text.
    HRes goGetCurrentData(std::unique_ptr<unsigned char[]> &buffer, std::uint32_t &size);
    // The entry buffer, allocated zero-filled when there is none; null without a library.
    unsigned char *entry();
    // Runs one field codec on the entry (allocated if needed): 0 -> S_OK, else error text and 0x80000008.
    template <typename Codec>
    HRes setField(Codec codec);
    // Runs one field codec on an existing entry (0x80000008 without one).
    template <typename Codec>
    HRes getField(Codec codec);

    std::unique_ptr<unsigned char[]> m_buffer;
    std::uint32_t m_size = 0;
    std::unique_ptr<unsigned char[]> m_undo;
    std::uint32_t m_undoSize = 0;
};
