// The graphic-equaliser editor add-on: its fifteen editor kinds and the editor window that joins
// the graphic-equaliser form to the shell.
#pragma once

#include "effects/geq/geq.h"
#include "effects/processor/processorframework.h"
#include "effects/window/uniteditorwindow.h"
#include "shell/igenericeditorplugininterface.h"

#include <QtCore/QUuid>

class CSimpleNotifier;
class IClientServices;

namespace NSGEQEditor {

// The editor window. A locked window (the unit editors and the additional view) keeps its own
// unit and saves it with the document; the active-unit window follows the console's GEQ selection
// and saves nothing. The link button shows the unit's link state and opens the linking dialog.
// GUI thread.
class GEQIEditorExtensions : public NSEffectEditor::UnitEditorWindow<GEQ>
{
    Q_OBJECT
public:
    GEQIEditorExtensions(bool locked, IGenericEditorPluginInterface *owner, QWidget *parent = nullptr,
                         const char *name = nullptr, Qt::WindowFlags flags = {});

    HRes EX_postInitialize(IMemAPI *api) override;

    // Opens the linking dialog through the shell for the window's current unit and runs it.
    void doLinkingDialog(int unit, QWidget *parent);

public slots:
    // Undoes the click's toggle, runs the linking dialog, then shows the unit's link state again.
    void invokePairingDialog();
    void handle_linkModeChange(int value);

protected:
    CSimpleNotifier *unitNotifier() const override;

private:
    CSimpleNotifier *m_link = nullptr;
};

// The add-on object. Kinds 1 … 12 are the unit windows (locked to units 0 … 11), 13 the
// active-unit window, 14 the additional view, 15 the linking dialog.
class GEQAddOn : public NSAddOnObject::TAddOnObject
{
public:
    static const QUuid guid;
    static constexpr int kUnitEditors = 12;
    static constexpr int kActiveUnit = 13;
    static constexpr int kAdditionalView = 14;
    static constexpr int kLinking = 15;

    HRes GP_initialize(IMemAPI *api, IClientServices *services) override;
    int GP_editorCount(HRes *status) override;
    TGP_Information *GP_inforamtion(int n, HRes *status) override;
    QWidget *GP_create(int n, HRes *status) override;
    IEditorExtensions *GP_extension(QWidget *widget, HRes *status) override;
    HRes GP_selectSubId(QWidget *widget, int subId) override;

    IClientServices *services() const { return m_services; }

private:
    IClientServices *m_services = nullptr;
};

} // namespace NSGEQEditor
