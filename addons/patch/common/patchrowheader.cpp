// The patch grids' row headers: row frames with a channel label and a channel-name editor.
#include "patchrowheader.h"

#include "selectedchannel/common/nspatchcommon.h"
#include "widgets/controls/clabeldisplay.h"
#include "widgets/controls/cnameeditor.h"

#include <QtWidgets/QFrame>

namespace NSPatch {

namespace {
const QColor kLabelBack(31, 32, 42);
const QColor kInputText(167, 207, 211);
const QColor kOutputText(255, 150, 0);
const QColor kExtraText(255, 255, 255);
// Output rows from this index on use kExtraText instead of kOutputText.
constexpr int kFirstExtraRow = 37;
} // namespace

// Fills the inherited layout settings: one widget per line in row-major order, with 2 px spacing
// both ways.
PatchRowHeader::PatchRowHeader(QObject *parent, bool input, int rows, int firstY, IMemAPI *api)
    : CGridLayout(parent), m_input(input), m_api(api)
{
    m_position = QPoint(0, 0);
    m_userValue = 0;
    m_count = rows;
    m_perLine = 1;
    m_hSpacing = 2;
    m_vSpacing = 2;
    m_rowMajor = true;
    m_start = QPoint(5, firstY);
}

PatchRowHeader::~PatchRowHeader() { m_pending.clear(); }

QWidget *PatchRowHeader::createWidget(QWidget *parent, QPoint &pos, int index, int)
{
    auto *row = new QFrame(parent);
    row->setObjectName(m_input ? QStringLiteral("baseFrameIn") : QStringLiteral("baseFrameOut"));
    row->setGeometry(pos.x(), pos.y(), 120, 13);
    row->setFrameShape(QFrame::NoFrame);
    row->setFrameShadow(QFrame::Plain);
    row->setLineWidth(0);

    auto *label = new CLabelDisplay(row, "chDisplay");
    label->setGeometry(0, 0, 57, 13);
    label->setAlignment(Qt::AlignCenter);
    // Input rows all use kInputText; among output rows, row 36 is orange and row 37 is white.
    const QColor text = m_input ? kInputText : index < kFirstExtraRow ? kOutputText : kExtraText;
    NSPatchCommon::setRowHeaderColour(label, text, kLabelBack, false);
    label->setText(NSPatchCommon::setChannelLabel(nullptr, m_input, static_cast<signed char>(index), false));

    auto *editor = new CNameEditor(row, "nameEditor");
    editor->setGeometry(59, 0, 63, 12);
    QPalette palette = editor->palette();
    palette.setColor(QPalette::Text, QColor(0, 255, 0));
    palette.setColor(QPalette::Base, QColor(30, 20, 49));
    editor->setPalette(palette);
    editor->setFont(editor->font());
    editor->setMaxLength(4);
    editor->setFrame(false);
    editor->setAlignment(Qt::AlignCenter);
    editor->setFocusPolicy(Qt::ClickFocus);
    // nameIndex maps input row 1 to 0 and output row 1 to 64, so input and output names use
    // separate index ranges.
    if (m_api)
        NSPatchCommon::name_edit_helper(editor, nameIndex(index), m_api);
    else
        m_pending.append(editor);

    // pos is the caller's variable, so after every index divisible by 4 the following rows sit 2
    // px lower.
    if (index % 4 == 0)
        pos.ry() += 2;
    return row;
}

// Pending editors are bound as rows 1, 2, … in the order they were appended. The list is not
// emptied, so another memory API later binds them all again.
void PatchRowHeader::postInitialise(IMemAPI *api)
{
    if (!api || api == m_api)
        return;
    m_api = api;
    for (qsizetype k = 0; k < m_pending.size(); ++k)
        NSPatchCommon::name_edit_helper(m_pending[k], nameIndex(int(k) + 1), api);
}

// The old row is restored first, so at most one row shows the cursor colours.
void RowHighlight::moveTo(int row, RestColour rest)
{
    if (row == m_row)
        return;
    if (m_row >= 0 && m_row < m_frames.size())
        NSPatchCommon::setRowHeaderColour(m_frames.at(m_row), rest(m_row), kLabelBack, true);
    if (row >= 0 && row < m_frames.size() && m_frames.at(row)) {
        NSPatchCommon::setRowHeaderColour(m_frames.at(row), QColor(51, 102, 214), QColor(204, 204, 204), true);
        m_row = row;
    }
}

void RowHighlight::clear(RestColour rest)
{
    if (m_row >= 0 && m_row < m_frames.size())
        NSPatchCommon::setRowHeaderColour(m_frames.at(m_row), rest(m_row), kLabelBack, true);
    m_row = -1;
}

// Frames whose widget has been deleted read as null through QPointer and are skipped; i is passed
// as the row number.
void RowHighlight::updateChannelLabels(IMemAPI *api, bool paired)
{
    for (qsizetype i = 0; i < m_frames.size(); ++i)
        if (QWidget *frame = m_frames.at(i))
            NSPatchCommon::updateChLabels(api, *frame, int(i), paired);
}

} // namespace NSPatch
