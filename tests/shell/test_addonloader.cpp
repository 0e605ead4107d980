// The add-on loader over a tree of tiny add-ons: what is loaded and in which order, what is skipped and unloaded, one-time initialisation and the last release from another thread.
#include "common/testpaths.h"
#include "shellfixture.h"

#include "addons/testaddonids.h"
#include "console/memapi/mirelimemapi.h"
#include "memapi/imemapi.h"
#include "shell/cuserinterfaceserver.h"
#include "shell/igenericeditorplugininterface.h"
#include "shell/taddonlist.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QMessageBox>

#include <dlfcn.h>
#include <elf.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <functional>
#include <thread>

using namespace shelltest;

namespace {

// The names whose factory ran, in order.
QStringList factoryOrder()
{
    QStringList names;
    for (const QString &event : addonprobe::events())
        if (event.endsWith(QStringLiteral(":factory")))
            names.append(event.section(u':', 0, 0));
    return names;
}

class LoaderTest : public ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        useTree();
    }
};

TEST_F(LoaderTest, PluginFolderFollowsTheResourceFolder)
{
    EXPECT_EQ(TAddOnList::pluginFolder(), QDir::cleanPath(m_tree->pluginDir()));
    qunsetenv(NS_Utilities::kResourceDirVariable);
    // Beside the shell library itself, never the program's or the working folder.
    Dl_info info{};
    ASSERT_NE(dladdr(reinterpret_cast<void *>(&MyFactoryFunction), &info), 0);
    const QString shellDir = QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
    ASSERT_NE(shellDir, QCoreApplication::applicationDirPath()) << "the test needs them apart";
    EXPECT_EQ(TAddOnList::pluginFolder(), QDir::cleanPath(shellDir + QStringLiteral("/Resources/Plugins")));
}

TEST_F(LoaderTest, LoadsOnlyOurAddOnsInNameOrderIgnoringCase)
{
    TAddOnList list;
    EXPECT_EQ(list.discover(m_tree->pluginDir()), 4);
    ASSERT_EQ(list.count(), 4);
    EXPECT_EQ(factoryOrder(), TPluginTree::expectedAddOns());

    const QStringList expectedFiles = {m_tree->file("alpha.so"), m_tree->file("Bravo.so"),
                                       m_tree->file("charlie/delta.SO"), m_tree->file("echo.so")};
    for (int i = 0; i < list.count(); ++i) {
        const TAddOnDescriptor *item = list.at(i);
        EXPECT_EQ(item->library->path(), expectedFiles.at(i));
        EXPECT_EQ(item->folder.absolutePath(), QFileInfo(expectedFiles.at(i)).absolutePath());
        EXPECT_TRUE(item->identifier.isNull());
        EXPECT_TRUE(TPluginTree::isMapped(expectedFiles.at(i)));
    }
    // Neither the symbolic link nor the group-writable file was even opened.
    for (const QString &name : TPluginTree::skippedAddOns())
        EXPECT_TRUE(addonprobe::eventsOf(name).isEmpty()) << name.toStdString();
    EXPECT_FALSE(TPluginTree::isMapped(m_tree->file("hotel.so")));
    // Opened, found not to be ours, unloaded again.
    EXPECT_EQ(addonprobe::eventsOf("foreign"), (QStringList{"load", "unload"}));
    EXPECT_FALSE(TPluginTree::isMapped(m_tree->file("foreign.so")));
    EXPECT_EQ(addonprobe::eventsOf("november"), (QStringList{"load", "unload"}));
    EXPECT_FALSE(TPluginTree::isMapped(m_tree->file("november.so")));
}

struct LoadableCase
{
    const char *name;
    const char *file;
    bool loadable;
};

void PrintTo(const LoadableCase &c, std::ostream *os) { *os << c.name; }

class LoadableTest : public LoaderTest, public ::testing::WithParamInterface<LoadableCase>
{
};

TEST_P(LoadableTest, JudgesAFileByNameKindAndMode)
{
    EXPECT_EQ(TAddOnList::isLoadable(m_tree->file(GetParam().file)), GetParam().loadable);
}

INSTANTIATE_TEST_SUITE_P(
    Files, LoadableTest,
    ::testing::Values(LoadableCase{"plain", "alpha.so", true},
                      LoadableCase{"upper_case_suffix", "charlie/delta.SO", true},
                      LoadableCase{"not_ours_but_a_library", "foreign.so", true},
                      LoadableCase{"symbolic_link", "golf.so", false},
                      LoadableCase{"group_writable", "hotel.so", false},
                      LoadableCase{"text_file", "readme.txt", false},
                      LoadableCase{"folder", "charlie", false},
                      LoadableCase{"missing", "zulu.so", false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(LoaderTest, WritableByOthersIsSkippedToo)
{
    ASSERT_TRUE(QFile::setPermissions(m_tree->file("echo.so"),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther
                                          | QFile::WriteOther));
    TAddOnList list;
    EXPECT_EQ(list.discover(m_tree->pluginDir()), 3);
    EXPECT_EQ(factoryOrder(), (QStringList{"alpha", "bravo", "delta"}));
}

// One add-on file prepared the way a case says, beside a good add-on ("alpha"), in a tree of
// its own: Resources/Plugins/alpha.so and Resources/Plugins/sub/<file>.
struct RefusalCase
{
    const char *name;
    const char *addOn; // the test add-on the file is made from
    std::function<bool(const QString &file, const QString &resources)> prepare;
    QStringList loaded;       // the add-ons discovery loads
    QStringList events;       // what happened to the case's add-on
    bool elfRefused = false;  // elfRefusal names a reason for the file
    bool needsRoot = false;
    // What the loader's refusal line says after "<file>.so: "; null when the file is passed over
    // without one (not a loadable file at all, or the whole folder is refused).
    const char *told = nullptr;
};

void PrintTo(const RefusalCase &c, std::ostream *os) { *os << c.name; }

bool patch(const QString &file, qint64 at, QByteArray bytes)
{
    QFile f(file);
    return f.open(QIODevice::ReadWrite) && f.seek(at) && f.write(bytes) == bytes.size();
}

const RefusalCase kRefusals[] = {
    {"truncated_library", "echo",
     [](const QString &file, const QString &) { return QFile::resize(file, 6000); }, {"alpha"}, {}, true, false,
     "truncated"},
    {"not_elf", "echo",
     [](const QString &file, const QString &) {
         QFile f(file);
         return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(QByteArray(4096, 'x')) == 4096;
     },
     {"alpha"}, {}, true, false, "not an ELF file"},
    {"wrong_class", "echo",
     [](const QString &file, const QString &) { return patch(file, EI_CLASS, QByteArray(1, ELFCLASS32)); },
     {"alpha"}, {}, true, false, "another kind of machine"},
    {"wrong_machine", "echo",
     [](const QString &file, const QString &) {
         return patch(file, offsetof(Elf64_Ehdr, e_machine), QByteArray("\x28\x00", 2)); // 32-bit ARM
     },
     {"alpha"}, {}, true, false, "another kind of machine"},
    {"not_a_shared_object", "echo",
     [](const QString &file, const QString &) {
         return patch(file, offsetof(Elf64_Ehdr, e_type), QByteArray(1, ET_REL) + QByteArray(1, 0));
     },
     {"alpha"}, {}, true, false, "not a shared library"},
    {"foreign_owner", "echo",
     [](const QString &file, const QString &) { return chown(QFile::encodeName(file).constData(), 65534, 65534) == 0; },
     {"alpha"}, {}, false, true},
    {"writable_folder", "echo",
     [](const QString &file, const QString &) {
         return chmod(QFile::encodeName(QFileInfo(file).absolutePath()).constData(), 0777) == 0;
     },
     {"alpha"}, {}, false, false, "writable by others"},
    {"writable_resource_folder", "echo",
     [](const QString &, const QString &resources) {
         return chmod(QFile::encodeName(resources).constData(), 0775) == 0;
     },
     {}, {}},
    {"symlink", "echo",
     [](const QString &file, const QString &resources) {
         const QString outside = QFileInfo(resources).absolutePath() + QStringLiteral("/echo-outside.so");
         return QFile::rename(file, outside) && QFile::link(outside, file);
     },
     {"alpha"}, {}, true},
    {"fifo", "echo",
     [](const QString &file, const QString &) {
         return QFile::remove(file) && mkfifo(QFile::encodeName(file).constData(), 0644) == 0;
     },
     {"alpha"}, {}, true},
    {"missing_factory", "foreign", [](const QString &, const QString &) { return true; }, {"alpha"},
     {"load", "unload"}, false, false, "exports no kalo_factory"},
    {"factory_returning_null", "november", [](const QString &, const QString &) { return true; }, {"alpha"},
     {"load", "unload"}, false, false, "its factory made no add-on"},
    // A symbol that no library of the process defines: dlopen refuses the file and says which.
    {"unresolved_symbol", "oscar", [](const QString &, const QString &) { return true; }, {"alpha"}, {}, false,
     false, "kalo_test_symbol_nobody_defines"},
};

class RefusalTest : public ShellFixture, public ::testing::WithParamInterface<RefusalCase>
{
};

TEST_P(RefusalTest, SkipsTheFileAndLoadsTheRest)
{
    const RefusalCase &c = GetParam();
    if (c.needsRoot && geteuid() != 0)
        GTEST_SKIP() << "only root can give a file to another user";
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString resources = root.filePath(QStringLiteral("Resources"));
    const QString plugins = resources + QStringLiteral("/Plugins");
    ASSERT_TRUE(QDir().mkpath(plugins + QStringLiteral("/sub")));
    for (const QString &folder : {resources, plugins, plugins + QStringLiteral("/sub")})
        ASSERT_EQ(chmod(QFile::encodeName(folder).constData(), 0755), 0);
    const QString addOns = kalotest::qpath("KALO_TEST_ADDON_DIR") + QStringLiteral("/");
    ASSERT_TRUE(QFile::copy(addOns + QStringLiteral("alpha.so"), plugins + QStringLiteral("/alpha.so")));
    const QString file = plugins + QStringLiteral("/sub/") + QLatin1String(c.addOn) + QStringLiteral(".so");
    ASSERT_TRUE(QFile::copy(addOns + QLatin1String(c.addOn) + QStringLiteral(".so"), file));
    for (const QString &f : {plugins + QStringLiteral("/alpha.so"), file})
        ASSERT_EQ(chmod(QFile::encodeName(f).constData(), 0755), 0);
    ASSERT_TRUE(c.prepare(file, resources));

    EXPECT_EQ(!TAddOnList::elfRefusal(file).isEmpty(), c.elfRefused) << TAddOnList::elfRefusal(file).toStdString();
    EXPECT_TRUE(TAddOnList::elfRefusal(plugins + QStringLiteral("/alpha.so")).isEmpty());
    TAddOnList list;
    EXPECT_EQ(list.discover(plugins), int(c.loaded.size()));
    EXPECT_EQ(factoryOrder(), c.loaded);
    EXPECT_EQ(addonprobe::eventsOf(QLatin1String(c.addOn)), c.events);
    if (QFileInfo(file).isFile()) { // dlopen would wait on a pipe
        EXPECT_FALSE(TPluginTree::isMapped(file));
    }
    if (c.told) {
        ASSERT_EQ(list.refusals().size(), 1) << list.refusals().join(u'|').toStdString();
        const QString line = list.refusals().constFirst();
        EXPECT_TRUE(line.startsWith(QLatin1String(c.addOn) + QStringLiteral(".so: "))) << line.toStdString();
        EXPECT_TRUE(line.contains(QLatin1String(c.told))) << line.toStdString();
    } else {
        EXPECT_TRUE(list.refusals().isEmpty()) << list.refusals().join(u'|').toStdString();
    }
    // The user is told once.
    EXPECT_EQ(list.takeUntoldRefusals(), list.refusals());
    EXPECT_TRUE(list.takeUntoldRefusals().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Files, RefusalTest, ::testing::ValuesIn(kRefusals),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(LoaderTest, MissingOrEmptyFolderLoadsNothing)
{
    TAddOnList list;
    EXPECT_EQ(list.discover(QString()), 0);
    EXPECT_EQ(list.discover(m_tree->pluginDir() + QStringLiteral("/nothing-here")), 0);
    EXPECT_EQ(list.count(), 0);
    EXPECT_TRUE(addonprobe::events().isEmpty());
}

TEST_F(LoaderTest, DestroyingTheListReleasesThenUnloadsEachAddOn)
{
    {
        TAddOnList list;
        ASSERT_EQ(list.discover(m_tree->pluginDir()), 4);
        addonprobe::clear();
    }
    QStringList expected;
    for (const QString &name : TPluginTree::expectedAddOns())
        expected << name + QStringLiteral(":release") << name + QStringLiteral(":unload");
    EXPECT_EQ(addonprobe::events(), expected) << "first to last; GP_terminate never called";
    for (const QString &path : m_tree->libraryFiles())
        EXPECT_FALSE(TPluginTree::isMapped(path)) << path.toStdString();
}

// The console memory API from the console library's factory, as the connection makes it.
class InitialiseTest : public LoaderTest
{
protected:
    void SetUp() override
    {
        LoaderTest::SetUp();
        MirelMemAPIFactory *factory = MemAPI_Factory();
        ASSERT_NE(factory, nullptr);
        void *out = nullptr;
        ASSERT_EQ(factory->QueryInterface(IID_IMemAPI, &out), S_OK);
        factory->Release();
        m_api = static_cast<IMemAPI *>(out);
    }
    void TearDown() override
    {
        if (m_api)
            m_api->Release();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        LoaderTest::TearDown();
    }
    IMemAPI *m_api = nullptr;
};

TEST_F(InitialiseTest, EachAddOnIsInitialisedOnceOnlyWhenTheMemoryApiExists)
{
    TAddOnList list;
    ASSERT_EQ(list.discover(m_tree->pluginDir()), 4);

    // Before the memory API exists: nothing runs and nothing is marked.
    EXPECT_FALSE(list.initialize(nullptr, nullptr));
    EXPECT_FALSE(list.initialized());

    EXPECT_TRUE(list.initialize(m_api, nullptr));
    EXPECT_TRUE(list.initialized());
    EXPECT_FALSE(list.initialize(m_api, nullptr));

    for (const QString &name : TPluginTree::expectedAddOns())
        EXPECT_EQ(addonprobe::eventsOf(name), (QStringList{"load", "factory", "initialize"}))
            << name.toStdString();
}

TEST_F(LoaderTest, ComponentLeavesAddOnsUninitialisedWithoutMemoryApi)
{
    CompIMPInitialise *component = newComponent();
    ASSERT_NE(component, nullptr);
    ASSERT_EQ(component->modules()->count(), 4);
    EXPECT_EQ(component->initializeAddOnModules(component->userInterfaceServer()), S_OK);
    EXPECT_FALSE(component->modules()->initialized());
    for (const QString &name : TPluginTree::expectedAddOns())
        EXPECT_FALSE(addonprobe::eventsOf(name).contains("initialize")) << name.toStdString();

    component->doNotifyAboutUIEvent(kUIEventMenusBuilt);
    for (const QString &name : TPluginTree::expectedAddOns())
        EXPECT_EQ(addonprobe::eventsOf(name).count("uievent"), 1) << name.toStdString();
    releaseAndSettle(component);
}

TEST_F(LoaderTest, ClientServicesAnswerAboutTheAddOns)
{
    CompIMPInitialise *component = newComponent();
    ASSERT_NE(component, nullptr);
    CUserInterfaceServer *server = component->userInterfaceServer();
    ASSERT_NE(server, nullptr);
    TAddOnList *list = component->modules();
    ASSERT_EQ(list->count(), 4);

    QString path;
    EXPECT_EQ(server->CS_modulePath(list->at(2)->addOn, path), S_OK);
    EXPECT_EQ(path, QFileInfo(m_tree->file("charlie/delta.SO")).absolutePath());
    path = QStringLiteral("unchanged");
    EXPECT_EQ(server->CS_modulePath(component, path), E_FAIL);
    EXPECT_EQ(server->CS_modulePath(nullptr, path), E_FAIL);
    EXPECT_EQ(path, QStringLiteral("unchanged"));

    // The first add-on in list order answers.
    EXPECT_EQ(server->CS_queryInterface(kTestAddOnProbeInterface),
              static_cast<void *>(list->at(0)->addOn));
    EXPECT_EQ(server->CS_queryInterface(QUuid::createUuid()), nullptr);

    // Identifiers are learnt from the add-ons' records when the menus are built.
    IUnknown *found = nullptr;
    EXPECT_EQ(server->CS_iUnk(QUuid::createUuid(), &found), E_FAIL);
    EXPECT_EQ(server->CS_iUnk(QUuid(), nullptr), E_FAIL);
    const QUuid shared = QUuid::createUuid();
    list->at(1)->identifier = shared;
    list->at(3)->identifier = shared;
    EXPECT_EQ(server->CS_iUnk(shared, &found), S_OK);
    EXPECT_EQ(found, static_cast<IUnknown *>(list->at(1)->addOn));
    EXPECT_EQ(server->CS_compInitialize(), component);
    releaseAndSettle(component);
}

// The host's last release on a thread of its own: the GUI thread tears the component down, the
// caller returns once that is done, with every add-on released and unloaded.
TEST_F(LoaderTest, LastReleaseFromAnotherThreadReturnsWithEveryAddOnUnloaded)
{
    CompIMPInitialise *component = newComponent();
    ASSERT_NE(component, nullptr);
    ASSERT_EQ(component->modules()->count(), 4);
    const std::shared_ptr<const TComponentSync> sync = component->teardownState();

    std::atomic<bool> returned{false};
    std::atomic<bool> disposedOnReturn{false};
    std::uint32_t count = 99;
    std::thread host([&] {
        count = component->Release();
        disposedOnReturn = isDisposed(sync);
        returned = true;
    });
    const bool finished = pumpUntil([&] { return returned.load(); });
    host.join();
    ASSERT_TRUE(finished);
    EXPECT_EQ(count, 0u);
    EXPECT_TRUE(disposedOnReturn) << "returned before the GUI thread had finished the teardown";

    for (const QString &name : TPluginTree::expectedAddOns()) {
        const QStringList events = addonprobe::eventsOf(name);
        EXPECT_EQ(events.mid(events.size() - 2), (QStringList{"release", "unload"})) << name.toStdString();
        EXPECT_FALSE(events.contains("terminate"));
    }
    for (const QString &path : m_tree->libraryFiles())
        EXPECT_FALSE(TPluginTree::isMapped(path)) << path.toStdString();
}

} // namespace

// The user sees once which files of the plug-in folder could not be loaded, and why.
TEST_F(LoaderTest, UserIsToldOnceWhichAddOnsWereNotLoaded)
{
    CompIMPInitialise *component = newComponent();
    ASSERT_NE(component, nullptr);
    CUserInterfaceServer *server = component->userInterfaceServer();
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(component->modules()->refusals().size(), 2) << component->modules()->refusals().join(u'|').toStdString();
    auto window = std::make_unique<QMainWindow>();
    QMdiArea *area = server->workspace(window.get());
    window->setCentralWidget(area);
    server->UI_assignContext(window->menuBar(), area);
    server->createUIElements();
    const auto shownBoxes = [&] {
        QList<QMessageBox *> shown;
        for (QMessageBox *box : window->findChildren<QMessageBox *>(QStringLiteral("addOnRefusals")))
            if (box->isVisible())
                shown << box;
        return shown;
    };
    const QList<QMessageBox *> boxes = shownBoxes();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_FALSE(boxes.first()->isModal());
    const QString text = boxes.first()->informativeText();
    EXPECT_TRUE(text.contains(QStringLiteral("foreign.so: it exports no kalo_factory"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("november.so: its factory made no add-on"))) << text.toStdString();
    boxes.first()->close();
    // The menus built again (the page shown again) tell nothing new.
    server->UI_assignContext(window->menuBar(), area);
    server->createUIElements();
    EXPECT_TRUE(shownBoxes().isEmpty());
    releaseAndSettle(component);
    window.reset();
}
