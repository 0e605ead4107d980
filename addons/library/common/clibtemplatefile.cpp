/*
 * Backs the library file pane as a document. getValues fills the file list with one row per
 * writable slot of a library kind. The document frame's DSL hooks call back here to save, test,
 * load, erase and report the path. Saving walks the visible rows and encodes each slot into a
 * container tagged with the kind's file id. Loading reads the whole stream, checks every record in
 * a dry run and only then writes records into rows by slot number. m_name, m_saved and m_dirty
 * track the open file for the name display, the open-file registry and closing.
 */
#include "library/common/clibtemplatefile.h"

#include "console/memapi/cvqtdatadecoder.h"
#include "console/memapi/cvqtdataencoder.h"
#include "memapi/imemapi.h"
#include "utilities/iuserdialogs.h"
#include "utilities/utilities.h"
#include "widgets/controls/clistwidge.h"

#include <QtCore/QDataStream>
#include <QtCore/QIODevice>
#include <QtWidgets/QLabel>

#include <array>
#include <cstring>

namespace NSLibTemplate {

namespace {

// The display name and container file id of one library kind, looked up by kind index.
struct KindInfo
{
    const char *name;
    int fileId;
};

// Indexed by library kind: kind 0 is the scene library, which alone accepts the extra blocks; kind
// 7, for example, is "Gate" with file id 50.
constexpr std::array<KindInfo, 12> kKinds{{
    {"Scene", 16},
    {"Input Patch", 55},
    {"Output Patch", 56},
    {"Input Channel", 53},
    {"Output Channel", 61},
    {"Input EQ", 49},
    {"Output EQ", 60},
    {"Gate", 50},
    {"COMP", 51},
    {"GEQ", 54},
    {"Effect", 52},
    {"HA", 59},
}};

// Further blocks a scene file may carry; passed over.
constexpr int kSceneExtraFirst = 241;
constexpr int kSceneExtraLast = 244;

} // namespace

CLibTemplateFile::CLibTemplateFile()
{
    // The extension is registered and the document joins the open-file registry; the destructor
    // leaves it again.
    DSL_registerExtension(QStringLiteral(".KLV"), QStringLiteral("Console File"));
    NS_Utilities::registerOpenFile(this);
}

CLibTemplateFile::~CLibTemplateFile()
{
    NS_Utilities::unregisterOpenFile(this);
}

QString CLibTemplateFile::kindName(int kind)
{
    return kind >= 0 && kind < int(kKinds.size()) ? QString::fromLatin1(kKinds[std::size_t(kind)].name)
                                                   : QStringLiteral("???");
}

int CLibTemplateFile::fileIdOf(int kind)
{
    return kind >= 0 && kind < int(kKinds.size()) ? kKinds[std::size_t(kind)].fileId : -1;
}

// --- set-up ----------------------------------------------------------------------------------------

void CLibTemplateFile::setListWidge(CListWidge *list)
{
    m_list = list;
    // The file pane never allows recall; only the console list sets it to true.
    if (m_list)
        m_list->bRecallAllowed = false;
}

void CLibTemplateFile::setMemApi(IMemAPI *api)
{
    m_api = api;
}

void CLibTemplateFile::setFileNameDisp(QLabel *label)
{
    m_label = label;
    setFileName();
}

void CLibTemplateFile::getValues(int kind)
{
    // The kind is kept even without a list, so saving and loading still know it.
    m_kind = kind;
    if (!m_list)
        return;
    m_list->setContentType(kind);
    int readOnlyLast = 0;
    int last = 0;
    int first = 0;
    {
        // A row without a list serves only to read the kind's slot limits.
        CLibTemplateListItem probe(0, nullptr, m_api, false);
        probe.setKind(kind);
        readOnlyLast = probe.getMaxReadOnly(kind);
        last = probe.getMaxNo(kind);
        first = probe.getMinNo(kind);
    }
    // Read-only slots are left out of the file. With a minimum of 0 and readOnlyLast 2, the first
    // file slot is 2. With readOnlyLast 0 it is 1, so slot 0 never appears.
    const int firstFileSlot = readOnlyLast != 0 ? first + readOnlyLast : first + 1;
    // Rows can be dragged only in a list that does not centre its selection.
    const bool draggable = !m_list->bDoCentreSel();
    for (int slot = last; slot >= firstFileSlot; --slot) {
        auto *row = new CLibTemplateListItem(slot, m_list, m_api, draggable);
        row->setSide(1);
        row->setKind(kind);
        row->Init(slot);
        row->setFileDocument(this);
        m_list->insertItem(row);
    }
}

std::uint32_t CLibTemplateFile::slotSize() const
{
    IMemAPI::TLibData range;
    // The size of one entry, asked for entry 0; 0 when there is no API or the query fails. It is
    // the upper bound records are checked against.
    if (!m_api || m_api->MAPI_getLibInfo(m_kind, 0, nullptr, &range, true, 0) != S_OK)
        return 0;
    return range.dataSize;
}

QList<CLibTemplateListItem *> CLibTemplateFile::visibleRows() const
{
    QList<CLibTemplateListItem *> rows;
    if (!m_list)
        return rows;
    for (int i = 0; i < m_list->rowCount(); ++i) {
        CListWidgeItem *row = m_list->rowAt(i);
        // Hidden and spacer rows are skipped; the cast relies on every other row being made by
        // getValues.
        if (row && !row->isHidden() && !row->isSpacer())
            rows.append(static_cast<CLibTemplateListItem *>(row));
    }
    return rows;
}

// --- state -------------------------------------------------------------------------------------------

void CLibTemplateFile::updateStatus()
{
    // Only marks the document modified; nothing is redrawn here.
    m_dirty = true;
}

void CLibTemplateFile::setFileName()
{
    if (!m_label)
        return;
    // A null name shows "NO FILE"; otherwise only the part after the last slash shows, so
    // "/lib/a.KLV" shows "a.KLV".
    if (m_name.isNull()) {
        m_label->setText(QStringLiteral("NO FILE"));
        return;
    }
    const qsizetype slash = m_name.lastIndexOf(u'/');
    m_label->setText(slash > 0 ? m_name.mid(slash + 1) : m_name);
}

bool CLibTemplateFile::AnyValid() const
{
    // False for an empty or missing list, so there is then nothing to save and no reason to ask
    // before closing.
    for (CLibTemplateListItem *row : visibleRows())
        if (row->isValid())
            return true;
    return false;
}

int CLibTemplateFile::convLibToFileId() const
{
    return fileIdOf(m_kind);
}

bool CLibTemplateFile::isAcceptableCategory(int recordKind) const
{
    // A record of the kind's own file id is accepted. The scene kind also accepts 241 to 244,
    // which decodeData passes over instead of refusing.
    if (recordKind == convLibToFileId() && recordKind >= 0)
        return true;
    return m_kind == 0 && recordKind >= kSceneExtraFirst && recordKind <= kSceneExtraLast;
}

QString CLibTemplateFile::DSL_moduleName() const
{
    return QStringLiteral("Scene Memory");
}

QString CLibTemplateFile::DSL_documentKind() const
{
    // Gives, for example, "Gate Library", the text used in the open-file title.
    return kindName(m_kind) + QStringLiteral(" Library");
}

// --- saving ------------------------------------------------------------------------------------------

bool CLibTemplateFile::encodeData(CVqtDataEncoder &encoder, unsigned fileId)
{
    // Every visible row gets a record keyed by its slot number: its entry when it can be read, an
    // empty record when the slot is free. A short write fails the whole save.
    for (CLibTemplateListItem *row : visibleRows()) {
        QByteArray entry;
        const short number = short(row->getItemNo());
        if (row->getBuffer(entry) && !entry.isEmpty()) {
            if (encoder.SetData(std::uint8_t(fileId), number, entry.constData(), std::size_t(entry.size()))
                != std::size_t(entry.size()))
                return false;
        } else if (row->isValid()) {
            return false; // the pane shows an entry that cannot be read: the file would lose it
        } else {
            // An empty record answers 0 also when it is taken.
            encoder.SetData(std::uint8_t(fileId), number, nullptr, 0);
        }
    }
    return true;
}

// An empty result means failure at any step: no file id, a failed Start or encodeData, or End
// giving nothing. DSL_saveViaStream turns that into an error message.
QByteArray CLibTemplateFile::encodeBytes()
{
    const int fileId = convLibToFileId();
    if (fileId < 0)
        return {};
    CVqtDataEncoder encoder;
    if (!encoder.Start(kFileName, std::strlen(kFileName), std::uint8_t(fileId)))
        return {};
    if (!encodeData(encoder, unsigned(fileId)))
        return {};
    unsigned long size = 0;
    const unsigned char *bytes = encoder.End(&size);
    if (!bytes || size == 0)
        return {};
    return QByteArray(reinterpret_cast<const char *>(bytes), qsizetype(size));
}

HRes CLibTemplateFile::DSL_saveViaStream(QDataStream &stream, int)
{
    // A refusal fails the save, so the frame keeps the old file instead of an empty one.
    const QByteArray bytes = encodeBytes();
    if (bytes.isEmpty()) {
        NS_Utilities::userDialogs()->critical(m_list, QStringLiteral("Error"),
                                              QStringLiteral("The library could not be written to the file."));
        return E_FAIL;
    }
    // A short write to the stream also fails the save.
    if (stream.writeRawData(bytes.constData(), int(bytes.size())) != bytes.size())
        return E_FAIL;
    return S_OK;
}

HRes CLibTemplateFile::doSave()
{
    return saveWith(&TDocuSaveLoad::DSL_save);
}

HRes CLibTemplateFile::doSaveAs()
{
    return saveWith(&TDocuSaveLoad::DSL_saveAs);
}

HRes CLibTemplateFile::saveWith(HRes (TDocuSaveLoad::*save)(QWidget *, int))
{
    // Saving with no valid entry is refused before the frame shows any file dialog.
    if (!AnyValid()) {
        NS_Utilities::userDialogs()->critical(m_list, QStringLiteral("Message"),
                                              QStringLiteral("There is currently no data to save"));
        return E_FAIL;
    }
    // Calls the frame's save or save-as through the member pointer, with the list as the dialogs'
    // parent; a non-negative status counts as success and refreshes the name.
    const HRes status = (this->*save)(m_list, 0);
    if (status >= 0)
        setFileName();
    return status;
}

// --- reading -----------------------------------------------------------------------------------------

bool CLibTemplateFile::decodeData(CVqtDataDecoder &decoder, unsigned fileId, bool apply)
{
    // Records map to rows by offset from the first visible row's slot: with a first slot of 1,
    // record 5 goes to rows[4].
    const std::uint32_t size = slotSize();
    const QList<CLibTemplateListItem *> rows = visibleRows();
    const int firstSlot = rows.isEmpty() ? 0 : rows.first()->getItemNo();
    unsigned short kind = 0;
    short number = 0;
    unsigned long length = 0;
    while (const void *data = decoder.GetData(&kind, &number, &length)) {
        // Another kind's record is skipped if acceptable; any other kind refuses the whole file.
        if (kind != fileId) {
            if (isAcceptableCategory(kind))
                continue;
            m_refusal = QStringLiteral("The file holds records of another library.");
            return false;
        }
        if (!entryFits(qsizetype(length), size)) {
            m_refusal = QStringLiteral("Record %1 has a length of %2 bytes; this library takes %3 to %4.")
                            .arg(number)
                            .arg(length)
                            .arg(kMinRecordLength)
                            .arg(size);
            return false;
        }
        // Empty records, and numbers below the first slot or past the last row, are passed over
        // without error.
        if (length == 0 || number < firstSlot)
            continue;
        const qsizetype index = qsizetype(number) - firstSlot;
        if (index >= rows.size())
            continue;
        CLibTemplateListItem *row = rows.at(index);
        const QByteArray record(static_cast<const char *>(data), qsizetype(length));
        // In the dry run nothing is written; each record is only checked, and the first refusal
        // stops the test with its reason in m_refusal.
        if (!apply) {
            // Entries are runs of 16- and 32-bit items.
            const QString why = length % 2 != 0 ? QStringLiteral("its length of %1 bytes is odd").arg(length)
                                                : row->recordRefusal(record);
            if (!why.isEmpty()) {
                m_refusal = QStringLiteral("%1 entry %2 is refused: %3.").arg(kindName(m_kind)).arg(number).arg(why);
                return false;
            }
            continue;
        }
        // Only the applying pass stores the record in its row and redraws it.
        row->setBuffer(record);
        row->repaint();
    }
    // GetData also returns null on a decoding error, so the error is checked here to tell it from
    // a clean end.
    if (decoder.error() != CVqtDataDecoder::Error::None) {
        m_refusal = QString::fromLatin1(CVqtDataDecoder::errorText(decoder.error()));
        return false;
    }
    return true;
}

HRes CLibTemplateFile::readBytes(const QByteArray &bytes, bool apply)
{
    // The last refusal is cleared on each call; empty bytes load nothing and still succeed.
    m_refusal.clear();
    if (bytes.isEmpty())
        return S_OK;
    const int fileId = convLibToFileId();
    if (fileId < 0) {
        m_refusal = QStringLiteral("This page has no library file.");
        return E_FAIL;
    }
    // A file is applied only after it passed every check, so a damaged one changes no slot.
    if (apply && readBytes(bytes, false) != S_OK)
        return E_FAIL;
    CVqtDataDecoder decoder;
    if (!decoder.Start(static_cast<unsigned short>(0), bytes.constData(), std::size_t(bytes.size()), 0U)) {
        m_refusal = QString::fromLatin1(CVqtDataDecoder::errorText(decoder.error()));
        return E_FAIL;
    }
    return decodeData(decoder, unsigned(fileId), apply) ? S_OK : E_FAIL;
}

HRes CLibTemplateFile::readStream(QDataStream &stream, bool apply)
{
    QIODevice *device = stream.device();
    if (!device)
        return E_FAIL;
    const qint64 size = device->size();
    // An empty file loads as success with nothing changed.
    if (size == 0)
        return S_OK;
    // Longer than any container's 32-bit offsets can describe.
    if (size < 0 || size > qint64(0xFFFFFFFFLL)) {
        m_refusal = QStringLiteral("The file is too large.");
        return E_FAIL;
    }
    // The whole file is read at once, since the decoder works on one buffer.
    const QByteArray bytes = device->read(size);
    if (bytes.size() != size) {
        m_refusal = QStringLiteral("The file could not be read whole.");
        return E_FAIL;
    }
    return readBytes(bytes, apply);
}

HRes CLibTemplateFile::DSL_loadTest(QDataStream &stream, int)
{
    // The frame's load test: a dry run that writes no slot.
    return readStream(stream, false);
}

HRes CLibTemplateFile::DSL_loadViaStream(QDataStream &stream, int)
{
    // A real load, which checks again before applying.
    return readStream(stream, true);
}

HRes CLibTemplateFile::doLoad()
{
    const HRes status = DSL_load(m_list, 0);
    // The label is refreshed whatever the status, since the frame may have reported a new path
    // through DSL_updateDocumentStatus.
    setFileName();
    return status;
}

void CLibTemplateFile::DSL_eraseCurrentDocument(int)
{
    // Empties every visible row and clears the modified mark; the file name is kept, and doClose
    // resets it.
    for (CLibTemplateListItem *row : visibleRows()) {
        row->setBuffer(QByteArray());
        row->repaint();
    }
    m_dirty = false;
}

void CLibTemplateFile::DSL_updateDocumentStatus(QString &path)
{
    // Called by the frame with the file's path after a save or load: the document is then saved
    // and unmodified.
    m_name = path;
    m_saved = true;
    m_dirty = false;
    setFileName();
}

// --- the open file ------------------------------------------------------------------------------

bool CLibTemplateFile::openFileModified() const
{
    // Modified only while there is also something valid to lose.
    return m_dirty && AnyValid();
}

QString CLibTemplateFile::openFileTitle() const
{
    // For example "Gate Library (no file yet)" or "Gate Library "a.KLV"".
    if (m_name.isNull())
        return DSL_documentKind() + QStringLiteral(" (no file yet)");
    const qsizetype slash = m_name.lastIndexOf(u'/');
    return DSL_documentKind() + QStringLiteral(" \"%1\"").arg(slash >= 0 ? m_name.mid(slash + 1) : m_name);
}

HRes CLibTemplateFile::openFileSave(QWidget *)
{
    return doSave();
}

void CLibTemplateFile::openFileDiscard()
{
    // Clears the modified mark only; the entries stay in the pane.
    m_dirty = false;
}

// --- closing -----------------------------------------------------------------------------------------

bool CLibTemplateFile::doClose(bool clear)
{
    // With no valid entry the document closes at once, without asking.
    if (!AnyValid())
        return true;
    // Only a save that completed or an explicit Discard lets the file go: a cancel, or a save that
    // failed (told to the user by the frame), keeps the pane, its entries and its modified mark.
    if (!m_api || m_api->MAPI_ignoreIntermediateChanges() != S_OK) {
        if (DSL_discardCurrentDocument(m_list, 0) != S_OK)
            return false;
    }
    // When not clearing, the entries and the name stay while the close is still allowed.
    if (!clear)
        return true;
    // Clearing erases the entries, forgets the name and saved state, shows "NO FILE" and empties
    // the list.
    DSL_eraseCurrentDocument(0);
    m_name = QString();
    m_saved = false;
    setFileName();
    if (m_list)
        m_list->ClearAll();
    return true;
}

} // namespace NSLibTemplate
