// Fixture of the group's helper tests: the console memory API made offline, its preferences and display texts.
#pragma once

#include "widgets/controls/controlfixture.h"

namespace selchtest {

namespace Lib = NS_LibMap;

class CommonFixture : public controltest::ControlFixture
{
protected:
    // The memory API's text of `value` in string list `list`.
    QString listText(int list, int value)
    {
        QString text;
        api().MAPI_getDisplayStringForValue(0, list, &text, nullptr, value, 0, 0, 0);
        return text;
    }
    void setPrefs(bool patchConfirm, bool stealConfirm)
    {
        m_prefs.properties.insert(5, patchConfirm);
        m_prefs.properties.insert(13, stealConfirm);
    }
};

} // namespace selchtest
