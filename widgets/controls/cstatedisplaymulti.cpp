// CStateDisplayMulti: groups, lamp sources and the composed face.
#include "widgets/controls/cstatedisplaymulti.h"

#include "memapi/memapitask.h"
#include "utilities/utilities.h"
#include "utilities/widgethelpers.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>

namespace {

// The number at the start of `text` (optional sign, digits); 0 when there is none.
int leadingNumber(const QString &text)
{
    // The scan accepts one leading sign and then digits, so "12px" gives 12, " -3 " gives -3, and
    // "abc", a lone "-" or a number too large for an int makes toInt fail and gives 0.
    qsizetype end = 0;
    const QString trimmed = text.trimmed();
    if (end < trimmed.size() && (trimmed[end] == u'-' || trimmed[end] == u'+'))
        ++end;
    while (end < trimmed.size() && trimmed[end].isDigit())
        ++end;
    bool ok = false;
    const int value = trimmed.left(end).toInt(&ok);
    return ok ? value : 0;
}

} // namespace

CStateDisplayMulti::CStateDisplayMulti_PD::~CStateDisplayMulti_PD() { dropExtraAddresses(); }

void CStateDisplayMulti::CStateDisplayMulti_PD::dropExtraAddresses()
{
    // Resetting the pointer and count makes a second call harmless and leaves count 0, which is
    // the sign parseXtraInfo uses to parse xtraInfo again.
    delete[] extraAddresses.entries;
    extraAddresses.entries = nullptr;
    extraAddresses.count = 0;
}

CStateDisplayMulti::CStateDisplayMulti(QWidget *parent, const char *name)
    : TDoubleBuffer<QWidget>(parent, name), m_own(std::make_unique<CStateDisplayMulti_PD>())
{
    // Every accessor reads through m_rec, which points at the own record until polishDisplay may
    // redirect it to a record held by the window's cache.
    m_rec = m_own.get();
}

CStateDisplayMulti::~CStateDisplayMulti() { unbindControl(); }

// --- settings ---------------------------------------------------------------------------------------

void CStateDisplayMulti::setImgOnList(const QPixmap &image)
{
    rec().onImage = image;
    // The widget takes the logical cell size of the image; reCalc sets the same size again once
    // both images are present.
    setFixedSize(NS_Utilities::cellSize(image, QSize(1, 1)));
    reCalc();
}

void CStateDisplayMulti::setImgOffList(const QPixmap &image)
{
    rec().offImage = image;
    setFixedSize(NS_Utilities::cellSize(image, QSize(1, 1)));
    reCalc();
}

void CStateDisplayMulti::setTtlNumber(int total)
{
    rec().totalNumber = total;
    sortGroups();
}

void CStateDisplayMulti::setItemGroups(const QString &text)
{
    rec().itemGroups = text;
    sortGroups();
}

void CStateDisplayMulti::setItemStarts(const QString &text)
{
    rec().itemStarts = text;
    sortGroups();
}

void CStateDisplayMulti::setImageHeight(int height)
{
    // An unchanged height skips rebuilding the groups and recomposing the face.
    if (height == rec().imageHeight)
        return;
    rec().imageHeight = height;
    sortGroups();
}

void CStateDisplayMulti::setXtraInfo(const QString &text)
{
    if (text == rec().xtraInfo)
        return;
    rec().xtraInfo = text;
    // When the record is shared, dropping the addresses here affects every display that shares it.
    rec().dropExtraAddresses();
}

// --- polish and binding ---------------------------------------------------------------------------

bool CStateDisplayMulti::event(QEvent *event)
{
    // The base class handles the event first; the polish step then runs on top of it.
    const bool result = TDoubleBuffer<QWidget>::event(event);
    if (event->type() == QEvent::Polish)
        polishDisplay();
    return result;
}

void CStateDisplayMulti::polishDisplay()
{
    if (m_polished)
        return;
    // The flag is set before either early return, so an unnamed display does not try again at each
    // later polish.
    m_polished = true;
    // An unnamed display keeps its own record: unnamed displays have nothing in common.
    const QString name = objectName();
    if (!m_own || name.isEmpty())
        return;
    if (TCacheServer *server = TCacheServer::findFor(this)) {
        // release() hands the own record to the cache, which leaves m_own null; m_rec then points
        // at whatever record the cache returns for this name.
        m_shared = TCachedDataRef::adopt(server->insert(QStringLiteral("CStateDisplayMulti/") + name, m_own.release()));
        m_rec = m_shared.as<CStateDisplayMulti_PD>();
    }
}

void CStateDisplayMulti::parseXtraInfo()
{
    CStateDisplayMulti_PD &r = rec();
    // A parse happens only while no addresses are held, so later calls cost nothing; a parse that
    // yields no entries is tried again at each call.
    if (r.extraAddresses.count == 0 && m_memAPI) {
        r.dropExtraAddresses();
        m_memAPI->MAPI_parse(r.extraAddresses, &r.xtraInfo);
    }
}

void CStateDisplayMulti::connectMemAPI()
{
    if (!isBound())
        return;
    // Dropping the old keys first keeps repeated connects from registering the same key twice.
    unregisterObserverKeys();
    registerObserverKey(IMemAPI::observerKey(element, param, channel));
    parseXtraInfo();
    const IMemAPI::TCompleteAddress &extra = rec().extraAddresses;
    for (int i = 0; i < extra.count; ++i)
        registerObserverKey(IMemAPI::observerKey(extra.entries[i].element, extra.entries[i].param, channel));
}

void CStateDisplayMulti::process(const quint8 *, int kind, quint32)
{
    if (!isBound())
        return;
    // Off the GUI thread nothing is recomposed; an observer event is posted so that the work is
    // done on the main thread.
    if (!NS_Utilities::mainThreadRunning()) {
        MAPI_postObserverEvent(m_memAPI, this);
        return;
    }
    // A copy changes nothing in the memory, so the face stays as it is.
    if (kind == kCopy)
        return;
    reCalc();
    update();
}

// --- groups and lamps --------------------------------------------------------------------------------

void CStateDisplayMulti::sortGroups()
{
    CStateDisplayMulti_PD &r = rec();
    // Example: groups "3;7" and starts "40;90" give {3→40, 7→90}; with unequal counts or an empty
    // list no group is taken.
    r.groupTable.clear();
    if (r.totalNumber != 0 && !r.itemGroups.isNull() && !r.itemStarts.isNull()) {
        const QStringList groups = r.itemGroups.split(u';', Qt::SkipEmptyParts);
        const QStringList starts = r.itemStarts.split(u';', Qt::SkipEmptyParts);
        if (!groups.isEmpty() && groups.size() == starts.size()) {
            for (qsizetype i = 0; i < groups.size(); ++i) {
                const int lamp = leadingNumber(groups[i]);
                if (!r.groupTable.contains(lamp)) // a lamp given twice keeps its first height
                    r.groupTable.insert(lamp, leadingNumber(starts[i]));
            }
        }
    }
    // reCalc moves y down one band before it looks up a lamp, so the entry 0→0 is what puts lamp 0
    // at the top rather than one band down.
    if (!r.groupTable.contains(0))
        r.groupTable.insert(0, 0);
    reCalc();
}

int CStateDisplayMulti::bitOf(std::int32_t value, int bit)
{
    if (bit < 0)
        return 0;
    // Shifting a 32-bit value by 32 or more is undefined: the arithmetic shift has only the sign
    // bit left by then.
    if (bit >= 32)
        return value < 0 ? 1 : 0;
    // Example: value −8 (…11111000) gives 0 for bit 2, 1 for bit 3, and 1 for bit 40 through the
    // sign-bit case above.
    return (value >> bit) & 1;
}

bool CStateDisplayMulti::lampSource(int lamp, short *element, short *param, int *bit) const
{
    const CStateDisplayMulti_PD &r = *m_rec;
    // Example: with 12 lamps, lamp 3 is position 9, which is bit 1 of extra address 0; with 18
    // lamps, lamp 0 is bit 0 of the own parameter.
    const int position = lamp + (r.totalNumber == 18 ? 0 : 6);
    int extra = -1;
    int number = 0;
    if (position < 0 || position > kLastBitPosition)
        return false;
    if (position <= 7) {
        number = position;
    } else if (position <= 15) {
        extra = 0;
        number = position - 8;
    } else if (position == 16) {
        extra = 1;
    } else if (position == 17) {
        extra = 2;
    } else {
        extra = 3;
        number = position - 18;
    }
    if (extra < 0) {
        *element = this->element;
        *param = this->param;
    } else {
        // A missing extra address gives false, so the caller skips the lamp and leaves it dark.
        if (extra >= r.extraAddresses.count || !r.extraAddresses.entries)
            return false;
        *element = r.extraAddresses.entries[extra].element;
        *param = r.extraAddresses.entries[extra].param;
    }
    *bit = number;
    return true;
}

void CStateDisplayMulti::reCalc()
{
    CStateDisplayMulti_PD &r = rec();
    // An early return keeps the previous face and size.
    if (!m_memAPI || r.totalNumber < 1 || r.onImage.isNull() || r.offImage.isNull()
        || r.onImage.size() != r.offImage.size())
        return;
    // Lamp rows in logical pixels, the same for a plain and an @2x pair of images.
    const QSize logical = NS_Utilities::cellSize(r.onImage, QSize(1, 1));
    // Example: an image 180 logical pixels high with 18 lamps and imageHeight 0 gives bands 10
    // pixels high.
    const int height = r.imageHeight != 0 ? r.imageHeight : logical.height() / r.totalNumber;
    setFixedSize(logical);
    // The copy keeps painting from touching the off image in the record; the pixel ratio is copied
    // so that an @2x pair is drawn in logical coordinates.
    QPixmap face = r.offImage.copy();
    face.setDevicePixelRatio(r.offImage.devicePixelRatio());
    // The extra addresses must be parsed before lampSource looks them up.
    parseXtraInfo();
    QPainter painter(&face);
    int y = 0;
    for (int lamp = 0; lamp < r.totalNumber; ++lamp) {
        // y advances even for lamps skipped below, so dark lamps keep their bands. Example: height
        // 10 with groups {0→0, 3→40} puts lamps 0–2 at 0, 10 and 20, lamp 3 at 40 and lamp 4 at
        // 50.
        y += height;
        const auto group = r.groupTable.constFind(lamp);
        if (group != r.groupTable.constEnd())
            y = group.value();
        short e = -1;
        short p = -1;
        int bit = 0;
        if (!lampSource(lamp, &e, &p, &bit))
            continue;
        const int value = m_memAPI->MAPI_getIndParam(e, p, channel, false);
        if (bitOf(value, bit) == 1)
            NS_Utilities::drawPixmapPart(painter, QPoint(0, y), r.onImage, QRect(0, y, logical.width(), height));
    }
    // The painter is ended before the face is copied out and handed to the double buffer as its
    // erase pixmap.
    painter.end();
    m_face = face;
    updateErasePixmap(m_face);
}
