// The event list: its rows (CEventListListItem), the event cells with their relay, and the model CEventListMemMemApi.
#pragma once

#include "library/common/cbaselistitem.h"
#include "library/common/cbaselistitemelem.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

class CListWidge;
class CSimpleNotifier;
class IMemAPI;

namespace NSLibTemplate {

class CItemElemNonLibTR;

// The trigger of a time-code event: "[MANUAL]", an offset "€ 12.5SEC" or a time code
// "01:02:03.04", from the event's 32-bit trigger word.
QString triggerText(std::uint32_t word);

// A cell of an event row fed by a notifier on its event's parameter (through its relay). It shows
// its last formatted text while in use; a double-click does nothing.
class CItemElemNonLib : public CBaseListItemElem
{
public:
    CItemElemNonLib(int column, CBaseListItem &row, const QString &namedAddress);
    ~CItemElemNonLib() override;

    bool getMemVal(QString &text) override;
    bool isText(int) const override { return true; }
    bool doubleClicked(CListWidgeItem &, CListWidge &, QRect &, IMemAPI *, const QPoint &) override { return false; }
    bool setMemVal(const int &) override { return false; }
    bool setMemVal(const QString &) override { return false; }

protected:
    CItemElemNonLibTR *m_relay = nullptr;
};

class CItemElemNonLibTrigger : public CItemElemNonLib
{
public:
    using CItemElemNonLib::CItemElemNonLib;
    void dataUpdate(int value) override;
};

class CItemElemNonLibId : public CItemElemNonLib
{
public:
    using CItemElemNonLib::CItemElemNonLib;
    void dataUpdate(int value) override;
};

// Relays the values of one notifier to its cell. Owns the notifier.
class CItemElemNonLibTR : public QObject
{
    Q_OBJECT

public:
    CItemElemNonLibTR(CBaseListItemElem &cell, CBaseListItem &row, const QString &namedAddress);
    ~CItemElemNonLibTR() override;

public slots:
    void slotTimeUpdate(int value);

private:
    CSimpleNotifier *m_notifier = nullptr;
    CBaseListItemElem &m_cell;
    CBaseListItem &m_row;
    QString m_namedAddress;
};

// One time-code event: number, trigger, scene number and the scene's title. Rows numbered -1 or
// 10000 are spacer rows without cells.
class CEventListListItem : public CBaseListItem
{
public:
    static constexpr int kSpacerAbove = -1;
    static constexpr int kSpacerBelow = 10000;

    CEventListListItem(int number, CListWidge *list, IMemAPI *api);

    QPixmap getPixmap(int column, bool selected) const override;
    void Init(int event) override;
    int getMaxNo(int) const override { return 999; }
    int getMinNo(int) const override { return 0; }

    // The event's scene: -1 none, else the scene library's entry.
    void dataUpdate(int scene);
    void setInUse(bool inUse);
    bool inUse() const { return m_inUse; }
    int eventNumber() const { return m_event; }

private:
    bool m_inUse = false;
    CBaseListItemElem *m_sceneCell = nullptr;
    int m_event = -1;
};

// Fills the event list with the 1000 events and follows the current and the valid events.
class CEventListMemMemApi : public QObject
{
    Q_OBJECT

public:
    static constexpr int kSpacerRows = 50;

    void getValues(int page);

    IMemAPI *m_api = nullptr;
    QPointer<CListWidge> m_list;
    int m_lowest = 0;
    int m_highest = 999;

public slots:
    void bringTopItemIntoView();
    void slotCurrItem(int currentEvent);
    void slotValidStartItem(int validCount);

private:
    CSimpleNotifier *m_current = nullptr;
    CSimpleNotifier *m_valid = nullptr;
};

} // namespace NSLibTemplate
