// TSimpleMarshaller and its parameter objects: host calls packed up on a host thread and re-issued on the GUI thread.
#include "shell/tsimplemarshaller.h"

#include "appbridge/tmarshallevent.h"
#include "shell/compipropertypage.h"
#include "utilities/utilities.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QThread>

namespace {

// How long the waiting form of statusCode waits for the GUI thread.
constexpr int kStatusWaitMs = 60000;

// Runs `call` on the parameter object of class P, then deletes it; any other object: nothing.
template <typename P, typename Call>
void runOnce(QObject *object, Call call)
{
    auto *params = qobject_cast<P *>(object);
    if (!params)
        return;
    call(*params);
    params->releaseWaitCondition();
    delete params;
}

} // namespace

TSimpleMarshaller::TSimpleMarshaller(IUnknown *target) : m_target(target)
{
    if (m_target)
        m_target->AddRef();
    // Made on a host thread it would belong to a thread without an event loop.
    if (QCoreApplication *app = QCoreApplication::instance(); app && thread() != app->thread())
        moveToThread(app->thread());
}

TSimpleMarshaller::~TSimpleMarshaller()
{
    m_done.fetch_add(1);
    if (m_target)
        m_target->Release();
}

void TSimpleMarshaller::releaseWaitCondition()
{
    m_done.fetch_add(1);
}

HRes TSimpleMarshaller::statusCode(bool lookOnce) const
{
    if (NS_Utilities::mainThreadRunning())
        return E_FAIL;
    if (!lookOnce) {
        QDeadlineTimer deadline(kStatusWaitMs);
        while (m_done.load() == 0 && !deadline.hasExpired())
            QThread::msleep(10);
    }
    return m_done.load() != 0 ? m_result.load() : S_OK;
}

HRes TSimpleMarshaller::post(TSimpleMarshaller *params, Callback callback)
{
    // Without a dispatcher the event is deleted unrun; the object would never be.
    QObject *guard = params;
    if (TMarshallEvent::post(new TMarshallEvent(guard, callback)))
        return S_OK;
    delete params;
    return E_FAIL;
}

void IPropertyPage_Activate_params::marshall(QObject *object)
{
    runOnce<IPropertyPage_Activate_params>(object, [](IPropertyPage_Activate_params &p) {
        p.setResult(static_cast<IPropertyPage *>(p.target())
                        ->Activate(p.m_hasHandle ? &p.m_handle : nullptr, &p.m_rect, false));
    });
}

void IPropertyPage_Show_params::marshall(QObject *object)
{
    runOnce<IPropertyPage_Show_params>(object, [](IPropertyPage_Show_params &p) {
        p.setResult(static_cast<IPropertyPage *>(p.target())->Show(p.m_command));
    });
}

void IPropertyPage_Move_params::marshall(QObject *object)
{
    runOnce<IPropertyPage_Move_params>(object, [](IPropertyPage_Move_params &p) {
        p.setResult(static_cast<IPropertyPage *>(p.target())->Move(&p.m_rect));
    });
}

void IPropertyPage_removeUI_params::marshall(QObject *object)
{
    runOnce<IPropertyPage_removeUI_params>(object, [](IPropertyPage_removeUI_params &p) {
        p.setResult(static_cast<CompIPropertyPage *>(static_cast<IPropertyPage *>(p.target()))->removeUI());
    });
}
