// NSPatchList::PatchList: the patch list window (every input channel's source, every output bus's first destination, names, CSV files).
#pragma once

#include "memapi/ieditorextensions.h"
#include "memapi/imemapi.h"
#include "utilities/cgridlayout.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtWidgets/QDialog>
#include <QtWidgets/QWidget>

class CLabelDisplay;
class CNameEditor;
class COnOffButton;
class CPopup;
class QButtonGroup;
class QFrame;
class QGridLayout;
class QLabel;
class QPushButton;

namespace NSPatchList {

// The five files of a patch list export, in the order they are written and read.
enum CSVKind : int { kInName, kStName, kFxName, kInPatch, kOutPatch, kCSVKindCount };
// "INNAME.CSV" ... "OUTPATCH.CSV"; null outside 0-4.
const char *csvFileName(int kind);

// The form: "Base" holding the button frame and the two list frames, each with one sample row
// that the generated rows cover. init() generates the 64 input and 41 output rows. The CSV files
// are read and written through the memory API's INameCSVFiles; without one the import and export
// report that they cannot run. GUI thread only.
class PatchList : public QWidget
{
    Q_OBJECT

public:
    explicit PatchList(QWidget *parent = nullptr, const char *name = nullptr, Qt::WindowFlags f = {});
    ~PatchList() override;

    QFrame *Base;
    QFrame *btnFrame;
    COnOffButton *importButton;
    COnOffButton *exportButton;
    QFrame *inputFrame;
    QFrame *baseFrameIn;
    CLabelDisplay *chDisplay;
    CNameEditor *nameEditor;
    CPopup *busPopup;
    QFrame *outputFrame;
    QFrame *baseFrameOut;
    CLabelDisplay *chDisplayOut;
    CPopup *busPopupOut;

    virtual IMemAPI *memapi() const { return nullptr; }
    // 0 cancel the export, 1 replace, 2 replace this and every later file, 3 keep this file.
    virtual int saveConfirmation(const QString &folder, int kind);
    // Writes the kind's file at `path`: 0, or -1 when it was not written.
    virtual int writeCSVFile(int kind, const QString &path);

    QList<QWidget *> getPtrList() const { return m_inputRows; }
    QList<QWidget *> getOutPatchPtrList() const { return m_outputRows; }
    QString lastImportFolder() const { return m_importFolder; }
    QString lastExportFolder() const { return m_exportFolder; }

    // Reads the five files of `folder` (names matched regardless of case) and reports the rows
    // applied and refused: 0, or -1 when no file was read.
    int loadCSVFile(const QString &folder);
    // Writes the five files into `folder`, asking before an existing file is replaced, and
    // reports the files that could not be written: 0, or -1 when one of them was not written.
    int saveCSVFile(const QString &folder);

public slots:
    void inWidgetCreated(QWidget *frame);
    void outWidgetCreated(QWidget *frame);
    virtual void postInitialize();
    virtual void importEvent();
    virtual void exportEvent();
    // Relabels every input row for the pair mode `value` (non-zero: paired).
    virtual void handle_VerticalChange(int value);

protected:
    virtual void languageChange();
    void init();

    QGridLayout *PatchListLayout;
    QFrame *m_inputGroup = nullptr;
    QFrame *m_outputGroup = nullptr;

private:
    // The folder dialog, starting in `first`, else `second`, else the current folder; empty when cancelled.
    static QString askFolder(const QString &name, const QString &caption, const QString &first, const QString &second);

    QString m_exportFolder;
    QString m_importFolder;
    QList<QWidget *> m_inputRows;
    QList<QWidget *> m_outputRows;
    bool m_rowsPrepared = false;
};

// Makes the rows of one list: an input row (start below 64) or an output row, signalled as made.
class patchLayout : public NS_Utilities::CGridLayout
{
    Q_OBJECT

public:
    patchLayout(QObject *parent, int start, int rows);

signals:
    void inPatchCreated(QWidget *frame);
    void outPatchCreated(QWidget *frame);

protected:
    QWidget *createWidget(QWidget *parent, QPoint &pos, int index, int start) override;
};

// The overwrite question of an export: exec() answers the id of the button pressed (1 "Yes",
// 2 "Yes to All", 3 "No", 0 "Cancel"; closing or Escape is Cancel).
class export_confirm : public QDialog
{
    Q_OBJECT

public:
    explicit export_confirm(QWidget *parent = nullptr, const char *name = nullptr, bool modal = false,
                            Qt::WindowFlags f = {});

    QLabel *warning_text;
    QButtonGroup *buttonGroup;
    QPushButton *y_button;
    QPushButton *y2a_button;
    QPushButton *n_button;
    QPushButton *c_button;
    QLabel *pixmapLabel;

protected:
    virtual void languageChange();
    void init();

    QGridLayout *export_confirmLayout;
};

// The window as the add-on makes it: PatchList with the editor interface over the shell's memory API.
class PatchListIEditorExtensions : public PatchList, public IEditorExtensions
{
    Q_OBJECT

public:
    explicit PatchListIEditorExtensions(IGenericEditorPluginInterface *module, QWidget *parent = nullptr,
                                        const char *name = nullptr, Qt::WindowFlags f = {});

    IMemAPI *memapi() const override { return m_api; }

    // The window keeps nothing in the document: 0.
    HRes ppd_save(QVariant *) override { return S_OK; }
    HRes ppd_load(const QVariant *) override { return S_OK; }
    // Binds names, patches and the pair-mode labels; a second call with the same API does nothing. 0.
    HRes EX_postInitialize(IMemAPI *api) override;
    HRes EX_execute() override { return E_NOTIMPL; }
    HRes EX_module(IGenericEditorPluginInterface **out) override;

private:
    IMemAPI *m_api = nullptr;
    IGenericEditorPluginInterface *m_module;
};

} // namespace NSPatchList
