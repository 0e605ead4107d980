// Fixture of the effect window tests: the console memory API made offline and a bound effect window;
// the form-table row and the lookup of a loaded add-on by its class identifier.
#pragma once

#include "widgets/controls/controlfixture.h"

#include "addons/common/formtable.h"

#include "effects/window/effect.h"
#include "memapi/csimplenotifier.h"
#include "shell/igenericeditorplugininterface.h"
#include "shell/taddonlist.h"
#include "widgets/controls/cpopup.h"
#include "widgets/controls/cpopupitem.h"
#include "widgets/controls/displaytext.h"

#include <QtGui/QFontMetrics>

#include <QtWidgets/QProgressBar>

#include <QtCore/QByteArray>
#include <QtCore/QList>

#include <deque>
#include <memory>

namespace effecttest {

using addontest::FormRow;
using addontest::saveScreenshots;

// A lasting copy of a text built for a table row.
inline const char *keep(const QByteArray &text)
{
    static std::deque<QByteArray> texts;
    texts.push_back(text);
    return texts.back().constData();
}

// Finds the add-on of a list whose first record carries `id`.
inline IGenericEditorPluginInterface *addOnOf(TAddOnList &list, const QUuid &id)
{
    for (int i = 0; i < list.count(); ++i) {
        IGenericEditorPluginInterface *candidate = list.at(i)->addOn;
        TGP_Information *info = candidate->GP_rawInformation(1, nullptr);
        const bool found = info && info->classId == id;
        if (info)
            candidate->GP_releaseInformation(info);
        if (found)
            return candidate;
    }
    return nullptr;
}

// The proxy is bound to `api` and its parsed address is `address`'s (binding replaces the text).
inline bool boundTo(IMemAPI &api, TMemProxy *proxy, const char *address)
{
    IMemAPI::TCompleteAddress expected;
    const QString text = QString::fromLatin1(address);
    api.MAPI_parse(expected, &text);
    const IMemAPI::TCompleteAddress &parsed = proxy->parsedAddress();
    const bool same = expected.count > 0 && parsed.count == expected.count
                      && parsed.entries[0].element == expected.entries[0].element
                      && parsed.entries[0].param == expected.entries[0].param;
    delete[] expected.entries;
    return same && proxy->memAPI() == &api;
}

// One row against the window's tree: exactly one widget of that name, with the row's class, parent,
// geometry and named address, bound to `api` on `channel`; a control without an address in the
// row has none.
inline void expectFormRow(QWidget *w, const FormRow &row, IMemAPI &api, int channel)
{
    QWidget *x = addontest::expectFormWidget(w, row);
    ASSERT_NE(x, nullptr) << row.name;
    auto *proxy = dynamic_cast<TMemProxy *>(x);
    if (row.address) {
        ASSERT_NE(proxy, nullptr) << row.name;
        EXPECT_TRUE(boundTo(api, proxy, row.address)) << row.name;
        EXPECT_EQ(proxy->channel, channel) << row.name;
    } else if (proxy) {
        EXPECT_EQ(proxy->parsedAddress().count, 0) << row.name;
    }
}

// Opens `popup`'s grid window and checks that every choice can be read: each cell lies inside the
// window, no two cells overlap, and each cell's text fits the cell in the font it is drawn in; a
// text shown shortened carries the whole label as the cell's tool tip. The open window is saved as
// <dir>/<name>@1x.png and @2x.png, then closed.
inline void expectReadableCells(CPopup *popup, const QString &dir, const QString &name)
{
    popup->dynamicPopup();
    CPopupItem *item = popup->PopupItem();
    ASSERT_NE(item, nullptr) << popup->objectName().toStdString();
    item->adjustSize();
    const QRect inside = item->contentsRect();
    QList<QRect> placed;
    for (int i = 0; i < item->labels().size(); ++i) {
        CPopupLabel *cell = item->cell(i);
        ASSERT_NE(cell, nullptr) << i;
        const std::string label = item->labels().at(i).toStdString();
        EXPECT_TRUE(inside.contains(cell->geometry())) << label;
        for (const QRect &other : std::as_const(placed))
            EXPECT_FALSE(other.intersects(cell->geometry())) << label;
        placed.append(cell->geometry());
        const QString whole = NS_Widgets::displayText(item->labels().at(i));
        EXPECT_LE(QFontMetrics(cell->shownFont()).horizontalAdvance(cell->shownText()), cell->width()) << label;
        if (cell->shownText() != whole) {
            EXPECT_EQ(cell->toolTip(), whole) << label;
        }
    }
    saveScreenshots(item, dir, name);
    popup->cancel();
}

// Records every message the memory API hands its port, whole.
class BytePort : public FakePort
{
public:
    int write(int length, const void *data) override
    {
        messages.append(QByteArray(static_cast<const char *>(data), length));
        return 1;
    }
    QList<QByteArray> messages;
};

// The window as the editor makes it: the form with a memory API and a locked state. The editor
// class itself belongs to the add-on; this stands in for its two overrides and its binding.
class TestWindow : public NSEffectEditor::EFFECT
{
public:
    TestWindow(IMemAPI *api, bool locked) : m_api(api), m_locked(locked) {}
    IMemAPI *memapi() const override { return m_api; }
    bool isLocked() const override { return m_locked; }
    // What the editor's post-initialisation does, in its order.
    void bind()
    {
        postInitialize(-1);
        m_api->MAPI_assignServer(this, 0);
        connectSelectionProxy();
        updateUnitChange(-1);
    }
    void performUnitChange() override
    {
        ++refreshes;
        EFFECT::performUnitChange();
    }
    int refreshes = 0; // refreshes run (including ones with nothing pending)

private:
    IMemAPI *m_api;
    bool m_locked;
};

class EffectFixture : public controltest::ControlFixture
{
protected:
    static constexpr short kEffect = 114;
    static constexpr short kEffectType = 10;
    static constexpr short kBackupKeySelect = 270;
    static constexpr short kKeySelectEff = 35;

    void SetUp() override
    {
        controltest::ControlFixture::SetUp();
        ASSERT_EQ(api().MAPI_associate(&port, &m_prefs, 0, &m_services), S_OK);
    }
    void TearDown() override
    {
        window.reset(); // unbinds while the memory API still lives
        controltest::ControlFixture::TearDown();
    }
    // A bound window on unit 0, refreshed once.
    TestWindow &open(bool locked = false)
    {
        window = std::make_unique<TestWindow>(&api(), locked);
        window->bind();
        EXPECT_TRUE(refreshed());
        return *window;
    }
    // Waits until no refresh is pending.
    bool refreshed() { return waitFor([this] { return window->refreshCounter() == 0; }); }
    // Puts effect type t into a unit (its preset entry t + 1) and waits for the window's refresh.
    void recallType(int type, int unit)
    {
        ASSERT_EQ(console().MAPI_recallEffect(type + 1, unit), S_OK);
        ASSERT_TRUE(showsType(type));
    }
    // Waits until the window shows effect type `type` and no refresh is pending.
    bool showsType(int type)
    {
        return waitFor([&] { return window->effect_type->currentSelection() == type && window->refreshCounter() == 0; });
    }
    int unitType(int unit)
    {
        int position = value(kEffect, kEffectType, short(unit));
        console().MAPI_fxTypeName2Index(nullptr, &position);
        return position;
    }
    template <class T = QWidget>
    T *child(const QString &name)
    {
        return window->findChild<T *>(name);
    }

    BytePort port;
    std::unique_ptr<TestWindow> window;
};

} // namespace effecttest
