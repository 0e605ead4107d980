// CLibTemplateListItem: the row of the scene and library lists with its cell layouts; CLibTemplateMemApi fills the console pane.
#pragma once

#include "library/common/cbaselistitem.h"

#include <QtCore/QRect>

#include <cstdint>

class CListWidge;
class IMemAPI;

namespace NSLibTemplate {

// Column layouts of the scene memory list and of the library lists (titles and widths, as
// CListWidge reads them).
inline constexpr const char *kSceneColumnTitles =
    "No.;TITLE;PROTECT;SEL.,RECALL;INPUT?INPUT PATCH LIBRARY;OUTPUT?OUTPUT PATCH LIBRARY;HA?HA LIBRARY;COMMENT;"
    "TIME STAMP;MIDI EVENT;TX;GPI OUT CONTROL,1:2:3:4:5:6:7:8:9:10:11:12;REMOTE;TRANSPORT";
inline constexpr const char *kSceneColumnSizes =
    "35.3;115.0;55.0;45.0;45?140.0;45?140.0;48?140.0;230.0;130.0;480.0;35.0;"
    "20.0:20.0:20.0:20.0:20.0:20.0:20.0:20.0:20.0:20.0:20.0:20.0;50.0;130.0";
inline constexpr const char *kLibraryColumnTitles = "No.;TITLE; ";
inline constexpr const char *kLibraryColumnSizes = "35.3;115.0;146.0";

// Shortest non-empty entry record: title, version, attribute, variant and checksum.
inline constexpr int kMinEntryLength = 24;
// True when an entry record of `length` bytes may fill a slot of `slotSize` bytes: empty, or
// between kMinEntryLength and slotSize bytes. Entry records from files and drops are outside input.
inline bool entryFits(qsizetype length, std::uint32_t slotSize)
{
    return length == 0 || (length >= kMinEntryLength && std::uint64_t(length) <= slotSize);
}

// What a file-pane row tells the library file document it belongs to: one of its slots changed
// (a drop, a double-click that changed something). The file document implements it.
class ILibFileStatus
{
public:
    virtual ~ILibFileStatus() = default;
    virtual void updateStatus() = 0;
};

// A row of the scene list (kind 0: twenty-five cells) or of a library list (kinds 1–11: number,
// title and protect mark), in the console pane (side 0) or the file pane (side 1, with its file
// document). A double-click reaches the cell under the mouse only on a row that holds data and is
// neither protected nor read-only. GUI thread only.
class CLibTemplateListItem : public CBaseListItem
{
public:
    CLibTemplateListItem(int number, CListWidge *list, IMemAPI *api, bool draggable);

    // Binds the row to `slot` and makes its cells for the row's kind (none when the memory API
    // hands out no object for the slot).
    void Init(int slot) override;
    // column: a visible column of the list. True when the slot may have changed.
    bool doubleClicked(int column, const QPoint &globalPos) override;
    // Writes "lib_buffer" when the record fits the slot (entryFits); a file-pane row then tells
    // its file document.
    void setBuffer(const QByteArray &buffer) override;
    // Why the slot's library would refuse `record` as the row's entry (its own checks of length,
    // variant, version, checksum and ranges), empty when it would take it; nothing is stored.
    QString recordRefusal(const QByteArray &record) const;

    // The cell of visible column `column` in the list widget's coordinates (left one pixel inside
    // the column); the empty rectangle when the column has no width or the row is not shown.
    QRect getMyItemRect(int column) const;

    void setFileDocument(ILibFileStatus *document) { m_file = document; }
    ILibFileStatus *fileDocument() const { return m_file; }

private:
    ILibFileStatus *m_file = nullptr;
};

// Fills a console pane with one row per slot of one library. The page sets both members.
class CLibTemplateMemApi
{
public:
    // Sets the list's content type to `kind` and makes the rows, from the highest slot down (so
    // the list shows the lowest slot first). Nothing without memory API or list.
    void getValues(int kind);

    IMemAPI *m_api = nullptr;
    CListWidge *m_list = nullptr;
};

} // namespace NSLibTemplate
