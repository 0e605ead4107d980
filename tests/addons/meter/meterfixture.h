// Fixture of the meter group's tests: the meter add-ons from the build's plug-in folder over a bound console memory API.
#pragma once

#include "../sync/syncfixture.h"

#include "widgets/controls/clabeldisplay.h"
#include "widgets/graphs/cmeter.h"

#include <QtCore/QPointer>
#include <QtWidgets/QFrame>

namespace metertest {

using synctest::screenshot;

inline const QUuid kMeterTab = QUuid::fromString(QStringLiteral("{43E8E2A4-68E3-4A4D-9030-5A1C02DEE859}"));
inline const QUuid kInputMeter = QUuid::fromString(QStringLiteral("{42D0D534-3D24-44F1-B668-B559CBFC18D5}"));
inline const QUuid kInputGRMeter = QUuid::fromString(QStringLiteral("{DCDD1F33-10BB-4173-A465-C6BCCB935A7A}"));

// One row of a form table: object name, class, parent's name, geometry (null: not checked) and
// named address (null: not checked; a bound control's address text is replaced by binding).
struct FormRow
{
    const char *name;
    const char *className;
    const char *parent;
    QRect geometry;
    const char *address;
};

inline void expectRows(QWidget *root, std::initializer_list<FormRow> rows)
{
    for (const FormRow &row : rows) {
        QWidget *widget = root->findChild<QWidget *>(QLatin1String(row.name));
        ASSERT_NE(widget, nullptr) << row.name;
        EXPECT_STREQ(widget->metaObject()->className(), row.className) << row.name;
        EXPECT_EQ(widget->parent()->objectName(), QLatin1String(row.parent)) << row.name;
        if (!row.geometry.isNull()) {
            EXPECT_EQ(widget->geometry(), row.geometry) << row.name;
        }
        if (row.address) {
            auto *proxy = dynamic_cast<TMemProxy *>(widget);
            ASSERT_NE(proxy, nullptr) << row.name;
            EXPECT_EQ(proxy->namedAddress(), QLatin1String(row.address)) << row.name;
        }
    }
}

// The meter strips of a meter page, in creation order: the frames of the group of `page` that holds meters.
inline QList<QFrame *> meterStrips(QWidget *page)
{
    QList<QFrame *> out;
    for (CMeter *meter : page->findChildren<CMeter *>()) {
        QWidget *strip = meter->parentWidget();
        if (!out.contains(strip))
            out << static_cast<QFrame *>(strip);
    }
    return out;
}

// Meter pages opened and bound as the shell opens them; parameters written and read by name.
class MeterPages : public synctest::SyncAddOns
{
protected:
    void SetUp() override
    {
        synctest::SyncAddOns::SetUp();
        if (HasFatalFailure())
            return;
        bind(&m_port);
    }
    void TearDown() override
    {
        delete m_window.data();
        synctest::SyncAddOns::TearDown();
    }
    QWidget *open(const QUuid &id)
    {
        QWidget *widget = nullptr;
        services.CS_openEditor(id, 1, &widget, nullptr, false);
        m_window = widget;
        if (widget)
            widget->show();
        return widget;
    }
    IMemAPI::TSymbolQuery symbol(const char *name)
    {
        IMemAPI::TSymbolQuery q[2] = {{name, -1, -1}, {nullptr, -1, -1}};
        api().MAPI_translateSymbolicNames(q);
        EXPECT_GE(q[0].element, 0) << name;
        return q[0];
    }
    void setValue(const char *name, int channel, int v)
    {
        const IMemAPI::TSymbolQuery q = symbol(name);
        ASSERT_GE(api().MAPI_setIndParam(q.element, q.param, short(channel), v, api().MAPI_dirtyAllFlags(),
                                         IMemAPI::kPostNone),
                  0);
    }
    // The parameter a bound control is bound to, "element/param/channel"; empty when unbound.
    static QString bound(const TMemProxy *p)
    {
        if (!p || !p->memAPI() || !p->memAPIReady())
            return QString();
        return QStringLiteral("%1/%2/%3").arg(p->element).arg(p->param).arg(p->channel);
    }
    // The parameter the named address `text` resolves to.
    QString resolved(const QString &text)
    {
        IMemAPI::TCompleteAddress parsed;
        EXPECT_EQ(api().MAPI_parse(parsed, &text), S_OK);
        const QString out = parsed.count > 0 ? QStringLiteral("%1/%2/%3")
                                                   .arg(parsed.entries[0].element)
                                                   .arg(parsed.entries[0].param)
                                                   .arg(parsed.entries[0].channel)
                                             : QString();
        delete[] parsed.entries;
        return out;
    }
    QPointer<QWidget> m_window;
};

} // namespace metertest
