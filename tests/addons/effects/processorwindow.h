// Fixture of the processor editor tests: a processor add-on loaded from the plug-in folder through
// the shell's add-on loader, and a window of it bound to an effect unit that holds its processor,
// over the console memory API made offline; the form-table check and the screenshots.
#pragma once

#include "common/testpaths.h"
#include "effectfixture.h"

#include "imagemanifest.h"
#include "memapi/tmemproxy.h"

#include <QtCore/QDir>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>

namespace effecttest {

class ProcessorWindow : public EffectFixture
{
protected:
    static constexpr int kUnit = 2;

    // Loads the add-on `id`, puts `processor` into unit kUnit and opens its editor there, shown.
    void openWindow(const QUuid &id, const char *processor)
    {
        prepare(id, processor);
        ASSERT_FALSE(HasFatalFailure());
        reopen();
    }
    // Loads the add-on `id` and puts `processor` into unit kUnit (whose parameters then take that
    // processor's ranges).
    void prepare(const QUuid &id, const char *processor)
    {
        ASSERT_GT(addOns->discover(kalotest::qpath("KALO_PLUGIN_FOLDER")), 0);
        addOn = addOnOf(*addOns, id);
        ASSERT_NE(addOn, nullptr);
        ASSERT_EQ(addOn->GP_initialize(&api(), &services), S_OK);
        IMemAPI::TSymbolQuery symbols[] = {{"kEffect/kEffectUtility", -1, -1}, {nullptr, -1, -1}};
        ASSERT_EQ(api().MAPI_translateSymbolicNames(symbols), S_OK);
        ASSERT_EQ(set(kEffect, kEffectType, kUnit, console().MAPI_fxTypeName2Index(processor, nullptr)), S_OK);
        ASSERT_EQ(set(symbols[0].element, symbols[0].param, kUnit, 1), S_OK);
    }
    // A new window of the loaded add-on on unit kUnit, shown.
    void reopen()
    {
        delete w.data();
        HRes status = S_OK;
        w = addOn->GP_create(kUnit + 1, &status);
        ASSERT_NE(w.data(), nullptr);
        ASSERT_EQ(addOn->GP_extension(w, nullptr)->EX_postInitialize(&api()), S_OK);
        ASSERT_EQ(addOn->GP_selectSubId(w, kUnit + 1), S_OK);
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    }
    void TearDown() override
    {
        delete w.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        addOns.reset();
        EffectFixture::TearDown();
    }
    template <class T = QWidget>
    T *get(const char *name)
    {
        T *found = w->findChild<T *>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // One click with the mouse; returns once the button takes the next press (after its click delay).
    void click(QAbstractButton *button)
    {
        QTest::mouseClick(button, Qt::LeftButton);
        auto *delay = button->findChild<QTimer *>(QStringLiteral("clickDelayTimer"));
        EXPECT_TRUE(waitFor([&] { return !delay || !delay->isActive(); }));
    }
    // kEffectParam<n> of the window's unit.
    int param(int n) { return value(kEffect, short(10 + n), kUnit); }
    HRes setParam(int n, int v) { return set(kEffect, short(10 + n), kUnit, v); }
    // The proxy is bound to the memory API and its parsed address is `address`'s.
    bool addresses(TMemProxy *proxy, const char *address) { return boundTo(api(), proxy, address); }
    // The window's object name, fixed size, font and caption (extended by the unit's selection).
    void expectWindow(const char *name, QSize size, const char *caption)
    {
        EXPECT_EQ(w->objectName(), QLatin1String(name));
        EXPECT_EQ(w->size(), size);
        EXPECT_EQ(w->minimumSize(), w->maximumSize());
        EXPECT_EQ(w->font().family(), QLatin1String("Orvanta Dot Font 1"));
        EXPECT_EQ(w->windowTitle(), QLatin1String(caption));
    }
    // Every row is in the window's tree once, with its class, parent, geometry and named address;
    // a bound control of no row's address has none.
    void expectTree(const std::vector<FormRow> &rows)
    {
        for (const FormRow &row : rows) {
            QWidget *x = addontest::expectFormWidget(w, row);
            ASSERT_NE(x, nullptr) << row.name;
            auto *proxy = dynamic_cast<TMemProxy *>(x);
            if (row.address) {
                ASSERT_NE(proxy, nullptr) << row.name;
                EXPECT_TRUE(addresses(proxy, row.address)) << row.name;
            } else if (proxy) {
                EXPECT_EQ(proxy->parsedAddress().count, 0) << row.name;
            }
        }
    }
    // The window at device-pixel ratio 1 and 2, saved under the build folder for a reader.
    void saveScreenshots(const QString &name)
    {
        addontest::saveScreenshots(w, kalotest::qpath("KALO_EFFECT_SCREENSHOT_DIR"), name);
    }

    FakeServices services;
    std::unique_ptr<TAddOnList> addOns = std::make_unique<TAddOnList>();
    IGenericEditorPluginInterface *addOn = nullptr;
    QPointer<QWidget> w;
};

// A film strip of an image collection: `frames` pictures of `frame` size stacked top to bottom.
struct Strip
{
    const char *image;
    QSize frame;
    int frames;
};

// The manifest parses; each strip is listed with its whole size. Answers the names listed.
inline QSet<QString> expectStrips(const QString &manifest, const std::vector<Strip> &strips)
{
    QList<NS_Images::ImageEntry> entries;
    QStringList errors;
    EXPECT_TRUE(NS_Images::parseManifestFile(manifest, entries, errors)) << errors.join(QLatin1Char('\n')).toStdString();
    QHash<QString, QSize> sizes;
    for (const NS_Images::ImageEntry &e : entries)
        sizes.insert(e.name, e.size);
    for (const Strip &s : strips) {
        EXPECT_TRUE(sizes.contains(QLatin1String(s.image))) << s.image;
        EXPECT_EQ(sizes.value(QLatin1String(s.image)), QSize(s.frame.width(), s.frame.height() * s.frames)) << s.image;
    }
    EXPECT_EQ(sizes.size(), entries.size()) << "a name listed twice";
    const QList<QString> names = sizes.keys();
    return QSet<QString>(names.begin(), names.end());
}

} // namespace effecttest
