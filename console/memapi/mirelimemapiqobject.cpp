// The QObject side of the console memory API: console-alive watchdog, online state, blink phase and slots.
#include "console/memapi/mirelimemapiqobject.h"

#include "appbridge/tmarshallevent.h"
#include "console/memapi/mirelimemapi.h"
#include "utilities/utilities.h"

#include <QtCore/QMutexLocker>

// The watchdog is held in a unique_ptr, so it is released with this object even when terminate
// never ran.
MirelIMemAPIQObject::MirelIMemAPIQObject(MirelIMemAPI *api) : m_api(api), m_watchdog(std::make_unique<QTimer>())
{
    // A coarse timer may fire up to 5 % early: offline would be reported before the full period.
    m_watchdog->setTimerType(Qt::PreciseTimer);
    connect(m_watchdog.get(), &QTimer::timeout, this, &MirelIMemAPIQObject::consoleNotResponding);
    // Every online change, in either direction, reaches resumeSelectiveBatch on this object.
    connect(this, &MirelIMemAPIQObject::onlineChanged, this, &MirelIMemAPIQObject::resumeSelectiveBatch);
    // The console counts as answering from the start; silence takes it offline one period later.
    incomingMidiData();
    // Registers the two session file kinds with the document base: ".HSE" for editor files and
    // ".KLV" for console files.
    DSL_registerExtension(QStringLiteral(".HSE"), QStringLiteral("Editor File"));
    DSL_registerExtension(QStringLiteral(".KLV"), QStringLiteral("Console File"));
}

MirelIMemAPIQObject::~MirelIMemAPIQObject() = default;

template <void (MirelIMemAPIQObject::*Operation)()>
bool MirelIMemAPIQObject::onGuiThread()
{
    if (NS_Utilities::mainThreadRunning())
        return true;
    // The event targets this object, so the operation runs again when this object's thread handles
    // it, and it repeats its own checks there.
    TMarshallEvent::post(new TMarshallEvent(this, [](QObject *target) {
        if (auto *self = qobject_cast<MirelIMemAPIQObject *>(target))
            (self->*Operation)();
    }));
    return false;
}

void MirelIMemAPIQObject::incomingMidiData()
{
    MirelIMemAPI *api = m_api.load();
    // After terminate or detach nothing restarts the watchdog, and there is no API to report to.
    if (m_terminated || !api)
        return;
    QMutexLocker locker(&api->apiLock());
    if (!onGuiThread<&MirelIMemAPIQObject::incomingMidiData>())
        return;
    if (m_watchdog)
        m_watchdog->start(kAliveTimeoutMs);
    // Uses the same mask as consoleNotResponding, with 2 instead of 0 as the value.
    api->MAPI_updateOnline(~2u, 2u);
    emit_mixerOnline();
}

// Runs from the watchdog's timeout on the GUI thread; the lock is taken only inside
// emit_mixerOnline.
void MirelIMemAPIQObject::consoleNotResponding()
{
    MirelIMemAPI *api = m_api.load();
    if (!api)
        return;
    api->MAPI_updateOnline(~2u, 0u);
    emit_mixerOnline();
}

void MirelIMemAPIQObject::emit_mixerOnline()
{
    MirelIMemAPI *api = m_api.load();
    if (!api)
        return;
    QMutexLocker locker(&api->apiLock());
    if (!onGuiThread<&MirelIMemAPIQObject::emit_mixerOnline>())
        return;
    // True only when bits 0 and 1 of the online word are both set, so a console that answers while
    // bit 0 is clear is still reported offline.
    emit onlineChanged((api->MAPI_online() & 3) == 3);
}

void MirelIMemAPIQObject::emit_frequentServiceEvent()
{
    MirelIMemAPI *api = m_api.load();
    if (!api)
        return;
    QMutexLocker locker(&api->apiLock());
    if (!onGuiThread<&MirelIMemAPIQObject::emit_frequentServiceEvent>())
        return;
    emit frequentServiceEvent();
}

void MirelIMemAPIQObject::restart_selRecallTimer()
{
    MirelIMemAPI *api = m_api.load();
    if (!api || !NS_Utilities::mainThreadRunning())
        return;
    api->restartSelectiveRecallTimer(kSelectiveRecallDelayMs);
}

void MirelIMemAPIQObject::terminate()
{
    // Acts only on the main thread and only once; a call from another thread changes nothing.
    if (m_terminated || !NS_Utilities::mainThreadRunning())
        return;
    m_terminated = true;
    m_api.store(nullptr);
    if (m_watchdog) {
        m_watchdog->stop();
        m_watchdog.reset();
    }
}

bool MirelIMemAPIQObject::eventFilter(QObject *watched, QEvent *event)
{
    MirelIMemAPI *api = m_api.load();
    // Answers false once detached, so events then pass through unfiltered.
    return api && api->eventFilter(watched, event);
}

void MirelIMemAPIQObject::toggleBlinkOnOffState()
{
    // Flips only bit 0 of the blink state.
    if (MirelIMemAPI *api = m_api.load())
        api->setBlinkState(api->blinkState() ^ 1);
}

void MirelIMemAPIQObject::doKillUndo(int)
{
    if (MirelIMemAPI *api = m_api.load())
        api->MAPI_flushUndoBuffers();
}

void MirelIMemAPIQObject::doFrequencyChangedNotifications(int)
{
    // A frequency change refreshes every sub window, because null means all of them.
    if (MirelIMemAPI *api = m_api.load())
        api->MAPI_forceRecursiveUpdate(nullptr);
}

void MirelIMemAPIQObject::doReleaseSelf()
{
    // Gives up one use of the API through Release.
    if (MirelIMemAPI *api = m_api.load())
        api->Release();
}
