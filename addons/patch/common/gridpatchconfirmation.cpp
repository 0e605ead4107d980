// The patch grids' confirmations: which changes ask and the texts of the questions.
#include "gridpatchconfirmation.h"

#include <QtCore/QCoreApplication>

#include <iterator>

namespace NSPatch {

namespace {
constexpr int kInputSourceList = 15;
constexpr int kChannelNameList = 23;
constexpr int kDestinationList = 25;
constexpr int kFirstExtraRow = 36;
constexpr int kFirstOutputStrip = 64;
// The sources of rows 36 to 40, as the output patch rows name them.
const char *const kExtraRows[] = {"MONITOR L", "MONITOR R", "MONITOR C", "TALKBACK", "OSC"};
const char *const kQuestion = QT_TRANSLATE_NOOP("NSPatch", "Change Patch?\n[%1] : %2 -> %3");
} // namespace

InputGridConfirmation::InputGridConfirmation(IMemAPI *api) : PatchConfirmation(api, nullptr, kInputSourceList, {}) {}

int InputGridConfirmation::ask(int channel, int current, int proposed)
{
    m_channel = channel;
    return CUA_accept(nullptr, current, proposed);
}

bool InputGridConfirmation::mustAsk(int, int current, int proposed, int) const { return current > 0 && proposed != 0; }

QString InputGridConfirmation::questionText(const Names &names, int) const
{
    return QCoreApplication::translate("NSPatch", kQuestion).arg(names.channel, names.current, names.proposed);
}

OutputGridConfirmation::OutputGridConfirmation(IMemAPI *api) : PatchConfirmation(api, nullptr, 0, {}) {}

int OutputGridConfirmation::ask(int row, int column, int gridCurrent, int present, int presentList, int proposed)
{
    m_row = row;
    m_column = column;
    m_gridCurrent = gridCurrent;
    m_present = present;
    m_presentList = presentList;
    return CUA_accept(nullptr, present, proposed);
}

QString OutputGridConfirmation::channelName(int column) const { return listText(kDestinationList, column + 1); }

bool OutputGridConfirmation::mustAsk(int, int, int proposed, int) const
{
    return (m_gridCurrent >= 0 && proposed != 0) || (m_gridCurrent < 0 && m_present != 0);
}

QString OutputGridConfirmation::questionText(const Names &names, int proposed) const
{
    const QString present = m_presentList ? listText(m_presentList, m_present) : QString();
    QString source = QStringLiteral("NONE");
    if (proposed != 0) {
        const int extra = m_row - kFirstExtraRow;
        if (extra < 0)
            source = listText(kChannelNameList, m_row + kFirstOutputStrip);
        else if (extra < int(std::size(kExtraRows)))
            source = QString::fromLatin1(kExtraRows[extra]);
    }
    return QCoreApplication::translate("NSPatch", kQuestion).arg(names.channel, present, source);
}

} // namespace NSPatch
