// The host program: loads the editor shell, creates its component and page, asks them for their interfaces and releases them.
#include "shell/hostinterfaces.h"
#include "shell/shellguids.h"
#include "tshelllibrary.h"

#include <QtCore/QTextStream>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>

#include <cstdlib>

namespace {

struct TInterfaceName
{
    const H_GUID *iid;
    const char *name;
};

constexpr TInterfaceName kComponentInterfaces[] = {
    {&IID_IMPInitialise, "IMPInitialise"},
    {&IID_IMPServices, "IMPServices"},
    {&IID_IMPEventFilter, "IMPEventFilter"},
    {&IID_IPersistStream, "IPersistStream"},
    {&IID_IMPNotificationSink, "IMPNotificationSink"},
    {&IID_ISpecifyPropertyPages, "ISpecifyPropertyPages"},
};

// The host object handed to MPConnect while the host runs without MIDI: it offers no port
// interfaces, so the editor connects offline. Lives as long as the session.
class TOfflineHost final : public IUnknown
{
public:
    HRes QueryInterface(const H_GUID &iid, void **out) override
    {
        if (!out)
            return E_NOINTERFACE;
        *out = iid == IID_IUnknown ? static_cast<IUnknown *>(this) : nullptr;
        return *out ? S_OK : E_NOINTERFACE;
    }
    std::uint32_t AddRef() override { return 1; }
    std::uint32_t Release() override { return 1; }
};

// Creates the component and the page, queries every interface the host uses, connects the
// component offline before activating the page, then disconnects and releases all.
// GUI thread. Returns the process exit status.
int runSession(const TShellLibrary &shell, QTextStream &out)
{
    auto *component = static_cast<IMPInitialise *>(shell.create(IID_IMPInitialise));
    if (!component) {
        out << "kalo: the shell made no component\n";
        return EXIT_FAILURE;
    }
    int status = EXIT_SUCCESS;
    for (const TInterfaceName &entry : kComponentInterfaces) {
        void *object = nullptr;
        const HRes result = component->QueryInterface(*entry.iid, &object);
        out << "kalo: " << entry.name << (result == S_OK ? " found" : " missing") << '\n';
        if (result != S_OK || !object) {
            status = EXIT_FAILURE;
            continue;
        }
        static_cast<IUnknown *>(object)->Release();
    }

    H_GUID pageClass;
    void *specifierOut = nullptr;
    if (component->QueryInterface(IID_ISpecifyPropertyPages, &specifierOut) == S_OK) {
        auto *specifier = static_cast<ISpecifyPropertyPages *>(specifierOut);
        tagCAUUID pages;
        if (specifier->GetPages(&pages) == S_OK && pages.cElems == 1) {
            pageClass = pages.pElems[0];
            std::free(pages.pElems);
        }
        specifier->Release();
    }
    out << "kalo: page class " << pageClass.toString() << '\n';
    if (pageClass != CLSID_CompIPropertyPage)
        status = EXIT_FAILURE;

    TOfflineHost host;
    std::uint32_t flags = kMPQueueProcessEvents;
    const HRes connected = component->MPConnect(&host, nullptr, MPINIT_NORMAL, 0, &flags);
    out << "kalo: MPConnect " << (connected == S_OK ? "done" : "failed") << '\n';
    if (connected != S_OK)
        status = EXIT_FAILURE;

    if (auto *page = static_cast<IPropertyPage *>(shell.create(IID_IPropertyPage))) {
        const tagRECT place{0, 0, 996, 716};
        if (page->Activate(nullptr, &place, false) != S_OK)
            status = EXIT_FAILURE;
        tagPROPPAGEINFO info;
        if (page->GetPageInfo(&info) == S_OK) {
            out << "kalo: page \"" << QString::fromUtf16(info.pszTitle) << "\" " << info.size.cx
                << " x " << info.size.cy << '\n';
            std::free(info.pszTitle);
        }
        page->Deactivate();
        page->Release();
    } else {
        out << "kalo: the shell made no page\n";
        status = EXIT_FAILURE;
    }

    component->MPDisconnect();
    component->Release();
    return status;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kalo"));
    QTextStream out(stdout);

    const TShellLibrary shell;
    if (!shell.isLoaded()) {
        out << "kalo: cannot load the editor shell: " << shell.errorString() << '\n';
        return EXIT_FAILURE;
    }
    out << "kalo: loaded " << shell.path() << '\n';

    int status = EXIT_FAILURE;
    // The session runs inside the event loop, which then finishes the shell's teardown (its
    // last steps run as queued calls on this thread) before the loop ends.
    QTimer::singleShot(0, &app, [&] {
        status = runSession(shell, out);
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
    });
    app.exec();
    out << "kalo: done\n";
    return status;
}
