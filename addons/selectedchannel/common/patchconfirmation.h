// The patch-change confirmations: hooks of the patch pop-ups that ask before a patch is changed or taken over.
#pragma once

#include "memapi/imemapi.h"
#include "selectedchannel/common/csearchablepopup.h"
#include "widgets/controls/cpopup.h"
#include "utilities/iconfirmuseraction.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <span>

class QWidget;

namespace NSPatchCommon {

// Common decision of the five hooks. CUA_accept answers 0 (go ahead) or E_FAIL (0x80000008,
// cancelled). Without a memory API, without preferences, or with neither preference 5 ("Patch
// Confirmation") nor 13 ("Steal Patch Confirmation") set, every change goes ahead unasked.
// Questions go through NS_Utilities::userDialogs(). A question names one channel: when it returns,
// the answer counts only if that channel is still the one the pop-up serves (the window may have
// switched channels meanwhile), else the change is cancelled. GUI thread.
class PatchConfirmation : public QObject, public NS_Utilities::IConfirmUserAction
{
    Q_OBJECT

public:
    static constexpr int kPatchConfirmPref = 5;
    static constexpr int kStealConfirmPref = 13;
    static constexpr int kCancelled = int(0x80000008);

    ~PatchConfirmation() override;
    int CUA_accept(QWidget *widget, int current, int proposed) override;

    // Where a proposed value's owner is read: values first … last map to (channel, parameter) =
    // ((v − first) div perChannel, (v − first) mod perChannel) of `primary`, else of `secondary`
    // when that reads 0; the owner's name comes from `nameList`.
    struct OwnerRange
    {
        int first;
        int last;
        int perChannel;
        short primary;
        short secondary;
        int nameList;
    };

    // The names a question shows.
    struct Names
    {
        QString channel; // N
        QString current; // C
        QString proposed; // P
        QString owner; // O
        int owner_value = 0; // o
    };

protected:
    PatchConfirmation(IMemAPI *api, QWidget *parent, int choiceList, std::span<const OwnerRange> owners);
    // The channel served now; -1 when it can no longer be told (the pop-up is gone).
    virtual int servedChannel() const = 0;
    virtual QString channelName(int ch) const;
    virtual bool mustAsk(int ch, int current, int proposed, int owner) const;
    virtual QString questionText(const Names &names, int proposed) const = 0;

    // The display text of `value` in value table `list`, asked on channel `channel`.
    QString listText(int list, int value, short channel = 0) const;
    // The channel on which the choice and owner texts of a question about channel `ch` are looked
    // up: 0 here, where the tables do not depend on a channel.
    virtual short textChannel(int ch) const;
    // The owner of `proposed` (0 when free or outside every range) and its list.
    int ownerOf(int proposed, int *nameList) const;

    IMemAPI *m_api;

private:
    int m_choiceList;
    std::span<const OwnerRange> m_owners;
};

// Confirmations of the pop-ups served by a searchable pop-up (its current channel is the channel).
// The output-side questions come in two forms: the short one when the proposed choice is no patch
// or has no owner (%1 channel, %2 current, %3 proposed, %4 channel), the long one naming the owner
// (%1 channel, %2 current, %3 proposed, %4 owner, %5 proposed, %6 channel).
class SearchablePatchConfirmation : public PatchConfirmation
{
    Q_OBJECT

public:
    struct Questions
    {
        const char *shortForm = nullptr;
        const char *longForm = nullptr;
    };
    ~SearchablePatchConfirmation() override;

protected:
    SearchablePatchConfirmation(IMemAPI *api, QWidget *parent, CSearchablePopup *popup, int choiceList,
                                std::span<const OwnerRange> owners, Questions questions);
    int servedChannel() const override;
    QString questionText(const Names &names, int proposed) const override;
    QPointer<CSearchablePopup> m_popup;

private:
    Questions m_questions;
};

// Output patch of a mix, matrix or stereo master (choices: list 15); channels 100 to 104 are the extra sources.
class OutPatchIConfirmUserAction : public SearchablePatchConfirmation
{
    Q_OBJECT
public:
    OutPatchIConfirmUserAction(IMemAPI *api, QWidget *parent, CSearchablePopup *popup);
protected:
    QString channelName(int ch) const override;
};

// Direct out of an input channel (choices: list 24).
class DirectOutIConfirmUserAction : public SearchablePatchConfirmation
{
    Q_OBJECT
public:
    DirectOutIConfirmUserAction(IMemAPI *api, QWidget *parent, CSearchablePopup *popup);
};

// Insert output (choices: list 14).
class InsertOutIConfirmUserAction : public SearchablePatchConfirmation
{
    Q_OBJECT
public:
    InsertOutIConfirmUserAction(IMemAPI *api, QWidget *parent, CSearchablePopup *popup);
};

// Insert input (choices: list 15; owners: the graphic equalisers).
class InsertInIConfirmUserAction : public SearchablePatchConfirmation
{
    Q_OBJECT
public:
    InsertInIConfirmUserAction(IMemAPI *api, QWidget *parent, CSearchablePopup *popup);
protected:
    bool mustAsk(int ch, int current, int proposed, int owner) const override;
    QString questionText(const Names &names, int proposed) const override;
};

// Input patch of an input channel (choices: list 15); the channel is the pop-up's own bound channel,
// and with only preference 13 it asks when that channel already has an input patch.
class InPatchIConfirmUserAction : public PatchConfirmation
{
    Q_OBJECT
public:
    InPatchIConfirmUserAction(IMemAPI *api, QWidget *parent, CPopup *popup);
    // "kPatchInInput/kPatchIn", resolved by the first constructor given a memory API; ends with a null name.
    static IMemAPI::TSymbolQuery patch_symbols[2];
protected:
    int servedChannel() const override;
    bool mustAsk(int ch, int current, int proposed, int owner) const override;
    QString questionText(const Names &names, int proposed) const override;
private:
    QPointer<CPopup> m_popup;
};

} // namespace NSPatchCommon
