// The time-code counter window: the console's counter as large green digits on black.
#pragma once

#include "shell/igenericeditorplugininterface.h"

#include <QtWidgets/QWidget>

class CTimeDisplay;
class QGridLayout;

namespace NSTimeDisplay {

// The form: one time display filling a window of its own size.
class TimeDisplay : public QWidget
{
    Q_OBJECT

public:
    explicit TimeDisplay(QWidget *parent = nullptr, const char *name = nullptr, Qt::WindowFlags flags = {});

    QSize sizeHint() const override;
    // The form alone has no memory API.
    virtual IMemAPI *memapi() const { return nullptr; }

    CTimeDisplay *timedisplay;
    QGridLayout *TimeDisplayLayout;

protected:
    virtual void languageChange();

private:
    void init();
};

// The window as the shell's editor. Closing it deletes it; its counter request then stops.
class TimeDisplayIEditorExtensions final : public TimeDisplay, public IEditorExtensions
{
    Q_OBJECT

public:
    explicit TimeDisplayIEditorExtensions(IGenericEditorPluginInterface *addOn);
    ~TimeDisplayIEditorExtensions() override;

    HRes ppd_save(QVariant *) override { return S_OK; }
    HRes ppd_load(const QVariant *) override { return S_OK; }
    HRes EX_postInitialize(IMemAPI *api) override;
    HRes EX_execute() override { return E_NOTIMPL; }
    HRes EX_module(IGenericEditorPluginInterface **addOn) override;
    IMemAPI *memapi() const override { return m_api; }

private:
    IMemAPI *m_api = nullptr;                          // not owned
    IGenericEditorPluginInterface *m_addOn = nullptr;  // not owned
};

} // namespace NSTimeDisplay
