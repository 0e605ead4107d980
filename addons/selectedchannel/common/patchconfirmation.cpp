// The patch-change confirmations: deciding whether to ask, the question texts and the channel check after the answer.
#include "selectedchannel/common/patchconfirmation.h"

#include "memapi/iprefsquery.h"
#include "selectedchannel/common/nspatchcommon.h"
#include "utilities/iuserdialogs.h"

#include <array>

namespace NSPatchCommon {

namespace {

// The same string list that nspatchcommon uses for the input channel names.
constexpr int kChannelNameList = 23;


using Range = PatchConfirmation::OwnerRange;
// Each range maps proposed values first…last onto perChannel parameters per channel. The owner is
// read from the primary element, falling back to the secondary, and named by nameList. For
// example, proposed 75 in the first range gives channel (75 − 57) / 16 = 1 and parameter 18 % 16 =
// 2.
constexpr std::array<Range, 3> kOutPatchOwners{{
    {57, 120, 16, kPatchInSlotOutSrc, kPatchOutSlotOutSrc, kOutputSourceList},
    {121, 136, 2, kPatchInEffectSrc, kPatchOutEffectSrc, kEffectSourceList},
    {149, 154, 1, kPatchInD2trSrc, kPatchOutD2trSrc, kOutputSourceList},
}};
// Direct-out owners: the slot outputs, then the two-track outputs.
constexpr std::array<Range, 2> kDirectOutOwners{{
    {1, 64, 16, kPatchInSlotOutSrc, kPatchOutSlotOutSrc, kOutputSourceList},
    {65, 70, 1, kPatchInD2trSrc, kPatchOutD2trSrc, kOutputSourceList},
}};
// Insert-out owners: slot outputs, effects, graphic equalisers and two-track outputs, in value
// order.
constexpr std::array<Range, 4> kInsertOutOwners{{
    {1, 64, 16, kPatchInSlotOutSrc, kPatchOutSlotOutSrc, kOutputSourceList},
    {65, 80, 2, kPatchInEffectSrc, kPatchOutEffectSrc, kEffectSourceList},
    {81, 92, 1, kPatchInGEQSrc, kPatchOutGEQSrc, kGeqSourceList},
    {93, 98, 1, kPatchInD2trSrc, kPatchOutD2trSrc, kOutputSourceList},
}};
// Insert-in owners: only the graphic-equaliser values 137–148.
constexpr std::array<Range, 1> kInsertInOwners{{
    {137, 148, 1, kPatchInGEQSrc, kPatchOutGEQSrc, kGeqSourceList},
}};

using Questions = SearchablePatchConfirmation::Questions;
// The short form fills channel, current, proposed, channel. The long form fills channel, current,
// proposed, owner, proposed, channel.
constexpr Questions kOutPatchQuestions{
    QT_TRANSLATE_NOOP("NSPatchCommon::SearchablePatchConfirmation", "Change Patch?\n[%1] : %2 -> %3\n\nCancel the Existing %4 Output Patch."),
    QT_TRANSLATE_NOOP("NSPatchCommon::SearchablePatchConfirmation",
                      "Change Patch?\n[%1] : %2 -> %3\n\n%4 Already Patched to %5\n\nCancel the Existing %6 Output Patch.")};
constexpr Questions kDirectOutQuestions{
    QT_TRANSLATE_NOOP("NSPatchCommon::SearchablePatchConfirmation", "Change Patch?\n[DIR %1] : %2 -> %3\n\nCancel the Existing DIR %4 Patch."),
    QT_TRANSLATE_NOOP("NSPatchCommon::SearchablePatchConfirmation",
                      "Change Patch?\n[DIR %1] : %2 -> %3\n\n%4 Already Patched to %5\n\nCancel the Existing DIR %6 Patch.")};
constexpr Questions kInsertOutQuestions{
    QT_TRANSLATE_NOOP("NSPatchCommon::SearchablePatchConfirmation", "Change Patch?\n[INS %1] : %2 -> %3\n\nCancel the Existing INS %4 Patch."),
    QT_TRANSLATE_NOOP("NSPatchCommon::SearchablePatchConfirmation",
                      "Change Patch?\n[INS %1] : %2 -> %3\n\n%4 Already Patched to %5\n\nCancel the Existing INS %6 Patch.")};

} // namespace

// --- common decision ---------------------------------------------------------------------------

PatchConfirmation::PatchConfirmation(IMemAPI *api, QWidget *parent, int choiceList,
                                     std::span<const OwnerRange> owners)
    : QObject(parent), m_api(api), m_choiceList(choiceList), m_owners(owners)
{
}

PatchConfirmation::~PatchConfirmation() = default;

// The display text of a list value on the given channel; empty without a memory API.
QString PatchConfirmation::listText(int list, int value, short channel) const
{
    QString text;
    if (m_api)
        m_api->MAPI_getDisplayStringForValue(channel, list, &text, nullptr, value, 0, 0, 0);
    return text;
}

// The base reads every value text on channel 0.
short PatchConfirmation::textChannel(int) const { return 0; }

QString PatchConfirmation::channelName(int ch) const { return listText(kChannelNameList, ch); }

// Only the first range containing `proposed` is used, and nameList is set only then. m_api is not
// checked here; CUA_accept calls this only after reading prefs from a non-null API.
int PatchConfirmation::ownerOf(int proposed, int *nameList) const
{
    for (const OwnerRange &r : m_owners) {
        if (proposed < r.first || proposed > r.last)
            continue;
        const short channel = short((proposed - r.first) / r.perChannel);
        const short param = short((proposed - r.first) % r.perChannel);
        int owner = m_api->MAPI_getIndParam(r.primary, param, channel, false);
        if (owner == 0)
            owner = m_api->MAPI_getIndParam(r.secondary, param, channel, false);
        *nameList = r.nameList;
        return owner;
    }
    return 0;
}

// Asks when the channel is already patched, or when it is unpatched and the proposed value is
// owned. For example, current 0 with owner 0 does not ask.
bool PatchConfirmation::mustAsk(int, int current, int, int owner) const
{
    return current > 0 || (current == 0 && owner > 0);
}

// Answers 0 to let the change go through and kCancelled to stop it. With no prefs, or both prefs
// off, the change goes through without asking. "Always" asks every time; "steal" asks only when
// mustAsk agrees.
int PatchConfirmation::CUA_accept(QWidget *, int current, int proposed)
{
    IPrefsQuery *prefs = m_api ? m_api->MAPI_prefs() : nullptr;
    if (!prefs)
        return 0;
    const bool always = prefs->getProperty(kPatchConfirmPref).toBool();
    const bool steal = prefs->getProperty(kStealConfirmPref).toBool();
    if (!always && !steal)
        return 0;

    // A negative channel means there is no pop-up to serve, so the change is cancelled.
    const int ch = servedChannel();
    if (ch < 0)
        return kCancelled;
    Names names;
    names.channel = channelName(ch);
    const short textCh = textChannel(ch);
    names.current = listText(m_choiceList, current, textCh);
    names.proposed = listText(m_choiceList, proposed, textCh);
    int ownerList = 0;
    names.owner_value = ownerOf(proposed, &ownerList);
    // The owner's text is read only when a range matched; otherwise it stays empty.
    if (ownerList != 0)
        names.owner = listText(ownerList, names.owner_value, textCh);

    if (!always && !mustAsk(ch, current, proposed, names.owner_value))
        return 0;
    // No is both the default and the escape button, so closing the dialog cancels.
    const QMessageBox::StandardButton answer = NS_Utilities::userDialogs()->question(
        qobject_cast<QWidget *>(parent()), tr("Confirmation"), questionText(names, proposed),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return kCancelled;
    // The answer was given for channel ch; it does not carry over to another channel.
    return servedChannel() == ch ? 0 : kCancelled;
}

// --- pop-ups served by a searchable pop-up ------------------------------------------------------

SearchablePatchConfirmation::SearchablePatchConfirmation(IMemAPI *api, QWidget *parent, CSearchablePopup *popup,
                                                         int choiceList, std::span<const OwnerRange> owners,
                                                         Questions questions)
    : PatchConfirmation(api, parent, choiceList, owners), m_popup(popup), m_questions(questions)
{
}

QString SearchablePatchConfirmation::questionText(const Names &n, int proposed) const
{
    // The short form is used when the proposed value is none (below 1) or when nothing owns it.
    if (proposed < 1 || n.owner_value < 1)
        return tr(m_questions.shortForm).arg(n.channel, n.current, n.proposed, n.channel);
    return tr(m_questions.longForm).arg(n.channel, n.current, n.proposed, n.owner, n.proposed, n.channel);
}

SearchablePatchConfirmation::~SearchablePatchConfirmation() = default;

// Without a pop-up there is no channel, so CUA_accept cancels.
int SearchablePatchConfirmation::servedChannel() const { return m_popup ? m_popup->currentChannel() : -1; }

OutPatchIConfirmUserAction::OutPatchIConfirmUserAction(IMemAPI *api, QWidget *parent, CSearchablePopup *popup)
    : SearchablePatchConfirmation(api, parent, popup, 15, kOutPatchOwners, kOutPatchQuestions)
{
}

QString OutPatchIConfirmUserAction::channelName(int ch) const
{
    // Channels 100–104 take the extra source names, so 103 gives "OSC". Any other channel uses
    // list 23.
    const qsizetype extra = ch - 100;
    if (extra >= 0 && extra < extraChannels().size())
        return extraChannels().at(extra);
    return PatchConfirmation::channelName(ch);
}

DirectOutIConfirmUserAction::DirectOutIConfirmUserAction(IMemAPI *api, QWidget *parent, CSearchablePopup *popup)
    : SearchablePatchConfirmation(api, parent, popup, 24, kDirectOutOwners, kDirectOutQuestions)
{
}

InsertOutIConfirmUserAction::InsertOutIConfirmUserAction(IMemAPI *api, QWidget *parent, CSearchablePopup *popup)
    : SearchablePatchConfirmation(api, parent, popup, 14, kInsertOutOwners, kInsertOutQuestions)
{
}

// The question pair is empty because this class builds its own question texts.
InsertInIConfirmUserAction::InsertInIConfirmUserAction(IMemAPI *api, QWidget *parent, CSearchablePopup *popup)
    : SearchablePatchConfirmation(api, parent, popup, 15, kInsertInOwners, {})
{
}

bool InsertInIConfirmUserAction::mustAsk(int, int current, int proposed, int owner) const
{
    // Asks when a patched channel moves to another patch, or when the proposed value is owned.
    // Going from 0 to an unowned value, or back to 0 with no owner, does not ask.
    return (current > 0 && proposed > 0) || owner > 0;
}

QString InsertInIConfirmUserAction::questionText(const Names &names, int) const
{
    if (names.owner_value < 1)
        return tr("Change Patch?\n[INS %1] : %2 -> %3").arg(names.channel, names.current, names.proposed);
    // An owner with no display text is shown as "NONE".
    const QString owner = names.owner.isEmpty() ? QStringLiteral("NONE") : names.owner;
    return tr("Change Patch?\n[INS %1] : %2 -> %3\n\n%4 Already Patched to %5")
        .arg(names.channel, names.current, names.proposed, names.proposed, owner);
}

// --- input patch ---------------------------------------------------------------------------------

IMemAPI::TSymbolQuery InPatchIConfirmUserAction::patch_symbols[2] = {{"kPatchInInput/kPatchIn", -1, -1},
                                                                     {nullptr, -1, -1}};

InPatchIConfirmUserAction::InPatchIConfirmUserAction(IMemAPI *api, QWidget *parent, CPopup *popup)
    : PatchConfirmation(api, parent, 15, {}), m_popup(popup)
{
    // The symbol table is static and shared. A negative element marks it as untranslated, so the
    // first instance that has an API translates it for every instance.
    if (api && patch_symbols[0].element < 0)
        api->MAPI_translateSymbolicNames(patch_symbols);
}

// Reads the pop-up's channel field directly; -1 without a pop-up.
int InPatchIConfirmUserAction::servedChannel() const { return m_popup ? m_popup->channel : -1; }

bool InPatchIConfirmUserAction::mustAsk(int ch, int, int proposed, int) const
{
    // Asks only when the proposed value is non-zero and the channel's own input patch parameter is
    // non-zero. An untranslated symbol never asks.
    if (proposed == 0 || patch_symbols[0].element < 0)
        return false;
    return m_api->MAPI_getIndParam(patch_symbols[0].element, patch_symbols[0].param, short(ch), false) != 0;
}

QString InPatchIConfirmUserAction::questionText(const Names &names, int) const
{
    // No owner line: the input question names only the channel and the two values.
    return tr("Change Patch?\n[%1] : %2 -> %3").arg(names.channel, names.current, names.proposed);
}

} // namespace NSPatchCommon
