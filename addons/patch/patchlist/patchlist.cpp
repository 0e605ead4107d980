// The patch list window: its form, the generated rows, binding to the memory API and the overwrite question.
#include "patchlist.h"

#include "memapi/csimplenotifier.h"
#include "selectedchannel/common/csearchablepopup.h"
#include "selectedchannel/common/nspatchcommon.h"
#include "selectedchannel/common/patchconfirmation.h"
#include "shell/taddonobject.h"
#include "utilities/iuserdialogs.h"
#include "utilities/widgethelpers.h"
#include "widgets/controls/clabeldisplay.h"
#include "widgets/controls/cnameeditor.h"
#include "widgets/controls/cpopup.h"
#include "widgets/controls/displaytext.h"

#include <QtCore/QDir>
#include <QtCore/QPointer>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpacerItem>

namespace NSPatchList {

namespace {

// Rows generated into the left list, one for each input channel.
constexpr int kInputRows = 64;
// Output list positions 0-40, which outputChannel maps to strip channels.
constexpr int kOutputRows = 41;
constexpr int kOutputStart = 64; // the row makers' start value: 64 and above make output rows
// In postInitialize, positions 0-23 get the effect-input search rule and keep menu range 121-136;
// positions from 24 on get neither.
constexpr int kMixRows = 24;     // output rows 1-24 also feed the effect inputs
// createWidget colours output labels white from this index on and orange below it; input labels
// get one fixed colour.
constexpr int kFirstWhiteOutputRow = 37;

// Background behind the name editors and the pop-up buttons.
const QColor kRowBack(30, 20, 49);
// Background behind the list frames and each row frame, under their pictures.
const QColor kListBack(31, 32, 42);

// The colour is always set, and a picture, when given, becomes the window brush;
// autoFillBackground is needed or the palette's window role is not painted.
void setBackground(QWidget *w, const QColor &colour, const char *picture = nullptr)
{
    QPalette palette = w->palette();
    palette.setColor(QPalette::Window, colour);
    if (picture)
        palette.setBrush(QPalette::Window, QBrush(colour, NS_Utilities::loadPixmap(QString::fromLatin1(picture))));
    w->setPalette(palette);
    w->setAutoFillBackground(true);
}

QFrame *makeFrame(QWidget *parent, const char *name, QFrame::Shape shape, QFrame::Shadow shadow)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(QString::fromLatin1(name));
    frame->setFrameShape(shape);
    frame->setFrameShadow(shadow);
    frame->setLineWidth(0);
    return frame;
}

// Buttons sit at y 3, 52 by 15, inside the 21-high button frame; the image is one strip of three
// sub-images, and the button fires on release and never takes focus.
COnOffButton *makeFileButton(QWidget *parent, const char *name, int x, const char *image)
{
    auto *button = new COnOffButton(parent, name);
    button->setGeometry(x, 3, 52, 15);
    button->setFocusPolicy(Qt::NoFocus);
    button->setOnStateTrigger(COnOffButton::buttonRelease);
    button->setCheckable(false);
    button->setnSubImages(3);
    button->setCombinedImage(NS_Utilities::loadPixmap(QString::fromLatin1(image)));
    return button;
}

// One row: a frame with its label, name editor and pop-up, as the two lists make them.
struct RowShape
{
    const char *frame;
    int width;
    const char *picture;
    const char *label;
    int labelWidth;
    int editorX;
    QColor editorText;
    const char *popup;
    int popupX;
};

// Offsets inside the row frame: the input row has its label at 1-43, editor at 45-72 and pop-up at
// 79-128, ending at the frame width 128; the output row has 1-51, 53-80 and 87-136 in 136.
const RowShape kInputRow{"baseFrameIn", 128, "kalo_ptch_in_base.png", "chDisplay", 42, 45, QColor(0, 255, 0),
                         "busPopup", 79};
const RowShape kOutputRow{"baseFrameOut", 136, "kalo_ptch_out_base.png", "chDisplayOut", 50, 53, QColor(255, 165, 165),
                          "busPopupOut", 87};

struct RowParts
{
    QFrame *frame;
    CLabelDisplay *label;
    CNameEditor *editor;
    CPopup *popup;
};

// Every part is a child of the frame, so deleting the frame deletes the whole row; the editor
// takes at most four characters and gets focus only by click.
RowParts makeRow(QWidget *parent, const RowShape &shape, const QPoint &pos)
{
    QFrame *frame = makeFrame(parent, shape.frame, QFrame::StyledPanel, QFrame::Raised);
    frame->setGeometry(pos.x(), pos.y(), shape.width, 16);
    setBackground(frame, kListBack, shape.picture);

    auto *label = new CLabelDisplay(frame, shape.label);
    label->setGeometry(1, 0, shape.labelWidth, 16);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setLineWidth(0);

    auto *editor = new CNameEditor(frame, "nameEditor");
    editor->setGeometry(shape.editorX, 0, 27, 16);
    QPalette palette = editor->palette();
    palette.setColor(QPalette::Text, shape.editorText);
    palette.setColor(QPalette::Base, kRowBack);
    editor->setPalette(palette);
    editor->setMaxLength(4);
    editor->setFrame(false);
    editor->setAlignment(Qt::AlignCenter);
    editor->setFocusPolicy(Qt::ClickFocus);

    auto *popup = new CPopup(frame, shape.popup);
    popup->setGeometry(shape.popupX, 0, 49, 16);
    QPalette popupPalette = popup->palette();
    popupPalette.setColor(QPalette::WindowText, QColor(255, 255, 255));
    popupPalette.setColor(QPalette::Button, kRowBack);
    popup->setPalette(popupPalette);
    popup->setButtonTextColor(QColor(255, 255, 255));
    popup->setTableId(15);
    popup->setColumnsCount(8);
    popup->setLabelSize(QSize(55, 16));
    return {frame, label, editor, popup};
}

// The strip channel of output list position i: 64 up, with talkback (104) before the oscillator (103).
int outputChannel(int i)
{
    // Examples: position 0 is channel 64, 38 is 102, 39 is 104 and 40 is 103.
    return i == 39 ? 104 : i == 40 ? 103 : i + 64;
}

} // namespace

// --- form ---------------------------------------------------------------------------------------

PatchList::PatchList(QWidget *parent, const char *name, Qt::WindowFlags f) : QWidget(parent, f)
{
    setObjectName(name ? QString::fromLatin1(name) : QStringLiteral("PatchList"));
    PatchListLayout = new QGridLayout(this);
    PatchListLayout->setObjectName(QStringLiteral("PatchListLayout"));
    PatchListLayout->setContentsMargins(0, 0, 0, 0);
    PatchListLayout->setSpacing(0);

    // Base has a fixed 730 by 508 size, and the lists and the button frame are placed on it by
    // absolute geometry.
    Base = makeFrame(this, "Base", QFrame::NoFrame, QFrame::Plain);
    Base->setMinimumSize(730, 508);
    Base->setMaximumSize(730, 508);
    setBackground(Base, QColor(67, 68, 78));
    QFont baseFont = Base->font();
    baseFont.setFamily(QStringLiteral("Orvanta Dot Font 3"));
    Base->setFont(baseFont);
    PatchListLayout->addWidget(Base, 0, 0);

    btnFrame = makeFrame(Base, "btnFrame", QFrame::NoFrame, QFrame::Plain);
    btnFrame->setGeometry(27, 26, 160, 21);
    setBackground(btnFrame, QColor(67, 68, 78), "kalo_ptch_bak_btn.png");
    importButton = makeFileButton(btnFrame, "importButton", 50, "kalo_ptch_psw_import.png");
    exportButton = makeFileButton(btnFrame, "exportButton", 105, "kalo_ptch_psw_export.png");

    inputFrame = makeFrame(Base, "inputFrame", QFrame::StyledPanel, QFrame::Raised);
    inputFrame->setGeometry(9, 61, 410, 432);
    setBackground(inputFrame, kListBack, "kalo_ptch_bak_input.png");
    // The form's sample rows use the same shapes as the generated rows; the input sample then gets
    // its own pop-up font and a 66-wide pop-up label.
    const RowParts in = makeRow(inputFrame, kInputRow, QPoint(1, 1));
    baseFrameIn = in.frame;
    chDisplay = in.label;
    nameEditor = in.editor;
    busPopup = in.popup;
    QFont popupFont = busPopup->font();
    popupFont.setFamily(QStringLiteral("Orvanta Dot Font 1"));
    busPopup->setFont(popupFont);
    busPopup->setLabelSize(QSize(66, 16));

    outputFrame = makeFrame(Base, "outputFrame", QFrame::StyledPanel, QFrame::Raised);
    outputFrame->setGeometry(435, 61, 286, 432);
    setBackground(outputFrame, kListBack, "kalo_ptch_bak_output.png");
    const RowParts out = makeRow(outputFrame, kOutputRow, QPoint(1, 1));
    baseFrameOut = out.frame;
    // Shrunk to 123 wide, and its editor is removed below.
    baseFrameOut->resize(123, 16);
    chDisplayOut = out.label;
    busPopupOut = out.popup;
    delete out.editor; // the output sample row has no name editor

    languageChange();
    // The window is made at least 732 by 507.
    resize(minimumSizeHint().expandedTo(QSize(732, 507)));
    connect(importButton, &QAbstractButton::clicked, this, &PatchList::importEvent);
    connect(exportButton, &QAbstractButton::clicked, this, &PatchList::exportEvent);
    // init runs last, once the frames it fills exist.
    init();
}

PatchList::~PatchList()
{
    // The lists hold pointers only; the row widgets belong to their parent frames and are not
    // deleted here.
    m_inputRows.clear();
    m_outputRows.clear();
}

void PatchList::languageChange()
{
    setWindowTitle(tr("PatchList"));
    importButton->setText(QString());
    exportButton->setText(QString());
    busPopup->setText(QString());
    busPopupOut->setText(QString());
}

void PatchList::init()
{
    // Both layouts are locals parented to this window; they only need to live while their groups
    // are built.
    patchLayout inputs(this, 0, kInputRows);
    patchLayout outputs(this, kOutputStart, kOutputRows);
    // Connected before createGroup so that the frames createWidget emits while the groups are
    // built reach m_inputRows and m_outputRows.
    connect(&inputs, &patchLayout::inPatchCreated, this, &PatchList::inWidgetCreated);
    connect(&outputs, &patchLayout::outPatchCreated, this, &PatchList::outWidgetCreated);
    m_inputGroup = inputs.createGroup(inputFrame);
    m_outputGroup = outputs.createGroup(outputFrame);
    // The generated rows lie over the form's sample rows.
    setBackground(Base, QColor(67, 68, 78));
}

void PatchList::inWidgetCreated(QWidget *frame)
{
    // A null frame is not listed; list position follows emission order, and postInitialize and
    // EX_postInitialize take that position as the row's channel index.
    if (frame)
        m_inputRows.append(frame);
}

void PatchList::outWidgetCreated(QWidget *frame)
{
    if (frame)
        m_outputRows.append(frame);
}

// Called by the pair-mode notifier: row n is relabelled as channel n + 1, so row 0 becomes 1, with
// a nonzero value passed as the pair flag.
void PatchList::handle_VerticalChange(int value)
{
    for (qsizetype n = 0; n < m_inputRows.size(); ++n) {
        if (auto *label = m_inputRows.at(n)->findChild<CLabelDisplay *>())
            label->setText(NSPatchCommon::setChannelLabel(memapi(), true, static_cast<signed char>(n + 1), value != 0));
    }
}

void PatchList::postInitialize()
{
    // Choices are removed by position: the lists are trimmed once, whatever binds the window later.
    IMemAPI *api = memapi();
    // An API is required; m_rowsPrepared is set before the loops, so a later call, even with
    // another API, trims nothing again.
    if (m_rowsPrepared || !api)
        return;
    m_rowsPrepared = true;
    for (QWidget *row : std::as_const(m_inputRows)) {
        // Input pop-ups lose choices 137-148.
        if (auto *popup = row->findChild<CPopup *>())
            popup->removeMenuRange(137, 148);
    }
    for (qsizetype i = 0; i < m_outputRows.size(); ++i) {
        QWidget *row = m_outputRows.at(i);
        // Output rows without a searchable pop-up are skipped, but the loop index still counts
        // them, so later rows keep their channel.
        auto *search = row->findChild<NSPatchCommon::CSearchablePopup *>();
        CPopup *popup = search ? search->popup() : nullptr;
        if (!popup)
            continue;
        // Example: i 0 gives channel 64 with the slot, effect and two-track rules; i 30 gives
        // channel 94, no effect rule, and it also loses choices 121-136.
        const int channel = outputChannel(int(i));
        search->setChannel(channel);
        search->appendSearchRule(130, 0, 16, 4, QStringLiteral("kPatchOutSlotOutSrc/kSlotOut%1"), -63, 100, 88);
        if (i < kMixRows)
            search->appendSearchRule(131, 0, 2, 8, QStringLiteral("kPatchOutEffectSrc/kEffectIn%1"), -63);
        search->appendSearchRule(133, 0, 1, 6, QStringLiteral("kPatchOutD2trSrc/kD2trOut"), -63, 100, 88);
        if (!popup->memAPI())
            popup->setMemAPI(api);
        // The ranges go highest first, so each removal leaves the positions of the ranges still to
        // come unchanged; removing 1-56 first would shift all the others.
        popup->removeMenuRange(155, 158);
        popup->removeMenuRange(137, 148);
        if (i >= kMixRows)
            popup->removeMenuRange(121, 136);
        popup->removeMenuRange(1, 56);
        popup->setUserConfirmAction(new NSPatchCommon::OutPatchIConfirmUserAction(api, this, search));
        search->connectMemAPI(api);
        // Syncing comes last, once the rules, the trimming and the memory API are in place.
        search->syncPopup(channel);
    }
}

// --- rows ------------------------------------------------------------------------------------

patchLayout::patchLayout(QObject *parent, int start, int rows) : CGridLayout(parent)
{
    m_position = QPoint(1, 1);
    m_userValue = start;
    m_count = rows;
    // Each list places 24 rows per line with 12 and 2 pixel spacing, starting at (1, 1); start is
    // kept in m_userValue.
    m_perLine = 24;
    m_hSpacing = 12;
    m_vSpacing = 2;
    m_rowMajor = false;
    m_start = QPoint(0, 0);
}

QWidget *patchLayout::createWidget(QWidget *parent, QPoint &pos, int index, int start)
{
    // A start of 64 or more, kOutputStart, makes output rows; 0 makes input rows.
    const bool output = start > 63;
    const RowParts row = makeRow(parent, output ? kOutputRow : kInputRow, pos);
    QFont font = row.frame->font();
    font.setFamily(QStringLiteral("Orvanta Dot Font 3"));
    font.setPointSize(8);
    row.frame->setFont(font);
    // Four characters of the widest kind fit the editor inside its text margins.
    row.editor->setFont(NS_Widgets::fittedFont(font, QStringLiteral("MMMM"), row.editor->width() - 4, 16));
    // Example: output index 36 is orange and 37 white; every input label gets the same colour.
    const QColor labelText = !output ? QColor(167, 207, 211)
                             : index >= kFirstWhiteOutputRow ? QColor(255, 255, 255)
                                                              : QColor(255, 150, 0);
    NSPatchCommon::setRowHeaderColour(row.label, labelText, kRowBack, false);
    // Labels are built without an API and with the pair flag off; handle_VerticalChange relabels
    // the input rows later.
    row.label->setText(NSPatchCommon::setChannelLabel(nullptr, !output, static_cast<signed char>(index), false));
    if (output) {
        // Only output rows get the searchable wrapper, which postInitialize finds by its type.
        auto *search = new NSPatchCommon::CSearchablePopup(row.frame);
        search->setPopup(row.popup);
        emit outPatchCreated(row.frame);
    } else {
        row.popup->setGroupOverride(tr("1;48;8;64;16;6;4"));
        // index - 1 is written as two zero-padded hex digits: index 1 gives
        // "00kPatchInInput/kPatchIn", 16 gives "0FkPatchInInput/kPatchIn" and 64 gives
        // "3FkPatchInInput/kPatchIn".
        row.popup->setNamedAddress(QStringLiteral("%1kPatchInInput/kPatchIn").arg(index - 1, 2, 16, QLatin1Char('0')));
        emit inPatchCreated(row.frame);
    }
    return row.frame;
}

// --- the overwrite question -------------------------------------------------------------------

export_confirm::export_confirm(QWidget *parent, const char *name, bool modal, Qt::WindowFlags f)
    : QDialog(parent, f)
{
    setObjectName(name ? QString::fromLatin1(name) : QStringLiteral("export_confirm"));
    setModal(modal);
    setAcceptDrops(false);
    export_confirmLayout = new QGridLayout(this);
    export_confirmLayout->setObjectName(QStringLiteral("export_confirmLayout"));
    export_confirmLayout->setContentsMargins(11, 11, 11, 11);
    export_confirmLayout->setSpacing(6);

    pixmapLabel = new QLabel(this);
    pixmapLabel->setObjectName(QStringLiteral("pixmapLabel"));
    pixmapLabel->setFixedSize(40, 39);
    pixmapLabel->setPixmap(NS_Utilities::loadPixmap(QStringLiteral("kalo_ptch_warn.png")));
    pixmapLabel->setScaledContents(true);
    pixmapLabel->setLineWidth(0);
    export_confirmLayout->addWidget(pixmapLabel, 0, 0);

    warning_text = new QLabel(this);
    warning_text->setObjectName(QStringLiteral("warning_text"));
    warning_text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    warning_text->setScaledContents(true);
    warning_text->setLineWidth(0);
    export_confirmLayout->addWidget(warning_text, 0, 1);

    export_confirmLayout->addItem(new QSpacerItem(40, 16, QSizePolicy::Fixed, QSizePolicy::Minimum), 1, 0);
    auto *box = new QGroupBox(this);
    box->setObjectName(QStringLiteral("buttonGroup"));
    box->setFlat(true);
    box->setMinimumSize(440, 20);
    box->setMaximumHeight(20);
    box->setStyleSheet(QStringLiteral("QGroupBox { border: 0; margin: 0; padding: 0; }"));
    auto *row = new QHBoxLayout(box);
    row->setSpacing(6);
    row->setContentsMargins(0, 0, 0, 0);
    row->setAlignment(Qt::AlignTop);
    buttonGroup = new QButtonGroup(box);
    buttonGroup->setObjectName(QStringLiteral("buttonGroup"));
    // Each button joins the group under the id it is given.
    const auto addButton = [&](const char *objectName, int id) {
        auto *button = new QPushButton(box);
        button->setObjectName(QString::fromLatin1(objectName));
        button->setFixedSize(100, 20);
        button->setAutoDefault(true);
        button->setDefault(false);
        row->addWidget(button);
        buttonGroup->addButton(button, id);
        return button;
    };
    y_button = addButton("y_button", 1);
    y2a_button = addButton("y2a_button", 2);
    n_button = addButton("n_button", 3);
    c_button = addButton("c_button", 0);
    export_confirmLayout->addWidget(box, 1, 1);
    export_confirmLayout->addItem(new QSpacerItem(20, 16, QSizePolicy::Fixed, QSizePolicy::Minimum), 1, 2);

    languageChange();
    resize(minimumSizeHint().expandedTo(QSize(534, 99)));
    // idClicked passes the button's id to done, so exec returns it: Yes 1, Yes to All 2, No 3,
    // Cancel 0.
    connect(buttonGroup, &QButtonGroup::idClicked, this, &QDialog::done);
    init();
}

void export_confirm::init()
{
    // The dialog is fixed at the size it reached after the resize above.
    setFixedSize(size());
}

void export_confirm::languageChange()
{
    setWindowTitle(tr("File already exists"));
    y_button->setText(tr("Yes"));
    y2a_button->setText(tr("Yes to All"));
    n_button->setText(tr("No"));
    c_button->setText(tr("Cancel"));
}

int PatchList::saveConfirmation(const QString &folder, int kind)
{
    // The QPointer becomes null if the dialog is deleted while exec runs, so deleteLater is only
    // called on a dialog that still exists.
    QPointer<export_confirm> dialog = new export_confirm(nullptr, nullptr, false);
    if (!dialog)
        return 0;
    // Positional: a "%3" inside the folder's name stays as it is.
    dialog->warning_text->setText(tr("The file %1/%3 already exists.\nDo you want to overwrite it?")
                                      .arg(folder, QString::fromLatin1(csvFileName(kind))));
    // A long folder name widens the dialog rather than being cut off.
    dialog->setFixedSize(dialog->minimumSizeHint().expandedTo(dialog->size()));
    // Closing by Escape or from the title bar rejects, which returns 0, the same as Cancel.
    const int answer = dialog->exec();
    if (dialog)
        dialog->deleteLater();
    return answer;
}

// --- the editor interface ---------------------------------------------------------------------

PatchListIEditorExtensions::PatchListIEditorExtensions(IGenericEditorPluginInterface *module, QWidget *parent,
                                                       const char *name, Qt::WindowFlags f)
    : PatchList(parent, name, f), m_module(module)
{
}

HRes PatchListIEditorExtensions::EX_module(IGenericEditorPluginInterface **out)
{
    // The window hands out the add-on it was created with.
    return NSAddOnObject::handOutAddOn(m_module, out);
}

HRes PatchListIEditorExtensions::EX_postInitialize(IMemAPI *api)
{
    // Rebinding the same API does nothing; a null API is stored and nothing else is bound.
    if (api == m_api)
        return S_OK;
    m_api = api;
    if (!api)
        return S_OK;
    const QList<QWidget *> inputs = getPtrList();
    for (qsizetype ch = 0; ch < inputs.size(); ++ch) {
        // Entry ch of getPtrList names channel ch, and its pop-up gets an input confirmation
        // action.
        NSPatchCommon::name_edit_helper(inputs.at(ch)->findChild<CNameEditor *>(), int(ch), api);
        if (auto *popup = inputs.at(ch)->findChild<CPopup *>())
            popup->setUserConfirmAction(new NSPatchCommon::InPatchIConfirmUserAction(api, this, popup));
    }
    const QList<QWidget *> outputs = getOutPatchPtrList();
    for (qsizetype i = 0; i < outputs.size(); ++i)
        NSPatchCommon::name_edit_helper(outputs.at(i)->findChild<CNameEditor *>(), int(i) + 64, api);
    // Pair-mode changes call handle_VerticalChange with the new value.
    CSimpleNotifier::Create(*api, this, QStringLiteral("00kSetupPairMode/kPairMode"), 0,
                            SLOT(handle_VerticalChange(int)));
    api->MAPI_assignServer(this, 0);
    // postInitialize runs once the notifier and server are set; its trimming happens only on the
    // first bind with a non-null API.
    postInitialize();
    return S_OK;
}

} // namespace NSPatchList
