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

// Creates the component and the page, queries every interface the host uses, releases all.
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

    if (auto *page = static_cast<IPropertyPage *>(shell.create(IID_IPropertyPage))) {
        tagPROPPAGEINFO info;
        if (page->GetPageInfo(&info) == S_OK) {
            out << "kalo: page \"" << QString::fromUtf16(info.pszTitle) << "\" " << info.size.cx
                << " x " << info.size.cy << '\n';
            std::free(info.pszTitle);
        }
        page->Release();
    } else {
        out << "kalo: the shell made no page\n";
        status = EXIT_FAILURE;
    }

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
