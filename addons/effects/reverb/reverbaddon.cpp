// The reverb editors' add-on: 24 editor kinds (hall, room and plate for each of the eight effect
// units) over the processor framework, one window form per algorithm.
#include "effects/reverb/reverbeffect.h"

namespace NSAddOnReverb {

using NSAddOnEffect::AddOnEffect_IEditorExtensions;

class REVERB_AddOn : public NSAddOnEffect::ProcessorAddOnBase
{
public:
    static const QUuid guid;
    static constexpr int kAlgorithms = 3;
    static constexpr int kEditors = kAlgorithms * kUnits;
    static constexpr int kFirstType = 45; // type number of the hall; room and plate follow

    REVERB_AddOn() : ProcessorAddOnBase(guid, "ORB-Z HALL", kFirstType, nullptr) {}

    // Sub-id a × 8 + unit + 1 edits algorithm a (0 hall, 1 room, 2 plate) of `unit`.
    HRes GP_initialize(IMemAPI *api, IClientServices *) override
    {
        registerReverbImages();
        m_api = api;
        if (!api)
            return S_OK;
        for (int a = 0; a < kAlgorithms; ++a)
            for (int unit = 0; unit < kUnits; ++unit)
                api->MAPI_associateEditor(114, 10, short(unit), kFirstType + a, m_guid, a * kUnits + unit + 1);
        return S_OK;
    }

    int GP_editorCount(HRes *status) override
    {
        if (status)
            *status = S_OK;
        return kEditors;
    }

    TGP_Information *GP_inforamtion(int n, HRes *status) override
    {
        if (n < 1 || n > kEditors) {
            if (status)
                *status = E_FAIL;
            return nullptr;
        }
        TGP_Information *info = ProcessorAddOnBase::GP_inforamtion(1, status);
        *info->title = QStringLiteral("ORB-Z COMPOSITE - %1").arg(n);
        info->instance = n;
        return info;
    }

    // Only over the console memory API (asked for by interface, so the add-on links no console).
    QWidget *GP_create(int n, HRes *status) override
    {
        QWidget *window = nullptr;
        if (n >= 1 && n <= kEditors && NSEffectEditor::consoleInterface(m_api)) {
            switch ((n - 1) / kUnits) {
            case 0: window = new AddOnEffect_IEditorExtensions<reverbEffect>(this, nullptr, "ORB-Z HALL"); break;
            case 1: window = new AddOnEffect_IEditorExtensions<reverbRoomEffect>(this, nullptr, "ORB-Z ROOM"); break;
            default: window = new AddOnEffect_IEditorExtensions<reverbPlateEffect>(this, nullptr, "ORB-Z PLATE"); break;
            }
            window->setAttribute(Qt::WA_DeleteOnClose);
        }
        if (status)
            *status = window ? S_OK : E_FAIL;
        return window;
    }

    // The unit is (n − 1) mod 8 whatever the window's algorithm (the effect editor hands a unit over
    // with its own editor number); n below 1 fails.
    HRes GP_selectSubId(QWidget *widget, int n) override
    {
        if (!widget || n < 1 || !m_api)
            return E_FAIL;
        const int unit = (n - 1) % kUnits;
        if (auto *w = dynamic_cast<AddOnEffect_IEditorExtensions<reverbEffect> *>(widget))
            return select(w, unit);
        if (auto *w = dynamic_cast<AddOnEffect_IEditorExtensions<reverbRoomEffect> *>(widget))
            return select(w, unit);
        if (auto *w = dynamic_cast<AddOnEffect_IEditorExtensions<reverbPlateEffect> *>(widget))
            return select(w, unit);
        return E_FAIL;
    }

private:
    template <class Window>
    HRes select(Window *window, int unit)
    {
        if (NS_Utilities::mainThreadRunning())
            window->lockCaption(unit);
        window->setUnit(unit);
        m_api->MAPI_assignServer(window, unit);
        return S_OK;
    }
};

const QUuid REVERB_AddOn::guid{0x967E18FB, 0x4872, 0x4886, 0xB4, 0x46, 0x9C, 0x72, 0x60, 0x46, 0xDE, 0xF0};

} // namespace NSAddOnReverb

KALO_ADDON_FACTORY IGenericEditorPluginInterface *kalo_factory() { return new NSAddOnReverb::REVERB_AddOn; }
