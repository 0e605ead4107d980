// CPixmapSwitcher: an unbound picture showing one frame of a combined image, chosen by its owner or by a press on a tab.
#pragma once

#include "widgets/widgets_global.h"

#include <QtCore/QRect>
#include <QtGui/QPixmap>
#include <QtWidgets/QLabel>

// Shows row currentImage of its combined image (nSubImages rows, nImageCategories columns; only
// the first column is shown, the columns only narrow the widget). Painted directly, or with
// usesPalleteBitmap installed as the palette's background. In tabbed mode tabArea is divided into
// nSubImages equal tabs side by side, and a press strictly inside it selects the tab's frame.
// GUI thread only.
class KALO_WIDGETS_EXPORT CPixmapSwitcher : public QLabel
{
    Q_OBJECT
    Q_PROPERTY(QPixmap combinedImage READ combinedImage WRITE setCombinedImage)
    Q_PROPERTY(int nSubImages READ nSubImages WRITE setnSubImages)
    Q_PROPERTY(int nImageCategories READ nImageCategories WRITE setnImageCategories)
    Q_PROPERTY(bool usesPalleteBitmap READ usesPalleteBitmap WRITE setUsesPalleteBitmap)
    Q_PROPERTY(bool tabbed READ tabbed WRITE setTabbed)
    Q_PROPERTY(QRect tabArea READ tabArea WRITE setTabArea)

public:
    explicit CPixmapSwitcher(QWidget *parent = nullptr, const char *name = nullptr);
    ~CPixmapSwitcher() override;

    QPixmap combinedImage() const { return m_image; }
    int nSubImages() const { return m_subImages; }
    int nImageCategories() const { return m_categories; }
    bool usesPalleteBitmap() const { return m_usesPalette; }
    bool tabbed() const { return m_tabbed; }
    QRect tabArea() const { return m_tabArea; }
    int getCurrentImageID() const { return m_current; }
    // Same as updateDimensions().
    void adjustParams();

public slots:
    void setCombinedImage(const QPixmap &image);
    void setnSubImages(int count);
    void setnImageCategories(int count);
    void setUsesPalleteBitmap(bool on);
    void setTabArea(const QRect &area);
    void setTabbed(bool on);
    // Nothing for n not below nSubImages or equal to the current image. Else shows frame n and
    // emits indexChanged(n); a negative n is kept and announced, and shows an empty frame.
    void setCurrentImage(int n);
    // The next frame, after the last the first.
    void toggleImage();
    // Shows the switcher when it is explicitly hidden, else hides it.
    void toggleVisible();
    // With an image, fixes the size to one frame (image width / categories, height / rows).
    void updateDimensions();

signals:
    void indexChanged(int index);

protected:
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    Q_DISABLE_COPY(CPixmapSwitcher)

    void installPaletteFrame();

    QPixmap m_image;
    int m_current = 0;
    int m_subImages = 1;
    int m_categories = 1;
    bool m_usesPalette = false;
    bool m_tabbed = false;
    QRect m_tabArea;
};
