// The form check of the patch windows: one row of a window's form against the window's tree.
#pragma once

#include "addons/common/formtable.h"

namespace patchtest {

// One object of a form: `parent` "<none>" for the window itself; geometry with −1 for x and y for
// one placed by a layout (only the size counts); named address null or "" for none.
using FormRow = addontest::FormRow;

// The row's object (the window itself, or the widget of that name below it) is of the row's class
// or derives from it, with the row's parent, geometry and named address.
inline void expectPatchFormRow(QWidget *window, const FormRow &row)
{
    QWidget *w = QString::fromLatin1(row.name) == window->objectName()
                     ? window
                     : window->findChild<QWidget *>(QString::fromLatin1(row.name));
    ASSERT_NE(w, nullptr) << row.name;
    EXPECT_TRUE(w->inherits(row.cls)) << w->metaObject()->className();
    EXPECT_EQ(w->parentWidget() ? w->parentWidget()->objectName() : QStringLiteral("<none>"),
              QString::fromLatin1(row.parent));
    if (row.geometry.x() < 0) {
        EXPECT_EQ(w->size(), row.geometry.size());
    } else {
        EXPECT_EQ(w->geometry(), row.geometry);
    }
    EXPECT_EQ(w->property("namedAddress").toString(), QString::fromLatin1(row.address ? row.address : ""));
}

} // namespace patchtest
