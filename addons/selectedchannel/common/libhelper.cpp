// NSLibraryCommon::libHelper: opening the library window at a kind's page from a library button.
#include "selectedchannel/common/libhelper.h"

#include "memapi/iclientservices.h"
#include "widgets/controls/conoffbutton.h"

namespace NSLibraryCommon {

libHelper::libHelper(QObject *parent, IClientServices *services, COnOffButton *button, std::uint8_t kind)
    : QObject(parent), m_button(button), m_kind(kind), m_services(services)
{
}

libHelper *libHelper::createAndConnect(QObject *parent, IClientServices *services, COnOffButton *button,
                                       std::uint8_t kind)
{
    // The helper is a child of parent and is deleted with it. Without a button it is still made,
    // but no click reaches it.
    auto *helper = new libHelper(parent, services, button, kind);
    if (button)
        connect(button, &QAbstractButton::clicked, helper, &libHelper::doLibrary);
    return helper;
}

void libHelper::doLibrary()
{
    if (m_services) {
        // Emitted before the open call, so a receiver can call setKind and change the page that
        // opens.
        emit aboutToShowPage(this);
        QWidget *window = nullptr;
        m_services->CS_openEditor(kLibraryEditorId.toUuid(), m_kind, &window, nullptr, true);
    }
    // The button is released even when there are no client services.
    if (m_button)
        m_button->setDown(false);
}

} // namespace NSLibraryCommon
