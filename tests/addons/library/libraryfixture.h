// Fixture of the library row tests: the console memory API made offline, a console-pane list of one library, and its slots.
#pragma once

#include "common/testpaths.h"
#include "../../utilities/fakeuserdialogs.h"
#include "addons/common/formtable.h"
#include "console/memapi/apifixture.h"

#include "console/engine/clibrarybase.h"
#include "library/common/cbaselistitemelem.h"
#include "library/common/clibtemplatelistitem.h"
#include "library/common/libraryimages.h"
#include "widgets/controls/clistwidge.h"

#include <QtTest/QTest>
#include <QtWidgets/QHeaderView>

#include <memory>
#include <vector>

namespace libtest {

// Saves `widget` as <name>@1x.png and <name>@2x.png in the screenshot folder, for a reader.
inline void saveScreenshots(QWidget &widget, const QString &name)
{
    QCoreApplication::processEvents();
    addontest::saveScreenshots(&widget, kalotest::qpath("KALO_LIBRARY_SCREENSHOT_DIR"), name);
}

using namespace NSLibTemplate;

class LibraryFixture : public apitest::ApiFixture
{
protected:
    void TearDown() override
    {
        list.reset();
        apitest::ApiFixture::TearDown();
    }

    CLibraryBase *lib(int kind) { return console().mixer()->GetLibrary(std::uint32_t(kind)); }
    int firstFree(int kind) { return lib(kind)->GetReadOnlyMax() + 1; }
    // Gives slot `number` the data of the library's last preset.
    void fill(int kind, int number)
    {
        const int preset = lib(kind)->GetReadOnlyMax();
        std::vector<unsigned char> record(lib(kind)->GetDataSize());
        ASSERT_EQ(api().MAPI_getLibData(false, kind, short(preset), 0, record.data(), int(record.size()), nullptr),
                  S_OK);
        const std::uint32_t size = lib(kind)->GetDataSize(record[19]);
        ASSERT_EQ(api().MAPI_setLibData(kind, short(number), 0, record.data(), int(size), false), S_OK);
        ASSERT_TRUE(lib(kind)->HasValidData(std::uint16_t(number), false));
    }
    QObject *info(int kind, int slot, bool fileSide = false)
    {
        QObject *object = nullptr;
        api().MAPI_getLibInfo(kind, short(slot), &object, nullptr, fileSide, 0);
        return object;
    }

    // A console-pane list of library `kind` with the page's columns, shown at `size`.
    void makeList(int kind, QSize size = QSize(900, 300))
    {
        registerImages();
        list = std::make_unique<CListWidge>();
        list->setColTitles(QString::fromLatin1(kind == kLibScene ? kSceneColumnTitles : kLibraryColumnTitles));
        list->setColSizes(QString::fromLatin1(kind == kLibScene ? kSceneColumnSizes : kLibraryColumnSizes));
        list->resize(size);
        CLibTemplateMemApi filler;
        filler.m_api = &api();
        filler.m_list = list.get();
        filler.getValues(kind);
        list->bRecallAllowed = true;
        list->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(list.get()));
    }
    CLibTemplateListItem *rowOf(int slot) const
    {
        for (int i = 0; i < list->rowCount(); ++i)
            if (list->rowAt(i)->getItemNo() == slot)
                return static_cast<CLibTemplateListItem *>(list->rowAt(i));
        return nullptr;
    }
    // The middle of visible column `column` of `row`, in the viewport (as the list is scrolled now).
    QPoint cellCentre(CLibTemplateListItem *row, int column)
    {
        const QRect r = list->visualItemRect(row);
        const int x = list->header()->sectionViewportPosition(column) + list->columnWidth(column) / 2;
        return {x, r.center().y()};
    }
    void doubleClickAt(QPoint viewportPoint)
    {
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, viewportPoint);
    }
    void doubleClickCell(CLibTemplateListItem *row, int column) { doubleClickAt(cellCentre(row, column)); }

    FakeUserDialogs dialogs;
    std::unique_ptr<CListWidge> list;
};

} // namespace libtest
