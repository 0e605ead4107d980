// TSimpleMarshaller and its parameter objects: host calls packed up on a host thread and re-issued on the GUI thread.
#pragma once

#include "shell/genericeditor_global.h"
#include "shell/hostinterfaces.h"

#include <QtCore/QObject>

#include <atomic>
#include <cstdint>

// One marshalled host call. Made by the calling host thread with an added use of the target,
// posted once (post()), run once on the GUI thread by its class's marshall callback and deleted
// by that callback right after the call. The posting thread never touches the object after
// posting: the GUI thread may already have run and deleted it.
class KALO_GENERICEDITOR_EXPORT TSimpleMarshaller : public QObject
{
    Q_OBJECT

public:
    // Adds a use of `target` (may be null); the object belongs to the GUI thread from the start.
    explicit TSimpleMarshaller(IUnknown *target);
    // Counts done once more and gives back the use of the target.
    ~TSimpleMarshaller() override;

    // Marks the call as run.
    void releaseWaitCondition();
    std::int32_t doneCount() const { return m_done.load(); }
    HRes result() const { return m_result.load(); }

    // On the GUI thread: E_FAIL (0x80000008). Elsewhere: the call's result once it has run,
    // else 0. `lookOnce` false waits for the call at most 60000 ms first. Only the creator may
    // ask, and only before posting (a posted object may be gone).
    HRes statusCode(bool lookOnce) const;

    using Callback = void (*)(QObject *);
    // Posts `params` to the marshall dispatcher with `callback`. 0: posted (the call's own
    // result is not reported); E_FAIL without a dispatcher, the object then deleted unrun.
    static HRes post(TSimpleMarshaller *params, Callback callback);

protected:
    IUnknown *target() const { return m_target; }
    void setResult(HRes result) { m_result.store(result); }

private:
    Q_DISABLE_COPY(TSimpleMarshaller)

    std::atomic<HRes> m_result{0};
    IUnknown *m_target;
    std::atomic<std::int32_t> m_done{0};
};

// IPropertyPage::Activate(&handle, &rect, false) on the GUI thread. The window handle and the
// rectangle are copied when the call is made: the caller's variables may be gone when it runs.
class KALO_GENERICEDITOR_EXPORT IPropertyPage_Activate_params : public TSimpleMarshaller
{
    Q_OBJECT

public:
    IPropertyPage_Activate_params(IPropertyPage *target, void **nativeWindow, const tagRECT &rect)
        : TSimpleMarshaller(target), m_handle(nativeWindow ? *nativeWindow : nullptr),
          m_hasHandle(nativeWindow != nullptr), m_rect(rect)
    {
    }
    static void marshall(QObject *object);

private:
    void *m_handle;
    bool m_hasHandle;
    tagRECT m_rect;
};

// IPropertyPage::Show(command) on the GUI thread.
class KALO_GENERICEDITOR_EXPORT IPropertyPage_Show_params : public TSimpleMarshaller
{
    Q_OBJECT

public:
    IPropertyPage_Show_params(IPropertyPage *target, unsigned int command)
        : TSimpleMarshaller(target), m_command(command)
    {
    }
    static void marshall(QObject *object);

private:
    unsigned int m_command;
};

// IPropertyPage::Move(&rect) on the GUI thread.
class KALO_GENERICEDITOR_EXPORT IPropertyPage_Move_params : public TSimpleMarshaller
{
    Q_OBJECT

public:
    IPropertyPage_Move_params(IPropertyPage *target, const tagRECT &rect)
        : TSimpleMarshaller(target), m_rect(rect)
    {
    }
    static void marshall(QObject *object);

private:
    tagRECT m_rect;
};

// CompIPropertyPage::removeUI() on the GUI thread.
class KALO_GENERICEDITOR_EXPORT IPropertyPage_removeUI_params : public TSimpleMarshaller
{
    Q_OBJECT

public:
    explicit IPropertyPage_removeUI_params(IPropertyPage *target) : TSimpleMarshaller(target) {}
    static void marshall(QObject *object);
};
