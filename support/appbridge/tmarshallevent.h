// TMarshallEvent: a call packed into a Qt event and posted from any thread to run on the GUI thread.
#pragma once

#include "appbridge/qtzpxserver_global.h"

#include <QtCore/QEvent>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <memory>

// Marker base: a target deriving from it is held by a raw pointer, because its poster
// guarantees it outlives the event. Every other target is held by a guarded pointer.
class KALO_QTZPXSERVER_EXPORT IWithoutProtection
{
public:
    virtual ~IWithoutProtection();
};

// Event types of the six call shapes.
enum TMarshallType : int {
    kMarshallCall = 1256,       // callback(target)
    kMarshallCallInt = 1257,    // callback(target, int)
    kMarshallCallUInt = 1258,   // callback(target, unsigned)
    kMarshallCallObject = 1259, // callback(target, second object or null once deleted)
    kMarshallCallInt3 = 1260,   // callback(target, a, b, c)
    kMarshallCallString = 1261, // callback(target, string); the event owns and deletes the string
};

// Constructing and posting are allowed on any thread; process() runs on the GUI thread. The
// callback is called even when the target is null (none given, or deleted before delivery):
// every callback checks its target.
class KALO_QTZPXSERVER_EXPORT TMarshallEvent : public QEvent
{
public:
    using Call = void (*)(QObject *);
    using CallInt = void (*)(QObject *, int);
    using CallUInt = void (*)(QObject *, unsigned int);
    using CallObject = void (*)(QObject *, QObject *);
    using CallInt3 = void (*)(QObject *, int, int, int);
    using CallString = void (*)(QObject *, QString *);

    TMarshallEvent(QObject *target, Call callback);
    TMarshallEvent(QObject *target, CallInt callback, int value);
    TMarshallEvent(QObject *target, CallUInt callback, unsigned int value);
    TMarshallEvent(QObject *target, CallObject callback, QObject *second);
    TMarshallEvent(QObject *target, CallInt3 callback, int a, int b, int c);
    // Takes ownership of `text`, a heap QString, which is deleted with the event.
    TMarshallEvent(QObject *target, CallString callback, QString *text);
    ~TMarshallEvent() override;

    // Runs the call with the target (raw, or guarded and null once deleted).
    void process();

    // Posts `event` to CAppServer::s_marshallDispatcher, which then owns it. Without a
    // dispatcher the event is deleted unrun and false is returned.
    static bool post(TMarshallEvent *event);

private:
    Q_DISABLE_COPY(TMarshallEvent)
    TMarshallEvent(int type, QObject *target);

    QPointer<QObject> m_guardedTarget;
    QObject *m_rawTarget = nullptr;
    void (*m_callback)() = nullptr; // one of the six shapes, told apart by the event type
    int m_intArg = 0;
    unsigned int m_uintArg = 0;
    QPointer<QObject> m_second;
    std::unique_ptr<QString> m_text;
    int m_arg2 = 0;
    int m_arg3 = 0;
};
