// The DCA and mute assign pages: two sections (inputs, outputs), each a row of group controls, a
// horizontally scrolled bound grid with its column header, and one clear button per grid row.
#pragma once

#include "addonbase.h"
#include "memapi/ieditorextensions.h"

#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

#include <vector>

class CGrid;
class IGenericEditorPluginInterface;
class IMemAPI;
class QButtonGroup;
class QHBoxLayout;
class QLabel;
class QScrollArea;

// Texts of this library are made on the heap (QString::fromLatin1, tr), never as QStringLiteral:
// Qt's process-wide caches keep such strings after the add-on is unloaded.
namespace NSSyncAssign {

// Registers the pages' image collection once per process.
void registerImages();

// One section of a page; null names leave the part out.
struct SectionShape
{
    const char *layout;       // the row
    const char *group;        // left frame
    const char *groupImage;
    const char *gridFrame;    // middle frame, scrolled
    const char *label;        // column header (bound picture of the pair mode when labelAddress is set)
    const char *labelImage;
    const char *labelAddress;
    int width;                // of the header and the scrolled frame
    const char *grid;
    int rows, columns, groupIndexStart;
    const char *gridAddress;
    const char *ballImage;
    const char *bottomLine;   // line under the grid
    const char *bottomImage;
    const char *rightLine;    // edge line right of the grid
    const char *rightLineImage;
    const char *safeGroup;    // mute-safe row under the grid
    const char *safeImage;    // its background
    QStringList (*safeNames)();   // `columns` names
    const char *rightFrame;
    const char *clearGroup;
    const char *clearImage;   // its background
    const char *clearPrefix;  // clear buttons: prefix + 1 … rows
    const char *filler;       // empty frame at the end of the row
    const char *display;      // section logo (above the row)
    const char *displayImage;
    QSize displaySize;
    const char *const *notified; // watched assignment addresses, null-terminated
    const int *notifiedChannels;
};

struct PageShape
{
    const char *formName;   // object name without a given name
    const char *caption;
    const char *topLayout;
    const char *pageLayout;
    const char *split;
    QSize minimum, maximum, initial;
    SectionShape input, output;
    const char *clearText;  // "%1" = the group of the row
    int outputFirstGroup;   // the group of the output grid's row 0
};

class AssignPage : public QWidget, public IEditorExtensions
{
    Q_OBJECT
public:
    AssignPage(const PageShape &shape, IGenericEditorPluginInterface *addOn, QWidget *parent, const char *name,
               Qt::WindowFlags flags);

    IMemAPI *memapi() const { return m_api; }
    CGrid *inputGrid() const { return m_sections[0].grid; }
    CGrid *outputGrid() const { return m_sections[1].grid; }
    QScrollArea *inputScrollView() const { return m_sections[0].scroll; }
    QScrollArea *outputScrollView() const { return m_sections[1].scroll; }

    HRes ppd_save(QVariant *) override;
    HRes ppd_load(const QVariant *) override;
    HRes EX_postInitialize(IMemAPI *api) override;
    HRes EX_execute() override;
    HRes EX_module(IGenericEditorPluginInterface **out) override;

public slots:
    void clearInputGrid(int index) { clearRow(0, index); }
    void clearOutputGrid(int index) { clearRow(1, index); }
    void updateInputGrid(int v);
    void updateOutputGrid(int v);
    void kbCursorMoved(int x, int y);

protected:
    // Binds what the page adds beyond its bound controls (the DCA page's name fields).
    virtual void bindExtras(IMemAPI &) {}
    QWidget *m_pageWidget = nullptr;

private:
    struct Section
    {
        CGrid *grid = nullptr;
        QScrollArea *scroll = nullptr;
        QWidget *groupFrame = nullptr;
        QHBoxLayout *row = nullptr;
        QLabel *logo = nullptr;
    };
    void buildSection(int index, const SectionShape &shape);
    void clearRow(int section, int index);

    const PageShape &m_shape;
    IGenericEditorPluginInterface *m_addOn; // not reference-counted
    IMemAPI *m_api = nullptr;
    Section m_sections[2];

protected:
    QWidget *groupFrame(int section) const { return m_sections[section].groupFrame; }
    // The top of a 15-pixel side control lined up with grid row `row` of a section, in the row's frames.
    int rowTop(int section, int row) const;
};

// The add-on of one page: editor 1 is a new `Page` without a parent, named `pageName`.
template <class Page>
class PageAddOn : public NSSyncCommon::SingleEditorAddOn
{
public:
    PageAddOn(const H_GUID &classId, const char *title, const char *pageName)
        : SingleEditorAddOn(classId, title), m_pageName(pageName)
    {
    }
    QWidget *GP_create(int n, HRes *status) override
    {
        QWidget *page = n == 1 ? new Page(this, nullptr, m_pageName, Qt::Widget) : nullptr;
        if (status)
            *status = page ? S_OK : E_FAIL;
        return page;
    }
    IEditorExtensions *GP_extension(QWidget *widget, HRes *status) override
    {
        auto *page = dynamic_cast<Page *>(widget);
        if (status)
            *status = page ? S_OK : E_FAIL;
        return page;
    }

private:
    const char *m_pageName;
};

} // namespace NSSyncAssign
