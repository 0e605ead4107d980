// Window control from the console, editor opening, the effect editor shortcut and forced widget refreshes.
#include "console/memapi/mirelimemapi.h"

#include "appbridge/cappserver.h"
#include "appbridge/tmarshallevent.h"
#include "console/memapi/mirelimemapiqobject.h"
#include "console/memapi/syncutil.h"
#include "memapi/iclientservices.h"
#include "memapi/iprefsquery.h"
#include "memapi/tmemproxy.h"
#include "utilities/utilities.h"
#include "utilities/widgethelpers.h"

#include <QtCore/QMutexLocker>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QWidget>

#include <cstring>

// Editor id that activateEffectUnitEditor hands to doOpenAnEditor for every effect unit; the unit
// travels in the index instead.
const QUuid MirelIMemAPI::kEffectEditor{0xBDCCE7BE, 0x08B7, 0x4E95, 0xA5, 0xB7, 0xA2, 0x96, 0x5B, 0xC8, 0xF3, 0xDD};

namespace {

// A window-control name is exactly this many bytes. Registration refuses any other length, and
// windowCtrlMsg reads this many bytes as the name, followed by its 2-byte number and closing F7.
constexpr int kWindowNameLength = 8;
// A burst of refresh requests posts again after this many, in case the GUI thread lost one.
constexpr std::int32_t kUpdateRepost = 128;

// Turns a marshalled event's target back into its memory API. It is null when the target is not
// the QObject side or that side was detached, so posted work that arrives after teardown does
// nothing.
MirelIMemAPI *apiBehind(QObject *target)
{
    auto *side = qobject_cast<MirelIMemAPIQObject *>(target);
    return side ? side->api() : nullptr;
}

} // namespace

// Both this and windowCtrlMsg reach the table under the API lock; the name is checked before the
// lock is taken.
HRes MirelIMemAPI::MAPI_registerWindowControl(const char *name, const QUuid &editor, int baseIndex)
{
    if (!name || std::strlen(name) != kWindowNameLength)
        return E_FAIL;
    QMutexLocker locker(&m_apiLock);
    m_winCtrl.insert(QString::fromLatin1(name), TWinCtrlInfo{editor, baseIndex});
    return S_OK;
}

HRes MirelIMemAPI::MAPI_sendWindowControl(const char *, unsigned short)
{
    return E_NOTIMPL;
}

// Reads preference property 10 as a bool, false without a preferences object; process_otherdata
// drops every window-control command while this is false.
bool MirelIMemAPI::windowControlFromConsole() const
{
    IPrefsQuery *prefs = MAPI_prefs();
    return prefs && prefs->getProperty(10).toBool();
}

// Answers 0 for a malformed message and 1 for a well-formed one, even when nothing opens (unknown
// name, no QObject side). The editor itself opens later, on the GUI thread.
int MirelIMemAPI::windowCtrlMsg(const std::uint8_t *command, int length)
{
    // Needs 8 name bytes, 2 number bytes and F7 at index 10, so at least 11 bytes.
    if (!command || length < kWindowNameLength + 3 || command[kWindowNameLength + 2] != NS_SyncUtil::kEndOfSysEx)
        return 0;
    for (int i = 0; i < kWindowNameLength + 2; ++i) {
        if (command[i] > 0x7F)
            return 0;
    }
    const QString name = QString::fromLatin1(reinterpret_cast<const char *>(command), kWindowNameLength);
    const int number = NS_SyncUtil::read16(command + kWindowNameLength);
    QMutexLocker locker(&m_apiLock);
    // An unregistered name gives a default-constructed info, and its null editor id stops the
    // request here.
    const TWinCtrlInfo info = m_winCtrl.value(name);
    if (info.editor.isNull() || !MAPI_qself())
        return 1;
    // Example: base index 0 and number 3 give the editor id's text, ';' and 4. The id's text holds
    // no ';', so the GUI side splits it back into exactly two parts.
    auto *text = new QString(info.editor.toString() + QStringLiteral(";%1").arg(number + info.baseIndex + 1));
    TMarshallEvent::post(new TMarshallEvent(MAPI_qself(), [](QObject *target, QString *posted) {
        MirelIMemAPI *api = apiBehind(target);
        if (!api || !posted)
            return;
        const QStringList parts = posted->split(QLatin1Char(';'), Qt::SkipEmptyParts);
        if (parts.size() == 2)
            api->doOpenAnEditor(QUuid(parts[0]), parts[1].toInt());
    }, text));
    return 1;
}

// Does nothing off the main thread or for an index of 0 or less, so callers on other threads post
// to the GUI thread first.
void MirelIMemAPI::doOpenAnEditor(const QUuid &editor, int index)
{
    IClientServices *services = MAPI_cs();
    QMdiArea *workspace = MAPI_workspace();
    if (!NS_Utilities::mainThreadRunning() || !services || index <= 0 || !workspace)
        return;
    QMutexLocker locker(&m_apiLock);
    CAppServer::PrepareForBusyAction();
    // Indexes above 16383 count as forced: CS_openEditor gets false as its last argument, and a
    // window that was not already in front is shown explicitly.
    const bool forced = index > 16383;
    // Read before opening, so the comparison below can tell whether the request named the window
    // that was already in front.
    QMdiSubWindow *active = workspace->activeSubWindow();
    QWidget *window = nullptr;
    services->CS_openEditor(editor, index, &window, nullptr, !forced);
    if (active && window && (window == active || window == active->widget())) {
        // Asked again for the window in front: the request toggles it closed.
        if (NS_Utilities::cancelPopupWidgets() && !QApplication::activeModalWidget())
            workspace->closeActiveSubWindow();
    } else if (forced && window) {
        window->show();
    }
}

void MirelIMemAPI::activateEffectUnitEditor(bool flag, int unit)
{
    // doOpenAnEditor takes this lock again on the same thread, so the nesting needs m_apiLock to
    // be recursive.
    QMutexLocker locker(&m_apiLock);
    if (!NS_Utilities::mainThreadRunning()) {
        // Off the main thread the call reposts itself with the same arguments and returns; the
        // flag travels as 0 or 1.
        if (MAPI_qself())
            TMarshallEvent::post(new TMarshallEvent(MAPI_qself(), [](QObject *target, int f, int u, int) {
                if (MirelIMemAPI *api = apiBehind(target))
                    api->activateEffectUnitEditor(f != 0, u);
            }, flag ? 1 : 0, unit, 0));
        return;
    }
    if (!MAPI_cs())
        return;
    // A negative unit means the currently selected effect unit.
    if (unit < 0)
        unit = MAPI_selectedEffectUnit();
    unit = std::clamp(unit, 0, 7);
    // The unit is kept in 0..7 first. Example: unit 3 gives index 4 with kForceShow ORed in; the
    // +1 keeps unit 0 above doOpenAnEditor's index check.
    doOpenAnEditor(kEffectEditor, (unit + 1) | kForceShow);
}

HRes MirelIMemAPI::MAPI_forceRecursiveUpdate(QWidget *widget)
{
    QMutexLocker locker(&m_apiLock);
    // Every widget asked for is refreshed, however many requests come before the GUI thread runs.
    if (!widget)
        m_updateAll = true;
    else if (!m_updateWidgets.contains(widget))
        m_updateWidgets.append(widget);
    // Posts on the first request of a burst and again from the 129th on. With 130 requests before
    // the GUI runs, the calls that see 0, 128 and 129 post; the rest only add their widget.
    const std::int32_t before = m_updateRequests++;
    if ((before == 0 || before >= kUpdateRepost) && MAPI_qself()) {
        TMarshallEvent::post(new TMarshallEvent(MAPI_qself(), [](QObject *target) {
            MirelIMemAPI *api = apiBehind(target);
            if (!api)
                return;
            QList<QPointer<QWidget>> widgets;
            bool all = false;
            {
                QMutexLocker lock(&api->m_apiLock);
                // Takes and empties the shared state under the lock but refreshes after releasing
                // it, so requests made during the refresh start a fresh post.
                api->m_updateRequests = 0;
                widgets = std::exchange(api->m_updateWidgets, {});
                all = std::exchange(api->m_updateAll, false);
            }
            // A request for everything also covers any listed widgets.
            if (all) {
                api->perform_forceRecursiveUpdate(nullptr);
                return;
            }
            for (const QPointer<QWidget> &w : widgets) {
                // QPointer reads null for widgets deleted since they were queued, and those are
                // skipped.
                if (w)
                    api->perform_forceRecursiveUpdate(w);
            }
        }));
    }
    return S_OK;
}

void MirelIMemAPI::perform_forceRecursiveUpdate(QWidget *widget)
{
    if (!widget) {
        if (QMdiArea *workspace = MAPI_workspace()) {
            // Each sub window, from bottom to top, gets the single-widget refresh below.
            for (QMdiSubWindow *window : workspace->subWindowList(QMdiArea::StackingOrder))
                perform_forceRecursiveUpdate(window);
        }
        return;
    }
    // Every memory-bound object of the subtree re-reads its value (the refresh pass of the channel
    // assignment, which walks the whole tree once).
    assignServerChannel(kRefresh, widget, -1);
}

void MirelIMemAPI::libraryAttributeChanged(int library, int entry, int extra)
{
    QMutexLocker locker(&m_apiLock);
    MirelIMemAPIQObject *side = qobject();
    if (!side)
        return;
    // On the main thread the signal goes out directly, with the API lock still held. Elsewhere it
    // is posted, and the posted call emits only while the side still has its API.
    if (NS_Utilities::mainThreadRunning()) {
        emit side->libAttrChanged(library, entry, extra);
        return;
    }
    TMarshallEvent::post(new TMarshallEvent(side, [](QObject *target, int a, int b, int c) {
        if (auto *qself = qobject_cast<MirelIMemAPIQObject *>(target); qself && qself->api())
            emit qself->libAttrChanged(a, b, c);
    }, library, entry, extra));
}

// Always answers S_OK, also when there is no QObject side; emit_frequentServiceEvent moves the
// signal to the GUI thread itself.
HRes MirelIMemAPI::MAPI_serviceFrequentTasks()
{
    if (MirelIMemAPIQObject *side = qobject())
        side->emit_frequentServiceEvent();
    return S_OK;
}
