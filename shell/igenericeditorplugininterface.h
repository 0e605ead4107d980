// The add-on contract: the add-on object, the editor record TGP_Information, the user-interface events and kalo_factory.
#pragma once

#include "memapi/ieditorextensions.h"
#include "memapi/iunknown.h"
#include "utilities/hguid.h"
#include "utilities/hresult.h"

#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtGui/QKeySequence>

#include <cstdint>
#include <cstring>

class IClientServices;
class IMemAPI;
class QWidget;

// Identifier of the add-on interface; an add-on object's QueryInterface accepts it and IUnknown.
inline constexpr H_GUID IID_IGenericEditorPluginInterface{0x6E5CB24E, 0xA0BB, 0x400D, 0x9B, 0x75, 0x04, 0x23, 0x34, 0xA0, 0xC7, 0x6A};

// Codes of GP_uiEvent.
enum TGP_UIEvent : unsigned int {
    kUIEventMenusBuilt = 0,      // the menus exist and the window area exists
    kUIEventUIRemoved = 1,       // the user interface has been removed
    kUIEventEditorsReopened = 2, // saved or default editor windows have been reopened
};

class IGenericEditorPluginInterface;

// One editor kind of an add-on. Allocated by the add-on (GP_inforamtion, GP_rawInformation) and
// owned by the caller until it is handed back to GP_releaseInformation of the add-on that made
// it (the delegate's when one is named), which frees the record and the title, accelerator and
// menu path it points to.
struct TGP_Information
{
    // Masks of the flags in the 32-bit word that the flags form with the first two characters
    // of the window-control id; flags() and setFlags() read and write the sixteen flag bits.
    enum Flag : std::uint32_t {
        singleWindow = 0x80000000u,      // one window per window key; opening again re-activates it
        separatorBefore = 0x40000000u,   // separator before the entry when the menu has entries
        noWindow = 0x10000000u,          // an action: executed and deleted, never a window
        noMemoryLock = 0x08000000u,      // created without the memory-API lock or busy cursor
        keepWhenRequested = 0x04000000u, // with noWindow: a caller asking for the widget gets it
        defaultWindow = 0x02000000u,     // opened with the default editors
        toolWindow = 0x01000000u,        // a tool window that stays on top
        hideOnClose = 0x00800000u,       // closing hides the window instead of destroying it
        closeSiblings = 0x00400000u,     // opening first closes the add-on's other editor kinds
    };

    QUuid classId;                                  // the editor kind
    IGenericEditorPluginInterface *delegate = nullptr; // creates, selects and releases this kind
    int subId = 0;                                  // for GP_selectSubId; 0: the editor number
    QString *title = nullptr;                       // name of the kind; not shown by the shell
    QKeySequence *accelerator = nullptr;            // key of the menu entry; null: none
    QString *menuPath = nullptr;                    // levels split by "[/]"; null: no menu entry
    std::uint16_t sortKey1 = 2100;
    std::uint16_t sortKey2 = 2100;
    std::uint16_t flagBits = 0x8000;                // singleWindow
    char windowControlId[9] = {};                   // 8 characters and a NUL; empty: none
    int windowControlNumber = 0;
    int instance = 0;                               // > 0: the instance for GP_create and the key
    int popupMenuId = -1;
    int menuItemId = -1;

    // The flags as masks above; the low 16 bits hold the first two window-control id bytes.
    std::uint32_t flagWord() const
    {
        return std::uint32_t(flagBits) << 16 | std::uint32_t(std::uint8_t(windowControlId[0])) << 8
               | std::uint8_t(windowControlId[1]);
    }
    bool hasFlag(Flag flag) const { return (flagWord() & flag) != 0; }
    void setFlag(Flag flag, bool on)
    {
        const auto bit = std::uint16_t(std::uint32_t(flag) >> 16);
        flagBits = on ? std::uint16_t(flagBits | bit) : std::uint16_t(flagBits & ~bit);
    }
    // Copies at most 8 characters of `id` and ends it with a NUL.
    void setWindowControlId(const char *id)
    {
        std::memset(windowControlId, 0, sizeof windowControlId);
        for (int i = 0; id && i < 8 && id[i]; ++i)
            windowControlId[i] = id[i];
    }
};

class IGenericEditorPluginInterfaceBase : public IUnknown
{
protected:
    ~IGenericEditorPluginInterfaceBase() override = default;
};

// The object an add-on's kalo_factory returns (one use, no outer). The shell keeps that one
// reference for the life of the add-on and passes a null `status` pointer in every call; an
// add-on accepts null there. The defaults below are compiled into every add-on.
class IGenericEditorPluginInterface : public IGenericEditorPluginInterfaceBase
{
public:
    // Once, after the memory API exists; both pointers may be held for the add-on's lifetime.
    virtual HRes GP_initialize(IMemAPI *api, IClientServices *services) = 0;
    // Part of the interface; the shell never calls it.
    virtual HRes GP_terminate() = 0;
    // A user-interface event (TGP_UIEvent); the result is ignored.
    virtual HRes GP_uiEvent(unsigned int code) = 0;
    // The number n of editor kinds, numbered 1 to n; the same while the add-on is loaded.
    virtual int GP_editorCount(HRes *status) = 0;
    // A new record for 1 <= n <= count, else null.
    virtual TGP_Information *GP_inforamtion(int n, HRes *status) = 0;
    // As GP_inforamtion, for the add-on's own kinds only.
    virtual TGP_Information *GP_rawInformation(int n, HRes *status) { return GP_inforamtion(n, status); }
    virtual HRes GP_releaseInformation(TGP_Information *info) = 0;
    // A new widget without parent (destructive close) for instance n, or null.
    virtual QWidget *GP_create(int n, HRes *status) = 0;
    // The extension interface of a widget this add-on created, or null.
    virtual IEditorExtensions *GP_extension(QWidget *widget, HRes *status) = 0;
    // Tells an open editor which sub-id to show; E_NOTIMPL is not an error.
    virtual HRes GP_selectSubId(QWidget *, int) { return E_NOTIMPL; }
    // A further interface by identifier, or null.
    virtual void *GP_queryInterface(const QUuid &) { return nullptr; }

protected:
    ~IGenericEditorPluginInterface() override = default;
};

// The one symbol an add-on exports (C linkage, default visibility; everything else hidden):
//     KALO_ADDON_FACTORY IGenericEditorPluginInterface *kalo_factory();
// It returns a new add-on object with one use, or null when the library is not an add-on.
using TKaloFactory = IGenericEditorPluginInterface *(*)();
inline constexpr char kKaloFactorySymbol[] = "kalo_factory";
#define KALO_ADDON_FACTORY extern "C" __attribute__((visibility("default")))
