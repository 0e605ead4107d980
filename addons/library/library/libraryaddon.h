// The library window add-on: eleven "Library" menu entries that all lead to one Library window and
// select its tab.
#pragma once

#include "library/library/clibrary.h"
#include "memapi/ieditorextensions.h"
#include "shell/taddonobject.h"

class IClientServices;

namespace NSLibraryWindow {

class CLibraryAddOn;

// The Library window joined to the add-on contract: it opens its pages through the shell and hosts
// them with the shell's reparenting, and keeps its tab in the window layout.
class CLibraryIEditorExtensions : public CLibrary, public IEditorExtensions
{
    Q_OBJECT
public:
    CLibraryIEditorExtensions(CLibraryAddOn *owner, int startPage, const char *name);

    int getStartPage() const override { return m_startPage; }
    HRes startWidget(const QUuid &id, int sub, QWidget **out) override;
    bool hostWidget(QWidget *page, QWidget *holder) override;
    IMemAPI *memapi() const override { return m_api; }

    HRes ppd_save(QVariant *data) override;
    HRes ppd_load(const QVariant *data) override;
    HRes EX_postInitialize(IMemAPI *api) override;
    HRes EX_execute() override;
    HRes EX_module(IGenericEditorPluginInterface **addOn) override;
    void selectTab(int tab);

private:
    IMemAPI *m_api = nullptr;
    CLibraryAddOn *m_owner;
    int m_startPage;
};

class CLibraryAddOn : public NSAddOnObject::TAddOnObject
{
public:
    static const QUuid guid;

    HRes GP_initialize(IMemAPI *api, IClientServices *services) override;
    HRes GP_uiEvent(unsigned int) override { return E_NOTIMPL; }
    int GP_editorCount(HRes *status) override;
    TGP_Information *GP_inforamtion(int n, HRes *status) override;
    QWidget *GP_create(int n, HRes *status) override;
    IEditorExtensions *GP_extension(QWidget *widget, HRes *status) override;
    HRes GP_selectSubId(QWidget *widget, int subId) override;

    IClientServices *services() const { return m_services; }

private:
    IClientServices *m_services = nullptr;
};

} // namespace NSLibraryWindow
