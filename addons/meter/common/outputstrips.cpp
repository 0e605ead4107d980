// The output strips shared by the output level and gain-reduction pages: their pair indicators and fader-label bindings.
#include "meter/common/outputstrips.h"

#include "memapi/csimplenotifier.h"
#include "widgets/controls/clabeldisplay.h"
#include "widgets/controls/statedisplaywidget.h"
#include "widgets/formhelpers.h"

#include <QtWidgets/QFrame>

namespace NSOutputStrips {

// Only the x of `position` is written; its y is read as the row and is left unchanged.
QFrame *createPairIndicator(QWidget *group, QPoint &position, int k, int variant, const QString &frameName,
                            const QString &indicatorName)
{
    // Indicators step 50 pixels, with 8 more after every fourth one: k = 5 gives 250 + 8 = 258.
    const int x = 50 * k + 8 * (k / 4);
    auto *frame = new QFrame(group);
    frame->setObjectName(frameName);
    frame->setGeometry(x, position.y(), 8, 7);
    auto *indicator = new StateDisplayWidget(frame);
    indicator->setObjectName(indicatorName);
    indicator->setGeometry(0, 0, 8, 7);
    indicator->setFixedSize(8, 7);
    indicator->setLineWidth(0);
    indicator->setnSubImages(2);
    indicator->setCombinedImage(NSFormHelpers::image("kalo_metr_bak_pairheart.png"));
    // Any variant other than 0 selects the matrix flag; k = 5 addresses channel 10, written "0a".
    indicator->setNamedAddress(NSMeterCommon::meterAddress(
        2 * k, variant == 0 ? QStringLiteral("kMixPair/kPair") : QStringLiteral("kMatrixPair/kPair")));
    position.setX(x);
    return frame;
}

void bindFaderLabels(IMemAPI &api, QObject *receiver, const QList<QWidget *> &strips)
{
    // Strips past 35 are monitor and cue strips, so the cap stops outputChannel from treating them
    // as stereo channels.
    for (int i = 0; i < strips.size() && i < NSMeterCommon::kOutputLevelStrips; ++i) {
        // Null or non-frame entries are skipped, and later strips keep their own index.
        auto *strip = qobject_cast<QFrame *>(strips.at(i));
        if (!strip)
            continue;
        // Strip 30 gives matrix channel 6, so its notifier watches "06" plus the matrix fader key.
        const OutputChannel out = outputChannel(i);
        CSimpleNotifier::Create(api, receiver, NSMeterCommon::meterAddress(out.channel, faderKey(out.bank)), 0,
                                SLOT(handle_faderValueChange(int, CSimpleNotifier *)), nullptr,
                                strip->findChild<CLabelDisplay *>());
    }
}

} // namespace NSOutputStrips
