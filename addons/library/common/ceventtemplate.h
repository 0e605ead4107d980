// CEventTemplate: the event list window: one centred-selection list of the 1000 time-code events.
#pragma once

#include "library/common/ceventlistlistitem.h"

#include <QtWidgets/QWidget>

class CListWidge;
class IMemAPI;
class QGridLayout;

namespace NSLibTemplate {

class CEventTemplate : public QWidget
{
    Q_OBJECT

public:
    explicit CEventTemplate(QWidget *parent = nullptr, const char *name = nullptr, Qt::WindowFlags flags = {});
    ~CEventTemplate() override;

    // Gives the model the memory API and the list and fills it; called once.
    virtual void goSetupWindow(IMemAPI *api, int page);

    CListWidge *list() const { return cListEvent; }
    CEventListMemMemApi &model() { return m_model; }

public slots:
    virtual void languageChange();

private:
    CListWidge *cListEvent;
    QGridLayout *CEventTemplateLayout;
    CEventListMemMemApi m_model;
};

} // namespace NSLibTemplate
