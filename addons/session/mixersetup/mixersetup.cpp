// The mixer setup dialog's form and its reading and writing of the console's mixer settings.
#include "mixersetup/mixersetup.h"

#include "memapi/csimplenotifier.h"
#include "memapi/imemapi.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

namespace NSMixerSetup {

namespace {

// The parameters the dialog edits, resolved once per process.
enum Table { kPairMode, kPanMono, kPanPair, kSurrBusGroup, kSurroundMode, kCenterBus, kMixType, kHeadAmpPort };

// Queries in Table order, one per parameter. Each element and param stays -1 until
// MAPI_translateSymbolicNames resolves it, and the null entry ends the list. Because the array is
// static, it is resolved once per process and later dialogs reuse the result.
IMemAPI::TSymbolQuery s_names[] = {
    {"kSetupPairMode/kPairMode", -1, -1},
    {"kSetupPanNominal/kPanNominal", -1, -1},
    {"kSetupPanNominal/kPanNominalForSt", -1, -1},
    {"kSetupSurrBusGroup/kSurrBusGroup", -1, -1},
    {"kSceneSurroundMode/kSurroundMode", -1, -1},
    {"kSceneCenterBusControl/kCenterBusControl", -1, -1},
    {"kMixType/kMixTypeFix", -1, -1},
    {"kSetupXR412/kXR412Port", -1, -1},
    {nullptr, -1, -1},
};

// The notifiers on the settings of channel 0; the bus types have one per mix channel.
const char *const kWatched[] = {
    "00kSetupPairMode/kPairMode",         "00kSetupPanNominal/kPanNominal",
    "00kSetupPanNominal/kPanNominalForSt", "00kSetupSurrBusGroup/kSurrBusGroup",
    "00kSceneSurroundMode/kSurroundMode", "00kSceneCenterBusControl/kCenterBusControl",
};
// Twelve bus pairs of two channels each; every channel gets its own mix type notifier.
constexpr int kMixChannels = 24;
constexpr int kRefreshDelayMs = 100;

// Whether the pair starting at mix channel `channel` is taken by the surround buses.
bool isSurroundBus(int mode, int groupStart, int channel)
{
    // Surround mode 0 (stereo) takes no buses, and no channel below the group's first channel is
    // taken.
    if (mode == 0 || channel < groupStart)
        return false;
    // The offset of the last taken channel from groupStart: mode 1 takes 4 channels, mode 2 takes
    // 6, mode 3 takes 8, and any other mode takes 10. Example: mode 2 with groupStart 8 takes
    // channels 8 to 13, so the pairs starting at 8, 10 and 12 (MIX 9/10 to 13/14) are surround
    // buses.
    const int last = mode == 1 ? 3 : mode == 2 ? 5 : mode == 3 ? 7 : 9;
    return channel <= groupStart + last;
}

} // namespace

// Item 0 of every head amp box, standing for the stored port value 0.
const char MixerSetup::kNotConnected[] = "  -----   ";

// Builds a group box of radio buttons and stores its QButtonGroup in groups[table]. Ids count from
// 0 in list order, so a checked id is the parameter value itself. A buttonWidth of 0 stacks the
// buttons 24 pixels apart; otherwise they sit side by side, buttonWidth apart. table must be below
// 6, the size of groups.
QGroupBox *MixerSetup::radioGroup(QWidget *parent, const char *name, const QRect &geometry, int table,
                                  std::initializer_list<const char *> buttons, int buttonWidth)
{
    const bool vertical = buttonWidth == 0;
    auto *box = new QGroupBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setGeometry(geometry);
    // Parented to the box, which deletes it. QButtonGroup is exclusive by default, so at most one
    // button per group is checked.
    groups[table] = new QButtonGroup(box);
    int id = 0;
    for (const char *buttonName : buttons) {
        auto *radio = new QRadioButton(box);
        radio->setObjectName(QString::fromLatin1(buttonName));
        if (vertical)
            radio->setGeometry(8, 20 + id * 24, geometry.width() - 16, 22);
        else
            radio->setGeometry(8 + id * buttonWidth, 22, buttonWidth - 4, 22);
        groups[table]->addButton(radio, id++);
    }
    return box;
}

MixerSetup::MixerSetup(QWidget *parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    setObjectName(QStringLiteral("MixerSetup"));
    pair_mode_group = radioGroup(this, "pair_mode_group", QRect(10, 6, 384, 50), kPairMode,
                                 {"pair_mode_hor", "pair_mode_ver"}, 120);

    groupBox2 = new QGroupBox(this);
    groupBox2->setObjectName(QStringLiteral("groupBox2"));
    groupBox2->setGeometry(10, 60, 384, 80);
    mono_nominal_pos_group = radioGroup(groupBox2, "mono_nominal_pos_group", QRect(8, 20, 180, 52), kPanMono,
                                        {"pan_nominal_pos_mono_center", "pan_nominal_pos_mono_lr"}, 82);
    pair_nominal_pos_group = radioGroup(groupBox2, "pair_nominal_pos_group", QRect(196, 20, 180, 52), kPanPair,
                                        {"pan_nominal_pos_pair_center", "pan_nominal_pos_pair_lr"}, 82);

    groupBox3 = new QGroupBox(this);
    groupBox3->setObjectName(QStringLiteral("groupBox3"));
    groupBox3->setGeometry(10, 144, 384, 262);
    // Pairs fill two columns row by row, 26 pixels apart. Example: pair 5 is MIX 11/12, gets the
    // suffix "11_12", and is placed at x 194, y 22 + 2 * 26 = 74.
    for (int pair = 0; pair < kBusPairs; ++pair) {
        const int first = 2 * pair + 1;
        const QString suffix = QStringLiteral("%1_%2").arg(first).arg(first + 1);
        const int x = (pair % 2) ? 194 : 8;
        const int y = 22 + (pair / 2) * 26;
        lbl_mix[pair] = new QLabel(groupBox3);
        lbl_mix[pair]->setObjectName(QStringLiteral("lbl_mix_") + suffix);
        lbl_mix[pair]->setGeometry(x, y, 70, 24);
        cb_mix[pair] = new QComboBox(groupBox3);
        cb_mix[pair]->setObjectName(QStringLiteral("cb_mix") + suffix);
        cb_mix[pair]->setMinimumWidth(99);
        cb_mix[pair]->setGeometry(x + 72, y, 108, 24);
    }
    surround_bus_range_group = radioGroup(groupBox3, "surround_bus_range_group", QRect(8, 182, 180, 72),
                                          kSurrBusGroup, {"surround_bus_range_rb1", "surround_bus_range_rb2"}, 0);
    stereob_group = radioGroup(groupBox3, "stereob_group", QRect(194, 182, 180, 72), kCenterBus,
                               {"stereo_b_rb1", "stereo_b_rb2"}, 0);

    surround_mode_group = radioGroup(this, "surround_mode_group", QRect(10, 410, 384, 50), kSurroundMode,
                                     {"surround_mode_rb1", "surround_mode_rb2", "surround_mode_rb3",
                                      "surround_mode_rb4"},
                                     90);

    gbox_ExtHA = new QGroupBox(this);
    gbox_ExtHA->setObjectName(QStringLiteral("gbox_ExtHA"));
    gbox_ExtHA->setGeometry(10, 464, 384, 126);
    // Eight head amps in four rows of two, laid out like the bus pairs.
    for (int i = 0; i < kHeadAmps; ++i) {
        const int x = (i % 2) ? 194 : 8;
        const int y = 20 + (i / 2) * 26;
        lbl_HA_port[i] = new QLabel(gbox_ExtHA);
        lbl_HA_port[i]->setObjectName(QStringLiteral("lbl_HA_port%1").arg(i + 1));
        lbl_HA_port[i]->setGeometry(x, y, 60, 24);
        cb_HA_port[i] = new QComboBox(gbox_ExtHA);
        cb_HA_port[i]->setObjectName(QStringLiteral("cb_HA_port%1").arg(i + 1));
        cb_HA_port[i]->setGeometry(x + 62, y, 115, 24);
    }
    // Each box has its own slot because the slots carry the box index; activated passes the chosen
    // item index.
    connect(cb_HA_port[0], &QComboBox::activated, this, &MixerSetup::HA_port1_slot);
    connect(cb_HA_port[1], &QComboBox::activated, this, &MixerSetup::HA_port2_Slot);
    connect(cb_HA_port[2], &QComboBox::activated, this, &MixerSetup::HA_port3_slot);
    connect(cb_HA_port[3], &QComboBox::activated, this, &MixerSetup::HA_port4_slot);
    connect(cb_HA_port[4], &QComboBox::activated, this, &MixerSetup::HA_port5_slot);
    connect(cb_HA_port[5], &QComboBox::activated, this, &MixerSetup::HA_port6_slot);
    connect(cb_HA_port[6], &QComboBox::activated, this, &MixerSetup::HA_port7_slot);
    connect(cb_HA_port[7], &QComboBox::activated, this, &MixerSetup::HA_port8_slot);

    frame88 = new QFrame(this);
    frame88->setObjectName(QStringLiteral("frame88"));
    frame88->setGeometry(10, 594, 384, 34);
    buttonOk = new QPushButton(frame88);
    buttonOk->setObjectName(QStringLiteral("buttonOk"));
    buttonOk->setGeometry(196, 3, 88, 28);
    buttonOk->setDefault(true);
    buttonCancel = new QPushButton(frame88);
    buttonCancel->setObjectName(QStringLiteral("buttonCancel"));
    buttonCancel->setGeometry(290, 3, 88, 28);
    connect(buttonOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(buttonCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Must follow the widget creation, because it sets its texts through the members and groups
    // made above.
    languageChange();
    resize(QSize(404, 630).expandedTo(minimumSizeHint()));
}

void MixerSetup::languageChange()
{
    setWindowTitle(tr("Mixer Setup"));
    // Sets the texts by button id. Each list must follow the button order given to radioGroup and
    // have no more entries than the group has buttons.
    const auto texts = [](QButtonGroup *group, std::initializer_list<QString> list) {
        int id = 0;
        for (const QString &text : list)
            group->button(id++)->setText(text);
    };
    pair_mode_group->setTitle(tr("Pair Mode:"));
    texts(groups[kPairMode], {tr("Horizontal"), tr("Vertical")});
    groupBox2->setTitle(tr("Pan Nominal Position:"));
    mono_nominal_pos_group->setTitle(tr("Mono:"));
    texts(groups[kPanMono], {tr("Center"), tr("L<-->R")});
    pair_nominal_pos_group->setTitle(tr("Pair:"));
    texts(groups[kPanPair], {tr("Center"), tr("L<-->R")});
    groupBox3->setTitle(tr("Bus Setup:"));
    for (int pair = 0; pair < kBusPairs; ++pair)
        lbl_mix[pair]->setText(tr("MIX %1/%2").arg(2 * pair + 1).arg(2 * pair + 2));
    surround_bus_range_group->setTitle(tr("Surround Bus Allocation:"));
    texts(groups[kSurrBusGroup], {tr("MIX 1-8"), tr("MIX 9-16")});
    stereob_group->setTitle(tr("Stereo B:"));
    texts(groups[kCenterBus], {tr("Stereo Bus"), tr("Center Bus")});
    surround_mode_group->setTitle(tr("Surround Mode:"));
    texts(groups[kSurroundMode], {tr("Stereo"), tr("3-1"), tr("5.1"), tr("6.1")});
    gbox_ExtHA->setTitle(tr("External HA:"));
    for (int i = 0; i < kHeadAmps; ++i)
        lbl_HA_port[i]->setText(tr("ID #%1").arg(i + 1));
    buttonOk->setText(tr("&OK"));
    buttonCancel->setText(tr("&Cancel"));
}

void MixerSetup::postInitialize(IMemAPI &api)
{
    // Binds only the first memory given; later calls return at once, so the notifiers are not
    // created twice.
    if (m_api)
        return;
    m_api = &api;
    // Resolves the names only while the first entry is still unresolved, which happens once per
    // process.
    if (s_names[0].element == -1)
        api.MAPI_translateSymbolicNames(s_names);
    // Every notifier on these addresses and on the mix types calls handle_consoleChanges, which
    // only schedules a refresh.
    for (const char *address : kWatched)
        CSimpleNotifier::Create(api, this, QString::fromLatin1(address), 0, SLOT(handle_consoleChanges(int)));
    for (int channel = 0; channel < kMixChannels; ++channel)
        CSimpleNotifier::Create(api, this, QStringLiteral("FEkMixType/kMixTypeFix"), channel,
                                SLOT(handle_consoleChanges(int)));
}

int MixerSetup::value(int table, int channel) const
{
    // Reads a Table entry's parameter for one channel. It needs postInitialize to have bound m_api
    // and resolved s_names.
    return m_api->MAPI_getIndParam(s_names[table].element, s_names[table].param, short(channel), false);
}

void MixerSetup::send(int table, int channel, int v)
{
    // Writes with all dirty flags and kPostSend, using the same table and channel scheme as value.
    m_api->MAPI_setIndParam(s_names[table].element, s_names[table].param, short(channel), v,
                            m_api->MAPI_dirtyAllFlags(), IMemAPI::kPostSend);
}

void MixerSetup::handle_consoleChanges(int)
{
    // Only the first notification since the last refresh starts the timer; the rest only add to
    // the count. Example: 30 changes within 100 ms give a single recalc_ui.
    if (m_pending++ == 0)
        QTimer::singleShot(kRefreshDelayMs, this, &MixerSetup::recalc_ui);
}

void MixerSetup::recalc_ui()
{
    // Clears the count before refreshing, so a notification arriving after this point starts a new
    // timer.
    if (m_pending > 0) {
        m_pending = 0;
        doRecalc_ui(false);
    }
}

// With toConsole false, the memory is read into the widgets. With toConsole true, the widgets are
// written to the memory: the radio groups first, then the bus types, then the head amps.
void MixerSetup::doRecalc_ui(bool toConsole)
{
    if (!m_api)
        return;
    // The six radio tables, kPairMode to kCenterBus, all on channel 0. A stored value with no
    // matching button id leaves its group unchanged.
    for (int table = kPairMode; table <= kCenterBus; ++table) {
        if (toConsole) {
            send(table, 0, groups[table]->checkedId());
        } else if (QAbstractButton *button = groups[table]->button(value(table, 0))) {
            button->setChecked(true);
        }
    }
    // Read after the radio groups are written, so on OK the bus skipping follows the values just
    // sent. For example, "MIX 9-16" (id 1) moves the surround group to channel 8.
    const int groupStart = value(kSurrBusGroup, 0) != 0 ? 8 : 0;
    const int mode = value(kSurroundMode, 0);
    for (int pair = 0; pair < kBusPairs; ++pair) {
        const int channel = 2 * pair;
        QComboBox *box = cb_mix[pair];
        const bool surround = isSurroundBus(mode, groupStart, channel);
        if (toConsole) {
            // Only a pair that is a bus of its own both as shown and under the surround settings just
            // written: a box shown as "SURROUND" holds no mix type, and the surround buses' types are
            // the memory's to set.
            if (!m_shownSurround[pair] && !surround)
                send(kMixType, channel, box->currentIndex());
            continue;
        }
        // Kept for the next write, which skips pairs shown as "SURROUND".
        m_shownSurround[pair] = surround;
        box->clear();
        if (surround)
            box->addItem(tr("SURROUND"));
        else
            box->addItems({tr("VARI"), tr("FIXED")});
        // Item 0 "VARI" and item 1 "FIXED" stand for the mix type values 0 and 1; a surround pair
        // shows its single item.
        box->setCurrentIndex(surround ? 0 : value(kMixType, channel));
        box->setEnabled(!surround);
    }
    for (int i = 0; i < kHeadAmps; ++i) {
        QComboBox *box = cb_HA_port[i];
        if (toConsole) {
            send(kHeadAmpPort, i, box->currentIndex());
            continue;
        }
        // Item 0 is kNotConnected, followed by two items per card slot, so the item index is the
        // stored port value. Example: index 3 is "SLOT2 1-8".
        box->clear();
        box->addItem(QString::fromLatin1(kNotConnected));
        for (int slot = 1; slot <= 4; ++slot) {
            box->addItem(tr("SLOT%1 1-8").arg(slot));
            box->addItem(tr("SLOT%1 9-16").arg(slot));
        }
        box->setCurrentIndex(value(kHeadAmpPort, i));
    }
}

void MixerSetup::execute()
{
    // exec runs an event loop in which the dialog can be deleted. The QPointer turns null then, so
    // nothing below touches a deleted object.
    QPointer<MixerSetup> self(this);
    if (m_api) {
        doRecalc_ui(false);
        const int result = exec();
        // Writes only on OK; Cancel or closing the window leaves the memory untouched.
        if (self && result == QDialog::Accepted)
            doRecalc_ui(true);
    }
    // The dialog discards itself after each run, also when no memory was bound and nothing was
    // shown.
    if (self)
        deleteLater();
}

bool MixerSetup::HA_port_isNoAssign(int index) const
{
    return cb_HA_port[index]->currentIndex() == 0;
}

// Compares with every other head amp box; the first one showing the same item resets this box to
// item 0. Example: ID #1 is on item 1 "SLOT1 1-8"; the user chooses item 1 for ID #3, and ID #3
// goes back to "not connected".
void MixerSetup::HA_port_chenged(int index, int value)
{
    for (int other = 0; other < kHeadAmps; ++other)
        if (other != index && cb_HA_port[other]->currentIndex() == value) {
            cb_HA_port[index]->setCurrentIndex(0);
            return;
        }
}

// One slot per head amp box. Choosing item 0 skips the check, so any number of head amps may be
// unconnected.
#define KALO_HEAD_AMP_SLOT(name, index)                                                                          \
    void MixerSetup::name(int value)                                                                             \
    {                                                                                                            \
        if (!HA_port_isNoAssign(index))                                                                          \
            HA_port_chenged(index, value);                                                                       \
    }
KALO_HEAD_AMP_SLOT(HA_port1_slot, 0)
KALO_HEAD_AMP_SLOT(HA_port2_Slot, 1)
KALO_HEAD_AMP_SLOT(HA_port3_slot, 2)
KALO_HEAD_AMP_SLOT(HA_port4_slot, 3)
KALO_HEAD_AMP_SLOT(HA_port5_slot, 4)
KALO_HEAD_AMP_SLOT(HA_port6_slot, 5)
KALO_HEAD_AMP_SLOT(HA_port7_slot, 6)
KALO_HEAD_AMP_SLOT(HA_port8_slot, 7)
#undef KALO_HEAD_AMP_SLOT

MixerSetupIEditorExtensions::MixerSetupIEditorExtensions(QWidget *parent)
    : MixerSetup(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
{
    setModal(true);
    // Fixed at the size the form's constructor gave it.
    setFixedSize(size());
}

HRes MixerSetupIEditorExtensions::EX_postInitialize(IMemAPI *api)
{
    // Without a memory nothing is bound, and EX_execute only discards the dialog.
    if (api)
        postInitialize(*api);
    return S_OK;
}

HRes MixerSetupIEditorExtensions::EX_execute()
{
    execute();
    return S_OK;
}

HRes MixerSetupIEditorExtensions::EX_module(IGenericEditorPluginInterface **addOn)
{
    if (addOn)
        *addOn = nullptr;
    return E_FAIL;
}

} // namespace NSMixerSetup
