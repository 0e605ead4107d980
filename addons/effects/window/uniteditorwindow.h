// NSEffectEditor::UnitEditorWindow: what the effect and graphic-equaliser editor windows share —
// the memory API and locked state the forms ask for, the unit kept with the document, and the owner.
#pragma once

#include "memapi/csimplenotifier.h"
#include "memapi/ieditorextensions.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QVariant>
#include <QtWidgets/QWidget>

class IGenericEditorPluginInterface;

namespace NSEffectEditor {

// The editor window over a form that asks memapi() and isLocked() and holds its unit in the
// notifier that unitNotifier() gives. A locked window shows "<caption> [Locked]", saves its unit
// and takes a saved unit of 0 or more; a window that is not locked saves and takes nothing.
// The derived window binds the form in EX_postInitialize and stores the memory API in m_api.
// GUI thread.
template <class Form>
class UnitEditorWindow : public Form, public IEditorExtensions
{
public:
    UnitEditorWindow(bool locked, IGenericEditorPluginInterface *owner, QWidget *parent, const char *name,
                     Qt::WindowFlags flags)
        : Form(parent, name, flags), m_owner(owner), m_locked(locked)
    {
        if (m_locked)
            this->setWindowTitle(QCoreApplication::translate("UnitEditorWindow", "%1 [Locked]").arg(this->windowTitle()));
    }

    IMemAPI *memapi() const override { return m_api; }
    bool isLocked() const override { return m_locked; }

    HRes ppd_save(QVariant *data) override
    {
        if (m_locked && data && unitNotifier())
            *data = unitNotifier()->getValue();
        return S_OK;
    }
    HRes ppd_load(const QVariant *data) override
    {
        bool ok = false;
        const int unit = data ? data->toInt(&ok) : -1;
        if (m_locked && ok && unit >= 0 && unitNotifier())
            unitNotifier()->setValue(unit);
        return S_OK;
    }
    HRes EX_execute() override { return E_NOTIMPL; }
    HRes EX_module(IGenericEditorPluginInterface **addOn) override
    {
        if (!addOn || !m_owner)
            return E_FAIL;
        *addOn = m_owner;
        return S_OK;
    }

protected:
    // The notifier that holds the window's unit; null before the form is bound.
    virtual CSimpleNotifier *unitNotifier() const = 0;

    IMemAPI *m_api = nullptr;
    IGenericEditorPluginInterface *const m_owner;
    const bool m_locked;
};

} // namespace NSEffectEditor
