// NS_Utilities::CGridLayout: a frame holding a regular grid of widgets that a subclass generates.
#pragma once

#include "utilities/utilities_global.h"

#include <QtCore/QObject>
#include <QtCore/QPoint>

class QFrame;
class QWidget;

namespace NS_Utilities {

// Each subclass sets the fields in its constructor and creates the widgets in createWidget.
// GUI thread only.
class KALO_UTILITIES_EXPORT CGridLayout : public QObject
{
    Q_OBJECT

public:
    explicit CGridLayout(QObject *parent = nullptr);
    ~CGridLayout() override;

    // The frame with the stored fields, in `parent` or (when null) in this object's parent.
    QFrame *createGroup(QWidget *parent);
    // A frame child of `parent` at `position`, holding `count` widgets placed from `start`,
    // `perLine` to a row (rowMajor) or to a column, `hSpacing` and `vSpacing` pixels apart. The
    // frame is as large as the lines it holds. A perLine below 1 puts every widget on one line.
    QFrame *createGroup(QWidget *parent, const QPoint &position, int userValue, int count,
                        int perLine, int hSpacing, int vSpacing, bool rowMajor,
                        const QPoint &start);

signals:
    // For every index, also when createWidget gave null.
    void widgetCreated(QWidget *widget);

protected:
    // Creates widget number `index` (from 1) as a child of `frame` at `position` (it may move
    // it) and returns it, or null to leave its place empty.
    virtual QWidget *createWidget(QWidget *frame, QPoint &position, int index, int userValue) = 0;

    QPoint m_position;
    int m_userValue = 0;
    int m_count = 0;
    int m_perLine = 1;
    int m_hSpacing = 0;
    int m_vSpacing = 0;
    bool m_rowMajor = true;
    QPoint m_start;

private:
    Q_DISABLE_COPY(CGridLayout)
};

} // namespace NS_Utilities
