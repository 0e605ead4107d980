// NSPatchCommon: row labels, header colours, short-name binding and multi-address grids.
#include "selectedchannel/common/nspatchcommon.h"

#include "memapi/tnameobserver.h"
#include "widgets/controls/cgrid.h"
#include "widgets/controls/clabeldisplay.h"
#include "widgets/controls/cnameeditor.h"

#include <QtGui/QPalette>

#include <array>

namespace NSPatchCommon {

namespace {

// The string list holding the input channel names, read by channel index with the pairing flag.
constexpr int kChannelNameList = 23;
// The first output row that takes a fixed label instead of a mix number.
constexpr int kFirstOutputRowLabel = 25;

// Output row labels 25 … 41 (talkback before the oscillator, unlike extraChannels).
constexpr std::array<const char *, 17> kOutputRowLabels{
    "MTRX 1", "MTRX 2", "MTRX 3", "MTRX 4", "MTRX 5", "MTRX 6", "MTRX 7", "MTRX 8", "ST AL",
    "ST AR",  "ST BL",  "ST BR",  "MONITOR L", "MONITOR R", "MONITOR C", "TALKBACK", "OSC"};

// The Window role carries the background and WindowText the text. The erase pixmap is refreshed so
// the new colours show.
void applyColours(CLabelDisplay *label, const QColor &text, const QColor &background)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::WindowText, text);
    label->setPalette(palette);
    label->updateErasePixmap(nullptr);
}

} // namespace

const QStringList &extraChannels()
{
    // Built once, on the first call, and shared by every caller after that.
    static const QStringList names{QStringLiteral("MONITOR L"), QStringLiteral("MONITOR R"),
                                   QStringLiteral("MONITOR C"), QStringLiteral("OSC"),
                                   QStringLiteral("TALKBACK")};
    return names;
}

QString setChannelLabel(IMemAPI *api, bool input, signed char n, bool paired)
{
    if (input) {
        QString text;
        if (api)
            api->MAPI_getDisplayStringForValue(0, kChannelNameList, &text, nullptr, n - 1, paired ? 1 : 0, 0, 0);
        return text;
    }
    // Row 3 gives "MIX 3", row 12 "MIX12", row 25 "MTRX 1", row 41 "OSC", and row 42 an empty
    // text.
    if (n < 10)
        return QStringLiteral("MIX %1").arg(int(n));
    if (n < kFirstOutputRowLabel)
        return QStringLiteral("MIX%1").arg(int(n));
    const int index = n - kFirstOutputRowLabel;
    if (index >= int(kOutputRowLabels.size()))
        return QString();
    return QString::fromLatin1(kOutputRowLabels[std::size_t(index)]);
}

void updateChLabels(IMemAPI *api, QWidget &w, int index, bool paired)
{
    const QString text = setChannelLabel(api, true, static_cast<signed char>(index + 1), paired);
    // Every label below w gets the same text, so w is meant to hold one channel's labels.
    for (CLabelDisplay *label : w.findChildren<CLabelDisplay *>()) {
        label->setText(text);
        label->updateErasePixmap(nullptr);
    }
}

void setRowHeaderColour(QWidget *w, const QColor &text, const QColor &background, bool all)
{
    if (!w)
        return;
    // Without `all`, only w itself is coloured, and only when it is a CLabelDisplay.
    if (!all) {
        if (auto *label = qobject_cast<CLabelDisplay *>(w))
            applyColours(label, text, background);
        return;
    }
    for (CLabelDisplay *label : w->findChildren<CLabelDisplay *>())
        applyColours(label, text, background);
}

void name_edit_helper(CNameEditor *e, int ch, IMemAPI *api)
{
    if (!e || ch < 0)
        return;
    // Channels 100–104 become read-only. 105 and above return without any change.
    if (ch >= 100) {
        if (ch <= 104)
            e->setReadOnly(true);
        return;
    }
    QString address;
    QColor colour;
    // Inputs are green and outputs pink. Outputs restart their hex prefix per module: 70 gives
    // "06kNameMixModule…", 90 "02kNameMatrixModule…", 97 "01kNameStereoOutModule…". These prefixes
    // are lower-case hex, unlike the pop-up's upper case.
    if (ch < 64) {
        colour = QColor(0, 255, 0);
        address = QString::asprintf("%02x", ch) + QStringLiteral("kNameInputChannel/kNameShort");
    } else {
        colour = QColor(255, 165, 165);
        if (ch < 88)
            address = QString::asprintf("%02x", ch - 64) + QStringLiteral("kNameMixModule/kNameShort");
        else if (ch < 96)
            address = QString::asprintf("%02x", ch - 88) + QStringLiteral("kNameMatrixModule/kNameShort");
        else
            address = QString::asprintf("%02x", ch - 96) + QStringLiteral("kNameStereoOutModule/kNameShort");
    }
    e->setMaxLength(TNameObserver::kShortNameChars);
    QPalette palette = e->palette();
    palette.setColor(QPalette::Text, colour);
    e->setPalette(palette);

    // The observer is a child of the editor and is deleted with it. Each call makes another
    // observer.
    auto *observer = new TNameObserver(e, address, 0, TNameObserver::kShortNameChars);
    observer->setMemAPI(api);
    observer->setNamedAddress(address);
    // Return and acceptEdit write the short name, and abortEdit reloads it from memory. The
    // observer's name changes flow back into the editor text.
    QObject::connect(e, &QLineEdit::returnPressed, observer, &TNameObserver::setShortNameFromParent);
    QObject::connect(e, &CNameEditor::acceptEdit, observer, &TNameObserver::setShortNameFromParent);
    QObject::connect(e, &CNameEditor::abortEdit, observer, &TNameObserver::reloadValues);
    QObject::connect(observer, qOverload<const QString &>(&TNameObserver::nameChange), e, &CNameEditor::setText);
}

int connectMultiAddressGrid(CGrid *grid, IMemAPI::TSymbolQuery *q, TSymbolInfo *info, int n)
{
    if (!grid || !q || !info || n <= 0)
        return 0;
    int appended = 0;
    for (int k = 0; k < n; ++k) {
        const TSymbolInfo &block = info[k];
        for (int c = 0; c < block.channelCount; ++c)
            for (int p = 0; p < block.paramCount; ++p) {
                // A block of 2 channels and 3 parameters appends 6 addresses: channel 0 with
                // parameters +0…+2, then channel 1. Each address carries the block's offset and
                // altOffset.
                grid->appendAddress(q[k].element, short(q[k].param + p), short(c), block.offset, block.altOffset);
                ++appended;
            }
    }
    return appended;
}

} // namespace NSPatchCommon
