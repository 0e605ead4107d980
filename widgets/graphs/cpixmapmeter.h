// CPixmapMeter: a meter drawn as a film strip, one frame per step and one set of frames per category.
#pragma once

#include "memapi/tmemproxy.h"
#include "widgets/controls/tdoublebuffer.h"
#include "widgets/widgets_global.h"

#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

#include <atomic>
#include <cstdint>
#include <vector>

class QPainter;

// Observes one console meter value as CMeter does and shows the frame of the step the level word
// reaches, in the current image category. The steps come from a meter table of the console memory
// API (meterTableId) or from the bound list, hexadecimal thresholds separated by ";".
//
// Threads: process may run on any thread; off the GUI thread it only stores the pending step (an
// atomic) and posts one refresh. The thresholds in use are chosen on the GUI thread at connection;
// everything that draws or changes the displayed step runs on the GUI thread.
class KALO_WIDGETS_EXPORT CPixmapMeter : public TDoubleBuffer<QWidget>, public TMemProxy
{
    Q_OBJECT
    Q_PROPERTY(QPixmap combinedImage READ combinedImage WRITE setCombinedImage)
    Q_PROPERTY(SubDirection subDirection READ subDirection WRITE setSubDirection)
    Q_PROPERTY(int nSubImages READ nSubImages WRITE setnSubImages)
    Q_PROPERTY(int nImageCategories READ nImageCategories WRITE setnImageCategories)
    Q_PROPERTY(QString boundList READ boundList WRITE setBoundList)
    Q_PROPERTY(int meterTableId READ meterTableId WRITE setMeterTableId)
    Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)
    Q_PROPERTY(bool undoEnable READ isUndoEnable WRITE setUndoEnable)
    Q_PROPERTY(int numDefaultKind READ numDefaultKind WRITE setNumDefaultKind)

public:
    // ColImages: one column per category, the steps run down it; RowImages: one row per category,
    // the steps run along it.
    // Holds any int, so a property written from outside cannot make an invalid value; setSubDirection
    // ignores anything but the two.
    enum SubDirection : int { ColImages = 0, RowImages = 1 };
    Q_ENUM(SubDirection)

    explicit CPixmapMeter(QWidget *parent = nullptr, const char *name = nullptr);
    ~CPixmapMeter() override;

    QPixmap combinedImage() const { return m_image; }
    SubDirection subDirection() const { return m_direction; }
    int nSubImages() const { return m_nSubImages; }
    int nImageCategories() const { return m_nCategories; }
    QString boundList() const { return m_boundList; }
    int meterTableId() const { return m_tableId; }
    QString namedAddress() const override { return TMemProxy::namedAddress(); }
    bool isUndoEnable() const override { return TMemProxy::isUndoEnable(); }
    int numDefaultKind() const override { return TMemProxy::numDefaultKind(); }

    void connectMemAPI() override;
    void disconnectMemAPI() override;

    int currentImage() const { return m_currentImage; }
    int displayedStep() const { return m_displayed.load(); }
    // The thresholds searched (GUI thread).
    int searchCount() const { return m_searchCount; }
    const std::vector<std::uint16_t> &boundTable() const { return m_bound; }
    // The step of a level word: the number of searched thresholds not above it. Any thread.
    int stepOf(std::uint16_t level) const;

    void adjustParams();
    void setupBoundTable();
    void setupMeterTable();
    void repaintScreenPrimitive(QPainter &p);
    void updateErasePixmap(const QPixmap *pixmap);

public slots:
    void process(const quint8 *data, int operation, quint32 extra) override;
    void setNamedAddress(const QString &text) override { TMemProxy::setNamedAddress(text); }
    void setUndoEnable(bool on) override { TMemProxy::setUndoEnable(on); }
    void setNumDefaultKind(int kind) override { TMemProxy::setNumDefaultKind(kind); }
    // Chooses the image category; ignored unless 0 <= id < nImageCategories.
    void setCurrentImage(int id);
    virtual void resetMeter();
    virtual void onlineChange(bool online);
    void setBoundList(const QString &text);
    void setMeterTableId(int id) { m_tableId = id; }
    void setSubDirection(CPixmapMeter::SubDirection direction);
    void setnSubImages(int n);
    void setnImageCategories(int n);
    void setCombinedImage(const QPixmap &image);

protected:
    void valueChange();
    // Shows the picture, drawn again first when it was made for another device-pixel ratio.
    void paintEvent(QPaintEvent *event) override;

private:
    Q_DISABLE_COPY(CPixmapMeter)

    QPixmap m_image;
    std::vector<std::uint16_t> m_bound{0};
    bool m_online = false;
    // The thresholds in use and how many are searched; set on the GUI thread while not connected.
    std::atomic<const std::uint16_t *> m_table{nullptr};
    std::atomic<int> m_searchCountAtomic{0};
    int m_searchCount = 0;
    QString m_boundList;
    std::atomic<int> m_pending{0};
    int m_currentImage = 0;
    std::atomic<int> m_displayed{0};
    int m_nSubImages = 1;
    int m_nCategories = 1;
    int m_tableId = 0;
    SubDirection m_direction = ColImages;
};
