// IEditorExtensions: what every editor widget offers its shell besides its Qt form.
#pragma once

#include "memapi/memapi_global.h"
#include "utilities/hresult.h"

class IGenericEditorPluginInterface;
class IMemAPI;
class QVariant;

// A window's private state, kept in the document's window layout.
class KALO_MEMAPI_EXPORT IPersistPrivateData
{
public:
    // Stores the window's private state into `data`.
    virtual HRes ppd_save(QVariant *data) = 0;
    // Restores it after the window was reopened from a saved layout.
    virtual HRes ppd_load(const QVariant *data) = 0;

protected:
    virtual ~IPersistPrivateData() = default;
};

class KALO_MEMAPI_EXPORT IEditorExtensionsBase : public IPersistPrivateData
{
protected:
    ~IEditorExtensionsBase() override = default;
};

// Implemented by every editor widget as a further base beside its QWidget. Reached from the widget
// with dynamic_cast (the interface is exported, so its type is one across the add-on libraries).
class KALO_MEMAPI_EXPORT IEditorExtensions : public IEditorExtensionsBase
{
public:
    // Binds the new widget to the memory API; called once, right after the widget was created.
    virtual HRes EX_postInitialize(IMemAPI *api) = 0;
    // Runs the editor's action; 0x80000001 where it has none. May run a nested event loop.
    virtual HRes EX_execute() = 0;
    // The add-on object that created the widget; 0 on success.
    virtual HRes EX_module(IGenericEditorPluginInterface **addOn) = 0;

protected:
    ~IEditorExtensions() override = default;
};
