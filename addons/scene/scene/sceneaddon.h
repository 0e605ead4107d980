// The scene window add-on: four "Scene" menu entries that all lead to one scene window and select
// its tab.
#pragma once

#include "memapi/ieditorextensions.h"
#include "scene/scene/scene.h"
#include "shell/taddonobject.h"

class IClientServices;

namespace NSScene {

class SceneAddOn;

// The scene window joined to the add-on contract: it opens its hosted editors through the shell,
// hosts them with the shell's reparenting, and keeps its tab in the window layout.
class SceneIEditorExtensions : public Scene, public IEditorExtensions
{
    Q_OBJECT
public:
    SceneIEditorExtensions(IGenericEditorPluginInterface *addOn, QWidget *parent, int index, const char *name,
                           Qt::WindowFlags flags = {});

    int getStartPage() const override { return m_startPage; }
    IMemAPI *memapi() const override { return m_memApi; }
    // 0x80000008 unless the window was made by a scene add-on with the shell's services.
    HRes startWidget(const QUuid &uuid, int sub, QWidget **out) override;
    bool hostWidget(QWidget *page, QWidget *holder) override;

    HRes ppd_save(QVariant *v) override;
    // Shows the saved tab; a value that names no tab changes nothing.
    HRes ppd_load(const QVariant *v) override;
    HRes EX_postInitialize(IMemAPI *api) override;
    HRes EX_execute() override { return E_NOTIMPL; }
    HRes EX_module(IGenericEditorPluginInterface **out) override;
    void selectTab(int tab);

private:
    SceneAddOn *sceneAddOn() const;

    int m_startPage;
    IMemAPI *m_memApi = nullptr;
    IGenericEditorPluginInterface *m_addOn;
};

class SceneAddOn : public NSAddOnObject::TAddOnObject
{
public:
    static const QUuid guid;

    HRes GP_initialize(IMemAPI *api, IClientServices *cs) override;
    HRes GP_uiEvent(unsigned int) override { return E_NOTIMPL; }
    int GP_editorCount(HRes *status) override;
    TGP_Information *GP_inforamtion(int index, HRes *status) override;
    QWidget *GP_create(int index, HRes *status) override;
    IEditorExtensions *GP_extension(QWidget *w, HRes *status) override;
    HRes GP_selectSubId(QWidget *w, int sub) override;

    IClientServices *clientServices() const { return m_clientServices; }

private:
    IClientServices *m_clientServices = nullptr;
};

} // namespace NSScene
