// CLibAccessMapi: the library back end over the live library of the mixer memory (console side).
#pragma once

#include "console/memapi/ilibaccessor.h"

// Every change goes to the live library with the console-send mark, so the console follows.
// Thread and lock contract: see ILibAccessor (Recall takes the API lock itself).
class KALO_CONSOLE_EXPORT CLibAccessMapi : public ILibAccessor
{
    Q_DISABLE_COPY(CLibAccessMapi)

public:
    CLibAccessMapi(IMemAPI *api, int libraryId, CLibraryBase *library);
    ~CLibAccessMapi() override;

    // Store and Clear answer the console's result when the library did its part but the console
    // refused the command or did not answer it (1460); its text is then the error text, and the
    // entry is put back as it was before (validity, data, title, date) without sending anything,
    // since the console still holds it so. A scene store puts back a linked entry whose own store
    // the console refused in the same way; the scene's result stays its own, the text names the
    // refusal.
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
    int getFileSide() const override { return 0; }

    // True when a protected scene links to entry `number` of this (patch or head-amp) library and
    // the console's preference 14 is on; the entry must hold data. Expects the API lock.
    bool parentIsProtected(std::uint16_t number) const;

private:
    // The console's result of what the operation sent (0 when it took it or nothing was sent);
    // a refusal becomes the error text.
    HRes consoleResult();
    // Sets the error text of a console result.
    void setConsoleError(HRes code);
    // 0 -> S_OK; anything else sets the error text and gives 0x80000008.
    HRes result(std::int32_t code);
};
