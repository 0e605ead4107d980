// The output gain-reduction meter window's form, its generated meter frames and pair indicators, and its editor widget.
#include "meter/outputgrmeter/outputgrmeter.h"

#include "meter/common/nsmetercommon.h"
#include "meter/common/outputstrips.h"
#include "memapi/csimplenotifier.h"
#include "memapi/imemapi.h"

#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>

// Q_INIT_RESOURCE cannot be used inside a namespace, so it is wrapped in this file-scope function,
// which the namespaced registerImages below calls.
static void initOutputGRMeterImages() { Q_INIT_RESOURCE(kalo_outputgrmeter_images); }

namespace NSOutputGRMeter {

void registerImages()
{
    // The comma expression runs the registration and then yields true; a function-local static is
    // initialised once, so the registration runs on the first call only, however many forms are
    // built.
    static const bool registered = (initOutputGRMeterImages(), true);
    Q_UNUSED(registered);
}

meterLayout4::meterLayout4(QObject *parent) : CGridLayout(parent)
{
    m_position = QPoint(59, 81);
    m_userValue = 0;
    // With 24 frames per line in row-major order, k 1-24 (mix) fill the first line and the matrix
    // and stereo meters the next; createWidget then replaces the x the grid proposes.
    m_count = NSMeterCommon::kOutputLevelStrips;
    m_perLine = 24;
    m_hSpacing = 5;
    m_vSpacing = 43;
    m_rowMajor = true;
    m_start = QPoint(0, 0);
}

QWidget *meterLayout4::createWidget(QWidget *group, QPoint &position, int k, int)
{
    // An 8-pixel gap after every 8 mix meters; the stereo meters 83 pixels after the matrices.
    const int d = k <= 24 ? k - 1 : k - 25;
    // Mix and matrix restart d at 0, so both lines start at x 0. For k = 10, d = 9 and x = 225 + 8
    // = 233. For k = 33 (stereo 1), d = 8 and x = 200 + 83 = 283. For k = 36, x = 275 + 83 = 358.
    const int x = 25 * d + (k <= 24 ? 8 : 83) * (d / 8);
    QFrame *frame = NSMeterCommon::createGainReductionFrame(group, x, position.y(), QStringLiteral("outgr"), k);
    // The x actually used is handed back to the caller through the reference.
    position.setX(x);
    // The signal reaches outgrWidgetCreated, so m_meterList fills in creation order, k = 1 first.
    emit outgrCreated(frame);
    return frame;
}

outgrStatLayout::outgrStatLayout(QObject *parent, const QPoint &position, int variant, int count)
    : CGridLayout(parent)
{
    m_position = position;
    m_userValue = variant;
    m_count = count;
    m_perLine = 12;
    m_hSpacing = 42;
    m_vSpacing = 157;
    m_rowMajor = true;
    m_start = QPoint(0, 0);
}

QWidget *outgrStatLayout::createWidget(QWidget *group, QPoint &position, int n, int variant)
{
    // n counts from 1. The indicator gets the 0-based index, the frame's object name uses n and
    // the state name uses n - 1.
    QFrame *frame = NSOutputStrips::createPairIndicator(group, position, n - 1, variant,
                                                        QStringLiteral("outgr_stateFrame%1").arg(n),
                                                        QStringLiteral("outgr_state%1").arg(n - 1));
    emit outgrstateCreated(frame);
    return frame;
}

outputGRMeter::outputGRMeter(QWidget *parent, const char *name, Qt::WindowFlags flags) : QWidget(parent, flags)
{
    registerImages();
    setObjectName(QString::fromLatin1(name ? name : "outputGRMeter"));
    outgr_base = NSMeterCommon::buildPageBase(this, "outputGRMeterLayout", "output_gr", "outgr_base",
                                              "kalo_metr_bak_outgr.png");
    output_gr = outgr_base->parentWidget();
    outputGRMeterLayout = static_cast<QGridLayout *>(layout());
    languageChange();
    resize(minimumSizeHint().expandedTo(QSize(703, 577)));
    init();
}

void outputGRMeter::init()
{
    {
        // The layout object exists only to build the group. Its connection to this form ends when
        // it goes out of scope, while the frames stay under outgr_base.
        meterLayout4 meters(outgr_base);
        connect(&meters, &meterLayout4::outgrCreated, this, &outputGRMeter::outgrWidgetCreated);
        m_meterGroup = meters.createGroup(outgr_base);
    }
    // Two passes make 12 mix pair indicators (variant 0) and then 4 matrix ones (variant 1), 16
    // frames in all. m_pairGroup keeps the group of the last pass.
    for (const auto &[position, variant, count] : {std::tuple{QPoint(78, 204), 0, 12}, {QPoint(78, 367), 1, 4}}) {
        outgrStatLayout pairs(outgr_base, position, variant, count);
        connect(&pairs, &outgrStatLayout::outgrstateCreated, this, &outputGRMeter::outgrstateWidgetCreated);
        m_pairGroup = pairs.createGroup(outgr_base);
    }
}

void outputGRMeter::postInitialize()
{
    // Only the 36 frames of the layout are visited, whatever else the list may hold.
    NSMeterCommon::bindGainReductionMeters(memapi(), m_meterList, NSMeterCommon::kOutputLevelStrips, [](int i) {
        // For i = 30: outputChannel gives matrix channel 6, and the key is
        // s_gainReductionKeys.at(3).
        const NSOutputStrips::OutputChannel out = NSOutputStrips::outputChannel(i);
        return NSMeterCommon::meterAddress(out.channel, NSOutputStrips::gainReductionKey(out.bank));
    });
}

void outputGRMeter::outgrWidgetCreated(QWidget *frame)
{
    // Null frames are skipped, so the list holds only frames that were actually created.
    if (frame)
        m_meterList.append(frame);
}

void outputGRMeter::outgrstateWidgetCreated(QWidget *frame)
{
    if (frame)
        m_pairList.append(frame);
}

// The constructor calls this before init, so the title is set when the frame groups are built.
void outputGRMeter::languageChange() { setWindowTitle(tr("METER")); }

outputGRMeterIEditorExtensions::outputGRMeterIEditorExtensions(IGenericEditorPluginInterface *addOn, QWidget *parent,
                                                               const char *name)
    : outputGRMeter(parent, name), MeterPageExtensions(addOn, E_FAIL)
{
}

void outputGRMeterIEditorExtensions::bindPage(IMemAPI &api)
{
    // The server is assigned first. bindFaderLabels then works on the finished m_meterList, and
    // postInitialize last binds the meters through memapi(), which here returns m_api and not the
    // api argument.
    api.MAPI_assignServer(this, 0);
    NSOutputStrips::bindFaderLabels(api, this, m_meterList);
    postInitialize();
}

void outputGRMeterIEditorExtensions::handle_faderValueChange(int value, CSimpleNotifier *notifier)
{
    // m_api is passed through to showFaderLevel together with the notifier that fired.
    NSMeterCommon::showFaderLevel(m_api, value, notifier);
}

} // namespace NSOutputGRMeter
