// The effect editor add-on loaded through the shell's add-on loader: its records, the hand-off of a
// unit to a processor add-on, its windows and the unit menu helper.
#include "common/testpaths.h"
#include "effectfixture.h"

#include "shell/igenericeditorplugininterface.h"
#include "shell/taddonlist.h"

#include <QtCore/QTimer>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>

using namespace effecttest;

namespace {

// Class id that the add-on's own records carry; SetUp picks the loaded add-on whose kind-1 raw
// record has this id, and the record tests compare against it.
const QUuid kEffectEditor{0xBDCCE7BE, 0x08B7, 0x4E95, 0xA5, 0xB7, 0xA2, 0x96, 0x5B, 0xC8, 0xF3, 0xDD};
// Class id of the fake processor add-on: the only id Services::CS_iUnk resolves, and the id
// associate() binds a unit to.
const QUuid kProcessor{0x11112222, 0x3333, 0x4444, 0x55, 0x55, 0x66, 0x66, 0x77, 0x77, 0x88, 0x88};

// A processor add-on as the shell would hold it: answers its own record for any sub-id.
class ProcessorAddOn : public IGenericEditorPluginInterface
{
public:
    // Hands back itself for any interface id, so whatever the editor add-on asks of the delegate
    // lands on this object.
    HRes QueryInterface(const H_GUID &, void **out) override
    {
        *out = this;
        return S_OK;
    }
    // Reference counts are fixed at 1 and nothing is deleted, because the object lives as a member
    // of Services and dies with it.
    std::uint32_t AddRef() override { return 1; }
    std::uint32_t Release() override { return 1; }
    HRes GP_initialize(IMemAPI *, IClientServices *) override { return S_OK; }
    HRes GP_terminate() override { return S_OK; }
    HRes GP_uiEvent(unsigned int) override { return S_OK; }
    int GP_editorCount(HRes *) override { return 8; }
    // Records each sub-id it is asked for, so a test can check which sub-id the editor add-on
    // forwarded. For example, associate() binds with 5, so the hand-off expects asked == {5}. With
    // answers false it sets E_FAIL and returns nullptr.
    TGP_Information *GP_inforamtion(int n, HRes *status) override
    {
        asked.push_back(n);
        if (!answers) {
            if (status)
                *status = E_FAIL;
            return nullptr;
        }
        // The record and its title are allocated here, and only GP_releaseInformation below frees
        // them. A handed-off record must therefore go back through its delegate, not through the
        // editor add-on.
        auto *info = new TGP_Information;
        info->classId = kProcessor;
        info->title = new QString(QStringLiteral("COMP418"));
        return info;
    }
    // Frees the title before the record. info must not be null.
    HRes GP_releaseInformation(TGP_Information *info) override
    {
        delete info->title;
        delete info;
        return S_OK;
    }
    QWidget *GP_create(int, HRes *) override { return nullptr; }
    IEditorExtensions *GP_extension(QWidget *, HRes *) override { return nullptr; }

    bool answers = true;
    std::vector<int> asked;
};

// Client services that know the processor add-on and the "Effect Editor" pop-up.
class Services : public FakeServices
{
public:
    // Resolves only kProcessor, and only while processorLoaded is set. Clearing the flag makes the
    // processor look unloaded, which leaves the editor add-on to fall back on its own record.
    HRes CS_iUnk(const QUuid &id, IUnknown **addOn) override
    {
        if (id != kProcessor || !processorLoaded)
            return E_FAIL;
        *addOn = &processor;
        return S_OK;
    }
    // The single QMenu served for the "Effect Editor" path. SetUp fills it, and
    // TheMenuNamesEachUnitsType reads its action texts back.
    HRes CS_menuObject(const QString &path, QMenu **out) override
    {
        if (path != QLatin1String("Effect Editor"))
            return E_FAIL;
        *out = &menu;
        return S_OK;
    }
    ProcessorAddOn processor;
    bool processorLoaded = true;
    QMenu menu;
};

class AddOn : public EffectFixture
{
protected:
    // Discovers the plug-in folder and probes each add-on's kind-1 raw record, releasing each
    // probed record, until one carries kEffectEditor. That add-on is initialized with the
    // fixture's memory API and these services. The menu gets a title action, a separator and eight
    // placeholders, so the entry for unit u sits at action index u + 2.
    void SetUp() override
    {
        EffectFixture::SetUp();
        ASSERT_GT(list->discover(kalotest::qpath("KALO_PLUGIN_FOLDER")), 0);
        for (int i = 0; i < list->count() && !addOn; ++i) {
            IGenericEditorPluginInterface *candidate = list->at(i)->addOn;
            TGP_Information *info = candidate->GP_rawInformation(1, nullptr);
            if (info && info->classId == kEffectEditor)
                addOn = candidate;
            if (info)
                candidate->GP_releaseInformation(info);
        }
        // A fatal failure here stops SetUp, and gtest then skips the test body.
        ASSERT_NE(addOn, nullptr);
        EXPECT_EQ(addOn->GP_initialize(&api(), &services), S_OK);
        services.menu.addAction(QStringLiteral("Effect Editor"));
        services.menu.addSeparator();
        for (int k = 1; k <= 8; ++k)
            services.menu.addAction(QStringLiteral("placeholder"));
    }
    // Deletes only the windows still listed. A test that deletes a window itself must first remove
    // it from `windows`, as APendingRefreshDoesNotOutliveTheUnloadedAddOn does.
    void TearDown() override
    {
        for (QWidget *w : std::as_const(windows))
            delete w;
        addOn = nullptr;
        EffectFixture::TearDown();
    }
    // A window of kind n, bound to the memory API as the shell does it.
    QWidget *create(int n)
    {
        HRes status = S_OK;
        QWidget *w = addOn->GP_create(n, &status);
        if (!w)
            return nullptr;
        windows.append(w);
        IEditorExtensions *extension = addOn->GP_extension(w, &status);
        EXPECT_NE(extension, nullptr);
        EXPECT_EQ(extension->EX_postInitialize(&api()), S_OK);
        return w;
    }
    IEditorExtensions *extension(QWidget *w) { return addOn->GP_extension(w, nullptr); }
    // Starts from -1, so a window whose ppd_save writes nothing reads back -1, as the active-unit
    // window does.
    int savedUnit(QWidget *w)
    {
        QVariant v(-1);
        extension(w)->ppd_save(&v);
        return v.toInt();
    }
    // Binds the unit, with its current type, to kProcessor with sub-id 5. That is the sub-id the
    // fake processor later sees asked.
    void associate(int unit)
    {
        ASSERT_EQ(api().MAPI_associateEditor(114, 10, short(unit), unitType(unit), kProcessor, 5), S_OK);
    }

    std::unique_ptr<TAddOnList> list = std::make_unique<TAddOnList>();
    IGenericEditorPluginInterface *addOn = nullptr;
    Services services;
    QList<QWidget *> windows;
};

struct RecordCase
{
    int kind;
    // A null accelerator is compared as an empty QString, so "" means the record has no shortcut.
    const char *shortcut; // "" none
    const char *menuPath;
    const char *windowControl;
    // Only the top 16 bits of the flag word are compared; the low half is masked off in the test.
    std::uint32_t flags; // the flag bits of the flag word
    int sortKey2;
};

class Records : public AddOn, public ::testing::WithParamInterface<RecordCase>
{
};

TEST_P(Records, AreTheTables)
{
    const RecordCase c = GetParam();
    HRes status = E_FAIL;
    TGP_Information *info = addOn->GP_rawInformation(c.kind, &status);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(status, S_OK);
    EXPECT_EQ(info->classId, kEffectEditor);
    EXPECT_EQ(info->delegate, nullptr);
    EXPECT_EQ(info->subId, 0);
    ASSERT_NE(info->title, nullptr);
    EXPECT_EQ(*info->title, QStringLiteral("Effect Editor - %1").arg(c.kind));
    EXPECT_EQ(info->accelerator ? info->accelerator->toString() : QString(), QLatin1String(c.shortcut));
    ASSERT_NE(info->menuPath, nullptr);
    EXPECT_EQ(*info->menuPath, QLatin1String(c.menuPath));
    EXPECT_STREQ(info->windowControlId, c.windowControl);
    // The 0xFFFF0000 mask keeps the low half of the flag word out of the comparison.
    EXPECT_EQ(info->flagWord() & 0xFFFF0000u, c.flags);
    EXPECT_EQ(info->sortKey1, 300);
    EXPECT_EQ(info->sortKey2, c.sortKey2);
    EXPECT_EQ(info->instance, 0);
    EXPECT_EQ(info->popupMenuId, -1);
    EXPECT_EQ(info->menuItemId, -1);
    EXPECT_EQ(addOn->GP_releaseInformation(info), S_OK);
}

// Kinds 1, 2 and 8 are unit editors whose menu entry is "n - Unit" and whose sortKey2 is 800 + n.
// Of these, only kind 1 sets 0x40000000 on top of 0x80000000. Kind 9 is the active-unit editor: it
// has Ctrl+8, no window control id and sortKey2 800.
INSTANTIATE_TEST_SUITE_P(
    Kinds, Records,
    ::testing::Values(RecordCase{1, "", "&Windows[/]Effect Editor[/]1 - Unit", "FX__EDIT", 0xC0000000u, 801},
                      RecordCase{2, "", "&Windows[/]Effect Editor[/]2 - Unit", "FX__EDIT", 0x80000000u, 802},
                      RecordCase{8, "", "&Windows[/]Effect Editor[/]8 - Unit", "FX__EDIT", 0x80000000u, 808},
                      RecordCase{9, "Ctrl+8", "&Windows[/]Effect Editor[/]Effect Editor", "", 0x80000000u, 800}),
    [](const auto &info) { return "Kind" + std::to_string(info.param.kind); });

// Valid kinds are 1 through 9, so 0, 10 and -1 are refused both for records and for windows.
// Releasing a null record is also refused.
TEST_F(AddOn, CountsNineKindsAndRefusesOthers)
{
    HRes status = E_FAIL;
    EXPECT_EQ(addOn->GP_editorCount(&status), 9);
    EXPECT_EQ(status, S_OK);
    for (int n : {0, 10, -1}) {
        EXPECT_EQ(addOn->GP_inforamtion(n, &status), nullptr) << n;
        EXPECT_EQ(status, E_FAIL);
        EXPECT_EQ(addOn->GP_create(n, &status), nullptr) << n;
    }
    EXPECT_EQ(addOn->GP_releaseInformation(nullptr), E_FAIL);
}

// Kind n edits unit n − 1, so kind 3 reaches unit 2 once that unit holds kProcessor. The returned
// record is then the processor's: its title, the processor as delegate, and the asked kind as
// subId.
TEST_F(AddOn, AUnitHoldingAProcessorIsHandedToItsAddOn)
{
    associate(2);
    HRes status = E_FAIL;
    TGP_Information *handed = addOn->GP_inforamtion(3, &status);
    ASSERT_NE(handed, nullptr);
    EXPECT_EQ(status, S_OK);
    EXPECT_EQ(*handed->title, "COMP418");
    EXPECT_EQ(handed->delegate, &services.processor);
    EXPECT_EQ(handed->subId, 3);
    EXPECT_EQ(services.processor.asked, std::vector<int>{5});
    handed->delegate->GP_releaseInformation(handed);
    // The raw record is the add-on's own; a high bit is refused unless handed off.
    TGP_Information *raw = addOn->GP_rawInformation(3, &status);
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(raw->classId, kEffectEditor);
    addOn->GP_releaseInformation(raw);
    // With the high bit set, 0x4003 is still handed off, because unit 2 holds the processor.
    // 0x4004 points at an unbound unit and is refused. 0x4009 names the active-unit kind and
    // yields the add-on's own record.
    handed = addOn->GP_inforamtion(0x4003, &status);
    ASSERT_NE(handed, nullptr);
    EXPECT_EQ(handed->delegate, &services.processor);
    handed->delegate->GP_releaseInformation(handed);
    EXPECT_EQ(addOn->GP_inforamtion(0x4004, &status), nullptr);
    EXPECT_EQ(status, E_FAIL);
    TGP_Information *active = addOn->GP_inforamtion(0x4009, &status);
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(*active->title, "Effect Editor - 9");
    addOn->GP_releaseInformation(active);
}

// The add-on's own record is returned in two cases: while the processor is not loaded, and after
// another effect type is recalled into unit 2, which no longer matches the association.
TEST_F(AddOn, AnUnloadedProcessorOrAnotherTypeKeepsTheOwnRecord)
{
    associate(2);
    services.processorLoaded = false;
    TGP_Information *info = addOn->GP_inforamtion(3, nullptr);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->classId, kEffectEditor);
    addOn->GP_releaseInformation(info);
    services.processorLoaded = true;
    ASSERT_EQ(console().MAPI_recallEffect(unitType(2) == 0 ? 2 : 1, 2), S_OK); // another type
    info = addOn->GP_inforamtion(3, nullptr);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->classId, kEffectEditor);
    addOn->GP_releaseInformation(info);
    // A processor that gives no record: nothing.
    ASSERT_EQ(console().MAPI_recallEffect(unitType(1) + 1, 1), S_OK);
    associate(1);
    services.processor.answers = false;
    HRes status = S_OK;
    // When the processor gives no record, the add-on returns nothing. It does not fall back to its
    // own record.
    EXPECT_EQ(addOn->GP_inforamtion(2, &status), nullptr);
    EXPECT_EQ(status, E_FAIL);
}

// Kind 3 opens a window locked on unit 2. A locked window accepts sub-id 3 and saves 2, and it
// rejects 0, 9 and widgets it did not create. The active window (kind 9) instead writes sub-id − 1
// to the console's key select: 5 gives 4.
TEST_F(AddOn, UnitEditorsAreLockedAndKeepTheirUnit)
{
    QWidget *active = create(9);
    QWidget *unit = create(3);
    ASSERT_NE(active, nullptr);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(active->windowTitle(), "Effect Editor");
    EXPECT_EQ(unit->windowTitle(), "Effect Editor [Locked]");
    EXPECT_TRUE(active->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_EQ(addOn->GP_selectSubId(unit, 3), S_OK);
    EXPECT_EQ(savedUnit(unit), 2);
    EXPECT_EQ(value(kBackupKeySelect, kKeySelectEff, 0), 0); // a locked window leaves the console alone
    for (int s : {0, 9})
        EXPECT_EQ(addOn->GP_selectSubId(unit, s), E_FAIL) << s;
    QWidget foreign;
    EXPECT_EQ(addOn->GP_selectSubId(&foreign, 3), E_FAIL);
    // The active-unit window selects on the console and saves nothing.
    EXPECT_EQ(addOn->GP_selectSubId(active, 5), S_OK);
    EXPECT_EQ(value(kBackupKeySelect, kKeySelectEff, 0), 4);
    EXPECT_EQ(savedUnit(active), -1);
    // Loading a saved unit moves the locked window; -1 changes nothing.
    const QVariant six(6), none(-1);
    EXPECT_EQ(extension(unit)->ppd_load(&six), S_OK);
    EXPECT_EQ(savedUnit(unit), 6);
    EXPECT_EQ(extension(unit)->ppd_load(&none), S_OK);
    EXPECT_EQ(savedUnit(unit), 6);
    EXPECT_EQ(extension(unit)->EX_execute(), E_NOTIMPL);
    IGenericEditorPluginInterface *owner = nullptr;
    EXPECT_EQ(extension(unit)->EX_module(&owner), S_OK);
    EXPECT_EQ(owner, addOn);
    EXPECT_EQ(extension(unit)->EX_module(nullptr), E_FAIL);
    // The library button of a locked window is disabled; the active window's opens the effect library.
    auto *library = active->findChild<QPushButton *>(QStringLiteral("library_button"));
    ASSERT_NE(library, nullptr);
    EXPECT_FALSE(unit->findChild<QPushButton *>(QStringLiteral("library_button"))->isEnabled());
    library->click();
    EXPECT_EQ(services.openCalls, 1);
}

// A window closed while its refresh is pending leaves nothing behind that calls into the add-on
// once the add-on is unloaded.
TEST_F(AddOn, APendingRefreshDoesNotOutliveTheUnloadedAddOn)
{
    // Deletes the window, drops the add-on list, then runs the event loop for twice the refresh
    // delay. The test passes if no pending refresh fires into the unloaded code during that wait.
    QWidget *w = create(9); // binding schedules the first refresh
    ASSERT_NE(w, nullptr);
    windows.removeOne(w);
    delete w;
    addOn = nullptr;
    list.reset();
    bool later = false;
    QTimer::singleShot(2 * NSEffectEditor::EFFECT::kRefreshDelayMs, [&later] { later = true; });
    EXPECT_TRUE(waitFor([&] { return later; }));
}

// After kUIEventMenusBuilt, actions 2 through 9 read "unit+1 - type name", with the name
// simplified, while action 0 keeps "Effect Editor". A build after a recall, followed by
// aboutToShow, shows the new type. After kUIEventUIRemoved, aboutToShow leaves the text as it was.
TEST_F(AddOn, TheMenuNamesEachUnitsType)
{
    EXPECT_EQ(addOn->GP_uiEvent(kUIEventMenusBuilt), S_OK);
    auto texts = [&] {
        QStringList t;
        for (QAction *a : services.menu.actions())
            t.append(a->text());
        return t;
    };
    auto expectedFor = [&](int unit) {
        QString name;
        console().MAPI_effectTypeName(unit, &name);
        return QStringLiteral("%1 - %2").arg(unit + 1).arg(name.simplified());
    };
    // The offset of 2 skips the title action and the separator that SetUp added.
    for (int u = 0; u < 8; ++u)
        EXPECT_EQ(texts().at(u + 2), expectedFor(u)) << u;
    EXPECT_EQ(texts().at(0), "Effect Editor");
    // Refreshed every time the menu opens; a second hook leaves one helper, none after removal.
    ASSERT_EQ(console().MAPI_recallEffect(12, 2), S_OK);
    EXPECT_EQ(addOn->GP_uiEvent(kUIEventMenusBuilt), S_OK);
    ASSERT_EQ(console().MAPI_recallEffect(20, 2), S_OK);
    emit services.menu.aboutToShow();
    EXPECT_EQ(texts().at(4), expectedFor(2));
    EXPECT_EQ(addOn->GP_uiEvent(kUIEventUIRemoved), S_OK);
    const QString before = texts().at(4);
    ASSERT_EQ(console().MAPI_recallEffect(30, 2), S_OK);
    emit services.menu.aboutToShow();
    EXPECT_EQ(texts().at(4), before);
}

} // namespace
