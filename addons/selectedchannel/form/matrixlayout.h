// NSSelectedChannel::matrixLayout: the grid builder of the selected-channel window's mix-send and matrix cells.
#pragma once

#include "utilities/cgridlayout.h"

class COnOffButton;

namespace NSSelectedChannel {

// Builds one group of send cells (41 × 84 each: number, on and pre buttons, level dial with its
// display) and a pair button between the two cells of every pair. Cell index n = number + base
// names the cell's widgets and its named addresses; cells 1 to 8 also address the matrix sends.
// GUI thread only, while the window sets up.
class matrixLayout : public NS_Utilities::CGridLayout
{
    Q_OBJECT

public:
    static constexpr int kCellWidth = 41;
    static constexpr int kCellHeight = 84;

    // A row-wise grid of `count` cells, four to a line, 15 and 5 pixels apart, at `origin` of the parent.
    matrixLayout(QObject *parent, const QPoint &origin, int base, int count);
    ~matrixLayout() override;

    COnOffButton *createPairButton(QWidget *parent, int n, QPoint &position);

    // The named addresses of cell n.
    static QString onAddress(int n);
    static QString preAddress(int n);
    static QString dialAddress(int n);

signals:
    void pairCreated(QWidget *button);
    void mixDialCreated(QWidget *cell);

protected:
    QWidget *createWidget(QWidget *parent, QPoint &position, int number, int base) override;
};

} // namespace NSSelectedChannel
