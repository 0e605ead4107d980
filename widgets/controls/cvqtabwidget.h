// CVQTabWidget, CVQTabBar and CTabWidget: the self-drawn tab row over a page stack, and a plain tab widget.
#pragma once

#include "widgets/widgets_global.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QColor>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QWidget>

#include <memory>

class CVQTabWidget;
class QStackedWidget;

// The tab row of a CVQTabWidget: equal tabs of tabWidth pixels with the titles drawn by the bar
// itself (the QTabBar tabs have empty labels). Clicks and tab bookkeeping are QTabBar's.
class KALO_WIDGETS_EXPORT CVQTabBar : public QTabBar
{
    Q_OBJECT

public:
    // The tab-row colour used when the parent is not a CVQTabWidget.
    static const QColor s_defaultTabBGColour;

    explicit CVQTabBar(QWidget *parent = nullptr, const char *name = nullptr);
    ~CVQTabBar() override;

    // Removes every tab and title.
    void clearTabs();
    // Appends a tab with an empty label and `title` as its drawn title.
    void addVQTab(const QString &title);
    QStringList titles() const { return m_titles; }
    int tabWidth() const { return m_tabWidth; }
    void setTabWidth(int width);
    // The font title `index` is drawn with: the bar's font at 11 pixels, made smaller when the
    // title would not fit its tab whole.
    QFont titleFont(int index) const;

protected:
    QSize tabSizeHint(int index) const override;
    QSize minimumTabSizeHint(int index) const override;
    void paintEvent(QPaintEvent *event) override;

private:
    QStringList m_titles;
    int m_tabWidth = 130;
    CVQTabWidget *m_owner = nullptr;
};

// A tab row above a panel with chamfered corners, and the first QStackedWidget child (made by the
// form) kept at the widget's size less the stack margins. The titles come from titleString (";"
// separated). changeTab(index) emits aboutToShow(index) first: a receiver that clears
// bChangeAllowed vetoes the change (the row selects the current tab again and bChangeAllowed is
// set again); otherwise index becomes current and tabChanged(index) follows. The window raises
// the matching page. GUI thread only.
class KALO_WIDGETS_EXPORT CVQTabWidget : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString titleString READ titleString WRITE setTitleString)
    Q_PROPERTY(int tabWidth READ tabWidth WRITE setTabWidth)
    Q_PROPERTY(QColor enblFontColor READ enblFontColor WRITE setEnblFontColor)
    Q_PROPERTY(QColor disablFontColor READ disablFontColor WRITE setDisablFontColor)
    Q_PROPERTY(bool anchor READ anchor WRITE setAnchor)
    Q_PROPERTY(int anchorMarginRight READ anchorMarginRight WRITE setAnchorMarginRight)
    Q_PROPERTY(int anchorMarginBottom READ anchorMarginBottom WRITE setAnchorMarginBottom)
    Q_PROPERTY(bool widgetStackAnchor READ widgetStackAnchor WRITE setWidgetStackAnchor)
    Q_PROPERTY(int widgetStackMarginRight READ widgetStackMarginRight WRITE setWidgetStackMarginRight)
    Q_PROPERTY(int widgetStackMarginBottom READ widgetStackMarginBottom WRITE setWidgetStackMarginBottom)
    Q_PROPERTY(QColor tabBGColour READ tabBGColour WRITE setTabBGColour)

public:
    static const QString s_defaultTitles;

    explicit CVQTabWidget(QWidget *parent = nullptr, const char *name = nullptr);
    ~CVQTabWidget() override;

    // Cleared by a receiver of aboutToShow to veto the pending change; set again by changeTab.
    bool bChangeAllowed = true;

    // The current tab, -1 before the first change.
    int tabId() const;
    QString titleString() const;
    int tabWidth() const;
    QColor enblFontColor() const { return m_enblFontColor; }
    QColor disablFontColor() const { return m_disablFontColor; }
    bool anchor() const { return m_anchor; }
    int anchorMarginRight() const { return m_anchorMarginRight; }
    int anchorMarginBottom() const { return m_anchorMarginBottom; }
    bool widgetStackAnchor() const;
    int widgetStackMarginRight() const;
    int widgetStackMarginBottom() const;
    QColor tabBGColour() const;
    void setTabBGColour(const QColor &colour);
    CVQTabBar *tabBar() const;
    // The first child that is a QStackedWidget, or null.
    QStackedWidget *getChildWStack() const;
    // Sizes the widget to its parent's right and bottom edges less the anchor margins.
    void resizeToAncher();

public slots:
    void changeTab(int index);
    virtual void setTitleString(const QString &text);
    virtual void setTabWidth(int width);
    virtual void setEnblFontColor(const QColor &colour);
    virtual void setDisablFontColor(const QColor &colour);
    virtual void setAnchor(bool on);
    virtual void setAnchorMarginRight(int margin);
    virtual void setAnchorMarginBottom(int margin);
    virtual void setWidgetStackAnchor(bool on);
    virtual void setWidgetStackMarginRight(int margin);
    virtual void setWidgetStackMarginBottom(int margin);

signals:
    void aboutToShow(int index);
    void tabChanged(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private slots:
    void changeTabWithInternalId(int id);

private:
    struct Private;
    void layoutChildren();

    QColor m_enblFontColor;
    QColor m_disablFontColor;
    bool m_anchor = false;
    int m_anchorMarginRight = 10;
    int m_anchorMarginBottom = 10;
    std::unique_ptr<Private> d;
};

// A QTabWidget whose tab bar is reachable from outside.
class KALO_WIDGETS_EXPORT CTabWidget : public QTabWidget
{
    Q_OBJECT

public:
    explicit CTabWidget(QWidget *parent = nullptr, const char *name = nullptr);
    ~CTabWidget() override;

    QTabBar *getTabBar() const { return tabBar(); }
};
