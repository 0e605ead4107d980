// The shell's exported entry points: the plug-in factory functions and the framework use.
#include "shell/genericeditorfactory.h"

#include "appbridge/cappserver.h"
#include "shell/compimpinitialise.h"
#include "shell/compipropertypage.h"
#include "shell/hostinterfaces.h"

#include <QtCore/QMutexLocker>
#include <QtCore/QRecursiveMutex>

// A property page or an IMPInitialise object, by the requested type. A null type or any other type
// gives null, and the first argument is ignored.
IUnknown *MyFactoryFunction(void *, const H_GUID *type)
{
    if (!type)
        return nullptr;
    if (*type == IID_IPropertyPage)
        return static_cast<IPropertyPage *>(CompIPropertyPage::create());
    if (*type == IID_IMPInitialise)
        return static_cast<IMPInitialise *>(CompIMPInitialise::create());
    return nullptr;
}

// Identical to MyFactoryFunction; its first argument is dropped.
IUnknown *MacLoaderFactory(void *, const H_GUID *type)
{
    return MyFactoryFunction(nullptr, type);
}

void InitializeFramework()
{
    CAppServer::Instance();
}

// Does nothing without the lock object. Under the lock, it releases one use of the singleton only
// when the singleton exists and its usage count is above zero.
void TerminateFramework()
{
    if (!CAppServer::s_lock)
        return;
    QMutexLocker lock(CAppServer::s_lock);
    if (CAppServer::s_singleton && CAppServer::s_singleton->usageCount() > 0)
        CAppServer::s_singleton->release();
}
