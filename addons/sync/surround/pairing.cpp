// The pairing dialog.
#include "pairing.h"

#include "memapi/csimplenotifier.h"
#include "memapi/imemapi.h"
#include "utilities/iuserdialogs.h"
#include "utilities/utilities.h"

#include <QtCore/QPointer>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpacerItem>

#include <memory>

namespace NSSurroundAddOn {

namespace {

// MAPI_getIndParam reads this parameter with the block index c / 48, so channel 97 reads block 2
// and channel 47 reads block 0.
constexpr short kSetupPairMode = 142; // kSetupPairMode/kPairMode, one channel per block of 48
// The table id under which MAPI_getDisplayStringForValue looks up both channel names.
constexpr int kChannelNameTable = 23;

} // namespace

// Builds the form with no channel data: the object name falls back to "Pairing" when none is
// given, and the three action buttons stack in column 0 while Cancel sits at row 2, column 2,
// beyond a spacer.
Pairing::Pairing(QWidget *parent, const char *name, Qt::WindowFlags flags) : QDialog(parent, flags)
{
    setObjectName(name ? QString::fromLatin1(name) : QString::fromLatin1("Pairing"));
    setModal(true);
    QFont dialogFont = font();
    dialogFont.setFamily(QString::fromLatin1("Orvanta Dot Font 3"));
    setFont(dialogFont);

    PairingLayout = new QGridLayout(this);
    PairingLayout->setObjectName(QString::fromLatin1("PairingLayout"));
    PairingLayout->setContentsMargins(11, 11, 11, 11);
    PairingLayout->setSpacing(6);

    groupBox1 = new QGroupBox(this);
    groupBox1->setObjectName(QString::fromLatin1("groupBox1"));
    auto *inner = new QGridLayout(groupBox1);
    inner->setContentsMargins(11, 11, 11, 11);
    inner->setSpacing(6);
    inner->setAlignment(Qt::AlignTop);
    left2right_button = new QPushButton(groupBox1);
    left2right_button->setObjectName(QString::fromLatin1("left2right_button"));
    inner->addWidget(left2right_button, 0, 0);
    right2left_button = new QPushButton(groupBox1);
    right2left_button->setObjectName(QString::fromLatin1("right2left_button"));
    inner->addWidget(right2left_button, 1, 0);
    resetBoth_button = new QPushButton(groupBox1);
    resetBoth_button->setObjectName(QString::fromLatin1("resetBoth_button"));
    inner->addWidget(resetBoth_button, 2, 0);
    cancel_button = new QPushButton(groupBox1);
    cancel_button->setObjectName(QString::fromLatin1("cancel_button"));
    inner->addWidget(cancel_button, 2, 2);
    inner->addItem(new QSpacerItem(71, 19, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 1, 2, 1);
    PairingLayout->addWidget(groupBox1, 0, 0);

    // The texts are set before the size is fixed so that minimumSizeHint accounts for them; the
    // dialog is 287 by 137 unless the hint needs more.
    languageChange();
    setFixedSize(QSize(287, 137).expandedTo(minimumSizeHint()));
    connect(left2right_button, &QPushButton::clicked, this, &Pairing::setLeft2Right);
    connect(right2left_button, &QPushButton::clicked, this, &Pairing::setRight2Left);
    connect(resetBoth_button, &QPushButton::clicked, this, &Pairing::setResetBoth);
    connect(cancel_button, &QPushButton::clicked, this, &QDialog::reject);
    // Tabbing starts at Cancel, then goes down the three action buttons.
    setTabOrder(cancel_button, left2right_button);
    setTabOrder(left2right_button, right2left_button);
    setTabOrder(right2left_button, resetBoth_button);
}

// Sets the button texts with %1 and %2 placeholders, which EX_execute fills with the two channel
// names. The right-to-left text swaps them, so it reads as the second name followed by the first.
void Pairing::languageChange()
{
    setWindowTitle(tr("CHANNEL PAIRING"));
    groupBox1->setTitle(tr("Make Pair?"));
    left2right_button->setText(tr("%1 -> %2"));
    right2left_button->setText(tr("%2 -> %1"));
    resetBoth_button->setText(tr("Reset Both"));
    cancel_button->setText(tr("Cancel"));
}

// Each choice slot records its action, then accepts. EX_execute acts only on an Accepted result,
// and a cancelled dialog leaves m_action at kNone.
void Pairing::setLeft2Right()
{
    m_action = kLeft2Right;
    accept();
}

void Pairing::setRight2Left()
{
    m_action = kRight2Left;
    accept();
}

void Pairing::setResetBoth()
{
    m_action = kResetBoth;
    accept();
}

PairingIEditorExtensions::PairingIEditorExtensions(QWidget *parent, const char *name, Qt::WindowFlags flags)
    : Pairing(parent, name,
              flags | Qt::CustomizeWindowHint | Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
{
}

// Reports no owning add-on: clears the output when one is given and fails.
HRes PairingIEditorExtensions::EX_module(IGenericEditorPluginInterface **addOn)
{
    if (addOn)
        *addOn = nullptr;
    return E_FAIL;
}

HRes PairingIEditorExtensions::EX_execute()
{
    // exec() and the question box run nested event loops in which the dialog may be deleted. Self
    // is checked before the choice is used and before deleteLater.
    QPointer<PairingIEditorExtensions> self(this);
    IMemAPI *api = m_api;
    // Only the low 16 bits of the channel property are used, as a signed short.
    const auto c = std::int16_t(m_channel & 0xFFFF);
    // Without the main thread or a bound API nothing is asked, and the dialog is still deleted.
    if (NS_Utilities::mainThreadRunning() && api) {
        // This notifier only tests whether the pair address connects for channel c; if it does
        // not, the user is never asked.
        CSimpleNotifier probe;
        probe.setNamedAddress(m_pairAddress);
        api->MAPI_assignServerChannel(&probe, c);
        if (probe.isConnected()) {
            const bool pairMode = api->MAPI_getIndParam(kSetupPairMode, 0, short(c / 48), false) == 1;
            // The pair is the two channels that differ only in bit 0: for c = 5 it is 4 and 5, and
            // for c = 4 it is also 4 and 5.
            const int even = c & ~1;
            const int odd = even + 1;
            const int offset = m_chNameTableOffs;
            QString first;
            QString second;
            // Names are looked up at the offset plus each channel. For example, with an offset of
            // 10 and c = 5, the lookups are at 14 and 15.
            api->MAPI_getDisplayStringForValue(short(offset + even), kChannelNameTable, &first, nullptr,
                                               offset + even, pairMode, 0, 0);
            api->MAPI_getDisplayStringForValue(short(offset + odd), kChannelNameTable, &second, nullptr,
                                               offset + odd, pairMode, 0, 0);
            left2right_button->setText(left2right_button->text().arg(first, second));
            right2left_button->setText(right2left_button->text().arg(first, second));

            // Both notifiers are bound before anything is asked; they go with this scope.
            auto a = std::make_unique<CSimpleNotifier>();
            auto b = std::make_unique<CSimpleNotifier>();
            a->setNamedAddress(m_pairAddress);
            b->setNamedAddress(m_pairAddress);
            // Notifier a watches c and b watches its partner: c = 5 gives 4, c = 4 gives 5.
            api->MAPI_assignServerChannel(a.get(), c);
            api->MAPI_assignServerChannel(b.get(), (c & 1) ? c - 1 : c + 1);
            // The pair state comes from c's notifier alone, and the value 1 means paired.
            const bool paired = a->getValue() == 1;
            bool go = false;
            // An existing pair only offers to break it, defaulting to No; otherwise the form asks
            // how to make the pair.
            if (paired) {
                go = NS_Utilities::userDialogs()->question(parentWidget(), tr("CONFIRMATION"),
                                                           tr("Break Pair? (%1-%2)").arg(first, second),
                                                           QMessageBox::Yes | QMessageBox::No, QMessageBox::No,
                                                           QMessageBox::No)
                     == QMessageBox::Yes;
            } else {
                go = exec() == QDialog::Accepted;
            }
            // Nothing changes unless the user confirmed, the dialog still exists and the partner's
            // notifier connected.
            if (go && self && b->isConnected()) {
                // The notifiers' channels are mapped back to even and odd, whichever of the two c
                // was.
                const bool aEven = (c & 1) == 0;
                const short evenChannel = aEven ? a->channel : b->channel;
                const short oddChannel = aEven ? b->channel : a->channel;
                const int kind = actionKind();
                // Right-to-left copies odd onto even. Left-to-right and reset both copy even onto
                // odd, as does a break, where no choice was made and the kind stays kNone.
                const short source = kind == kRight2Left ? oddChannel : evenChannel;
                const short destination = kind == kRight2Left ? evenChannel : oddChannel;
                const short element = a->element;
                // Breaking clears both pair flags before the break call.
                if (paired) {
                    a->setValue(0);
                    b->setValue(0);
                    api->MAPI_pairBreak(element, source, destination);
                } else if (api->MAPI_pairCopy(element, source, destination, kind == kResetBoth) == S_OK) {
                    // The channels count as paired only once the copy made them alike.
                    a->setValue(1);
                    // The partner is marked too, and the undo buffers are flushed only after a
                    // copy that returned S_OK.
                    b->setValue(1);
                    api->MAPI_flushUndoBuffers();
                }
            }
        }
    }
    // Every path returns S_OK; deletion is skipped only when the dialog is already gone.
    if (self)
        deleteLater();
    return S_OK;
}

} // namespace NSSurroundAddOn
