// CLibTemplateFile: the library file document behind the file pane of a library page.
#pragma once

#include "library/common/clibtemplatelistitem.h"
#include "utilities/iopenfile.h"
#include "utilities/tdocusaveload.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

class CListWidge;
class CVqtDataDecoder;
class CVqtDataEncoder;
class IMemAPI;
class QLabel;

namespace NSLibTemplate {

// A library file is one plain named record container of the library's file id holding one record
// per file-pane slot (record number = slot number, data = the slot's entry record unchanged,
// length 0 for an empty slot).
//
// Library files are outside input: a file is checked whole before anything in the pane changes.
// A non-empty record must hold at least an entry header and checksum (kMinRecordLength bytes) and
// at most the library's slot size, have an even length, and pass the library's own record check;
// anything the container reader refuses, a record of a kind the page does not take, or an entry
// the library refuses refuses the file. GUI thread only.
class CLibTemplateFile : public NS_Utilities::TDocuSaveLoad, public ILibFileStatus, public NS_Utilities::IOpenFile
{
public:
    static constexpr int kMinRecordLength = kMinEntryLength;
    // The container's name text (20 characters; the name field is zero-padded to 32).
    static constexpr const char *kFileName = "KALO [OSX, 2.1.3.69]";

    CLibTemplateFile();
    ~CLibTemplateFile() override;

    // Set-up, in this order.
    void setListWidge(CListWidge *list);
    void setMemApi(IMemAPI *api);
    void setFileNameDisp(QLabel *label);
    void getValues(int kind);

    // File-pane buttons.
    HRes doLoad();
    HRes doSave();
    HRes doSaveAs();
    // False when the user cancelled or the save asked for did not complete: the file stays open,
    // as it was. With `clear`, a file let go is emptied from the pane.
    bool doClose(bool clear);

    void updateStatus() override;
    void setFileName();
    bool AnyValid() const;
    int convLibToFileId() const;
    bool isAcceptableCategory(int recordKind) const;
    int libraryKind() const { return m_kind; }
    CListWidge *fileList() const { return m_list; }

    // Writes one record per row; false when the encoder refuses one or a row that shows an entry
    // cannot hand it out (a save never writes fewer entries than the pane shows).
    bool encodeData(CVqtDataEncoder &encoder, unsigned fileId);
    // Walks every record; with apply, hands the entries to their rows. Without apply (the trial
    // read) every entry of the pane's slots is also put to the library's own record check (length,
    // variant, version, checksum, ranges). False, with m_refusal set (naming the entry and the
    // reason), on the first record the page does not take or the reader or library refuses.
    // Applying runs the trial first.
    bool decodeData(CVqtDataDecoder &decoder, unsigned fileId, bool apply);
    // Reads the whole device of `stream`: S_OK (also for an empty file) or E_FAIL.
    HRes readStream(QDataStream &stream, bool apply);
    // The same over bytes held in memory.
    HRes readBytes(const QByteArray &bytes, bool apply);
    // The file's bytes for the rows as they are; empty when the encoder refuses.
    QByteArray encodeBytes();

    // The slot size of the page's library (0 when the memory API has no such library).
    std::uint32_t slotSize() const;

    // Frame hooks.
    QString DSL_moduleName() const override;
    void DSL_newSession() override {}
    HRes DSL_saveViaStream(QDataStream &stream, int format) override;
    HRes DSL_loadViaStream(QDataStream &stream, int format) override;
    HRes DSL_loadTest(QDataStream &stream, int format) override;
    QString DSL_loadRefusal() const override { return m_refusal; }
    void DSL_eraseCurrentDocument(int format) override;
    void DSL_updateDocumentStatus(QString &path) override;
    const char *DSL_hostAppName() const override { return "KALO Editor"; }
    QString DSL_documentKind() const override;

    // The open file that quitting asks about: modified while the pane holds an entry that is not
    // on disk; named by its library ("Gate Library") and file name ("no file yet" without one).
    bool openFileModified() const override;
    QString openFileTitle() const override;
    HRes openFileSave(QWidget *parent) override;
    void openFileDiscard() override;

    // The kind's name: "Scene" … "HA", "???" outside 0–11.
    static QString kindName(int kind);
    static int fileIdOf(int kind);

private:
    QList<CLibTemplateListItem *> visibleRows() const;
    // Save or Save As of the frame, refused when no slot holds an entry.
    HRes saveWith(HRes (TDocuSaveLoad::*save)(QWidget *, int));

    CListWidge *m_list = nullptr;
    IMemAPI *m_api = nullptr;
    QLabel *m_label = nullptr;
    int m_kind = 0;
    QString m_refusal;
};

} // namespace NSLibTemplate
