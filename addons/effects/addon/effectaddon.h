// The effect editor add-on: its nine editor kinds, the hand-off of a unit to a processor add-on,
// the unit menu helper and the editor window class over the effect form.
#pragma once

#include "effects/processor/processorframework.h"
#include "effects/window/effect.h"
#include "effects/window/uniteditorwindow.h"
#include "shell/igenericeditorplugininterface.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <memory>
#include <vector>

class IClientServices;
class QMenu;

namespace NSEffectEditor {

// Rewrites the unit entries (items 2 … 9) of the "Effect Editor" pop-up with "<unit> - <type name>"
// each time the menu is about to show. Refers to the shell's menu without owning it. GUI thread.
class EFFECTMenuHelper : public QObject
{
    Q_OBJECT
public:
    EFFECTMenuHelper(IMemAPI *api, QMenu *menu, IClientServices *services);
public slots:
    void effectMenuActivated();
private:
    IMemAPI *m_api;
    QPointer<QMenu> m_menu;
    IClientServices *m_services;
};

// The editor window: the effect form with the memory API, its add-on and its locked state.
// A locked window (unit editors 1 … 8) holds its own unit; the active-unit window follows the
// console's selected effect unit. GUI thread.
class EFFECTIEditorExtensions : public UnitEditorWindow<EFFECT>
{
    Q_OBJECT
public:
    EFFECTIEditorExtensions(bool locked, IGenericEditorPluginInterface *owner, QWidget *parent = nullptr,
                            const char *name = nullptr, Qt::WindowFlags flags = {});

    HRes EX_postInitialize(IMemAPI *api) override;

protected:
    CSimpleNotifier *unitNotifier() const override { return selectionNotifier(); }
};

// The add-on object. Records carry the editor identifier below; kinds 1 … 8 are the unit
// editors, 9 the active-unit editor.
class EFFECTAddOn : public NSAddOnObject::TAddOnObject
{
public:
    static const QUuid guid;
    static constexpr int kKinds = 9;

    EFFECTAddOn();

    HRes GP_initialize(IMemAPI *api, IClientServices *services) override;
    HRes GP_uiEvent(unsigned int code) override;
    int GP_editorCount(HRes *status) override;
    TGP_Information *GP_inforamtion(int n, HRes *status) override;
    TGP_Information *GP_rawInformation(int n, HRes *status) override;
    QWidget *GP_create(int n, HRes *status) override;
    IEditorExtensions *GP_extension(QWidget *widget, HRes *status) override;
    HRes GP_selectSubId(QWidget *widget, int subId) override;

private:
    TGP_Information *information(int n, bool handOff, HRes *status);

    IClientServices *m_services = nullptr;
    IMemAPI *m_api = nullptr;
    std::vector<std::unique_ptr<EFFECTMenuHelper>> m_menuHelpers; // at most one
};

} // namespace NSEffectEditor
