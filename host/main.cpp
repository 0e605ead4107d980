// The host program: loads the editor shell, connects its component to the host's MIDI ports and shows the editor's page in the host's window.
#include "shell/hostinterfaces.h"
#include "shell/shellguids.h"
#include "tfilestream.h"
#include "thostports.h"
#include "tlinkstatus.h"
#include "tquitonsignal.h"
#include "tshelllibrary.h"

#include <QtCore/QBuffer>
#include <QtCore/QCommandLineParser>
#include <QtCore/QFile>
#include <QtCore/QSaveFile>
#include <QtCore/QTextStream>
#include <QtCore/QTimer>
#include <QtGui/QCloseEvent>
#include <QtGui/QKeySequence>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QStatusBar>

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

// One editor session: the component, connected to the host's ports, and its page in a container
// of the host's window. GUI thread only.
class TEditorSession
{
public:
    TEditorSession(const TShellLibrary &shell, QTextStream &out, THostPorts &ports)
        : m_shell(shell), m_out(out), m_ports(ports)
    {
    }
    ~TEditorSession() { close(); }
    Q_DISABLE_COPY(TEditorSession)

    // Creates the component, asks it for every interface the host uses, connects it offline,
    // and activates and shows its page in `container` at `place`. False when any step failed
    // (what did work stays until close()).
    bool open(QWidget *container, const QRect &place)
    {
        bool ok = true;
        m_component = static_cast<IMPInitialise *>(m_shell.create(IID_IMPInitialise));
        if (!m_component) {
            m_out << "kalo: the shell made no component\n";
            return false;
        }
        for (const TInterfaceName &entry : kComponentInterfaces) {
            void *object = nullptr;
            const HRes result = m_component->QueryInterface(*entry.iid, &object);
            m_out << "kalo: " << entry.name << (result == S_OK ? " found" : " missing") << '\n';
            if (result != S_OK || !object) {
                ok = false;
                continue;
            }
            static_cast<IUnknown *>(object)->Release();
        }
        void *persist = nullptr;
        if (m_component->QueryInterface(IID_IPersistStream, &persist) == S_OK)
            m_persist = static_cast<IPersistStream *>(persist);

        H_GUID pageClass;
        void *specifierOut = nullptr;
        if (m_component->QueryInterface(IID_ISpecifyPropertyPages, &specifierOut) == S_OK) {
            auto *specifier = static_cast<ISpecifyPropertyPages *>(specifierOut);
            tagCAUUID pages;
            if (specifier->GetPages(&pages) == S_OK && pages.cElems == 1) {
                pageClass = pages.pElems[0];
                std::free(pages.pElems);
            }
            specifier->Release();
        }
        m_out << "kalo: page class " << pageClass.toString() << '\n';
        ok = ok && pageClass == CLSID_CompIPropertyPage;

        void *filter = nullptr;
        if (m_component->QueryInterface(IID_IMPEventFilter, &filter) == S_OK) {
            m_ports.setEventFilter(static_cast<IMPEventFilter *>(filter));
            static_cast<IMPEventFilter *>(filter)->Release();
        }
        std::uint32_t flags = kMPQueueProcessEvents;
        const HRes connected = m_component->MPConnect(&m_ports, m_ports.output(), MPINIT_NORMAL, 0, &flags);
        m_out << "kalo: MPConnect " << (connected == S_OK ? "done" : "failed") << '\n';
        ok = ok && connected == S_OK;

        m_page = static_cast<IPropertyPage *>(m_shell.create(IID_IPropertyPage));
        if (!m_page) {
            m_out << "kalo: the shell made no page\n";
            return false;
        }
        IUnknown *objects[] = {m_component};
        ok = m_page->SetObjects(1, objects) == S_OK && ok;
        void *native = container;
        const tagRECT rect{place.left(), place.top(), place.left() + place.width(), place.top() + place.height()};
        ok = m_page->Activate(&native, &rect, false) == S_OK && ok;
        tagPROPPAGEINFO info;
        if (m_page->GetPageInfo(&info) == S_OK) {
            m_out << "kalo: page \"" << QString::fromUtf16(info.pszTitle) << "\" " << info.size.cx << " x "
                  << info.size.cy << '\n';
            std::free(info.pszTitle);
        }
        ok = m_page->Show(5) == S_OK && ok;
        m_out.flush();
        return ok;
    }

    void move(const QRect &place)
    {
        if (!m_page)
            return;
        const tagRECT rect{place.left(), place.top(), place.left() + place.width(), place.top() + place.height()};
        m_page->Move(&rect);
    }

    // The whole document into `device` (IPersistStream::Save), marked clean.
    HRes save(QIODevice *device)
    {
        if (!m_persist)
            return E_FAIL;
        TDeviceStream stream(device);
        return m_persist->Save(&stream, true);
    }
    HRes load(QIODevice *device)
    {
        if (!m_persist)
            return E_FAIL;
        TDeviceStream stream(device);
        return m_persist->Load(&stream);
    }

    // The editor's link to the console now (an MPLinkState); offline without an editor.
    std::int32_t linkState() const
    {
        std::int32_t state = kMPLinkOffline;
        void *out = nullptr;
        if (m_component && m_component->QueryInterface(IID_IMPLinkState, &out) == S_OK) {
            static_cast<IMPLinkState *>(out)->MPLinkState(&state);
            static_cast<IMPLinkState *>(out)->Release();
        }
        return state;
    }

    // Takes the page down and gives everything back: page, connection, component.
    void close()
    {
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
        if (m_component) {
            m_component->MPDisconnect();
            m_ports.setEventFilter(nullptr);
            m_component->Release();
            m_component = nullptr;
        }
    }

private:
    const TShellLibrary &m_shell;
    QTextStream &m_out;
    THostPorts &m_ports;
    IMPInitialise *m_component = nullptr;
    IPersistStream *m_persist = nullptr;
    IPropertyPage *m_page = nullptr;
};

// The host's window: a "File" menu for documents and the editor's page below it.
class THostWindow final : public QMainWindow
{
public:
    THostWindow(TEditorSession &session) : m_session(session)
    {
        setWindowTitle(QStringLiteral("kalo"));
        m_container = new QWidget(this);
        setCentralWidget(m_container);
        QMenu *file = menuBar()->addMenu(QStringLiteral("&File"));
        file->addAction(QStringLiteral("&Open…"), QKeySequence::Open, this, [this] { openDocument(); });
        file->addAction(QStringLiteral("Save &As…"), QKeySequence::SaveAs, this, [this] { saveDocument(); });
        file->addSeparator();
        file->addAction(QStringLiteral("&Quit"), QKeySequence::Quit, this, [this] { close(); });
    }
    QWidget *container() const { return m_container; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QMainWindow::resizeEvent(event);
        m_session.move(QRect(QPoint(0, 0), m_container->size()));
    }
    // The session ends with the window; the loop runs the shell's last teardown steps (queued on
    // this thread before the quit) and then ends.
    void closeEvent(QCloseEvent *event) override
    {
        m_session.close();
        event->accept();
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }

private:
    void openDocument()
    {
        const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Open a document"));
        if (path.isEmpty())
            return;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly) || m_session.load(&file) != S_OK)
            QMessageBox::warning(this, windowTitle(), QStringLiteral("The document could not be opened."));
    }
    void saveDocument()
    {
        const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save the document"));
        if (path.isEmpty())
            return;
        // The old file is replaced only by a complete new one.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || m_session.save(&file) != S_OK || !file.commit())
            QMessageBox::warning(this, windowTitle(), QStringLiteral("The document could not be saved."));
    }

    TEditorSession &m_session;
    QWidget *m_container = nullptr;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kalo"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The console editor's host program."));
    parser.addHelpOption();
    const QCommandLineOption exitOption(
        QStringLiteral("exit"),
        QStringLiteral("Open the editor, save its document into memory and load it again, take it down "
                       "and exit (tests; also KALO_HOST_EXIT=1)."));
    parser.addOption(exitOption);
    // A port is named as listed ("client:port"), or by the end of that name while it is there.
    const QCommandLineOption inputOption(QStringLiteral("input"),
                                         QStringLiteral("The MIDI port the console sends on (kept for the next start)."),
                                         QStringLiteral("NAME"));
    const QCommandLineOption outputOption(QStringLiteral("output"),
                                          QStringLiteral("The MIDI port the console listens on (kept for the next start)."),
                                          QStringLiteral("NAME"));
    parser.addOptions({inputOption, outputOption});
    parser.process(app);
    const bool exitAfterwards = parser.isSet(exitOption) || qEnvironmentVariableIntValue("KALO_HOST_EXIT") == 1;

    QTextStream out(stdout);
    const TShellLibrary shell;
    if (!shell.isLoaded()) {
        out << "kalo: cannot load the editor shell: " << shell.errorString() << '\n';
        return EXIT_FAILURE;
    }
    out << "kalo: loaded " << shell.path() << '\n';

    int status = EXIT_FAILURE;
    THostPorts ports(TMIDIPortList::defaultApi());
    THostPorts::keepChoice(
        parser.isSet(inputOption) ? ports.identityOf(parser.value(inputOption), TMIDIDirection::Input) : QUuid(),
        parser.isSet(outputOption) ? ports.identityOf(parser.value(outputOption), TMIDIDirection::Output) : QUuid());
    TEditorSession session(shell, out, ports);
    THostWindow window(session);
    auto *link = new TLinkStatus([&session] { return session.linkState(); });
    window.statusBar()->addPermanentWidget(link);
    QObject::connect(link, &TLinkStatus::stateChanged, link, [&out](std::int32_t state) {
        out << "kalo: " << TLinkStatus::textOf(state) << '\n';
        out.flush();
    });
    window.resize(996, 716 + window.menuBar()->sizeHint().height() + window.statusBar()->sizeHint().height());
    // The session runs inside the event loop, which then finishes the shell's teardown (its last
    // steps run as queued calls on this thread) before the loop ends.
    QTimer::singleShot(0, &app, [&] {
        window.show();
        const bool opened = session.open(window.container(), QRect(QPoint(0, 0), window.container()->size()));
        status = opened ? EXIT_SUCCESS : EXIT_FAILURE;
        if (!exitAfterwards) {
            out << "kalo: the editor is open; close its window to end\n";
            out.flush();
            return;
        }
        QByteArray document;
        QBuffer buffer(&document);
        buffer.open(QIODevice::WriteOnly);
        const HRes saved = session.save(&buffer);
        out << "kalo: Save " << (saved == S_OK ? "done" : "failed") << ", " << document.size() << " bytes\n";
        buffer.close();
        buffer.open(QIODevice::ReadOnly);
        const HRes loaded = session.load(&buffer);
        out << "kalo: Load " << (loaded == S_OK ? "done" : "failed") << '\n';
        if (saved != S_OK || loaded != S_OK)
            status = EXIT_FAILURE;
        window.close();
    });
    QApplication::setQuitOnLastWindowClosed(false);
    quitOnTerminateSignals(&app);
    app.exec();
    session.close();
    out << "kalo: done\n";
    return status;
}
