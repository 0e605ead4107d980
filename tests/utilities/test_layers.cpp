// Tests of the layer menu, its right-click filter, the stored default layer set and CLayerData.
#include "utilities/clayerdata.h"
#include "utilities/clayerhandler.h"
#include "utilities/layerbase.h"
#include "utilities/usersettings.h"

#include <QtCore/QDir>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtGui/QContextMenuEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A window with named layers kept as a visibility mask.
class LayerWindow : public QWidget, public layerBase
{
public:
    // The set name keys the stored default layering ("MixStrip/Preferences/LayerDefault" below).
    // The inner widget carries the handler's event filter, so right-clicks on it reach the
    // handler.
    LayerWindow(const QString &setName, std::vector<std::string> names)
        : layerBase(setName), m_names(std::move(names)), m_handler(new CLayerHandler(this))
    {
        m_inner = new QWidget(this);
        m_inner->installEventFilter(m_handler);
    }

    // A null name marks an index past the last layer.
    const char *getLayerName(unsigned int &index) const override
    {
        return index < m_names.size() ? m_names[index].c_str() : nullptr;
    }
    // One mask bit per layer, set meaning shown. The initial 0x1 shows only layer 0.
    bool isLayerHidden(int layer) const override { return !(m_mask & (1u << layer)); }
    bool isLayerCollapsible(int) const override { return true; }
    void modifyLayer(int layer, bool hidden) override
    {
        if (hidden)
            m_mask &= ~(1u << layer);
        else
            m_mask |= 1u << layer;
    }
    int getNumLayers() const override { return int(m_names.size()); }
    void setVisibility(unsigned int mask) override { m_mask = mask; }
    unsigned int getVisibility() const override { return m_mask; }
    CLayerHandler *layerHandler() const override { return m_handler; }

    QWidget *inner() const { return m_inner; }

private:
    std::vector<std::string> m_names;
    CLayerHandler *m_handler;
    QWidget *m_inner = nullptr;
    unsigned int m_mask = 0x1;
};

// Separators are shown as "--" so the menu layout can be compared as one list.
QStringList actionTexts(const QMenu &menu)
{
    QStringList texts;
    for (const QAction *action : menu.actions())
        texts.append(action->isSeparator() ? QStringLiteral("--") : action->text());
    return texts;
}

QAction *actionNamed(const QMenu &menu, const QString &text)
{
    for (QAction *action : menu.actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

// Every QSettings of this program lives in a temporary folder, never in the user's settings.
class SettingsSandbox : public ::testing::Environment
{
public:
    // Test mode plus both user-scope paths pointing at a temporary folder keep setDefault() away
    // from real settings. The folder lives for the whole run, so values stored by one test are
    // visible to later ones.
    void SetUp() override
    {
        QStandardPaths::setTestModeEnabled(true);
        dir = std::make_unique<QTemporaryDir>();
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir->path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir->path());
    }
    void TearDown() override { dir.reset(); }

    static inline std::unique_ptr<QTemporaryDir> dir;
};
// Registered at static-initialisation time, before gtest runs anything. gtest takes ownership of
// the environment.
[[maybe_unused]] ::testing::Environment *const g_sandbox =
    ::testing::AddGlobalTestEnvironment(new SettingsSandbox);

class Layers : public ::testing::Test
{
};

// Populating replaces the old "left over" item. Underscores in names become hyphens, each check
// mark follows the mask 0b101, and each layer action carries its layer index as data.
TEST_F(Layers, MenuListsTheLayersWithHyphensAndCheckMarks)
{
    LayerWindow window(QStringLiteral("InputStrip"), {"EQ", "Send_Row_A", "Dynamics"});
    window.setVisibility(0b101);
    QMenu menu;
    menu.addAction(QStringLiteral("left over"));

    EXPECT_TRUE(window.layerHandler()->populateLayerMenu(&menu, &window));
    EXPECT_EQ(actionTexts(menu),
              (QStringList{"Show All", "Fold All", "--", "Show EQ", "Show Send-Row-A", "Show Dynamics"}));
    const QList<QAction *> actions = menu.actions();
    EXPECT_TRUE(actions[0]->isEnabled());
    EXPECT_TRUE(actions[3]->isChecked());
    EXPECT_FALSE(actions[4]->isChecked());
    EXPECT_TRUE(actions[5]->isChecked());
    EXPECT_EQ(actions[4]->data().toInt(), 1);
}

// Starting from the mask 0b1, each layer item toggles its own bit: Send-Row-A gives 0b11, and EQ
// then gives 0b10. Fold All clears the mask, and Show All sets all 32 bits. getBitMask of null is
// 0.
TEST_F(Layers, MenuItemsFoldAndShowLayers)
{
    LayerWindow window(QStringLiteral("InputStrip"), {"EQ", "Send_Row_A"});
    QMenu menu;
    ASSERT_TRUE(window.layerHandler()->populateLayerMenu(&menu, &window));

    actionNamed(menu, QStringLiteral("Show Send-Row-A"))->trigger();
    EXPECT_EQ(window.getVisibility(), 0b11u);
    actionNamed(menu, QStringLiteral("Show EQ"))->trigger();
    EXPECT_EQ(window.getVisibility(), 0b10u);
    actionNamed(menu, QStringLiteral("Fold All"))->trigger();
    EXPECT_EQ(window.getVisibility(), 0u);
    actionNamed(menu, QStringLiteral("Show All"))->trigger();
    EXPECT_EQ(window.getVisibility(), 0xFFFFFFFFu);

    window.layerHandler()->foldAll();
    EXPECT_EQ(CLayerHandler::getBitMask(&window), 0u);
    window.layerHandler()->changeLayer(1);
    EXPECT_EQ(CLayerHandler::getBitMask(&window), 0b10u);
    window.layerHandler()->showAll();
    EXPECT_EQ(CLayerHandler::getBitMask(&window), 0xFFFFFFFFu);
    EXPECT_EQ(CLayerHandler::getBitMask(nullptr), 0u);
}

// With no layers the menu still gets Show All, Fold All and the separator, but disabled, and
// populating reports false. A null menu, executeLayerMenu and the event filter all decline as
// well.
TEST_F(Layers, AWindowWithoutLayersGetsDisabledActionsAndNoMenu)
{
    LayerWindow window(QStringLiteral("Empty"), {});
    QMenu menu;
    EXPECT_FALSE(window.layerHandler()->populateLayerMenu(&menu, &window));
    EXPECT_EQ(actionTexts(menu), (QStringList{"Show All", "Fold All", "--"}));
    EXPECT_FALSE(menu.actions()[0]->isEnabled());
    EXPECT_FALSE(menu.actions()[1]->isEnabled());
    EXPECT_FALSE(window.layerHandler()->populateLayerMenu(nullptr, &window));
    EXPECT_FALSE(window.layerHandler()->executeLayerMenu(&window, QPoint(10, 10)));

    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(1, 1), QPoint(1, 1));
    EXPECT_FALSE(window.layerHandler()->eventFilter(window.inner(), &event));
}

// findLayer climbs from a widget to its layered window. An unrelated widget gives null, and the
// filter lets its event pass on.
TEST_F(Layers, ARightClickOutsideALayeredWindowPassesOn)
{
    LayerWindow window(QStringLiteral("InputStrip"), {"EQ"});
    QWidget stranger;
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(1, 1), QPoint(1, 1));
    EXPECT_FALSE(window.layerHandler()->eventFilter(&stranger, &event));
    EXPECT_EQ(CLayerHandler::findLayer(&stranger), nullptr);
    EXPECT_EQ(CLayerHandler::findLayer(window.inner()), static_cast<layerBase *>(&window));
}

// The menu opens in its own event loop, so the zero-delay timer fires while it is shown. It reads
// the items, turns on Sends and closes the menu. sendEvent returns true because the filter
// consumed the right-click.
TEST_F(Layers, ARightClickInsideALayeredWindowOpensTheMenu)
{
    LayerWindow window(QStringLiteral("InputStrip"), {"EQ", "Sends"});
    window.resize(100, 100);
    window.inner()->setGeometry(0, 0, 50, 50);
    window.show();

    QStringList shown;
    QTimer::singleShot(0, [&shown] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            shown = actionTexts(*menu);
            actionNamed(*menu, QStringLiteral("Show Sends"))->trigger();
            menu->close();
        }
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), window.inner()->mapToGlobal(QPoint(5, 5)));
    EXPECT_TRUE(QApplication::sendEvent(window.inner(), &event));
    EXPECT_EQ(shown, (QStringList{"Show All", "Fold All", "--", "Show EQ", "Show Sends"}));
    EXPECT_EQ(window.getVisibility(), 0b11u);
}

// This test relies on no earlier test in this run having stored a MixStrip default. Applying
// changes nothing while nothing is stored. After setDefault, another MixStrip window takes 0b101,
// and the MatrixStrip set is left untouched.
TEST_F(Layers, TheDefaultLayerSetIsAppliedOnlyWhenStored)
{
    LayerWindow first(QStringLiteral("MixStrip"), {"EQ", "Sends", "Pan"});
    first.setVisibility(0b110);
    CLayerHandler::applyDefaultLayering(&first);
    EXPECT_EQ(first.getVisibility(), 0b110u);

    first.setVisibility(0b101);
    first.layerHandler()->setDefault();
    const QSettings settings(QSettings::UserScope, QLatin1String(NS_Utilities::kSettingsOrganisation),
                             QLatin1String(NS_Utilities::kSettingsApplication));
    EXPECT_TRUE(settings.fileName().startsWith(SettingsSandbox::dir->path())) << settings.fileName().toStdString();
    EXPECT_EQ(settings.value(QStringLiteral("MixStrip/Preferences/LayerDefault")).toUInt(), 0b101u);

    LayerWindow second(QStringLiteral("MixStrip"), {"EQ", "Sends", "Pan"});
    second.setVisibility(0);
    CLayerHandler::applyDefaultLayering(&second);
    EXPECT_EQ(second.getVisibility(), 0b101u);

    LayerWindow other(QStringLiteral("MatrixStrip"), {"EQ"});
    other.setVisibility(0b1);
    CLayerHandler::applyDefaultLayering(&other);
    EXPECT_EQ(other.getVisibility(), 0b1u);
}

// A null widget is not registered. A missing name falls back to the object name. defaultMask sets
// one bit per layer registered as shown: 0b1 for the shown eqRow and the hidden Sends.
TEST(LayerData, RegistersWidgetsAndTheDefaultMask)
{
    QWidget parent;
    CLayerData data;
    data.appendUILayer(nullptr, true, "ignored");
    EXPECT_EQ(data.count(), 0);

    auto *named = new QWidget(&parent);
    named->setObjectName(QStringLiteral("eqRow"));
    data.appendUILayer(named, true);
    data.appendUILayer(new QWidget(&parent), false, "Sends");
    EXPECT_EQ(data.layerNames(), (QStringList{"eqRow", "Sends"}));
    EXPECT_EQ(data.defaultMask(), 0b1u);
    EXPECT_EQ(data.layerWidget(0), named);

    // Indexes 2 to 31 add thirty shown layers, giving all bits but bit 1 (0xFFFFFFFD). The 33rd
    // layer is counted but has no bit in the 32-bit mask.
    for (int i = 2; i < 32; ++i)
        data.appendUILayer(new QWidget(&parent), true, "row");
    EXPECT_EQ(data.defaultMask(), 0xFFFFFFFDu);
    data.appendUILayer(new QWidget(&parent), true, "thirty-third");
    EXPECT_EQ(data.count(), 33);
    EXPECT_EQ(data.defaultMask(), 0xFFFFFFFDu);
}

} // namespace
