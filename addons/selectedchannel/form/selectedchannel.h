// NSSelectedChannel::selectedChannel: the selected-channel window's form, one fixed 825 × 570 tree of every channel control, and its send grid.
#pragma once

#include "widgets/controls/c48v.h"
#include "widgets/controls/cdial.h"
#include "widgets/controls/cfader.h"
#include "widgets/controls/clabeldisplay.h"
#include "widgets/controls/cnameeditor.h"
#include "widgets/controls/conoffbutton.h"
#include "widgets/controls/cpopup.h"
#include "widgets/controls/ctextslider.h"
#include "widgets/controls/statedisplaywidget.h"
#include "widgets/graphs/ccompcurve.h"
#include "widgets/graphs/ceqcurve.h"
#include "widgets/graphs/cmeter.h"

#include <QtCore/QList>
#include <QtGui/QPixmap>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QWidget>

#include <array>

class IMemAPI;

namespace NSSelectedChannel {

// Registers the group's image collection with the process (idempotent). The form calls it itself.
void registerImages();

// The form: builds the widget tree in its constructor (object names, classes, parents, geometry,
// images and settings of the window's layout), sets every text and named address in
// languageChange(), makes its own connections and ends with init(), which builds the send grid.
// Nothing is bound until the editor assigns the tree to a memory API. GUI thread only.
class selectedChannel : public QWidget
{
    Q_OBJECT

public:
    explicit selectedChannel(QWidget *parent = nullptr, const char *name = nullptr, Qt::WindowFlags flags = {});
    ~selectedChannel() override;

    static constexpr int kWidth = 825;
    static constexpr int kHeight = 570;

    // The window's logic reaches the memory API and the locked state only through these; the
    // editor overrides them.
    virtual IMemAPI *memapi() const { return nullptr; }
    virtual bool isLocked() const { return false; }

    // The send grid: two group frames, the 24 cell frames and the 12 pair buttons in creation order.
    QWidget *firstSendGroup() const { return m_firstSendGroup; }
    QWidget *secondSendGroup() const { return m_secondSendGroup; }
    const QList<QWidget *> &sendCells() const { return m_sendCells; }
    const QList<QWidget *> &pairButtons() const { return m_pairButtons; }

#define SC_WIDGET(cls, name) cls *name = nullptr;
#include "selectedchannel/form/selectedchannel_widgets.def"
#undef SC_WIDGET

public slots:
    void OnPairCreated(QWidget *button);
    void OnWidgetCreated(QWidget *cell);
    // The gate filter type changed (its behaviour belongs to the window's logic).
    virtual void filterModeChanged(int mode);

protected slots:
    virtual void languageChange();

protected:
    // The form's own set-up after construction: head-amp backgrounds, the graph frames' states and the send grid.
    virtual void init();

    QList<QWidget *> m_pairButtons;
    QList<QWidget *> m_sendCells;
    std::array<QPixmap, 2> m_headAmpBackgrounds; // enabled, disabled
    QWidget *m_firstSendGroup = nullptr;
    QWidget *m_secondSendGroup = nullptr;

private:
    void buildTree();
    void connectControls();

    QList<QWidget *> m_rowWidgets; // one per layout row, in construction order
};

} // namespace NSSelectedChannel
