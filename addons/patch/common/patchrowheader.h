// NSPatch::inputPatchRowHeader and outputPatchRowHeader: the row headers of the patch grids (a channel label and a name editor per row).
#pragma once

#include "memapi/imemapi.h"
#include "utilities/cgridlayout.h"

#include <QtCore/QList>
#include <QtCore/QPointer>

class CNameEditor;
class QColor;

namespace NSPatch {

// Rows stand one under the other, 13 pixels high, 2 apart, 2 more after every fourth row. The
// name editors are bound to the memory API at once when it is set, else kept until
// postInitialise. GUI thread only.
class PatchRowHeader : public NS_Utilities::CGridLayout
{
    Q_OBJECT

public:
    // `rows` rows, the first at (5, firstY) of the group frame.
    PatchRowHeader(QObject *parent, bool input, int rows, int firstY, IMemAPI *api);
    ~PatchRowHeader() override;

    bool isInput() const { return m_input; }
    // Binds every pending name editor; nothing for null or the memory API already held.
    void postInitialise(IMemAPI *api);

protected:
    QWidget *createWidget(QWidget *parent, QPoint &pos, int index, int) override;

private:
    int nameIndex(int row) const { return m_input ? row - 1 : row + 63; }

    bool m_input;
    IMemAPI *m_api;
    QList<QPointer<CNameEditor>> m_pending;
};

class inputPatchRowHeader final : public PatchRowHeader
{
    Q_OBJECT
public:
    inputPatchRowHeader(QObject *parent, int rows, int firstY, IMemAPI *api)
        : PatchRowHeader(parent, true, rows, firstY, api) {}
};

class outputPatchRowHeader final : public PatchRowHeader
{
    Q_OBJECT
public:
    outputPatchRowHeader(QObject *parent, int rows, int firstY, IMemAPI *api)
        : PatchRowHeader(parent, false, rows, firstY, api) {}
};

// The row frames of a patch window's row header in row order, and the one whose labels show the
// cursor colours (−1: none). A move to a row without a frame keeps the old number, its labels
// already back at rest, so a later move to that row does not highlight it again.
class RowHighlight
{
public:
    using RestColour = QColor (*)(int row);

    void append(QWidget *frame) { m_frames.append(frame); }
    qsizetype size() const { return m_frames.size(); }
    QWidget *at(qsizetype i) const { return m_frames.at(i); }
    void moveTo(int row, RestColour rest);
    // Gives the highlighted row its rest colours back; a later move to that row highlights it again.
    void clear(RestColour rest);
    // Each row's label becomes its input channel's name, in the pair order when `paired`.
    void updateChannelLabels(IMemAPI *api, bool paired);

private:
    QList<QPointer<QWidget>> m_frames;
    int m_row = -1;
};

} // namespace NSPatch
