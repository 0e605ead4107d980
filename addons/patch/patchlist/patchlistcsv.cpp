// The patch list's CSV files: the five files of a folder written and read through the memory API's INameCSVFiles.
#include "patchlist.h"

#include "memapi/inamecsvfiles.h"
#include "utilities/iuserdialogs.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QStringList>
#include <QtWidgets/QApplication>

#include <algorithm>
#include <array>

namespace NSPatchList {

namespace {

struct FileKind
{
    const char *name;
    std::uint32_t consoleKind; // the kind number of INameCSVFiles
};

// Indexed by CSVKind, but the console kinds are not the indexes: INPATCH.CSV is console kind 4 and
// OUTPATCH.CSV kind 5, so always pass consoleKind to INameCSVFiles, never the index.
constexpr std::array<FileKind, kCSVKindCount> kFiles{{
    {"INNAME.CSV", 0},
    {"STNAME.CSV", 1},
    {"FXNAME.CSV", 2},
    {"INPATCH.CSV", 4},
    {"OUTPATCH.CSV", 5},
}};

// The memory API's file interface, released when it goes.
class CSVFiles
{
public:
    // Only an S_OK answer stores the pointer; a null API or any other result leaves the wrapper
    // false.
    explicit CSVFiles(IMemAPI *api)
    {
        void *out = nullptr;
        if (api && api->QueryInterface(IID_INameCSVFiles, &out) == S_OK)
            m_files = static_cast<INameCSVFiles *>(out);
    }
    // Releases the reference QueryInterface gave; copying is disabled so that release happens
    // exactly once.
    ~CSVFiles()
    {
        if (m_files)
            m_files->Release();
    }
    Q_DISABLE_COPY(CSVFiles)
    INameCSVFiles *operator->() const { return m_files; }
    explicit operator bool() const { return m_files != nullptr; }

private:
    INameCSVFiles *m_files = nullptr;
};

// The entry of `folder` named `name` regardless of case (the exact name first); empty when none.
QString findEntry(const QString &folder, const QString &name)
{
    const QDir dir(folder);
    // The exact name is tried first, so the folder is listed only when that fails.
    if (QFileInfo::exists(dir.filePath(name)))
        return dir.filePath(name);
    // Hidden and system entries are listed too; with several case variants of one name, the first
    // in QDir::Name order wins.
    const QStringList entries = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                              QDir::Name);
    for (const QString &entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    }
    return {};
}

// Refused rows of one file named in the import's report; the rest are counted.
constexpr qsizetype kRefusedRowsShown = 10;

const char *const kNoMemory = QT_TRANSLATE_NOOP("NSPatchList::PatchList",
                                                "CSV files cannot be read or written without the console's memory.");

} // namespace

const char *csvFileName(int kind)
{
    // Any kind outside 0-4 gives null rather than indexing past the table.
    return kind >= 0 && kind < kCSVKindCount ? kFiles[std::size_t(kind)].name : nullptr;
}

int PatchList::writeCSVFile(int kind, const QString &path)
{
    // A fresh interface is queried for each file and released when this returns.
    CSVFiles files(memapi());
    if (!files || kind < 0 || kind >= kCSVKindCount)
        return -1;
    // Any non-zero result of CSV_save becomes -1.
    return files->CSV_save(kFiles[std::size_t(kind)].consoleKind, path) == 0 ? 0 : -1;
}

int PatchList::saveCSVFile(const QString &folder)
{
    // Checked before the loop so no overwrite question is asked when nothing could be written; the
    // temporary is released at once.
    if (!CSVFiles(memapi())) {
        NS_Utilities::userDialogs()->warning(this, tr("Export CSV Files"), tr(kNoMemory));
        return -1;
    }
    // Set by a "Yes to All" answer; after that, later existing files are replaced without asking.
    bool replaceAll = false;
    QStringList failed;
    for (int kind = 0; kind < kCSVKindCount; ++kind) {
        const QString name = QString::fromLatin1(kFiles[std::size_t(kind)].name);
        const QString existing = findEntry(folder, name);
        // Only files already present are asked about; new files are written without a question.
        if (!existing.isEmpty() && !replaceAll) {
            const int answer = saveConfirmation(folder, kind);
            // Cancel stops the loop; files written before it stay written and are not reported, so
            // with no failures the result is still 0.
            if (answer == 0)
                break;
            // A kept file is neither written nor counted as a failure.
            if (answer == 3)
                continue;
            // Answer 1, or any value other than 0, 2 and 3, replaces this file only.
            replaceAll = answer == 2;
        }
        // An existing entry is overwritten under its own spelling, so "inname.csv" is replaced
        // rather than a second "INNAME.CSV" being added beside it.
        if (writeCSVFile(kind, existing.isEmpty() ? QDir(folder).filePath(name) : existing) != 0)
            failed << name;
    }
    if (failed.isEmpty())
        return 0;
    NS_Utilities::userDialogs()->warning(this, tr("Export CSV Files"),
                                         tr("These files could not be written:\n%1").arg(failed.join(QLatin1Char('\n'))));
    return -1;
}

int PatchList::loadCSVFile(const QString &folder)
{
    CSVFiles files(memapi());
    if (!files) {
        NS_Utilities::userDialogs()->warning(this, tr("Import CSV Files"), tr(kNoMemory));
        return -1;
    }
    // Totals over all five files, shown in the summary's first line.
    std::uint32_t applied = 0, refused = 0;
    bool anyRead = false;
    bool fileRefused = false; // a patch file refused whole, or a file that could not be read
    QStringList lines;
    for (int kind = 0; kind < kCSVKindCount; ++kind) {
        const QString name = QString::fromLatin1(kFiles[std::size_t(kind)].name);
        const QString path = findEntry(folder, name);
        // A missing file is only listed: it counts as neither read nor refused, so a folder with
        // none of the files gives an information dialog and -1.
        if (path.isEmpty()) {
            lines << tr("%1: not found").arg(name);
            continue;
        }
        INameCSVFiles::Counts counts;
        // The counts are added before the result is examined, so a file that could not be read
        // still contributes whatever counts it reported.
        const std::int32_t res = files->CSV_load(kFiles[std::size_t(kind)].consoleKind, path, &counts);
        applied += counts.applied;
        refused += counts.refused;
        // -3 marks a file that could not be read; it does not set anyRead.
        if (res == -3) {
            fileRefused = true;
            lines << tr("%1: not a readable file").arg(name);
            continue;
        }
        anyRead = true;
        // For the two patch files any non-zero result refuses the whole file; a non-zero result
        // for a name file is still reported row by row.
        if (res != 0 && kind >= kInPatch) {
            fileRefused = true;
            lines << tr("%1: refused, nothing changed (%2 rows)").arg(name).arg(counts.refused);
        } else {
            lines << tr("%1: %2 rows applied, %3 refused").arg(name).arg(counts.applied).arg(counts.refused);
            // At most ten refused rows are listed per file: 14 refused rows give ten lines and
            // then "and 4 more".
            const qsizetype shown = std::min<qsizetype>(counts.refusedRows.size(), kRefusedRowsShown);
            for (qsizetype i = 0; i < shown; ++i) {
                const INameCSVFiles::RefusedRow &row = counts.refusedRows[i];
                // knownSource chooses between a source that exists but cannot go to that
                // destination and a source that is not known.
                lines << (row.knownSource ? tr("    %1: this source cannot be patched there")
                                          : tr("    %1: unknown source"))
                             .arg(row.line);
            }
            if (counts.refusedRows.size() > shown)
                lines << tr("    and %1 more").arg(counts.refusedRows.size() - shown);
        }
    }
    const QString summary =
        tr("%1 rows applied, %2 rows refused.\n\n%3").arg(applied).arg(refused).arg(lines.join(QLatin1Char('\n')));
    // Something the user asked for was not done: a warning; otherwise an information.
    if (refused > 0 || fileRefused)
        NS_Utilities::userDialogs()->warning(this, tr("Import CSV Files"), summary);
    else
        NS_Utilities::userDialogs()->information(this, tr("Import CSV Files"), summary);
    // -1 only when no file was read, whatever dialog was shown.
    return anyRead ? 0 : -1;
}

QString PatchList::askFolder(const QString &name, const QString &caption, const QString &first,
                             const QString &second)
{
    // Tested with isNull, not isEmpty: a folder never chosen is null. Import starts in the last
    // import folder, else the last export folder, else the current folder; export tries the two in
    // the other order.
    const QString start = !first.isNull() ? first : !second.isNull() ? second : QDir::currentPath();
    // The dialog is parented to the active window, not to this widget.
    return NS_Utilities::userDialogs()->getExistingDirectory(QApplication::activeWindow(), name, caption, start);
}

void PatchList::importEvent()
{
    const QString folder = askFolder(QStringLiteral("Import CSV Files"),
                                     tr("Choose a folder where CSV files are located."), m_importFolder, m_exportFolder);
    if (folder.isEmpty())
        return;
    // Remembered before loading, so it is kept even when the import reads nothing.
    m_importFolder = folder;
    loadCSVFile(folder);
}

void PatchList::exportEvent()
{
    const QString folder = askFolder(QStringLiteral("Export CSV Files"), tr("Choose a folder where CSV files are saved."),
                                     m_exportFolder, m_importFolder);
    if (folder.isEmpty())
        return;
    // Remembered before writing, so it is kept even when every file fails.
    m_exportFolder = folder;
    saveCSVFile(folder);
}

} // namespace NSPatchList
