#include "toolkit/accessible_names.h"

#include <commctrl.h>
#include <oleacc.h>

#include <atomic>

// The interfaces by __uuidof: liboleacc's own IID_IAccessible, linked before
// libuuid, is not the interface's id.

namespace toolkit {
namespace {

constexpr UINT_PTR kSubclassId = 0x7A11;  // one subclass of ours per window
// Where a window keeps its answer, so that naming it again changes the name.
constexpr const char* kAnswerProperty = "TarnwellAccessibleAnswer";

std::wstring Wide(const std::string& text)
{
    if (text.empty())
        return {};
    const int size =
        MultiByteToWideChar(1252, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(1252, 0, text.data(), static_cast<int>(text.size()), &wide[0], size);
    return wide;
}

bool HasClass(HWND window, const char* name)
{
    char found[32];
    return GetClassNameA(window, found, sizeof found) > 0 && lstrcmpiA(found, name) == 0;
}

LONG_PTR ButtonKind(HWND window) { return GetWindowLongPtrA(window, GWL_STYLE) & BS_TYPEMASK; }

bool IsCheckable(HWND window)
{
    if (!HasClass(window, "Button"))
        return false;
    const LONG_PTR kind = ButtonKind(window);
    return kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_3STATE ||
           kind == BS_AUTO3STATE || kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON;
}

// The role the system's own proxy gives a control of this class on Windows; 0 when not one of ours.
long RoleOfClass(HWND window)
{
    if (HasClass(window, "Button")) {
        switch (ButtonKind(window)) {
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON:
            return ROLE_SYSTEM_RADIOBUTTON;
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
        case BS_3STATE:
        case BS_AUTO3STATE:
            return ROLE_SYSTEM_CHECKBUTTON;
        case BS_GROUPBOX:
            return ROLE_SYSTEM_GROUPING;
        default:
            return ROLE_SYSTEM_PUSHBUTTON;
        }
    }
    if (HasClass(window, "Static")) {
        const LONG_PTR type = GetWindowLongPtrA(window, GWL_STYLE) & SS_TYPEMASK;
        if (type == SS_ICON || type == SS_BITMAP)
            return ROLE_SYSTEM_GRAPHIC;
        if (type == SS_ETCHEDFRAME || type == SS_ETCHEDHORZ || type == SS_ETCHEDVERT)
            return ROLE_SYSTEM_SEPARATOR;
        return ROLE_SYSTEM_STATICTEXT;
    }
    if (HasClass(window, "Edit"))
        return ROLE_SYSTEM_TEXT;
    if (HasClass(window, "ComboBox"))
        return ROLE_SYSTEM_COMBOBOX;
    if (HasClass(window, "SysListView32"))
        return ROLE_SYSTEM_LIST;
    if (HasClass(window, "SysTabControl32"))
        return ROLE_SYSTEM_PAGETABLIST;
    if (HasClass(window, "msctls_progress32"))
        return ROLE_SYSTEM_PROGRESSBAR;
    return 0;
}

// What one window answers: its name, and for a list the source of its items.
struct AccessibleAnswer {
    bool named = false;  // otherwise the proxy's name (the window's text)
    std::wstring name;
    AccessibleItems items = nullptr;
    AccessibleSelection selected = nullptr;  // of a list's items
};

// The list's selected item, 1 to count, or 0 when none is.
long SelectedItem(const AccessibleAnswer& answer, long count)
{
    if (!answer.selected)
        return 0;
    const long item = static_cast<long>(answer.selected()) + 1;
    return item >= 1 && item <= count ? item : 0;
}

bool IsSelf(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }

// An item of the list, 1 to count, or 0 when `child` names none.
long ItemNumber(const VARIANT& child, long count)
{
    if (child.vt != VT_I4 || child.lVal < 1 || child.lVal > count)
        return 0;
    return child.lVal;
}

// The system's proxy with our name (and items) in front of it.
class NamedAccessible final : public IAccessible {
public:
    NamedAccessible(IAccessible* systemProxy, HWND shown, const AccessibleAnswer& ours)
        : proxy(systemProxy), window(shown), answer(ours)
    {}
    NamedAccessible(const NamedAccessible&) = delete;
    NamedAccessible& operator=(const NamedAccessible&) = delete;

    // IUnknown: interfaces of ours answered here, any other the proxy has (its
    // enumerator of children, its window) by the proxy itself.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override
    {
        if (!object)
            return E_POINTER;
        if (IsEqualIID(id, __uuidof(IUnknown)) || IsEqualIID(id, __uuidof(IDispatch)) ||
            IsEqualIID(id, __uuidof(IAccessible))) {
            *object = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        if (answer.items) {  // a list's children are ours, not the proxy's
            *object = nullptr;
            return E_NOINTERFACE;
        }
        return proxy->QueryInterface(id, object);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const ULONG left = --references;
        if (left == 0)
            delete this;
        return left;
    }

    // IDispatch: the proxy's.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override
    {
        return proxy->GetTypeInfoCount(count);
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override
    {
        return proxy->GetTypeInfo(index, locale, info);
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID id, LPOLESTR* names, UINT count, LCID locale,
                                            DISPID* ids) override
    {
        return proxy->GetIDsOfNames(id, names, count, locale, ids);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID id, LCID locale, WORD flags,
                                     DISPPARAMS* parameters, VARIANT* result, EXCEPINFO* exception,
                                     UINT* argumentError) override
    {
        return proxy->Invoke(member, id, locale, flags, parameters, result, exception,
                             argumentError);
    }

    // IAccessible: the name (and a list's items) ours, the rest the proxy's.
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override
    {
        return proxy->get_accParent(parent);
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override
    {
        if (!answer.items)
            return proxy->get_accChildCount(count);
        if (!count)
            return E_POINTER;
        *count = ItemCount();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override
    {
        if (!answer.items)
            return proxy->get_accChild(child, object);
        if (!object)
            return E_POINTER;
        *object = nullptr;  // the items are simple elements of this object
        return ItemNumber(child, ItemCount()) ? S_FALSE : E_INVALIDARG;
    }
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override
    {
        if (!name)
            return E_POINTER;
        if (IsSelf(child) && answer.named) {
            *name = SysAllocString(answer.name.c_str());
            return *name ? S_OK : E_OUTOFMEMORY;
        }
        if (!answer.items)
            return proxy->get_accName(child, name);
        const std::vector<std::string> items = answer.items();
        const long item = ItemNumber(child, static_cast<long>(items.size()));
        if (!item)
            return E_INVALIDARG;
        *name = SysAllocString(Wide(items[static_cast<std::size_t>(item - 1)]).c_str());
        return *name ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override
    {
        if (answer.items && !IsSelf(child)) {
            if (value)
                *value = nullptr;
            return S_FALSE;
        }
        if (answer.items && answer.selected) {  // the list reads as its selected item
            if (!value)
                return E_POINTER;
            const std::vector<std::string> items = answer.items();
            const long item = SelectedItem(answer, static_cast<long>(items.size()));
            *value = item ? SysAllocString(Wide(items[static_cast<std::size_t>(item - 1)]).c_str())
                          : nullptr;
            return *value ? S_OK : S_FALSE;
        }
        return proxy->get_accValue(child, value);
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override
    {
        return proxy->get_accDescription(child, description);
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override
    {
        if (!answer.items) {
            const HRESULT got = proxy->get_accRole(child, role);
            // A proxy that knows no more than "a client area" (Wine's, for
            // buttons and statics) is told the control's kind by its class.
            if (got == S_OK && IsSelf(child) && role->vt == VT_I4 &&
                role->lVal == ROLE_SYSTEM_CLIENT) {
                if (const long known = RoleOfClass(window))
                    role->lVal = known;
            }
            return got;
        }
        if (!role)
            return E_POINTER;
        role->vt = VT_I4;
        role->lVal = IsSelf(child) ? ROLE_SYSTEM_LIST : ROLE_SYSTEM_LISTITEM;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override
    {
        if (!answer.items || IsSelf(child)) {
            const HRESULT got = proxy->get_accState(child, state);
            if (got == S_OK && IsSelf(child) && state->vt == VT_I4 && IsCheckable(window) &&
                SendMessageA(window, BM_GETCHECK, 0, 0) == BST_CHECKED)
                state->lVal |= STATE_SYSTEM_CHECKED;
            return got;
        }
        if (!state)
            return E_POINTER;
        state->vt = VT_I4;
        state->lVal = STATE_SYSTEM_READONLY;
        if (answer.selected) {
            state->lVal |= STATE_SYSTEM_SELECTABLE | STATE_SYSTEM_FOCUSABLE;
            if (child.vt == VT_I4 && child.lVal == SelectedItem(answer, ItemCount())) {
                state->lVal |= STATE_SYSTEM_SELECTED;
                if (GetFocus() == window)
                    state->lVal |= STATE_SYSTEM_FOCUSED;
            }
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override
    {
        return proxy->get_accHelp(child, help);
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override
    {
        return proxy->get_accHelpTopic(file, child, topic);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override
    {
        return proxy->get_accKeyboardShortcut(child, shortcut);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override
    {
        if (answer.items && answer.selected && GetFocus() == window)
            return SelectedAsChild(focus);
        return proxy->get_accFocus(focus);
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override
    {
        if (answer.items && answer.selected)
            return SelectedAsChild(selection);
        return proxy->get_accSelection(selection);
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override
    {
        return proxy->get_accDefaultAction(child, action);
    }
    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override
    {
        return proxy->accSelect(flags, child);
    }
    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height,
                                          VARIANT child) override
    {
        if (answer.items && !IsSelf(child))
            child.lVal = CHILDID_SELF;  // an item is found within the whole window
        return proxy->accLocation(left, top, width, height, child);
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override
    {
        return proxy->accNavigate(direction, start, end);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long left, long top, VARIANT* child) override
    {
        return proxy->accHitTest(left, top, child);
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override
    {
        return proxy->accDoDefaultAction(child);
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override
    {
        return proxy->put_accValue(child, value);
    }

private:
    ~NamedAccessible() { proxy->Release(); }
    long ItemCount() const { return static_cast<long>(answer.items().size()); }
    HRESULT SelectedAsChild(VARIANT* child) const
    {
        if (!child)
            return E_POINTER;
        VariantInit(child);
        const long item = SelectedItem(answer, ItemCount());
        if (!item)
            return S_FALSE;
        child->vt = VT_I4;
        child->lVal = item;
        return S_OK;
    }

    IAccessible* proxy;
    HWND window;
    AccessibleAnswer answer;
    std::atomic<ULONG> references{1};
};

LRESULT AnswerGetObject(HWND window, WPARAM wParam, const AccessibleAnswer& answer)
{
    IAccessible* proxy = nullptr;
    if (FAILED(CreateStdAccessibleObject(window, OBJID_CLIENT, __uuidof(IAccessible),
                                         reinterpret_cast<void**>(&proxy))))
        return 0;
    auto* named = new NamedAccessible(proxy, window, answer);
    const LRESULT result = LresultFromObject(__uuidof(IAccessible), wParam, named);
    named->Release();
    return result;
}

LRESULT CALLBACK AnswerWithName(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                DWORD_PTR data)
{
    auto* answer = reinterpret_cast<AccessibleAnswer*>(data);
    switch (message) {
    case WM_GETOBJECT:
        if (static_cast<LONG>(lParam) == OBJID_CLIENT)
            return AnswerGetObject(window, wParam, *answer);
        break;
    case WM_NCDESTROY:
        RemoveWindowSubclass(window, AnswerWithName, kSubclassId);
        RemovePropA(window, kAnswerProperty);
        delete answer;
        break;
    default:
        break;
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

void Answer(HWND window, AccessibleAnswer answer)
{
    if (!window)
        return;
    if (auto* existing = static_cast<AccessibleAnswer*>(GetPropA(window, kAnswerProperty))) {
        *existing = std::move(answer);
        return;
    }
    auto* kept = new AccessibleAnswer(std::move(answer));
    if (!SetWindowSubclass(window, AnswerWithName, kSubclassId,
                           reinterpret_cast<DWORD_PTR>(kept))) {
        delete kept;
        return;
    }
    SetPropA(window, kAnswerProperty, kept);
}

bool IsTextLabel(HWND window)
{
    if (!HasClass(window, "Static"))
        return false;
    const LONG_PTR type = GetWindowLongPtrA(window, GWL_STYLE) & SS_TYPEMASK;
    return (type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT || type == SS_LEFTNOWORDWRAP ||
            type == SS_SIMPLE) &&
           GetWindowTextLengthA(window) > 0;
}

RECT RectInDialog(HWND dialog, HWND child)
{
    RECT rect;
    GetWindowRect(child, &rect);
    MapWindowPoints(HWND_DESKTOP, dialog, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

}  // namespace

std::string SpokenLabel(const std::string& text)
{
    std::string spoken;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '&' && (at + 1 == text.size() || text[at + 1] != '&'))
            continue;
        spoken += text[at];
    }
    while (!spoken.empty() && (spoken.back() == ':' || spoken.back() == ' '))
        spoken.pop_back();
    return spoken;
}

void StartAccessibility()
{
    // S_FALSE (already started on this thread) is as good; a thread started
    // in another apartment model keeps it.
    const HRESULT started = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    (void)started;
}

void SetAccessibleName(HWND window, const std::string& name)
{
    Answer(window, {true, Wide(name), {}});
}

void SetAccessibleNames(HWND dialog, const std::vector<ControlName>& names)
{
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        const int id = GetDlgCtrlID(child);
        for (const ControlName& named : names) {
            if (named.id == id)
                SetAccessibleName(child, named.name);
        }
    }
}

void MakeDialogReadable(HWND dialog)
{
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!GetPropA(child, kAnswerProperty))
            Answer(child, {});
    }
    for (HWND edit = GetWindow(dialog, GW_CHILD); edit; edit = GetWindow(edit, GW_HWNDNEXT)) {
        const auto* answer = static_cast<const AccessibleAnswer*>(GetPropA(edit, kAnswerProperty));
        if (!HasClass(edit, "Edit") || (answer && answer->named))
            continue;
        const RECT box = RectInDialog(dialog, edit);
        HWND nearest = nullptr;
        LONG nearestGap = 0;
        for (HWND label = GetWindow(dialog, GW_CHILD); label;
             label = GetWindow(label, GW_HWNDNEXT)) {
            if (!IsTextLabel(label))
                continue;
            const RECT beside = RectInDialog(dialog, label);
            const LONG middle = (beside.top + beside.bottom) / 2;
            const LONG gap = box.left - beside.right;
            if (middle < box.top || middle > box.bottom || beside.left >= box.left || gap < -2)
                continue;
            if (!nearest || gap < nearestGap) {
                nearest = label;
                nearestGap = gap;
            }
        }
        if (nearest) {
            char text[256];
            GetWindowTextA(nearest, text, sizeof text);
            SetAccessibleName(edit, SpokenLabel(text));
        }
    }
}

void SetAccessibleList(HWND window, const std::string& name, AccessibleItems items,
                       AccessibleSelection selected)
{
    Answer(window, {true, Wide(name), std::move(items), std::move(selected)});
}

void NotifyAccessibleSelection(HWND window)
{
    const auto* answer = static_cast<const AccessibleAnswer*>(GetPropA(window, kAnswerProperty));
    if (!answer || !answer->items || !answer->selected)
        return;
    const long item = SelectedItem(*answer, static_cast<long>(answer->items().size()));
    if (item) {
        NotifyWinEvent(EVENT_OBJECT_SELECTION, window, OBJID_CLIENT, item);
        if (GetFocus() == window)
            NotifyWinEvent(EVENT_OBJECT_FOCUS, window, OBJID_CLIENT, item);
    }
    NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, window, OBJID_CLIENT, CHILDID_SELF);
}

}  // namespace toolkit
