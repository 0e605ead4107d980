// CBaseListItemElem and its cells: one column of a library row, shown from and written to the slot's properties.
#pragma once

#include <QtCore/QMap>
#include <QtCore/QMutex>
#include <QtCore/QPair>
#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <QtGui/QPixmap>

class CListWidge;
class CListWidgeItem;
class IMemAPI;
class QFontMetrics;
class QPoint;

namespace NSLibTemplate {

class CBaseListItem;

// MIDI message entries beyond the byte values.
enum EMidiEntry : int { kMidiSw = 0x100, kMidiEncFad = 0x101, kMidiNop = 0x102, kMidiEnd = 0x103 };
inline constexpr int kMidiEntries = 20;

// One cell of a library row: it names the property (or ";"-separated properties) of the row's
// library-information object it shows. Cells keep no property values: every paint reads again.
// The row owns its cells. GUI thread only.
class CBaseListItemElem
{
public:
    CBaseListItemElem(int column, const QString &name, CBaseListItem &row);
    virtual ~CBaseListItemElem();
    Q_DISABLE_COPY(CBaseListItemElem)

    // Reads the property `name()` as an integer / text: false (value unchanged) when it reads null.
    virtual bool getMemVal(int &value);
    virtual bool getMemVal(QString &text);
    // Writes it; whether the object accepted the write.
    virtual bool setMemVal(const int &value);
    virtual bool setMemVal(const QString &text);
    // Whether the row draws the cell's text (true) or its picture.
    virtual bool isText(int sub) const = 0;
    virtual QString getText(int sub);
    virtual QPixmap getPixmap(bool selected);
    // A double-click on the cell. rect: the cell in the list widget's coordinates; globalPos: the
    // mouse. True when the cell changed something or opened an editor.
    virtual bool doubleClicked(CListWidgeItem &row, CListWidge &list, QRect &rect, IMemAPI *api,
                               const QPoint &globalPos) = 0;
    // The edit box's text / the value pop-up's choice and index.
    virtual void setVal(const QString &text);
    virtual void setVal(int value, int index);
    virtual void dataUpdate(int value);
    virtual void setInUse(bool inUse);

    int column() const { return m_column; }
    QString name() const { return m_name; }
    CBaseListItem &row() const { return m_row; }
    void setPopupTableId(int id) { m_popupTableId = id; }
    int popupTableId() const { return m_popupTableId; }

protected:
    int m_column;
    QString m_name;
    CBaseListItem &m_row;
    QString m_text; // the formatted text of the event list's cells
    int m_number = -1;
    int m_popupTableId = 0;
    QPixmap m_pixmap;
    bool m_inUse = true;
};

// A number shown through a printf format of one int ("%03d"); no property.
class CItemElemId : public CBaseListItemElem
{
public:
    CItemElemId(int column, CBaseListItem &row, int number, const QString &name, const QString &format);
    bool isText(int) const override { return true; }
    QString getText(int sub) override;
    bool doubleClicked(CListWidgeItem &, CListWidge &, QRect &, IMemAPI *, const QPoint &) override { return false; }
    virtual void getMemVal() {}
    using CBaseListItemElem::getMemVal;

    int getId() const { return m_number; }
    void setId(int number);

private:
    QString m_idText;
    QString m_format;
};

// A text property, edited in place. The replacement text stands for a text equal to the replaced
// value (both null for the title: a null title shows the replacement) and for a row without object.
class CItemElemSring : public CBaseListItemElem
{
public:
    CItemElemSring(int column, const QString &name, CBaseListItem &row, int maxLength,
                   const QString &replacement, const QString &replaced, const QString &unused = QString());
    bool getMemVal(QString &text) override;
    using CBaseListItemElem::getMemVal;
    bool isText(int) const override { return true; }
    QString getText(int sub) override;
    // Opens the list's edit box over rect with the cell's text and maximum length.
    bool doubleClicked(CListWidgeItem &row, CListWidge &list, QRect &rect, IMemAPI *api,
                       const QPoint &globalPos) override;
    int maxLength() const { return m_maxLength; }

protected:
    QString m_replacement;
    QString m_replaced;
    int m_maxLength;
};

// A MIDI message of up to 20 big-endian 16-bit entries, shown as tokens ("F0 ", "SW ", …) up to
// its END mark; a double-click opens the value pop-up for the entry under the mouse.
class CItemElemMidi : public CItemElemSring
{
public:
    CItemElemMidi(int column, const QString &name, CBaseListItem &row);
    bool getMemVal(QString &text) override;
    using CItemElemSring::getMemVal;
    bool doubleClicked(CListWidgeItem &row, CListWidge &list, QRect &rect, IMemAPI *api,
                       const QPoint &globalPos) override;
    // Writes entry `index` (1–20) with `value`. An entry written over the END mark moves the mark
    // one entry on (when there is room), so that no stale entry after it shows again.
    void setVal(int value, int index) override;
    using CItemElemSring::setVal;

    // The tokens of a message: each entry up to the END mark as "%02X ", "SW ", "ENC/FAD " or "NOP ".
    static QString messageText(const QByteArray &bytes);
    // The entry (value, position from 1) under global x for the tokens of `text` drawn from
    // global x `start` in `metrics`' font: each token spans [its start, its start + its width +
    // one space width). No token: END at the position after the tokens looked at.
    static QPair<int, int> entryAt(const QString &text, int start, int x, const QFontMetrics &metrics);
};

// A date and time, "MM/dd/yyyy hh:mm:ss"; nothing for an invalid date or time. No editor.
class CItemElemDate : public CItemElemSring
{
public:
    CItemElemDate(int column, const QString &name, CBaseListItem &row);
    bool getMemVal(QString &text) override;
    bool setMemVal(const QString &text) override;
    using CItemElemSring::getMemVal;
    using CItemElemSring::setMemVal;
    bool doubleClicked(CListWidgeItem &, CListWidge &, QRect &, IMemAPI *, const QPoint &) override { return false; }
};

// An integer property chosen in the value pop-up of the cell's table, shown by a text property
// ("lib_remote;lib_remote_string"). The empty text stands for a text property that reads null.
class CItemElemStringNo : public CItemElemSring
{
public:
    CItemElemStringNo(int column, const QString &names, CBaseListItem &row, bool flag, const QString &emptyText);
    bool getMemVal(int &value) override;
    bool getMemVal(QString &text) override;
    bool setMemVal(const int &value) override;
    bool setMemVal(const QString &text) override;
    bool doubleClicked(CListWidgeItem &row, CListWidge &list, QRect &rect, IMemAPI *api,
                       const QPoint &globalPos) override;

protected:
    QString numberName() const { return m_names.value(0); }
    QString textName() const { return m_names.value(1); }
    QStringList m_names;
    bool m_flag; // true for the patch references (their text is CItemElemStringVariable's)
};

// A patch reference: number property and the referenced entry's title ("lib_in_patch_num;
// lib_in_patch_string"): the number alone, or in the row's long form "number - title".
class CItemElemStringVariable : public CItemElemStringNo
{
public:
    CItemElemStringVariable(int column, const QString &names, CBaseListItem &row, bool flag, const QString &emptyText);
    QString getText(int sub) override;
    // Reads the property `name` as text into `text`: false (text null) when it reads null.
    virtual bool getMemVal(QString &text, const QString &name);
    using CItemElemStringNo::getMemVal;

private:
    bool m_longForm = false;
};

// One of several images chosen by boolean properties: the state is the position of the last name
// that reads true ("None" never does), and the image the one at that position. A state outside
// the image list draws the blank image (the state-0 one) and steps back to 0.
class CItemElemPix : public CBaseListItemElem
{
public:
    CItemElemPix(int column, const QString &names, CBaseListItem &row, bool cycling);
    bool isText(int) const override { return false; }
    QPixmap getPixmap(bool selected) override;
    // Cycling: leaves the state (its property false), enters the next (its property true).
    bool doubleClicked(CListWidgeItem &row, CListWidge &list, QRect &rect, IMemAPI *api,
                       const QPoint &globalPos) override;
    // Recomputes the state from the properties.
    virtual void getMemVal();
    using CBaseListItemElem::getMemVal;
    // Fills `pixmap` with the frame of image `name` and answers true.
    virtual bool getPixmap(QPixmap &pixmap, const QString &name, bool selected) const;
    using CBaseListItemElem::getPixmap;

    void setPixFiles(const QStringList &names) { m_pixFiles = names; }
    QStringList getPixFiles() const { return m_pixFiles; }
    int state() const { return m_state; }
    // Read afresh: state 2 / state 1.
    bool isReadOnly();
    bool isProtected();
    // Writes the current state's property (not for state 0 or "None"): 1 for on, 0 for off.
    void setMemVal(bool on);
    using CBaseListItemElem::setMemVal;

    // The image frames every image cell draws: loaded by name once, cut into the upper (normal)
    // and lower (selected) halves, kept for the life of the process. A name no collection holds
    // gives a null frame, kept like any other. Guarded by its own mutex; loading is GUI-thread only.
    class CItemElemPixCache
    {
    public:
        QPixmap getPix(const QString &name, bool selected) const;
        void goGetPix(QPixmap &pixmap, const QString &name, bool selected) const { pixmap = getPix(name, selected); }

    private:
        mutable QMutex m_mutex;
        mutable QMap<QString, int> m_indexes;
        mutable QMap<int, QPixmap> m_frames;
    };
    static CItemElemPixCache m_sPixCache;

protected:
    QString imageOfState(int state) const;
    QStringList names() const;
    int m_state = 0;
    QStringList m_pixFiles;
    QPixmap m_image;
    bool m_cycling;
};

// One of several images chosen by an integer property (its value is the state).
class CItemElemPixNo : public CItemElemPix
{
public:
    CItemElemPixNo(int column, const QString &name, CBaseListItem &row);
    void getMemVal() override;
    using CItemElemPix::getMemVal;
    // Steps the state (back to 0 after the last image, or when the slot refuses the next state) and writes it.
    bool doubleClicked(CListWidgeItem &row, CListWidge &list, QRect &rect, IMemAPI *api,
                       const QPoint &globalPos) override;
    void setMemVal();
    using CItemElemPix::setMemVal;
};

// A switch ("None;lib_recallsafeonoff") whose "on" image depends on a group property: off → image
// 0, on → image 1, on with the group property true → image 2.
class CItemElemPixGroup : public CItemElemPix
{
public:
    CItemElemPixGroup(int column, const QString &names, CBaseListItem &row, const QString &group);
    bool getPixmap(QPixmap &pixmap, const QString &name, bool selected) const override;
    using CItemElemPix::getPixmap;
    // Toggles the switch property.
    bool doubleClicked(CListWidgeItem &row, CListWidge &list, QRect &rect, IMemAPI *api,
                       const QPoint &globalPos) override;

private:
    QString m_group;
};

} // namespace NSLibTemplate
