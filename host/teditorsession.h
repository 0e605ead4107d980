// TEditorSession: one editor connection of the host: the shell's component, connected, and its page in the host's window.
#pragma once

#include "shell/hostinterfaces.h"
#include "tlinkstatus.h"

#include <QtCore/QRect>

class QIODevice;
class QTextStream;
class QWidget;
class THostPorts;
class TShellLibrary;

namespace NS_Utilities {
class TDocuSaveLoad;
}

// The component, connected to the host's MIDI ports, and its page in a container of the host's window. GUI
// thread only.
class TEditorSession
{
public:
    TEditorSession(const TShellLibrary &shell, QTextStream &out, THostPorts &ports)
        : m_shell(shell), m_out(out), m_ports(ports)
    {
    }
    ~TEditorSession() { close(); }
    Q_DISABLE_COPY(TEditorSession)

    // Creates the component, asks it for every interface the host uses, connects it to the ports,
    // and activates and shows its page in `container` at `place`. False when any step failed
    // (what did work stays until close()).
    bool open(QWidget *container, const QRect &place);
    bool isOpen() const { return m_component != nullptr; }
    void move(const QRect &place);

    // The whole document into `device` (IPersistStream::Save), marked clean.
    HRes save(QIODevice *device);
    HRes load(QIODevice *device);
    // The session document (New, Open, Save, Save As); null while closed or before the connection.
    NS_Utilities::TDocuSaveLoad *document() const;
    // After a load through document(): the windows of the layout that came with it open.
    void reopenDocumentWindows();
    // The editor's text for a result code (IMPServices); the code in decimal without an editor.
    QString errorText(HRes code) const;
    // The component while open (the host's own uses stay with the session).
    IMPInitialise *component() const { return m_component; }
    // The host's MIDI ports the session connects to.
    THostPorts &ports() const { return m_ports; }

    // The editor's link to the console now (an MPLinkState); offline without an editor.
    std::int32_t linkState() const;
    // The link's state and the editor's text for it; state -1 and no text without an editor.
    TLinkReading linkReading() const;

    // Takes the page down and gives everything back: page, connection, component.
    void close();

private:
    const TShellLibrary &m_shell;
    QTextStream &m_out;
    THostPorts &m_ports;
    IMPInitialise *m_component = nullptr;
    IPersistStream *m_persist = nullptr;
    IMPSessionDocument *m_document = nullptr;
    IPropertyPage *m_page = nullptr;
};
