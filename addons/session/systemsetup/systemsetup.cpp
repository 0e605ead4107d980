// SystemSetup: the system setup dialog's form, its port boxes and its preferences.
#include "systemsetup/systemsetup.h"

#include "memapi/csimplenotifier.h"
#include "memapi/iclientservices.h"
#include "memapi/imemapi.h"
#include "memapi/iprefsquery.h"
#include "memapi/tmidiproxyinout.h"
#include "transport/imidiportaccessor.h"
#include "transport/tmiditransport.h"
#include "utilities/iuserdialogs.h"
#include "utilities/usersettings.h"
#include "utilities/utilities.h"

#include <QtCore/QSettings>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSizeGrip>
#include <QtWidgets/QVBoxLayout>

namespace NSSystemSetup {

namespace {

// addItem stores its data under Qt::UserRole, so the port identity given to addItem is what
// kPortRole reads back.
constexpr int kPortRole = Qt::UserRole;      // QUuid of the port an item stands for
// Holds the name as the host lists it, markers included, which is what getPrefsFromUI stores; the
// shown text has the marker removed.
constexpr int kPortNameRole = Qt::UserRole + 1; // its name as listed

// The answer of the only add-on that could offer fast synchronisation (none of ours does).
const QUuid kFastSyncInterface = QUuid::fromString(QStringLiteral("{A66A9A88-F9E5-4454-8930-CEB67809D75D}"));
// The address watched by the notifiers that postInitialize makes.
const QString kPreferenceAddress = QStringLiteral("FEkSetupPreference/kPreference");
constexpr int kConfirmationChannels[] = {9, 10, 11, 12};
constexpr int kFixedHeight = 360;
constexpr int kInitialWidth = 386;

// Strips the marker of the box's direction: "<[Out]>Synth" becomes "Synth" in the output box,
// while the input box removes only "<[Inp]>".
QString shownName(const QString &name, bool output)
{
    QString shown = name;
    shown.remove(output ? QStringLiteral("<[Out]>") : QStringLiteral("<[Inp]>"));
    return shown;
}

// The port object's name texts are "<host number>;<name>"; the host number changes when the ports
// are numbered again, so only the name is shown and stored.
QString portNameOf(const QString &text)
{
    // Examples: "3;Synth" gives "Synth"; ";Synth" (split 0) and "A;Synth" (no number before the
    // semicolon) come back whole, as does text without a semicolon.
    const qsizetype split = text.indexOf(u';');
    bool number = false;
    if (split > 0)
        text.left(split).toUInt(&number);
    return number ? text.mid(split + 1) : text;
}

int boxValue(const QCheckBox *box)
{
    // A partially checked box counts as 1.
    return box->checkState() == Qt::Unchecked ? 0 : 1;
}

void setBox(QCheckBox *box, const QVariant &value)
{
    // A value that converts to a non-zero int checks the box; an invalid variant converts to 0 and
    // clears it.
    box->setChecked(value.toInt() != 0);
}

QGroupBox *group(QWidget *parent, const char *name)
{
    auto *box = new QGroupBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

QCheckBox *check(QWidget *parent, const char *name)
{
    auto *box = new QCheckBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

} // namespace

SystemSetup::SystemSetup(QWidget *parent, Qt::WindowFlags flags) : QDialog(parent, flags)
{
    setObjectName(QStringLiteral("SystemSetup"));
    setModal(true);
    setSizeGripEnabled(true);

    textLabel2 = new QLabel(this);
    textLabel2->setObjectName(QStringLiteral("textLabel2"));
    combobox_inp_item = new QComboBox(this);
    combobox_inp_item->setObjectName(QStringLiteral("combobox_inp_item"));
    textLabel2_2 = new QLabel(this);
    textLabel2_2->setObjectName(QStringLiteral("textLabel2_2"));
    combobox_iout_tem = new QComboBox(this);
    combobox_iout_tem->setObjectName(QStringLiteral("combobox_iout_tem"));

    console_device_id = group(this, "console_device_id");
    // Button ids 0 to 7 match the radio index, so checkedId and the stored device id are 0-based
    // while languageChange labels the buttons 1 to 8.
    m_deviceIds = new QButtonGroup(console_device_id);
    auto *ids = new QHBoxLayout(console_device_id);
    for (int i = 0; i < 8; ++i) {
        radio[i] = new QRadioButton(console_device_id);
        radio[i]->setObjectName(QStringLiteral("radio_%1").arg(i + 1));
        m_deviceIds->addButton(radio[i], i);
        ids->addWidget(radio[i]);
    }
    // This stays the choice until execute loads a stored id that has a button.
    radio[0]->setChecked(true);

    ChannelSelect = group(this, "ChannelSelect");
    cs_pc2console = check(ChannelSelect, "cs_pc2console");
    cs_console2pc = check(ChannelSelect, "cs_console2pc");
    // Defaults that show until execute reads the preferences, and that remain when there are none.
    cs_console2pc->setChecked(true);
    auto *channelLayout = new QVBoxLayout(ChannelSelect);
    channelLayout->addWidget(cs_pc2console);
    channelLayout->addWidget(cs_console2pc);

    buttonGroup5 = group(this, "buttonGroup5");
    sync_fast_mode = check(buttonGroup5, "sync_fast_mode");
    (new QVBoxLayout(buttonGroup5))->addWidget(sync_fast_mode);

    ss_wc_group = group(this, "ss_wc_group");
    window_control_from_console = check(ss_wc_group, "window_control_from_console");
    (new QVBoxLayout(ss_wc_group))->addWidget(window_control_from_console);

    buttonGroup11 = group(this, "buttonGroup11");
    auto *slotGrid = new QGridLayout(buttonGroup11);
    for (int i = 0; i < 4; ++i) {
        item_plug_slot[i] = check(buttonGroup11, QStringLiteral("item_plug_slot%1").arg(i + 1).toLatin1().constData());
        // Slots fill column by column: i 0 and 1 go to rows 0 and 1 of column 0, and i 2 and 3 to
        // the same rows of column 1.
        slotGrid->addWidget(item_plug_slot[i], i % 2, i / 2);
    }

    Confirmation = group(this, "Confirmation");
    confirmation_store = check(Confirmation, "confirmation_store");
    confirmation_recall = check(Confirmation, "confirmation_recall");
    confirmation_patch = check(Confirmation, "confirmation_patch");
    confirmation_patch->setChecked(true);
    confirmation_patch_steal = check(Confirmation, "confirmation_patch_steal");
    auto *confirmations = new QVBoxLayout(Confirmation);
    for (QCheckBox *box : {confirmation_store, confirmation_recall, confirmation_patch, confirmation_patch_steal})
        confirmations->addWidget(box);

    buttonHelp = new QPushButton(this);
    buttonHelp->setObjectName(QStringLiteral("buttonHelp"));
    buttonHelp->setAutoDefault(false);
    buttonSetDefault = new QPushButton(this);
    buttonSetDefault->setObjectName(QStringLiteral("buttonSetDefault"));
    buttonSetDefault->setAutoDefault(false);
    buttonOk = new QPushButton(this);
    buttonOk->setObjectName(QStringLiteral("buttonOk"));
    // OK is the only default button; the other buttons turn autoDefault off so Enter goes to OK
    // rather than to a focused button.
    buttonOk->setDefault(true);
    buttonCancel = new QPushButton(this);
    buttonCancel->setObjectName(QStringLiteral("buttonCancel"));
    buttonCancel->setAutoDefault(false);

    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("SystemSetupLayout"));
    grid->addWidget(textLabel2, 0, 0);
    grid->addWidget(combobox_inp_item, 0, 1, 1, 3);
    grid->addWidget(textLabel2_2, 1, 0);
    grid->addWidget(combobox_iout_tem, 1, 1, 1, 3);
    grid->addWidget(console_device_id, 2, 0, 1, 4);
    grid->addWidget(ChannelSelect, 3, 0, 1, 2);
    grid->addWidget(buttonGroup5, 4, 0, 1, 2);
    // Confirmation spans rows 3 and 4 in column 3, beside the channel and fast sync groups.
    grid->addWidget(Confirmation, 3, 3, 2, 1);
    grid->addWidget(buttonGroup11, 5, 0, 2, 3);
    grid->addWidget(ss_wc_group, 5, 3);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(buttonHelp);
    buttons->addWidget(buttonSetDefault);
    buttons->addStretch();
    buttons->addWidget(buttonOk);
    buttons->addWidget(buttonCancel);
    grid->addLayout(buttons, 7, 0, 1, 4);

    connect(buttonOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(buttonCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The texts are set before fitSize, which measures them.
    languageChange();

    fitSize();

    // Only execute starts this timer, and it stops it when exec returns.
    m_portTimer.setInterval(kPortRefreshMs);
    connect(&m_portTimer, &QTimer::timeout, this, &SystemSetup::refreshPorts);
}

SystemSetup::~SystemSetup() = default;

void SystemSetup::fitSize()
{
    // The height is fixed; where the fonts need more than the form's height, the layout's.
    ensurePolished();
    // Activating the layout first makes minimumSizeHint reflect the current texts and fonts.
    layout()->activate();
    const QSize least = minimumSizeHint();
    setFixedHeight(qMax(kFixedHeight, least.height()));
    // Example: with a hint of 420 by 300, the height is fixed at 360 and the width grows to 420; a
    // window that is already wider keeps its width.
    resize(qMax(qMax(kInitialWidth, least.width()), width()), height());
}

void SystemSetup::languageChange()
{
    setWindowTitle(tr("System Setup"));
    textLabel2->setText(tr("Input port"));
    textLabel2_2->setText(tr("Output port"));
    console_device_id->setTitle(tr("Console Device ID"));
    for (int i = 0; i < 8; ++i)
        radio[i]->setText(QString::number(i + 1));
    ChannelSelect->setTitle(tr("Channel Select"));
    cs_pc2console->setText(tr("PC -> Console"));
    cs_console2pc->setText(tr("Console -> PC"));
    buttonGroup5->setTitle(tr("Fast Sync"));
    sync_fast_mode->setText(tr("Enable"));
    ss_wc_group->setTitle(tr("Window Control From Console"));
    window_control_from_console->setText(tr("Enable"));
    buttonGroup11->setTitle(tr("Synchronize Plug-in Boards"));
    for (int i = 0; i < 4; ++i)
        item_plug_slot[i]->setText(tr("SLOT %1").arg(i + 1));
    Confirmation->setTitle(tr("Confirmation"));
    confirmation_store->setText(tr("Store Confirmation"));
    confirmation_recall->setText(tr("Recall Confirmation"));
    confirmation_patch->setText(tr("Patch Confirmation"));
    confirmation_patch_steal->setText(tr("Steal Patch Confirmation"));
    buttonHelp->setText(tr("&Help"));
    buttonHelp->setShortcut(QKeySequence(tr("F1")));
    buttonSetDefault->setText(tr("Set Default"));
    buttonOk->setText(tr("&OK"));
    // OK gets no shortcut of its own; Enter reaches it as the default button.
    buttonOk->setShortcut(QKeySequence());
    buttonCancel->setText(tr("&Cancel"));
    buttonCancel->setShortcut(QKeySequence(tr("Alt+C")));
}

void SystemSetup::postInitialize(IMemAPI &api)
{
    // Later calls, with the same API or another, change nothing and make no further notifiers.
    if (m_memAPI)
        return;
    m_memAPI = &api;
    // Each notifier gets the dialog and the reloadPrefsFromMemAPI slot, one for each of the four
    // listed channels.
    for (int channel : kConfirmationChannels)
        CSimpleNotifier::Create(api, this, kPreferenceAddress, channel, SLOT(reloadPrefsFromMemAPI(int)));
}

TMIDIProxyInOut *SystemSetup::portObject() const
{
    // Both lookups give null until postInitialize has kept an API.
    return m_memAPI ? m_memAPI->MAPI_ioProxy(0) : nullptr;
}

IPrefsQuery *SystemSetup::preferences() const
{
    return m_memAPI ? m_memAPI->MAPI_prefs() : nullptr;
}

QList<PortChoice> SystemSetup::listPorts(bool output) const
{
    QList<PortChoice> ports;
    // The port object lists ports only when it also implements IMIDIPortAccessor.
    auto *lister = dynamic_cast<IMIDIPortAccessor *>(portObject());
    if (!lister)
        return ports;
    // Starts with zero counts and null lists; freePorts is called on it whether or not MIDIPorts
    // succeeded.
    tagMPPORTDATA data{0, nullptr, 0, nullptr};
    if (TMIDITransport::MIDIPorts(lister, output, &data) == S_OK) {
        const int count = output ? data.outputCount : data.inputCount;
        const tagMPPORTENTRY *entries = output ? data.outputs : data.inputs;
        for (int i = 0; i < count && entries; ++i) {
            const tagMPPORTENTRY &entry = entries[i];
            // The entry's identity bytes are read in RFC 4122 order.
            const QByteArray bytes(reinterpret_cast<const char *>(entry.id), sizeof entry.id);
            ports.append({QUuid::fromRfc4122(bytes),
                          portNameOf(entry.name ? QString::fromUtf16(entry.name, NS_Utilities::wideStrLen(entry.name)) : QString())});
        }
    }
    TMIDITransport::freePorts(&data, output);
    return ports;
}

void SystemSetup::fillPortBox(QComboBox *box, const QList<PortChoice> &ports, const PortChoice &chosen, bool output)
{
    // Blocks the box's signals while it is cleared and refilled, so the passing index changes are
    // not emitted.
    const QSignalBlocker blocker(box);
    box->clear();
    // Item 0 is always "Not Assigned", with a null identity and an empty name, so choosing it
    // stores the null port.
    box->addItem(tr("Not Assigned"), QVariant::fromValue(QUuid()));
    box->setItemData(0, QString(), kPortNameRole);
    int current = 0;
    for (const PortChoice &port : ports) {
        const QString shown = shownName(port.name, output);
        // A nameless port ends the list, as the host's lists are read.
        if (shown.isEmpty())
            break;
        box->addItem(shown, QVariant::fromValue(port.id));
        box->setItemData(box->count() - 1, port.name, kPortNameRole);
        // Only the first item with the chosen identity becomes current; a null chosen identity
        // leaves "Not Assigned" current.
        if (current == 0 && !chosen.id.isNull() && port.id == chosen.id)
            current = box->count() - 1;
    }
    // Example: the stored port X is no longer listed and its name is "<[Out]>Synth"; the output
    // box gains "N/A - Synth" as its last, current item, still carrying X, so OK stores X again.
    // Without a stored name, the braced identity is shown.
    if (current == 0 && !chosen.id.isNull()) {
        const QString name = chosen.name.isEmpty() ? chosen.id.toString(QUuid::WithBraces) : shownName(chosen.name, output);
        box->addItem(tr("N/A - ") + name, QVariant::fromValue(chosen.id));
        box->setItemData(box->count() - 1, chosen.name, kPortNameRole);
        current = box->count() - 1;
    }
    box->setCurrentIndex(current);
}

PortChoice SystemSetup::chosenPort(bool output) const
{
    const QComboBox *box = output ? combobox_iout_tem : combobox_inp_item;
    const int index = box->currentIndex();
    // No current item, as in an empty box, gives the null port.
    if (index < 0)
        return {};
    return {box->itemData(index, kPortRole).value<QUuid>(), box->itemData(index, kPortNameRole).toString()};
}

void SystemSetup::refreshPorts()
{
    for (bool output : {false, true}) {
        const QList<PortChoice> ports = listPorts(output);
        QList<PortChoice> &listed = m_listed[output ? 1 : 0];
        // Lists that are unchanged, compared by identity and name, leave the box and its current
        // item untouched.
        if (ports == listed)
            continue;
        listed = ports;
        QComboBox *box = output ? combobox_iout_tem : combobox_inp_item;
        // A box whose list is open is left alone; the next look updates it.
        if (box->view() && box->view()->isVisible()) {
            // Forgetting the record means the next tick compares against an empty list instead of
            // the list that was not shown.
            listed.clear();
            continue;
        }
        // The current item is read back and passed as chosen, so the user's pick survives the
        // refill, as an "N/A - " item if its port went away.
        fillPortBox(box, ports, chosenPort(output), output);
    }
}

void SystemSetup::reloadPrefsFromMemAPI(int)
{
    IPrefsQuery *prefs = preferences();
    // m_writing is set around the dialog's own writes, and during them this reload does nothing.
    if (m_writing || !prefs)
        return;
    // Only the confirmations, fast sync and slot boxes are reloaded here; device id, channels and
    // window control are read once, in execute.
    setBox(confirmation_patch, prefs->getProperty(5));
    setBox(confirmation_store, prefs->getProperty(6));
    setBox(confirmation_recall, prefs->getProperty(7));
    setBox(confirmation_patch_steal, prefs->getProperty(13));
    setBox(sync_fast_mode, prefs->getProperty(14));
    for (int i = 0; i < 4; ++i)
        setBox(item_plug_slot[i], prefs->getProperty(18 + i));
}

void SystemSetup::getPrefsFromUI(IPrefsQuery *prefs)
{
    if (!prefs)
        return;
    // checkedId is -1 when no radio is checked; that is stored as 0.
    prefs->setProperty(0, qMax(0, m_deviceIds->checkedId()));
    prefs->setProperty(1, boxValue(cs_pc2console));
    prefs->setProperty(2, boxValue(cs_console2pc));
    prefs->setProperty(5, boxValue(confirmation_patch));
    prefs->setProperty(6, boxValue(confirmation_store));
    prefs->setProperty(7, boxValue(confirmation_recall));
    prefs->setProperty(13, boxValue(confirmation_patch_steal));
    prefs->setProperty(14, boxValue(sync_fast_mode));
    for (int i = 0; i < 4; ++i)
        prefs->setProperty(18 + i, boxValue(item_plug_slot[i]));
    prefs->setProperty(10, boxValue(window_control_from_console));
    const PortChoice input = chosenPort(false);
    const PortChoice output = chosenPort(true);
    // The identities go out as braced text, with the names stored beside them so that execute can
    // show a missing port as "N/A - <name>".
    prefs->setProperty(8, input.id.toString(QUuid::WithBraces));
    prefs->setProperty(11, input.name);
    prefs->setProperty(9, output.id.toString(QUuid::WithBraces));
    prefs->setProperty(12, output.name);
}

void SystemSetup::execute()
{
    // exec runs a nested event loop during which the dialog can be deleted; the guard is checked
    // after it, before any member is touched.
    const QPointer<SystemSetup> self(this);
    if (m_memAPI && NS_Utilities::mainThreadRunning()) {
        TMIDIProxyInOut *port = portObject();
        IPrefsQuery *prefs = preferences();
        if (prefs) {
            // A stored id outside 0 to 7 has no button and leaves the current choice as it is.
            if (QAbstractButton *button = m_deviceIds->button(prefs->getProperty(0).toInt()))
                button->setChecked(true);
            setBox(cs_pc2console, prefs->getProperty(1));
            setBox(cs_console2pc, prefs->getProperty(2));
            // Reuses the notifier's reload for the shared boxes; m_writing is 0 at this point, so
            // it reads them.
            reloadPrefsFromMemAPI(0);
            setBox(window_control_from_console, prefs->getProperty(10));
        }
        bool fastSync = false;
        if (IClientServices *services = m_memAPI->MAPI_cs()) {
            // Fast sync is offered only when the client services answer for this interface; the
            // reference in the answer is released at once.
            if (auto *answer = static_cast<IUnknown *>(services->CS_queryInterface(kFastSyncInterface))) {
                fastSync = true;
                answer->Release();
            }
        }
        sync_fast_mode->setEnabled(fastSync);

        PortChoice chosen[2];
        for (int d = 0; d < 2; ++d) {
            // d is 0 for input and 1 for output; the port object's current identity comes first,
            // the stored GUID fills in when it is null, and the name comes from the preferences
            // when there are any.
            chosen[d].id = port ? port->portIdentity(d) : QUuid();
            if (prefs) {
                if (chosen[d].id.isNull())
                    chosen[d].id = prefs->getGUID(d == 1);
                chosen[d].name = prefs->getProperty(d == 1 ? 12 : 11).toString();
            }
        }
        for (int d = 0; d < 2; ++d) {
            // The lists are recorded here, so the first timer tick refills a box only when the
            // host's ports have changed since.
            m_listed[d] = listPorts(d == 1);
            fillPortBox(d == 1 ? combobox_iout_tem : combobox_inp_item, m_listed[d], chosen[d], d == 1);
        }
        fitSize();
        m_portTimer.start();
        const int answer = exec();
        if (!self)
            return;
        m_portTimer.stop();
        // Only OK writes the boxes back; Cancel keeps the stored preferences.
        if (answer == QDialog::Accepted) {
            m_writing = 1;
            getPrefsFromUI(prefs);
            m_writing = 0;
        }
        // After both OK and Cancel, the port object is pointed at the stored identities and
        // associated with the preferences again.
        if (prefs && port) {
            const QUuid ids[2] = {prefs->getGUID(false), prefs->getGUID(true)};
            port->selectPorts(ids, 0);
            m_memAPI->MAPI_associate(port, prefs, 0, m_memAPI->MAPI_cs());
        }
    }
    // The dialog deletes itself after each execute, also when there was no API or it ran off the
    // main thread.
    if (self)
        deleteLater();
}

// ---- SystemSetupIEditorExtensions ----

const char SystemSetupIEditorExtensions::kDefaultsChanged[] = "Your Default Preferences were changed succesfully.";
const char SystemSetupIEditorExtensions::kDefaultsFailed[] =
    "Unexpected error occured!?\n\nYou Default Preferences may be incorrect.";

SystemSetupIEditorExtensions::SystemSetupIEditorExtensions(IClientServices *services, QWidget *parent)
    : SystemSetup(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint),
      m_services(services)
{
}

HRes SystemSetupIEditorExtensions::EX_postInitialize(IMemAPI *api)
{
    // A null API returns S_OK with nothing set up.
    if (!api)
        return S_OK;
    postInitialize(*api);
    // UniqueConnection keeps repeated calls from connecting the buttons twice.
    connect(buttonHelp, &QPushButton::clicked, this, &SystemSetupIEditorExtensions::invokeHelp, Qt::UniqueConnection);
    connect(buttonSetDefault, &QPushButton::clicked, this, &SystemSetupIEditorExtensions::performSetDefault,
            Qt::UniqueConnection);
    IPrefsQuery *prefs = preferences();
    if (m_services && prefs) {
        // The port information is refreshed before the stored identities are selected on the port
        // object.
        m_services->CS_updatePortInformation();
        if (TMIDIProxyInOut *port = portObject()) {
            const QUuid ids[2] = {prefs->getGUID(false), prefs->getGUID(true)};
            port->selectPorts(ids, 0);
        }
    }
    return S_OK;
}

HRes SystemSetupIEditorExtensions::EX_execute()
{
    execute();
    return S_OK;
}

HRes SystemSetupIEditorExtensions::EX_module(IGenericEditorPluginInterface **addOn)
{
    // This editor offers no add-on module: it gives null and E_FAIL.
    if (addOn)
        *addOn = nullptr;
    return E_FAIL;
}

void SystemSetupIEditorExtensions::invokeHelp()
{
    if (m_services)
        m_services->CS_showHelp(QStringLiteral("VQ_KALO"));
}

void SystemSetupIEditorExtensions::performSetDefault()
{
    HRes result = E_FAIL;
    if (IPrefsQuery *prefs = preferences()) {
        // setClient(true) is set around the write and the save of the defaults, and cleared again
        // afterwards.
        prefs->setClient(true);
        m_writing = 1;
        getPrefsFromUI(prefs);
        // The defaults go to the user-scope settings, under the organisation and preferences
        // application names from the utilities.
        QSettings settings(QSettings::UserScope, QString::fromLatin1(NS_Utilities::kSettingsOrganisation),
                           QString::fromLatin1(NS_Utilities::kPreferencesApplication));
        result = prefs->setDefaultPreferences(settings);
        prefs->setClient(false);
        m_writing = 0;
    }
    // The message reports the result of setDefaultPreferences; without preferences, the failure
    // text is shown.
    NS_Utilities::userDialogs()->information(this, QStringLiteral("KALO"),
                                             QString::fromLatin1(result == S_OK ? kDefaultsChanged : kDefaultsFailed));
}

} // namespace NSSystemSetup
