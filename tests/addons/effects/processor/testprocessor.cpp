// A tiny processor add-on for the tests: the framework over a form with one bypass button, under
// the processor name "COMP418" and its type number 48, until the real processor add-ons exist.
#include "effects/processor/processorframework.h"
#include "widgets/controls/conoffbutton.h"

namespace NSTestProcessor {

class TestProcessor : public NSAddOnEffect::ProcessorForm
{
public:
    explicit TestProcessor(QWidget *parent = nullptr, const char *name = nullptr, Qt::WindowFlags flags = {})
        : ProcessorForm(parent, name, flags)
    {
        setFixedSize(200, 100);
        setWindowTitle(QStringLiteral("Comp418"));
        auto *bypass = new COnOffButton(this, "bypass");
        bypass->setGeometry(20, 20, 60, 20);
        bypass->setNamedAddress(QStringLiteral("FEkEffect/kEffectBypass"));
    }
};

class TestProcessor_AddOn : public NSAddOnEffect::AddOnEffect_AddOn<TestProcessor>
{
public:
    static const QUuid guid;
    TestProcessor_AddOn() : AddOnEffect_AddOn(guid, "COMP418", 48, nullptr) {}
};

const QUuid TestProcessor_AddOn::guid{0x7E57A0D0, 0x0001, 0x4C0D, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0x18};

} // namespace NSTestProcessor

KALO_ADDON_FACTORY IGenericEditorPluginInterface *kalo_factory() { return new NSTestProcessor::TestProcessor_AddOn; }
