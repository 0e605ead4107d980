// TEditorSession: one editor connection of the host: the shell's component, connected, and its page in the host's window.
#include "teditorsession.h"

#include "shell/shellguids.h"
#include "tfilestream.h"
#include "thostports.h"
#include "tshelllibrary.h"

#include <QtCore/QTextStream>
#include <QtWidgets/QWidget>

#include <cstdlib>

namespace {

// Pairs each interface that open() checks on the component with the name it logs for it.
struct TInterfaceName
{
    const H_GUID *iid;
    const char *name;
};

// open() queries every entry; a missing one makes open() return false but does not stop the later
// steps.
constexpr TInterfaceName kComponentInterfaces[] = {
    {&IID_IMPInitialise, "IMPInitialise"},
    {&IID_IMPServices, "IMPServices"},
    {&IID_IMPEventFilter, "IMPEventFilter"},
    {&IID_IPersistStream, "IPersistStream"},
    {&IID_IMPNotificationSink, "IMPNotificationSink"},
    {&IID_ISpecifyPropertyPages, "ISpecifyPropertyPages"},
};

// Turns a Qt rectangle given as corner and size into edges: a place at (10, 20) of 300 x 200 gives
// left 10, top 20, right 310 and bottom 220.
tagRECT rectOf(const QRect &place)
{
    return tagRECT{place.left(), place.top(), place.left() + place.width(), place.top() + place.height()};
}

} // namespace

bool TEditorSession::open(QWidget *container, const QRect &place)
{
    bool ok = true;
    // Without a component nothing else can be queried, so this is one of only two early returns;
    // every other failing step just clears ok and open() goes on.
    m_component = static_cast<IMPInitialise *>(m_shell.create(IID_IMPInitialise));
    if (!m_component) {
        m_out << "kalo: the shell made no component\n";
        return false;
    }
    for (const TInterfaceName &entry : kComponentInterfaces) {
        void *object = nullptr;
        const HRes result = m_component->QueryInterface(*entry.iid, &object);
        m_out << "kalo: " << entry.name << (result == S_OK ? " found" : " missing") << '\n';
        // This loop only checks that each interface is there. The use taken by a successful query
        // is given back at once, and the interfaces the session keeps are queried again below.
        if (result != S_OK || !object) {
            ok = false;
            continue;
        }
        static_cast<IUnknown *>(object)->Release();
    }
    // m_persist and m_document keep the use their query took, until close() releases them.
    void *persist = nullptr;
    if (m_component->QueryInterface(IID_IPersistStream, &persist) == S_OK)
        m_persist = static_cast<IPersistStream *>(persist);
    void *document = nullptr;
    if (m_component->QueryInterface(IID_IMPSessionDocument, &document) == S_OK)
        m_document = static_cast<IMPSessionDocument *>(document);

    H_GUID pageClass;
    void *specifierOut = nullptr;
    if (m_component->QueryInterface(IID_ISpecifyPropertyPages, &specifierOut) == S_OK) {
        auto *specifier = static_cast<ISpecifyPropertyPages *>(specifierOut);
        tagCAUUID pages;
        // Only a list of exactly one page is taken, and for ok to stay true its class must be
        // CLSID_CompIPropertyPage. The component allocates the list, so it is freed here with
        // std::free.
        if (specifier->GetPages(&pages) == S_OK && pages.cElems == 1) {
            pageClass = pages.pElems[0];
            std::free(pages.pElems);
        }
        specifier->Release();
    }
    m_out << "kalo: page class " << pageClass.toString() << '\n';
    ok = ok && pageClass == CLSID_CompIPropertyPage;

    void *filter = nullptr;
    // setEventFilter takes a use of its own, so the use from this query is released right away.
    if (m_component->QueryInterface(IID_IMPEventFilter, &filter) == S_OK) {
        m_ports.setEventFilter(static_cast<IMPEventFilter *>(filter));
        static_cast<IMPEventFilter *>(filter)->Release();
    }
    std::uint32_t flags = kMPQueueProcessEvents;
    // Connects the component to the host object, with the ports' output as its MIDI output; flags
    // starts as kMPQueueProcessEvents.
    const HRes connected = m_component->MPConnect(&m_ports, m_ports.output(), MPINIT_NORMAL, 0, &flags);
    m_out << "kalo: MPConnect " << (connected == S_OK ? "done" : "failed") << '\n';
    ok = ok && connected == S_OK;

    m_page = static_cast<IPropertyPage *>(m_shell.create(IID_IPropertyPage));
    if (!m_page) {
        m_out << "kalo: the shell made no page\n";
        return false;
    }
    // SetObjects hands the page the component as its one object, and this must happen before
    // Activate places the page in the container.
    IUnknown *objects[] = {m_component};
    // Written as "step == S_OK && ok" so that each page step still runs after an earlier failure.
    ok = m_page->SetObjects(1, objects) == S_OK && ok;
    void *native = container;
    const tagRECT rect = rectOf(place);
    ok = m_page->Activate(&native, &rect, false) == S_OK && ok;
    tagPROPPAGEINFO info;
    if (m_page->GetPageInfo(&info) == S_OK) {
        m_out << "kalo: page \"" << QString::fromUtf16(info.pszTitle) << "\" " << info.size.cx << " x "
              << info.size.cy << '\n';
        // The caller owns the title text, so it is freed here after logging.
        std::free(info.pszTitle);
    }
    ok = m_page->Show(5) == S_OK && ok;
    m_out.flush();
    return ok;
}

void TEditorSession::move(const QRect &place)
{
    // Before open() or after close() there is no page, so this does nothing.
    if (!m_page)
        return;
    const tagRECT rect = rectOf(place);
    m_page->Move(&rect);
}

HRes TEditorSession::save(QIODevice *device)
{
    // Without IPersistStream there is nothing to save to or load from. The stream wraps the device
    // only for the length of the call.
    if (!m_persist)
        return E_FAIL;
    TDeviceStream stream(device);
    return m_persist->Save(&stream, true);
}

HRes TEditorSession::load(QIODevice *device)
{
    if (!m_persist)
        return E_FAIL;
    TDeviceStream stream(device);
    return m_persist->Load(&stream);
}

std::int32_t TEditorSession::linkState() const
{
    // The state starts as offline and changes only if the component offers IMPLinkState and writes
    // a value.
    std::int32_t state = kMPLinkOffline;
    void *out = nullptr;
    if (m_component && m_component->QueryInterface(IID_IMPLinkState, &out) == S_OK) {
        static_cast<IMPLinkState *>(out)->MPLinkState(&state);
        static_cast<IMPLinkState *>(out)->Release();
    }
    return state;
}

TLinkReading TEditorSession::linkReading() const
{
    // The state stays -1 and the text stays empty when there is no component or no IMPLinkState.
    TLinkReading reading{-1, QString()};
    void *out = nullptr;
    if (m_component && m_component->QueryInterface(IID_IMPLinkState, &out) == S_OK) {
        auto *link = static_cast<IMPLinkState *>(out);
        char16_t *text = nullptr;
        if (link->MPLinkStateText(&reading.state, &text) == S_OK && text) {
            reading.text = QString::fromUtf16(text);
            std::free(text);
        }
        link->Release();
    }
    return reading;
}

NS_Utilities::TDocuSaveLoad *TEditorSession::document() const
{
    return m_document ? m_document->MPDocument() : nullptr;
}

void TEditorSession::reopenDocumentWindows()
{
    if (m_document)
        m_document->MPReopenDocumentWindows();
}

QString TEditorSession::errorText(HRes code) const
{
    // The decimal code is the fallback when there is no component or the component gives no text.
    QString result = QString::number(code);
    void *out = nullptr;
    if (m_component && m_component->QueryInterface(IID_IMPServices, &out) == S_OK) {
        auto *services = static_cast<IMPServices *>(out);
        char16_t *text = nullptr;
        if (services->MPTranslateErrorCode(code, &text) == S_OK && text) {
            result = QString::fromUtf16(text);
            std::free(text);
        }
        services->Release();
    }
    return result;
}

void TEditorSession::close()
{
    // The page is deactivated and detached from the component first, and only then are the kept
    // interfaces released and the component disconnected.
    if (m_page) {
        m_page->Deactivate();
        m_page->SetObjects(0, nullptr);
        m_page->Release();
        m_page = nullptr;
    }
    if (m_persist) {
        m_persist->Release();
        m_persist = nullptr;
    }
    if (m_document) {
        m_document->Release();
        m_document = nullptr;
    }
    if (m_component) {
        m_component->MPDisconnect();
        // The filter is cleared after MPDisconnect, so the ports give back their use of it and
        // deliver nothing more before the component is released.
        m_ports.setEventFilter(nullptr);
        m_component->Release();
        m_component = nullptr;
    }
}
