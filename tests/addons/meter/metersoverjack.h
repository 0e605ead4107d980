// Fixture of the meter pages against the stand-in console over JACK: the meter add-ons over a memory
// API linked to the console, a page opened and the requests the console received.
#pragma once

#include "meterfixture.h"

#include "../../console/e2e/consoleoverjack.h"

namespace metertest {

// The meter add-ons loaded over a memory API linked to the stand-in console, which answers the link's queries.
class MetersOverJack : public synctest::SyncAddOnsOver<e2etest::RecallOverJack>
{
protected:
    void SetUp() override
    {
        SyncAddOnsOver<e2etest::RecallOverJack>::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        initializeAddOns();
    }
    void TearDown() override
    {
        delete m_window.data();
        SyncAddOnsOver<e2etest::RecallOverJack>::TearDown();
    }
    QWidget *open(const QUuid &id)
    {
        QWidget *widget = nullptr;
        EXPECT_EQ(services.CS_openEditor(id, 1, &widget, nullptr, false), S_OK);
        m_window = widget;
        if (widget)
            widget->show();
        return widget;
    }
    // True once a request starting with the hex bytes `group` went to the console.
    bool requested(const char *group)
    {
        return waitFor(
            [&] {
                for (const QByteArray &m : receivedAll())
                    if (m.startsWith(QByteArray::fromHex(group)))
                        return true;
                return false;
            },
            10000);
    }
    // True once `meter` has shown a level other than `from`, and then another one.
    bool moves(CMeter *meter, int from)
    {
        int first = from;
        return waitFor([&] { return (first = meter->displayedLevelIndex()) != from; }, 10000)
            && waitFor([&] { return meter->displayedLevelIndex() != first; }, 10000);
    }
    QPointer<QWidget> m_window;
};

} // namespace metertest
