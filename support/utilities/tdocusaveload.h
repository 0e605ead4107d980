// NS_Utilities::TDocuSaveLoad: the frame of New, Open, Save and Save As every savable document builds on.
#pragma once

#include "utilities/hresult.h"
#include "utilities/utilities_global.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <cstdint>

class QDataStream;
class QFile;
class QWidget;

namespace NS_Utilities {

class TOpenFileDiscards;

// The frame owns the dirty and saved state, untitled naming, the registered extensions, the
// file dialogs, the questions before discarding or overwriting, the files and streams and the
// error boxes; the subclass supplies what is written and read. Dialogs and boxes go through
// userDialogs(). Every operation runs on the GUI thread.
//
// Results: S_OK; E_ABORT when the user cancelled; E_FAIL when the operation failed (the user
// was told, or the subclass's stream operation reported its own error).
//
// Saving writes through a temporary file that replaces the old one only when the document was
// written completely; a failed save leaves the old file as it was, and the document its file name
// (a later Save writes there again without asking). Loading reads the file once, lets the
// document check those bytes (DSL_loadTest) before it is erased and then reads the same bytes
// into it: a refused file leaves the document as it was, and a file changed on disk meanwhile
// changes nothing that was checked.
class KALO_UTILITIES_EXPORT TDocuSaveLoad
{
public:
    virtual ~TDocuSaveLoad();

    // Name used as the fallback caption of error boxes.
    virtual QString DSL_moduleName() const = 0;
    virtual void DSL_newSession() = 0;

    // Writes the document to its file; asks for a file name first when it has none. The int is
    // passed on unchanged. Writing in the default format names the document (or, failing,
    // leaves it dirty with the file it had, if any); an export, written or not, changes no name
    // or flag.
    virtual HRes DSL_save(QWidget *parent, int);
    // Opens `file` for reading; E_FAIL after telling the user when it cannot be opened. Anything
    // but a regular file (a FIFO, a device, a folder) is refused at once, without blocking.
    virtual HRes DSL_okToLoad(QWidget *parent, int, QFile &file);
    // Files longer than this are refused by a load (no document of ours comes near it).
    static constexpr qint64 kMaxLoadBytes = qint64(512) * 1024 * 1024;
    // Offers to save unsaved changes, asks for a file, checks it and reads it:
    // DSL_loadFile(parent, int, null).
    virtual HRes DSL_load(QWidget *parent, int);
    // DSL_load of `path` without the file dialog (a null path asks for one). The format follows
    // the path's extension when it is a registered one, else the default. `discards` (may be
    // null): the open files the user answered Discard for this load; they are let go once the
    // file was checked, before the erase closes the windows that hold them (which would ask about
    // them again), and keep their changes when the load stops before that.
    virtual HRes DSL_loadFile(QWidget *parent, int, const QString &path, TOpenFileDiscards *discards = nullptr);
    // Forgets the document's file, then saves (so a file name is asked for). A cancel, a failed
    // save (also keeping the modified state), or a save in an export format (any extension but
    // the default), leaves the document with the file it had.
    virtual HRes DSL_saveAs(QWidget *parent, int);
    virtual bool DSL_documentDirty() const;
    virtual bool DSL_documentSaved() const;
    // Sets the dirty flag alone (name and saved flag stay), for an owner that saved or loaded the
    // document through a stream of its own. Same thread and lock rules as the document's changes.
    void DSL_setDocumentDirty(bool dirty) { m_dirty = dirty; }

    // Stream operations; `format` is the index of the extension chosen (0 = the document
    // itself, others export or import formats). Streams start with QDataStream's default
    // version: set the version the format needs. 0 = success.
    virtual HRes DSL_saveViaStream(QDataStream &stream, int format) = 0;
    virtual HRes DSL_loadViaStream(QDataStream &stream, int format) = 0;
    // Checks the whole file before anything is erased; non-zero refuses it. A load gives the
    // check and the DSL_loadViaStream that follows streams on one device holding the file's bytes,
    // rewound in between. The base accepts
    // every file; a document whose loading can fail half-way must check here everything
    // DSL_loadViaStream relies on. Reading past the end also refuses the file.
    virtual HRes DSL_loadTest(QDataStream &stream, int format);
    // Why the last DSL_loadTest refused its file, in a sentence for the user; empty when it
    // does not say. The frame shows it below "Different Kinds of Data!".
    virtual QString DSL_loadRefusal() const;
    // Empties the document before DSL_loadViaStream reads into it.
    virtual void DSL_eraseCurrentDocument(int format) = 0;
    // The document now belongs to `path`: store it as the name, dirty := false, saved := true.
    virtual void DSL_updateDocumentStatus(QString &path) = 0;
    virtual const char *DSL_hostAppName() const = 0;
    // Kind of document, appended to dialog captions; empty by default.
    virtual QString DSL_documentKind() const;

    // Appends an extension (with its leading dot) and its description; index 0 is the default.
    void DSL_registerExtension(const QString &ext, const QString &description);
    // Replaces the extension at `index` when it exists; its description stays.
    void DSL_replaceExtension(int index, const QString &ext);
    QString DSL_defaultExt() const;
    // The file dialogs' filter: "description( *ext)" per extension, joined by ";;".
    QString DSL_prompt() const;
    // Replaces the extension of `path` (a dot after the last "/") by the first registered
    // extension that `filter` names (case-insensitive) and returns its index; with a null filter
    // or one naming none, by the default extension, index 0.
    int DSL_appendExt(QString &path, const QString &filter) const;
    // The document's name; an unnamed document is named "Untitled %1" with the next number.
    QString DSL_documentName() const;
    // When the document has unsaved changes, asks whether to save them (buttons Save, Discard
    // and Cancel): Save (or Yes) saves, Discard (or No) drops them (dirty := false,
    // saved := false), Cancel gives E_ABORT. E_ABORT also when a popup is open and cannot be
    // closed.
    HRes DSL_discardCurrentDocument(QWidget *parent, int);
    // Header records read "Version;<version>;Name;<kind>;…". True when field 3 is `kind`.
    bool DSL_checkFileFormat(const QString &kind, const QVariant &header) const;
    // True when the header's version has our major version and a minor version not newer.
    bool DSL_checkFileFormat(const float &version, const QVariant &header) const;

    // The caption of the frame's dialogs: the parent's window title (or `fallback` without a
    // parent), followed by " - <kind>"; just the kind when that start is empty.
    QString buildDialogCaption(QWidget *parent, const QString &fallback) const;

protected:
    bool m_dirty = false;
    bool m_saved = false;
    mutable QString m_name;
    QStringList m_extensions;
    QStringList m_descriptions;
    mutable std::int32_t m_untitledCounter = 1;

private:
    QWidget *dialogParent(QWidget *parent);
    bool confirmOverwrite(QWidget *parent, const QString &path);
    // After a save or load: a failure leaves the document dirty (a failed load also unsaved; a
    // failed save keeps its file), a success of the document format takes the file's name.
    HRes finishTransfer(HRes result, int format, QString &path, bool saving);

    // The format the last DSL_save chose (0 the document, more an export); -1 when it chose
    // none. Lets DSL_saveAs tell an export from a save of the document.
    int m_saveFormat = -1;
};

} // namespace NS_Utilities
