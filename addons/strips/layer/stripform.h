// NSStrips: the strip forms' row tables and builder, the surround-bus rule, the strip windows' shared members and add-on object.
#pragma once

#include "memapi/ieditorextensions.h"
#include "shell/taddonobject.h"
#include "strips/layer/tlayerwindow.h"
#include "widgets/formhelpers.h"

#include <QtCore/QHash>
#include <QtCore/QRect>
#include <QtCore/QThread>
#include <QtCore/QVariant>

#include <array>
#include <functional>
#include <vector>

class CSimpleNotifier;

namespace NSStrips {

// Registers the group's image collection once per add-on.
void registerImages();

// Classes of the strips' widgets.
enum class W { Frame, Popup, Phantom, HeadAmpDial, Label, Button, TextSlider, Threshold, EqCurve, Hotspot, Composite,
               Dial, Select, NameEdit, StateMulti, StateLamp, Fader, Meter };

enum Flag : unsigned {
    Editable = 1u << 0,
    Push = 1u << 1,      // a button that switches on at the push
    HasDisable = 1u << 2, // a film strip with a disabled frame
};

// One widget of a strip form. `parent`: null for the strip itself. For a frame `image` is its
// background; for a meter, threshold lamp or fader its picture; for the equaliser curve its grid;
// for buttons and dials the film strip of `frames` rows. `address` is the named address (null:
// none); for a threshold lamp `state` and `threshold` are its lamp addresses.
struct StripRow : NSFormHelpers::FormRow<StripRow, W>
{
    int tableId = 0;
    bool hasTable = false;
    const char *state = nullptr;
    const char *threshold = nullptr;
    const char *xtra = nullptr;

    StripRow &table(int id) { tableId = id; hasTable = true; return *this; }
    StripRow &lamp(const char *s, const char *t) { state = s; threshold = t; return *this; }
    StripRow &extra(const char *x) { xtra = x; return *this; }
};

StripRow R(const char *name, W cls, const char *parent, QRect geometry);

// Appends `row` twice: named `left` with `leftAddress`, then `shift` pixels to the right named
// `right` with `rightAddress` (the two halves of a strip of input pairs).
void appendPair(std::vector<StripRow> &rows, const char *left, const char *right, StripRow row, const char *leftAddress,
                const char *rightAddress, int shift = 39);

// Builds `rows` in order below `strip`; answers the widgets by name (the strip under its own name).
QHash<QByteArray, QWidget *> buildRows(QWidget *strip, const std::vector<StripRow> &rows);
// Sets every row's named address and the texts the rows carry (languageChange).
void applyAddresses(const QHash<QByteArray, QWidget *> &widgets, const std::vector<StripRow> &rows);

// The picture of that name (GUI thread).
QPixmap image(const char *name);
// The settings the input-channel kind of strip shares: its 24-send composite (six foldable groups
// of four) and its group-and-safe lamps; `prefix` starts their image names, `margin` places the
// sends.
void setupSends(CCompositeAux *sends, const char *prefix, int margin);
// The same for any send composite: `children` sends in groups of `headers` rows, each group
// `layers` pixels high; `prefix` starts the send pictures' names.
struct SendLayout
{
    int children;
    const char *headers;
    const char *layers;
    int headerHeight;
    int margin;
    CCompositeAux::EAddressingMode mode;
};
void setupSends(CCompositeAux *sends, const char *prefix, const SendLayout &layout);
void setupGroupLamps(QWidget *lamps, const char *prefix);
// Appends the 20 layers of an input kind of strip, top to bottom: the frame `source` as "Source",
// the processing frames, the fixed "Channel_No", six send groups of `sends`, "Pan/Balance" and
// the fixed "Fader". One layer vocabulary for the input-channel and stereo-input windows.
void appendChannelLayers(CLayerData &layers, const QHash<QByteArray, QWidget *> &widgets, const char *source,
                         CCompositeAux *sends);
void setColours(QWidget *w, const QColor &text, const QColor &background);
void setBackgroundPixmap(QWidget *w, const QPixmap &pixmap);

// The names of the paired head-amp and pan controls of a strip of input pairs, left then right.
struct PairedControls
{
    const char *gainDials[2];
    const char *gainLabels[2];
    const char *panLabels[2];
};
// Connects the value displays of a strip of input pairs: the volume label "labVol" shows the fader
// "fadFader"'s value and enters values into it; on each side the pan label shows the pan dial
// ("dialPanL", "dialPanR") and the alternative display of `sends`, and the gain label shows and
// enters the head-amp dial's value and follows its enabled state, after which the dial's
// enabledUpdate calls `gainEnabled` (with `strip` as context).
void connectPairedControls(QWidget *strip, const QHash<QByteArray, QWidget *> &widgets, CCompositeAux *sends,
                           const PairedControls &names, const std::function<void(bool)> &gainEnabled);
// Shows in `frame` the head-amp background of the usable dials: `backgrounds` 0 none, 1 left,
// 2 right, 3 both.
void showGainBackground(QWidget *frame, const std::array<QPixmap, 4> &backgrounds, const QWidget *left,
                        const QWidget *right);

// The run of mix sends that serve as surround buses: sends first … first + count − 1 (from 0).
struct SurroundRun
{
    int first = 16;
    int count = 0;
};
SurroundRun surroundRun(int mode, int group);
// Re-states the fixed state of sends 0–15 of `composite` under `run`.
void applySurroundRun(CCompositeAux *composite, SurroundRun run);

// The pair of watchers a strip window keeps on the surround mode and the surround-bus group; each
// change re-applies the rule to the send composites `composites` answers. A child of the window.
class CSurroundWatch : public QObject
{
    Q_OBJECT
public:
    using Composites = std::function<QList<CCompositeAux *>()>;
    CSurroundWatch(QObject *window, Composites composites);
    ~CSurroundWatch() override;
    // Creates the mode watcher, then the group watcher (each delivers its current value once).
    void bind(IMemAPI &api);
    void updateMixSurrMode(int mode, int group);

public slots:
    void handle_surrModeChange(int mode);
    void handle_surrBusAllocChange(int group);

private:
    Composites m_composites;
    CSimpleNotifier *m_mode = nullptr;
    CSimpleNotifier *m_group = nullptr;
};

// The members every strip window shares: private data (the visibility mask), owner, memory API.
// GUI thread, except ppd_load.
template <class T>
class TStripWindow : public TLayerWindow<T>, public IEditorExtensions
{
public:
    TStripWindow(IGenericEditorPluginInterface *owner, int count, const QString &caption, int first)
        : TLayerWindow<T>(nullptr, count, caption, first), m_owner(owner)
    {
        this->setAttribute(Qt::WA_DeleteOnClose);
    }

    IMemAPI *memapi() const { return m_api; }

    HRes ppd_save(QVariant *out) override
    {
        if (!out)
            return HRes(0x80000008);
        *out = QVariant::fromValue(uint(this->getVisibility()));
        return S_OK;
    }
    // From any thread: off the GUI thread the mask is applied later on it (dropped when the
    // window is gone by then).
    HRes ppd_load(const QVariant *in) override
    {
        if (!in)
            return HRes(0x80000008);
        const unsigned int mask = in->toUInt();
        if (QThread::currentThread() == this->thread())
            this->setVisibility(mask);
        else
            QMetaObject::invokeMethod(this, [this, mask] { this->setVisibility(mask); }, Qt::QueuedConnection);
        return S_OK;
    }
    HRes EX_execute() override { return HRes(0x80000001); }
    HRes EX_module(IGenericEditorPluginInterface **out) override { return NSAddOnObject::handOutAddOn(m_owner, out); }
    HRes EX_postInitialize(IMemAPI *api) override
    {
        if (api == m_api)
            return S_OK;
        m_api = api;
        if (api)
            bindWindow(*api);
        return S_OK;
    }

protected:
    // The window's own bindings, once per memory API.
    virtual void bindWindow(IMemAPI &api) = 0;

private:
    IGenericEditorPluginInterface *m_owner;
    IMemAPI *m_api = nullptr;
};

// One editor kind of a strip add-on.
struct EditorKind
{
    const char *title;
    const char *accelerator; // null: none
    const char *menuPath;
    std::uint16_t sortKey2;
    std::uint32_t flags;
    const char *windowControlId;
};

// The add-on object of a strip add-on: the editor records from a table; the add-on adds
// GP_create and GP_extension.
class CStripAddOn : public NSAddOnObject::TAddOnObject
{
public:
    CStripAddOn(const QUuid &classId, const EditorKind *kinds, int count);

    // A null `out` answers E_NOINTERFACE.
    HRes QueryInterface(const H_GUID &iid, void **out) override
    {
        return out ? TAddOnObject::QueryInterface(iid, out) : E_NOINTERFACE;
    }
    HRes GP_initialize(IMemAPI *, IClientServices *) override;
    int GP_editorCount(HRes *status) override;
    TGP_Information *GP_inforamtion(int n, HRes *status) override;

protected:
    ~CStripAddOn() override = default;
    bool validEditor(int n) const { return n >= 1 && n <= m_kindCount; }

private:
    QUuid m_classId;
    const EditorKind *m_kinds;
    int m_kindCount;
};

} // namespace NSStrips
