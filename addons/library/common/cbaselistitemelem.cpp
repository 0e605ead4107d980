// The cells of library rows: texts, MIDI message, date, choices, patch references, images and the shared image cache.
#include "library/common/cbaselistitemelem.h"

#include "library/common/cbaselistitem.h"
#include "utilities/widgethelpers.h"
#include "widgets/controls/clistwidge.h"

#include <QtCore/QDateTime>
#include <QtCore/QMutexLocker>
#include <QtCore/QtEndian>
#include <QtGui/QFontMetrics>

namespace NSLibTemplate {

namespace {

// A "None" entry in a ';' name list has no property behind it, so image cells skip it on both read
// and write.
const QString kNone = QStringLiteral("None");

QStringList splitNames(const QString &names)
{
    // Empty parts are dropped, so "a;;b" gives the two names a and b.
    return names.split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

bool isNull(const QVariant &value)
{
    // An invalid QVariant (no object or no such property) and a null one both count as no value.
    return !value.isValid() || value.isNull();
}

QVariant readProperty(const CBaseListItem &row, const QString &name)
{
    if (name.isEmpty())
        return QVariant();
    // QObject::property takes a char pointer, so the name is converted to Latin-1 first.
    return row.libProperty(name.toLatin1().constData());
}

bool writeProperty(const CBaseListItem &row, const QString &name, const QVariant &value)
{
    return !name.isEmpty() && row.setLibProperty(name.toLatin1().constData(), value);
}

} // namespace

// --- CBaseListItemElem ----------------------------------------------------------------------------

CBaseListItemElem::CBaseListItemElem(int column, const QString &name, CBaseListItem &row)
    : m_column(column), m_name(name), m_row(row)
{
}

CBaseListItemElem::~CBaseListItemElem() = default;

bool CBaseListItemElem::getMemVal(int &value)
{
    const QVariant v = readProperty(m_row, m_name);
    // On a failed read `value` is left untouched, so a caller can pass its current value in as the
    // default.
    if (isNull(v))
        return false;
    value = v.toInt();
    return true;
}

bool CBaseListItemElem::getMemVal(QString &text)
{
    // A null name, as opposed to an empty one, means the cell is bound to no property; the read
    // fails and `text` stays as it was.
    if (m_name.isNull())
        return false;
    const QVariant v = readProperty(m_row, m_name);
    if (isNull(v))
        return false;
    text = v.toString();
    return true;
}

bool CBaseListItemElem::setMemVal(const int &value)
{
    return writeProperty(m_row, m_name, value);
}

bool CBaseListItemElem::setMemVal(const QString &text)
{
    return writeProperty(m_row, m_name, text);
}

QString CBaseListItemElem::getText(int)
{
    QString text;
    getMemVal(text);
    return text;
}

QPixmap CBaseListItemElem::getPixmap(bool)
{
    return m_pixmap;
}

void CBaseListItemElem::setVal(const QString &text)
{
    setMemVal(text);
}

void CBaseListItemElem::setVal(int value, int)
{
    setMemVal(value);
}

void CBaseListItemElem::dataUpdate(int) {}

void CBaseListItemElem::setInUse(bool inUse)
{
    m_inUse = inUse;
}

// --- CItemElemId ---------------------------------------------------------------------------------

CItemElemId::CItemElemId(int column, CBaseListItem &row, int number, const QString &name, const QString &format)
    : CBaseListItemElem(column, name, row), m_format(format)
{
    // The text is formatted once here so getText only returns it. For example, the format "%03d"
    // with 7 gives "007".
    setId(number);
}

void CItemElemId::setId(int number)
{
    m_number = number;
    // The formats are the layouts' own ("%03d"), never outside input.
    m_idText = QString::asprintf(m_format.toLatin1().constData(), number);
}

QString CItemElemId::getText(int)
{
    return m_idText;
}

// --- CItemElemSring ------------------------------------------------------------------------------

CItemElemSring::CItemElemSring(int column, const QString &name, CBaseListItem &row, int maxLength,
                               const QString &replacement, const QString &replaced, const QString &)
    : CBaseListItemElem(column, name, row), m_replacement(replacement), m_replaced(replaced), m_maxLength(maxLength)
{
}

bool CItemElemSring::getMemVal(QString &text)
{
    // A cell that is not in use, or has no property, shows nothing and still counts as read.
    if (!m_inUse || m_name.isNull()) {
        text = QString();
        return true;
    }
    // Without a library object the replacement text is shown, but the read reports failure.
    if (!m_row.getLibInfo()) {
        text = m_replacement;
        return false;
    }
    const QVariant v = readProperty(m_row, m_name);
    if (isNull(v))
        return false;
    const QString value = v.toString();
    // The replacement stands in for a matching value. A null value matches only a null m_replaced,
    // and a non-null value only an equal m_replaced; for example, with m_replaced "---", a value
    // "---" shows m_replacement.
    const bool replaced = value.isNull() ? m_replaced.isNull() : (!m_replaced.isNull() && value == m_replaced);
    text = replaced ? m_replacement : value;
    return true;
}

QString CItemElemSring::getText(int)
{
    QString text;
    getMemVal(text);
    return text;
}

bool CItemElemSring::doubleClicked(CListWidgeItem &row, CListWidge &list, QRect &rect, IMemAPI *, const QPoint &)
{
    QString text = getText(0);
    // The list's edit box opens on this column with the current text and the cell's length limit.
    // The click always counts as handled.
    list.doEditBox(&row, m_column, text, rect, m_maxLength);
    return true;
}

// --- CItemElemMidi -------------------------------------------------------------------------------

CItemElemMidi::CItemElemMidi(int column, const QString &name, CBaseListItem &row)
    : CItemElemSring(column, name, row, 0, QString(), QString())
{
}

bool CItemElemMidi::getMemVal(QString &text)
{
    if (m_name.isNull())
        return false;
    const QVariant v = readProperty(m_row, m_name);
    if (isNull(v))
        return false;
    text = messageText(v.toByteArray());
    return true;
}

QString CItemElemMidi::messageText(const QByteArray &bytes)
{
    // Entries are big-endian 16-bit words. At most kMidiEntries are read, and an odd trailing byte
    // is ignored.
    const int count = std::min<int>(kMidiEntries, int(bytes.size() / 2));
    QString result;
    for (int i = 0; i < count; ++i) {
        const int entry = qFromBigEndian<quint16>(bytes.constData() + 2 * i);
        // The end marker stops the text, so no entries after it are shown.
        if (entry == kMidiEnd)
            break;
        switch (entry) {
        case kMidiSw: result += QStringLiteral("SW "); break;
        case kMidiEncFad: result += QStringLiteral("ENC/FAD "); break;
        case kMidiNop: result += QStringLiteral("NOP "); break;
        // Any other entry prints as uppercase hex with at least two digits. For example, 0x9 gives
        // "09 " and 0x1a gives "1A ".
        default: result += QStringLiteral("%1 ").arg(entry, 2, 16, QLatin1Char('0')).toUpper(); break;
        }
    }
    return result;
}

QPair<int, int> CItemElemMidi::entryAt(const QString &text, int start, int x, const QFontMetrics &metrics)
{
    const QStringList tokens = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Empty text points at the end marker as entry 1.
    if (tokens.isEmpty())
        return {kMidiEnd, 1};
    // Each token is measured together with the space after it, so the widths add up along the line
    // just as the text is drawn.
    const int space = metrics.horizontalAdvance(QLatin1Char(' '));
    int left = start;
    int looked = 0;
    for (const QString &token : tokens) {
        ++looked;
        // For example, with start 100, "SW" 14 px wide and a space of 4 px, SW covers x = 100 to
        // 117, and x = 118 falls into the next token.
        const int right = left + metrics.horizontalAdvance(token) + space;
        // Half-open: a point on the boundary belongs to the token that begins there.
        if (x >= left && x < right) {
            if (token == u"SW")
                return {kMidiSw, looked};
            if (token == u"ENC/FAD")
                return {kMidiEncFad, looked};
            if (token == u"NOP")
                return {kMidiNop, looked};
            if (token == u"END")
                return {kMidiEnd, looked};
            bool ok = false;
            const int value = token.toInt(&ok, 16);
            // A token that does not parse as hex falls back to the end marker.
            return {ok ? value : kMidiEnd, looked};
        }
        left = right;
        // Tokens after END are not looked at.
        if (token == u"END")
            break;
    }
    // A click past the last token points at the entry after those looked at, with the end marker
    // as its value. For example, three tokens give index 4.
    return {kMidiEnd, looked + 1};
}

bool CItemElemMidi::doubleClicked(CListWidgeItem &row, CListWidge &list, QRect &rect, IMemAPI *api,
                                  const QPoint &globalPos)
{
    const QString text = getText(0);
    const QPoint local = list.mapFromGlobal(globalPos);
    // The text's start is mapped to global coordinates so it can be compared with globalPos.x().
    // The 1-based entry index goes to the pop-up so that setVal later knows which entry to change.
    const int start = list.mapToGlobal(rect.topLeft()).x();
    const QPair<int, int> entry = entryAt(text, start, globalPos.x(), QFontMetrics(list.font()));
    // The pop-up rectangle is moved to the click point in list coordinates before the pop-up
    // opens.
    rect.moveTopLeft(local);
    list.doPopup(&row, m_column, entry.first, rect, m_popupTableId, api, entry.second, QSize(25, 10));
    return true;
}

void CItemElemMidi::setVal(int value, int index)
{
    // `index` is 1-based, as entryAt returns it. Anything outside 1 … kMidiEntries is ignored.
    if (index < 1 || index > kMidiEntries)
        return;
    const QVariant v = readProperty(m_row, m_name);
    if (isNull(v))
        return;
    QByteArray bytes = v.toByteArray();
    const int count = int(bytes.size() / 2);
    // An entry beyond the stored bytes cannot be written, so it is ignored.
    if (count < index)
        return;
    char *entry = bytes.data() + 2 * (index - 1);
    // When a real value overwrites the end marker, the marker moves to the next entry so the
    // message still ends. For example, [90, END, x] with index 2 set to 3C becomes [90, 3C, END].
    const bool overEnd = qFromBigEndian<quint16>(entry) == kMidiEnd && value != kMidiEnd;
    qToBigEndian<quint16>(quint16(value), entry);
    if (overEnd && index < count)
        qToBigEndian<quint16>(quint16(kMidiEnd), bytes.data() + 2 * index);
    // The row repaints only when the object accepted the new bytes.
    if (writeProperty(m_row, m_name, bytes))
        m_row.updateScreen();
}

// --- CItemElemDate -------------------------------------------------------------------------------

CItemElemDate::CItemElemDate(int column, const QString &name, CBaseListItem &row)
    : CItemElemSring(column, name, row, 0, QString(), QString())
{
}

bool CItemElemDate::getMemVal(QString &text)
{
    const QVariant v = readProperty(m_row, m_name);
    if (isNull(v))
        return false;
    const QDateTime when = v.toDateTime();
    // An invalid date or time shows nothing and reports failure.
    if (when.date().isValid() && when.time().isValid()) {
        text = when.toString(QStringLiteral("MM/dd/yyyy hh:mm:ss"));
        return true;
    }
    text = QString();
    return false;
}

bool CItemElemDate::setMemVal(const QString &text)
{
    // The text is parsed with Qt::TextDate, which is a different format from the one getMemVal
    // displays.
    return writeProperty(m_row, m_name, QDateTime::fromString(text, Qt::TextDate));
}

// --- CItemElemStringNo, CItemElemStringVariable ------------------------------------------------

CItemElemStringNo::CItemElemStringNo(int column, const QString &names, CBaseListItem &row, bool flag,
                                     const QString &emptyText)
    : CItemElemSring(column, names, row, 0, emptyText, QString()), m_names(splitNames(names)), m_flag(flag)
{
}

bool CItemElemStringNo::getMemVal(int &value)
{
    // The number is read through its own name from the split list, not through m_name, because
    // m_name holds the whole ';' list.
    const QVariant v = readProperty(m_row, numberName());
    if (isNull(v))
        return false;
    value = v.toInt();
    return true;
}

bool CItemElemStringNo::getMemVal(QString &text)
{
    const QVariant v = readProperty(m_row, textName());
    // An unreadable title shows the empty text given to the constructor, which is kept as the
    // replacement, and the read reports failure.
    text = isNull(v) ? m_replacement : v.toString();
    return !isNull(v);
}

bool CItemElemStringNo::setMemVal(const int &value)
{
    return writeProperty(m_row, numberName(), value);
}

bool CItemElemStringNo::setMemVal(const QString &)
{
    // Only the number can be written; the text cannot.
    return false;
}

bool CItemElemStringNo::doubleClicked(CListWidgeItem &row, CListWidge &list, QRect &rect, IMemAPI *api,
                                      const QPoint &)
{
    int value = 0;
    // Without a readable number no pop-up opens, yet the click still counts as handled.
    if (!getMemVal(value))
        return true;
    // Pop-up table 259 gets a 100 px label; every other table gets 40 px.
    const QSize labelSize(m_popupTableId == 259 ? 100 : 40, row.height());
    list.doPopup(&row, m_column, value, rect, m_popupTableId, api, 0, labelSize);
    return true;
}

CItemElemStringVariable::CItemElemStringVariable(int column, const QString &names, CBaseListItem &row, bool flag,
                                                 const QString &emptyText)
    : CItemElemStringNo(column, names, row, flag, emptyText)
{
}

bool CItemElemStringVariable::getMemVal(QString &text, const QString &name)
{
    // A title that cannot be read is a null text.
    text = readProperty(m_row, name).toString();
    return !text.isNull();
}

QString CItemElemStringVariable::getText(int)
{
    static const QString kNoData = QStringLiteral(" - [NO DATA!]");
    static const QString kDash = QStringLiteral(" - ");
    // The wide mode is read from the row on every call, so the cell follows the row's current
    // layout.
    m_longForm = m_row.isWide();
    QString number;
    if (!getMemVal(number, numberName()))
        return kDash;
    if (m_longForm && m_names.size() >= 2) {
        // A number of -2 shows " - [NO DATA!]" in the long form and " - " in the short form.
        if (number.toInt() == -2)
            return kNoData;
        QString title;
        if (!getMemVal(title, textName()))
            return kNoData;
        // For example, number "12" with title "Hall" gives "12 - Hall".
        return number + kDash + title;
    }
    return number.toInt() == -2 ? kDash : number;
}

// --- image cells ---------------------------------------------------------------------------------

CItemElemPix::CItemElemPixCache CItemElemPix::m_sPixCache;

QPixmap CItemElemPix::CItemElemPixCache::getPix(const QString &name, bool selected) const
{
    // The cache is static and shared by every image cell, so each lookup is locked. Because getPix
    // is const yet inserts, its maps and mutex must be mutable.
    QMutexLocker locker(&m_mutex);
    auto it = m_indexes.constFind(name);
    if (it == m_indexes.constEnd())
        it = m_indexes.insert(name, int(m_indexes.size()));
    // Each file gets four keys. For example, the third file (index 2), selected, uses key 4 × 2 +
    // 1 = 9.
    const int key = 4 * it.value() + (selected ? 1 : 0);
    auto frame = m_frames.constFind(key);
    if (frame == m_frames.constEnd()) {
        const QPixmap image = NS_Utilities::loadPixmap(name);
        QPixmap cut;
        if (!image.isNull()) {
            // Cut in image pixels: the upper half normal, the lower half selected.
            const int height = image.height() / 2;
            cut = image.copy(0, selected ? height : 0, image.width(), height);
            // The source's device pixel ratio is kept so the half draws at its logical size.
            cut.setDevicePixelRatio(image.devicePixelRatio());
        }
        // A file that failed to load is cached as a null pixmap, so it is not loaded again.
        frame = m_frames.insert(key, cut);
    }
    return frame.value();
}

CItemElemPix::CItemElemPix(int column, const QString &names, CBaseListItem &row, bool cycling)
    : CBaseListItemElem(column, names, row), m_cycling(cycling)
{
}

QStringList CItemElemPix::names() const
{
    return splitNames(m_name);
}

void CItemElemPix::getMemVal()
{
    const QStringList list = names();
    // The state is the index of the last listed property that reads true, or 0 when none does, and
    // "None" entries are never read. For example, names "a;b;c" with b and c both true give 2.
    m_state = 0;
    for (int i = 0; i < list.size(); ++i)
        if (list.at(i) != kNone && readProperty(m_row, list.at(i)).toBool())
            m_state = i;
}

bool CItemElemPix::getPixmap(QPixmap &pixmap, const QString &name, bool selected) const
{
    // An empty file name gives a null pixmap. The answer is always true.
    pixmap = name.isEmpty() ? QPixmap() : m_sPixCache.getPix(name, selected);
    return true;
}

QString CItemElemPix::imageOfState(int state) const
{
    // A state without an image draws the blank (state-0) image; it is never used as an index.
    return state >= 0 && state < m_pixFiles.size() ? m_pixFiles.at(state) : m_pixFiles.value(0);
}

QPixmap CItemElemPix::getPixmap(bool selected)
{
    getMemVal();
    getPixmap(m_image, imageOfState(m_state), selected);
    return m_image;
}

void CItemElemPix::setMemVal(bool on)
{
    const QStringList list = names();
    // State 0, states outside the name list and "None" entries have no property, so nothing is
    // written for them.
    if (m_state <= 0 || m_state >= list.size() || list.at(m_state) == kNone)
        return;
    writeProperty(m_row, list.at(m_state), on ? 1 : 0);
}

bool CItemElemPix::doubleClicked(CListWidgeItem &, CListWidge &, QRect &, IMemAPI *, const QPoint &)
{
    // A cell that does not cycle leaves the double click unhandled.
    if (!m_cycling)
        return false;
    getMemVal();
    setMemVal(false);
    // The current state's property is cleared, the state steps on and wraps to 0, and the new
    // state's property is set. For example, with 3 images, state 2 goes to 0, and nothing is set
    // because state 0 has no property.
    m_state = m_state + 1 >= m_pixFiles.size() ? 0 : m_state + 1;
    setMemVal(true);
    return true;
}

bool CItemElemPix::isReadOnly()
{
    // Both checks read the properties again on every call, so they always show the slot's current
    // state.
    getMemVal();
    return m_state == 2;
}

bool CItemElemPix::isProtected()
{
    getMemVal();
    return m_state == 1;
}

CItemElemPixNo::CItemElemPixNo(int column, const QString &name, CBaseListItem &row)
    : CItemElemPix(column, name, row, true)
{
}

void CItemElemPixNo::getMemVal()
{
    int value = m_state;
    // The previous state is kept when the property cannot be read.
    if (CBaseListItemElem::getMemVal(value))
        m_state = value;
}

void CItemElemPixNo::setMemVal()
{
    CBaseListItemElem::setMemVal(m_state);
}

bool CItemElemPixNo::doubleClicked(CListWidgeItem &, CListWidge &, QRect &, IMemAPI *, const QPoint &)
{
    getMemVal();
    // A stored state outside the images starts again at 0.
    const int next = m_state < 0 || m_state + 1 >= m_pixFiles.size() ? 0 : m_state + 1;
    m_state = next;
    setMemVal();
    // A state the slot does not take (its range may be shorter than the images) starts again at 0.
    getMemVal();
    if (m_state != next) {
        m_state = 0;
        setMemVal();
    }
    return true;
}

CItemElemPixGroup::CItemElemPixGroup(int column, const QString &names, CBaseListItem &row, const QString &group)
    : CItemElemPix(column, names, row, true), m_group(group)
{
}

bool CItemElemPixGroup::getPixmap(QPixmap &pixmap, const QString &, bool selected) const
{
    int state = m_state;
    int extra = 0;
    const QStringList list = names();
    // Only with a group property and a second name does the image change. When the second property
    // is on, the image index becomes 1, plus 1 more if the group property is also on; for example,
    // both on gives image 2.
    if (!m_name.isNull() && !m_group.isNull() && list.size() >= 2) {
        const QVariant on = readProperty(m_row, list.at(1));
        if (!isNull(on) && on.toBool()) {
            state = 1;
            extra = readProperty(m_row, m_group).toBool() ? 1 : 0;
        }
    }
    return CItemElemPix::getPixmap(pixmap, imageOfState(state + extra), selected);
}

bool CItemElemPixGroup::doubleClicked(CListWidgeItem &, CListWidge &, QRect &, IMemAPI *, const QPoint &)
{
    getMemVal();
    setMemVal(false);
    // The state toggles between 0 and 1 only, however many images the cell has.
    m_state = m_state + 1 > 1 ? 0 : m_state + 1;
    setMemVal(true);
    return true;
}

} // namespace NSLibTemplate
