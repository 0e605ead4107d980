// The host program: loads the editor shell, connects its component to the host's MIDI ports and shows the editor's page in the host's window.
#include "teditorsession.h"
#include "thostports.h"
#include "thostwindow.h"
#include "tlinkstatus.h"
#include "tquitonsignal.h"
#include "tshelllibrary.h"

#include <QtCore/QBuffer>
#include <QtCore/QCommandLineParser>
#include <QtCore/QTextStream>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <unistd.h>

namespace {

// Messages Qt gives while the application starts are held back: when no display can be reached
// Qt ends the program (a fatal message, then abort), and the user reads one line of ours instead.
// Otherwise they are handed on once the application stands.
struct THeldMessage
{
    QtMsgType type;
    QString text;
};
QList<THeldMessage> g_held;
QtMessageHandler g_previousHandler = nullptr;

void startupHandler(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type == QtFatalMsg) {
        std::fputs("kalo: no display to open a window on (set DISPLAY, or QT_QPA_PLATFORM=offscreen)\n", stderr);
        std::fflush(stderr);
        ::_exit(EXIT_FAILURE);
    }
    g_held.append({type, text});
}

void releaseHeldMessages()
{
    qInstallMessageHandler(g_previousHandler);
    for (const THeldMessage &message : std::as_const(g_held))
        qt_message_output(message.type, QMessageLogContext(), message.text);
    g_held.clear();
}

QStringList argumentsOf(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

// Every entry of the editor's "Windows" menu in the window's bar that opens something, as a
// --window path. GUI thread.
void listWindowsMenu(QMenuBar *bar, QTextStream &out)
{
    const std::function<void(QMenu *, const QString &)> list = [&](QMenu *menu, const QString &prefix) {
        for (QAction *a : menu->actions()) {
            if (a->isSeparator() || a->text().isEmpty())
                continue;
            const QString path = prefix.isEmpty() ? a->text() : prefix + QLatin1Char('/') + a->text();
            if (a->menu())
                list(a->menu(), path);
            else
                out << "kalo: menu entry " << path << '\n';
        }
    };
    for (QAction *top : bar->actions())
        if (top->text() == QStringLiteral("&Windows") && top->menu())
            list(top->menu(), QString());
    out.flush();
}

// Triggers the entry `path` ("Selected Channel/Main View") of the "Windows" menu in the window's
// bar and says which window of the page it showed. GUI thread.
void openFromWindowsMenu(QMenuBar *bar, QWidget *page, const QString &path, QTextStream &out)
{
    const QStringList levels = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QAction *entry = nullptr;
    for (QAction *top : bar->actions())
        if (top->text() == QStringLiteral("&Windows") && top->menu())
            entry = top;
    // A menu text may hold a slash itself ("DCA/Mute Group"): each step takes the longest run of
    // levels that names an entry of the menu reached so far.
    for (qsizetype from = 0; entry && from < levels.size();) {
        QAction *next = nullptr;
        qsizetype taken = 0;
        for (QAction *a : entry->menu() ? entry->menu()->actions() : QList<QAction *>())
            for (qsizetype n = levels.size() - from; n > taken; --n)
                if (a->text() == levels.mid(from, n).join(QLatin1Char('/'))) {
                    next = a;
                    taken = n;
                }
        entry = next;
        from += taken;
    }
    if (!entry || levels.isEmpty() || entry->menu()) {
        out << "kalo: no entry " << path << " in the Windows menu\n";
        return;
    }
    entry->trigger();
    for (QMdiArea *area : page->findChildren<QMdiArea *>())
        if (QMdiSubWindow *sub = area->activeSubWindow(); sub && sub->widget() && sub->isVisible())
            out << "kalo: window \"" << sub->widget()->windowTitle() << "\" shown\n";
    out.flush();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication::setApplicationName(QStringLiteral("kalo"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KALO_VERSION));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The console editor's host program."));
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();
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
    const QCommandLineOption windowOption(
        QStringLiteral("window"),
        QStringLiteral("Open the editor window of the \"Windows\" menu entry PATH once the editor is open "
                       "(\"Selected Channel/Main View\"); may be given more than once."),
        QStringLiteral("PATH"));
    const QCommandLineOption listWindowsOption(
        QStringLiteral("list-windows"),
        QStringLiteral("List the entries of the \"Windows\" menu as --window paths and exit (no window is shown)."));
    const QCommandLineOption jackNameOption(
        QStringLiteral("jack-name"),
        QStringLiteral("The name the editor asks the JACK server for (default: kalo, or what KALO_JACK_CLIENT_NAME "
                       "holds; a second copy gets kalo-01); at most %1 bytes in UTF-8.")
            .arg(TMIDIPortList::jackClientNameLimit()),
        QStringLiteral("NAME"));
    parser.addOptions({inputOption, outputOption, windowOption, listWindowsOption, jackNameOption});
    parser.addPositionalArgument(QStringLiteral("file"),
                                 QStringLiteral("An editor file (.HSE) or console file (.KLV) to open."),
                                 QStringLiteral("[file]"));

    // Help and version need no display: they are answered before the application starts (Qt's
    // own options such as -platform are not known yet, so this first reading ignores errors).
    parser.parse(argumentsOf(argc, argv));
    const bool helpAll = parser.isSet(QStringLiteral("help-all"));
    if (parser.isSet(helpOption) || parser.isSet(versionOption) || helpAll) {
        QCoreApplication core(argc, argv);
        if (helpAll)
            parser.process(core); // lists Qt's own options too, then exits
        if (parser.isSet(helpOption))
            parser.showHelp(EXIT_SUCCESS);
        parser.showVersion();
    }

    // The list of windows needs no display either: without a platform named it is made offscreen.
    const bool listWindows = parser.isSet(listWindowsOption);
    if (listWindows && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    g_previousHandler = qInstallMessageHandler(startupHandler);
    QApplication app(argc, argv);
    releaseHeldMessages();
    parser.process(app);
    const bool exitAfterwards = parser.isSet(exitOption) || qEnvironmentVariableIntValue("KALO_HOST_EXIT") == 1;
    const QString file = parser.positionalArguments().value(0);

    QTextStream out(stdout);
    // A JACK client name the server would cut, or could not give a second copy, is refused here
    // with the limit: the editor never runs without the client asked for.
    const bool nameFromOption = parser.isSet(jackNameOption);
    const QString jackName =
        nameFromOption ? parser.value(jackNameOption) : qEnvironmentVariable("KALO_JACK_CLIENT_NAME").trimmed();
    if ((nameFromOption || !jackName.isEmpty()) && !TMIDIPortList::setJackClientName(jackName)) {
        out << "kalo: the JACK client name \"" << jackName << "\" ("
            << (nameFromOption ? "--jack-name" : "KALO_JACK_CLIENT_NAME")
            << ") is refused: a name must not be empty nor hold ':', and takes at most "
            << TMIDIPortList::jackClientNameLimit() << " bytes in UTF-8\n";
        return EXIT_FAILURE;
    }
    const TShellLibrary shell;
    if (!shell.isLoaded()) {
        out << "kalo: cannot load the editor shell: " << shell.errorString() << '\n';
        return EXIT_FAILURE;
    }
    out << "kalo: loaded " << shell.path() << '\n';

    int status = EXIT_FAILURE;
    // A JACK server that does not answer at once is there but stalled: its ports are watched.
    THostPorts ports(TMIDIPortWatcher::defaultApi(2000));
    if (const QString client = TMIDIPortList::jackClientName(); !client.isEmpty())
        out << "kalo: JACK client " << client << '\n';
    QObject::connect(&ports.watcher(), &TMIDIPortWatcher::portAdded, &app, [&out](const TMIDIPortEntry &entry) {
        out << "kalo: MIDI port added: " << entry.name << '\n';
        out.flush();
    });
    QObject::connect(&ports.watcher(), &TMIDIPortWatcher::portRemoved, &app, [&out](const TMIDIPortEntry &entry) {
        out << "kalo: MIDI port removed: " << entry.name << '\n';
        out.flush();
    });
    if (!listWindows) {
        const auto chosen = [&](const QCommandLineOption &option, TMIDIDirection direction) {
            return parser.isSet(option) ? ports.identityOf(parser.value(option), direction) : QUuid();
        };
        const auto named = [&](const QCommandLineOption &option, TMIDIDirection direction) {
            return parser.isSet(option) ? ports.listedName(parser.value(option), direction) : QString();
        };
        THostPorts::keepChoice(chosen(inputOption, TMIDIDirection::Input), chosen(outputOption, TMIDIDirection::Output),
                               named(inputOption, TMIDIDirection::Input), named(outputOption, TMIDIDirection::Output));
    }
    TEditorSession session(shell, out, ports);
    THostWindow window(session);
    // The loop runs the shell's last teardown steps (queued on this thread before the quit) and then ends.
    window.onClosed = [&app] { QTimer::singleShot(0, &app, &QCoreApplication::quit); };
    QObject::connect(window.linkStatus(), &TLinkStatus::stateChanged, window.linkStatus(),
                     [&out](std::int32_t, const QString &text) {
                         out << "kalo: " << text << '\n';
                         out.flush();
                     });
    // The session runs inside the event loop, which then finishes the shell's teardown (its last
    // steps run as queued calls on this thread) before the loop ends.
    QTimer::singleShot(0, &app, [&] {
        if (listWindows) {
            // The page's menus are built without the window being shown; then everything goes.
            window.resize(THostWindow::kEditorAreaSize);
            status = window.openSession() ? EXIT_SUCCESS : EXIT_FAILURE;
            if (status == EXIT_SUCCESS)
                listWindowsMenu(window.menuBar(), out);
            session.close();
            QTimer::singleShot(0, &app, &QCoreApplication::quit);
            return;
        }
        window.placeOnScreen();
        window.show();
        out << "kalo: first window\n";
        out.flush();
        const bool opened = window.openSession();
        status = opened ? EXIT_SUCCESS : EXIT_FAILURE;
        if (opened && !file.isEmpty()) {
            const bool fileOpened = window.openFile(file) == S_OK;
            out << "kalo: " << file << (fileOpened ? " opened" : " was not opened") << '\n';
            if (!fileOpened)
                status = EXIT_FAILURE;
        }
        if (opened)
            for (const QString &path : parser.values(windowOption))
                openFromWindowsMenu(window.menuBar(), window.container(), path, out);
        out << "kalo: the editor is ready\n";
        out.flush();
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
        // The document was just saved and loaded: the window closes without asking about it.
        session.close();
        window.close();
    });
    QApplication::setQuitOnLastWindowClosed(false);
    quitOnTerminateSignals(&app, [&out] {
        out << "kalo: the editor answers\n";
        out.flush();
    });
    app.exec();
    session.close();
    out << "kalo: done\n";
    return status;
}
