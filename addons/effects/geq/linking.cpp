// The graphic-equaliser linking dialog: its form and the run that links or unlinks a pair.
#include "effects/geq/linking.h"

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

namespace NSGEQEditor {

namespace {

// The element of the graphic equalisers, resolved by the first run with a memory API.
IMemAPI::TSymbolQuery s_geq[] = {{"kGEQ", -1, -1}, {nullptr, -1, -1}};

// Parameter numbers within the graphic-equaliser element. Reset Both passes them to
// MAPI_setIndParam for both units of the pair.
constexpr short kGEQOn = 1;
constexpr short kGEQFlat = 2;
constexpr short kGEQLimitType = 3;

// Makes a push button whose Qt parent owns and deletes it. It has no text yet; languageChange sets
// the text.
QPushButton *button(QWidget *parent, const char *name)
{
    auto *b = new QPushButton(parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

} // namespace

// Builds the form: four buttons in a grid inside one group box. Cancel rejects the dialog, and
// each of the three choices accepts it through its slot. languageChange runs before resize, so the
// minimum size hint already knows the button texts. init runs last, so the size it freezes is the
// final one.
Linking::Linking(QWidget *parent, const char *name, bool modal, Qt::WindowFlags flags) : QDialog(parent, flags)
{
    setObjectName(QLatin1String(name ? name : "Linking"));
    setModal(modal);
    QFont dialogFont = font();
    // Only the family is replaced, so the inherited point size and style stay.
    dialogFont.setFamily(QStringLiteral("Orvanta Dot Font 3"));
    setFont(dialogFont);

    LinkingLayout = new QGridLayout(this);
    LinkingLayout->setObjectName(QStringLiteral("LinkingLayout"));
    LinkingLayout->setContentsMargins(11, 11, 11, 11);
    LinkingLayout->setSpacing(6);
    groupBox1 = new QGroupBox(this);
    groupBox1->setObjectName(QStringLiteral("groupBox1"));
    cancel_button = button(groupBox1, "cancel_button");
    resetBoth_button = button(groupBox1, "resetBoth_button");
    right2left_button = button(groupBox1, "right2left_button");
    left2right_button = button(groupBox1, "left2right_button");
    auto *buttons = new QGridLayout(groupBox1);
    buttons->setContentsMargins(11, 11, 11, 11);
    buttons->setSpacing(6);
    buttons->setAlignment(Qt::AlignTop);
    buttons->addWidget(left2right_button, 0, 0);
    buttons->addWidget(right2left_button, 1, 0);
    buttons->addWidget(resetBoth_button, 2, 0);
    buttons->addWidget(cancel_button, 2, 2);
    // The spacer spans rows 1 and 2 of column 1, which pushes Cancel to the far side of row 2,
    // level with Reset Both.
    buttons->addItem(new QSpacerItem(71, 19, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 1, 2, 1);
    LinkingLayout->addWidget(groupBox1, 0, 0);

    languageChange();
    // 287 by 137 is the starting size; it grows to the minimum size hint when the texts need more
    // room.
    resize(QSize(287, 137).expandedTo(minimumSizeHint()));
    connect(cancel_button, &QPushButton::clicked, this, &QDialog::reject);
    connect(left2right_button, &QPushButton::clicked, this, &Linking::setLeft2Right);
    connect(right2left_button, &QPushButton::clicked, this, &Linking::setRight2Left);
    connect(resetBoth_button, &QPushButton::clicked, this, &Linking::setResetBoth);
    init();
}

// Clears any earlier choice and freezes the dialog at its current size, so the user cannot resize
// it.
void Linking::init()
{
    m_action = kNone;
    setFixedSize(size());
    LinkingLayout->setSizeConstraint(QLayout::SetFixedSize);
}

void Linking::languageChange()
{
    setWindowTitle(tr("GEQ LINKING"));
    groupBox1->setTitle(tr("Make Link?"));
    cancel_button->setText(tr("Cancel"));
    resetBoth_button->setText(tr("Reset Both"));
    // The texts keep %1 and %2 as placeholders for the pair's names, which EX_execute fills in;
    // "%2 -> %1" reads from the right unit to the left.
    right2left_button->setText(tr("%2 -> %1"));
    left2right_button->setText(tr("%1 -> %2"));
}

// Each choice slot stores its action before accept. So when exec returns Accepted, actionKind is
// already set for EX_execute to read.
void Linking::setLeft2Right()
{
    m_action = kLeft2Right;
    accept();
}

void Linking::setRight2Left()
{
    m_action = kRight2Left;
    accept();
}

void Linking::setResetBoth()
{
    m_action = kResetBoth;
    accept();
}

// Always modal, with a customised frame that asks only for the title and system-menu hints.
LinkingIEditorExtensions::LinkingIEditorExtensions(QWidget *parent, const char *name, Qt::WindowFlags flags)
    : Linking(parent, name, true,
              flags | Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
{
}

// The dialog names no owning add-on: it clears the out pointer and fails.
HRes LinkingIEditorExtensions::EX_module(IGenericEditorPluginInterface **addOn)
{
    if (addOn)
        *addOn = nullptr;
    return E_FAIL;
}

HRes LinkingIEditorExtensions::EX_execute()
{
    // exec and the question box run a nested event loop, during which the dialog may be deleted.
    // The guarded pointer is checked before acting and before deleteLater.
    const QPointer<LinkingIEditorExtensions> self(this);
    IMemAPI *api = m_api;
    if (api && NS_Utilities::mainThreadRunning()) {
        // The symbol table is shared static state. Only a run that still sees element −1
        // translates it; later runs reuse the element number.
        if (s_geq[0].element == -1)
            api->MAPI_translateSymbolicNames(s_geq);
        const short geq = s_geq[0].element;
        const int count = api->MAPI_getNumChannels(geq);
        // The whole property is checked: a large value must not wrap onto a unit.
        const int unit = m_channel;
        // Negative units and units at or past the equaliser count are rejected, so every later
        // call names an existing channel.
        if (unit >= 0 && unit < count) {
            // Clearing bit 0 gives the even unit of the pair. Unit 5 gives left 4 and right 5,
            // shown as GEQ5 and GEQ6.
            const int left = unit & ~1;
            const int right = left + 1;
            const QString leftName = QStringLiteral("GEQ%1").arg(left + 1);
            const QString rightName = QStringLiteral("GEQ%1").arg(left + 2);
            // The placeholders are replaced in the button text itself, so they are gone after this
            // run; the dialog is deleted at the end of the run.
            left2right_button->setText(left2right_button->text().arg(leftName, rightName));
            right2left_button->setText(right2left_button->text().arg(leftName, rightName));

            // Two notifiers on the link parameter named by m_address, one bound to each unit of
            // the pair. They are owned here and freed when the run ends.
            auto leftLink = std::make_unique<CSimpleNotifier>();
            auto rightLink = std::make_unique<CSimpleNotifier>();
            leftLink->setNamedAddress(m_address);
            rightLink->setNamedAddress(m_address);
            api->MAPI_assignServerChannel(leftLink.get(), left);
            api->MAPI_assignServerChannel(rightLink.get(), right);
            // Only the left unit's value decides whether the pair counts as linked; any non-zero
            // value does.
            const bool linked = leftLink->getValue() != 0;
            const QString message = tr("Break Link? (%1-%2)").arg(leftName, rightName);

            bool go = false;
            // A linked pair gets a Yes/No box, with No as both the default and the escape answer.
            // An unlinked pair runs this form modally.
            if (linked)
                go = NS_Utilities::userDialogs()->question(parentWidget(), tr("CONFIRMATION"), message,
                                                           QMessageBox::Yes | QMessageBox::No, QMessageBox::No,
                                                           QMessageBox::No)
                     == QMessageBox::Yes;
            else
                go = exec() == QDialog::Accepted;

            if (go && self) {
                // The link value is the 1-based pair number: left 4 gives (4 + 2) / 2 = 3, and
                // left 0 gives 1.
                const int pair = (left + 2) / 2;
                if (linked) {
                    // Unlinking writes 0 to both units and leaves the undo lists as they are.
                    leftLink->setValue(0);
                    rightLink->setValue(0);
                } else {
                    // Making a link empties the undo lists before any write.
                    api->MAPI_flushUndoBuffers();
                    // Writes one parameter to both units of the pair, with every dirty flag,
                    // posting the change.
                    auto write = [&](short param, int value) {
                        for (int u : {left, right})
                            api->MAPI_setIndParam(geq, param, short(u), value, api->MAPI_dirtyAllFlags(nullptr),
                                                  IMemAPI::kPostSend);
                    };
                    // The two copy directions write the same pair number to both units; they
                    // differ only in which unit is written first.
                    switch (actionKind()) {
                    case kLeft2Right:
                        leftLink->setValue(pair);
                        rightLink->setValue(pair);
                        break;
                    case kRight2Left:
                        rightLink->setValue(pair);
                        leftLink->setValue(pair);
                        break;
                    case kResetBoth:
                        // Reset Both writes flat on, limit type 0 and off to both units, and only
                        // then links them.
                        write(kGEQFlat, 1);
                        write(kGEQLimitType, 0);
                        write(kGEQOn, 0);
                        leftLink->setValue(pair);
                        rightLink->setValue(pair);
                        break;
                    default:
                        break;
                    }
                }
            }
        }
    }
    // Every run that reaches here and is not already destroyed schedules its own deletion, whether
    // or not anything was changed. S_OK comes back in every case.
    if (self)
        deleteLater();
    return S_OK;
}

} // namespace NSGEQEditor
