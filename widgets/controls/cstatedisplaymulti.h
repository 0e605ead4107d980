// CStateDisplayMulti: a column of lamps, one per bit of up to five parameters of one channel, composed from an all-off and an all-on image.
#pragma once

#include "widgets/controls/tboundcontrol.h"
#include "widgets/controls/tcacheserver.h"
#include "widgets/controls/tdoublebuffer.h"
#include "widgets/widgets_global.h"

#include <QtCore/QMap>
#include <QtGui/QPixmap>

#include <cstdint>
#include <memory>

// Lamp i shows bit position p = i + first bit (first bit 0 for a display of exactly 18 lamps,
// else 6): p 0–7 bit p of the own parameter, 8–15 bit p − 8 of extra address 0, 16 bit 0 of
// extra 1, 17 bit 0 of extra 2, 18–1964 bit p − 18 of extra 3 (a bit number of 32 or more is the
// sign bit). Positions from 1965 on, and extra addresses that do not exist, show dark lamps.
// Extra addresses come from xtraInfo (a named address list; only each entry's element and
// parameter count, always on the display's own channel).
//
// Lamps are bands of iImageHeight pixels (0: on image height / lamp count) stacked from the top;
// strItemGroups / strItemStarts (";"-separated, equal counts) make lamp groups start at given
// heights. The face starts as the off image and takes the band of every lit lamp from the on
// image. Nothing is ever written to the memory.
//
// In a window that is a TCacheServer, displays with the same object name share one record (the
// settings, images and parsed extra addresses of the first display polished).
//
// GUI thread only, except process (see TBoundControl).
class KALO_WIDGETS_EXPORT CStateDisplayMulti : public TDoubleBuffer<QWidget>, public TBoundControl
{
    Q_OBJECT
    Q_PROPERTY(QPixmap pixImgOnList READ getImgOnList WRITE setImgOnList)
    Q_PROPERTY(QPixmap pixImgOffList READ getImgOffList WRITE setImgOffList)
    Q_PROPERTY(int iTtlNumber READ getTtlNumber WRITE setTtlNumber)
    Q_PROPERTY(QString strItemGroups READ getItemGroups WRITE setItemGroups)
    Q_PROPERTY(QString strItemStarts READ getItemStarts WRITE setItemStarts)
    Q_PROPERTY(int iImageHeight READ getImageHeight WRITE setImageHeight)
    Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)
    Q_PROPERTY(bool undoEnable READ isUndoEnable WRITE setUndoEnable)
    Q_PROPERTY(int numDefaultKind READ numDefaultKind WRITE setNumDefaultKind)
    Q_PROPERTY(QString xtraInfo READ xtraInfo WRITE setXtraInfo)

public:
    // The last bit position a lamp can show.
    static constexpr int kLastBitPosition = 1964;

    struct KALO_WIDGETS_EXPORT CStateDisplayMulti_PD : TCachedData
    {
        CStateDisplayMulti_PD() = default;
        ~CStateDisplayMulti_PD() override;
        void dropExtraAddresses();

        QString itemGroups;
        QString itemStarts;
        QMap<int, int> groupTable; // lamp index → top of its band
        int totalNumber = 0;
        QPixmap onImage;
        QPixmap offImage;
        int imageHeight = 0;
        IMemAPI::TCompleteAddress extraAddresses; // entries owned
        QString xtraInfo;
    };

    explicit CStateDisplayMulti(QWidget *parent = nullptr, const char *name = nullptr);
    ~CStateDisplayMulti() override;

    QString namedAddress() const override { return TMemProxy::namedAddress(); }
    bool isUndoEnable() const override { return TMemProxy::isUndoEnable(); }
    int numDefaultKind() const override { return TMemProxy::numDefaultKind(); }

    QPixmap getImgOnList() const { return m_rec->onImage; }
    QPixmap getImgOffList() const { return m_rec->offImage; }
    int getTtlNumber() const { return m_rec->totalNumber; }
    QString getItemGroups() const { return m_rec->itemGroups; }
    QString getItemStarts() const { return m_rec->itemStarts; }
    int getImageHeight() const { return m_rec->imageHeight; }
    QString xtraInfo() const { return m_rec->xtraInfo; }
    const CStateDisplayMulti_PD &record() const { return *m_rec; }
    bool isRecordShared() const { return m_shared.isShared(); }
    // The composed picture.
    const QPixmap &face() const { return m_face; }

    // Ready and bound: registers the own key and, on the own channel, the key of every extra
    // address; no refresh.
    void connectMemAPI() override;

    // Bit `bit` of `value` read as a signed 32-bit number shifted right arithmetically: bits 32 and
    // beyond are the sign bit; a negative bit number gives 0.
    static int bitOf(std::int32_t value, int bit);
    // The value that lamp `lamp` shows a bit of, and which bit; false when no parameter stands
    // behind it (then dark). Reads the memory; bound only.
    bool lampSource(int lamp, short *element, short *param, int *bit) const;

public slots:
    void setImgOnList(const QPixmap &image);
    void setImgOffList(const QPixmap &image);
    void setTtlNumber(int total);
    void setItemGroups(const QString &text);
    void setItemStarts(const QString &text);
    void setImageHeight(int height);
    // Refresh, default and paste recompose the face; copy does nothing.
    void process(const quint8 *data, int kind, quint32 flags) override;
    void setNamedAddress(const QString &text) override { TMemProxy::setNamedAddress(text); }
    void setUndoEnable(bool enable) override { TMemProxy::setUndoEnable(enable); }
    void setNumDefaultKind(int kind) override { TMemProxy::setNumDefaultKind(kind); }
    // A different text drops the parsed extra addresses (parsed again at the next use).
    void setXtraInfo(const QString &text);

    // Rebuilds the group table from the two texts (entry 0 → 0 always), then recomposes.
    void sortGroups();
    // Composes the face; nothing without a memory API, lamps, both images or with images of
    // different sizes.
    void reCalc();
    void parseXtraInfo();

protected:
    void applyValue(int, int, quint32) override {}
    bool event(QEvent *event) override;

private:
    CStateDisplayMulti_PD &rec() { return *m_rec; }
    void polishDisplay();

    std::unique_ptr<CStateDisplayMulti_PD> m_own; // until polish hands it to a window's cache
    TCachedDataRef m_shared;
    CStateDisplayMulti_PD *m_rec = nullptr;
    bool m_polished = false;
    QPixmap m_face;
};
