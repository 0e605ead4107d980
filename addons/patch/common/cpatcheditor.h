// NSPatch::CPatchEditor: one patch grid with its corner, column header and row header pictures in a scroll area.
#pragma once

#include "memapi/imemapi.h"
#include "widgets/controls/cgrid.h"

#include <QtCore/QObject>
#include <QtCore/QString>

class QFrame;
class QScrollArea;
class QWidget;

namespace NS_Utilities {
class CGridLayout;
}
namespace NSPatchCommon {
struct TSymbolInfo;
}

namespace NSPatch {

// Builds, inside the base widget (its QObject parent), the corner picture top left, the column
// header top right, the row header bottom left and the scroll area with the grid bottom right;
// an empty image name leaves its part out. The headers follow the scrolled grid. The editor decides
// nothing about patching: the grid's address binding and the window's handlers of the grid's
// signals do. A null base widget builds nothing (grid and scrollView stay null). GUI thread only.
class CPatchEditor : public QObject
{
    Q_OBJECT

public:
    struct Images
    {
        QString corner;
        QString columnHeader;
        QString rowHeader;
        QString ball;
    };

    // `name` names the grid; `namedAddress` is handed to the grid as it is. Line patterns: see setGridLines.
    CPatchEditor(QWidget *baseWidget, const char *name, const QString &namedAddress, unsigned short rows,
                 unsigned short columns, const Images &images, const QString &rowLinePattern,
                 const QString &columnLinePattern, NS_Utilities::CGridLayout *rowHeaderLayout,
                 NS_Utilities::CGridLayout *columnHeaderLayout, bool scrollBarFiller = true);

    static CGrid *createGrid(QWidget *parent, const char *name, const QString &namedAddress,
                             const QString &ballImage, int columns, int rows, const QString &rowLinePattern,
                             const QString &columnLinePattern);
    // Turns a thickness pattern into `count` line thicknesses, entry i the character i modulo the
    // pattern's length, each followed by ","; widths for the vertical lines, else heights. Nothing
    // for a null grid or an empty pattern.
    static void setGridLines(CGrid *grid, const QString &pattern, unsigned short count, bool widths);
    static QString gridLineText(const QString &pattern, unsigned short count);

    // Scrolls the cell at (column, row) into view with a margin of two cell sizes.
    void ensureCellVisible(int column, int row);
    // Binds the name editors of the header layouts whose side (input or output) is `input`.
    void postInitialise(IMemAPI *api, bool input);

    QFrame *columnHeaderGroup = nullptr;
    QFrame *rowHeaderGroup = nullptr;
    CGrid *grid = nullptr;
    QScrollArea *scrollView = nullptr;

public slots:
    // Keeps the headers aligned with the grid scrolled to (x, y).
    void scroll(int x, int y);

private:
    void initialise(const char *name, const QString &namedAddress, const Images &images,
                    const QString &rowLinePattern, const QString &columnLinePattern, bool scrollBarFiller);

    QWidget *m_baseWidget;
    NS_Utilities::CGridLayout *m_rowHeaderLayout;
    NS_Utilities::CGridLayout *m_columnHeaderLayout;
    unsigned short m_rowCount;
    unsigned short m_columnCount;
};

// Appends the addresses of `blocks` blocks of `symbols` to the grid's address table once every row
// of the symbol table is resolved; true when the table then holds `columns` entries. An unresolved
// table appends nothing: its entries would address element −1. Needs the grid bound to its memory API.
bool fillAddressTable(CGrid *grid, IMemAPI::TSymbolQuery *symbols, NSPatchCommon::TSymbolInfo *blockInfo, int blocks,
                      int columns);

// Translates the symbolic names of `symbols` (ended by a null-name row) through `api` while its
// first row is unresolved, so a window's static table is translated once per process. Nothing
// without an api.
void translateSymbolsOnce(IMemAPI *api, IMemAPI::TSymbolQuery *symbols);

// Hands the cursor moves and the value changes of a patch window's `grid` to the window's
// cursorMoved, kbCursorMoved and confirmPatch, and makes the grid the window's focus proxy.
template <class Window>
void connectGridToWindow(Window *window, CGrid *grid)
{
    QObject::connect(grid, &CGrid::cursorMoved, window, &Window::cursorMoved);
    QObject::connect(grid, &CGrid::kbCursorMoved, window, &Window::kbCursorMoved);
    QObject::connect(grid, &CGrid::aboutToChangeValue, window, &Window::confirmPatch);
    window->setFocusProxy(grid);
}

} // namespace NSPatch
