// NSLibraryCommon::libHelper: the glue behind a window's library button, opening the library window at one page.
#pragma once

#include "utilities/hguid.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <cstdint>

class COnOffButton;
class IClientServices;

namespace NSLibraryCommon {

// The library window's editor identifier.
inline constexpr H_GUID kLibraryEditorId{0x2180E9EA, 0x0D61, 0x4604, 0xBE, 0x33, 0x6F, 0xCC, 0x71, 0xE6, 0xF5, 0x21};

// Library kinds: the library window's pages (its sub-ids).
enum LibraryKind : std::uint8_t {
    kInputChannelLib = 1,
    kOutputChannelLib = 2,
    kGateLib = 3,
    kCompLib = 4,
    kInputEqLib = 5,
    kOutputEqLib = 6,
    kInputPatchLib = 7,
    kOutputPatchLib = 8,
    kEffectLib = 9,
    kGeqLib = 10,
    kHeadAmpLib = 11,
};

// One library button: a click announces aboutToShowPage (whose receiver may still change the
// kind), then opens the library window at the kind's page through the client services, and
// always releases the button. Deleted with its parent. GUI thread.
class libHelper : public QObject
{
    Q_OBJECT

public:
    static libHelper *createAndConnect(QObject *parent, IClientServices *services, COnOffButton *button,
                                       std::uint8_t kind);

    std::uint8_t kind() const { return m_kind; }
    void setKind(std::uint8_t kind) { m_kind = kind; }
    COnOffButton *button() const { return m_button; }

public slots:
    void doLibrary();

signals:
    void aboutToShowPage(QObject *helper);

private:
    libHelper(QObject *parent, IClientServices *services, COnOffButton *button, std::uint8_t kind);

    QPointer<COnOffButton> m_button;
    std::uint8_t m_kind;
    IClientServices *m_services;
};

} // namespace NSLibraryCommon
