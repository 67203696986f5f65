#include "tests/gui_support/accessibility.h"

#include <oleacc.h>

namespace gui_test {
namespace {

std::string Narrow(BSTR text)
{
    if (!text)
        return {};
    const int length = static_cast<int>(SysStringLen(text));
    const int size = WideCharToMultiByte(1252, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(1252, 0, text, length, &narrow[0], size, nullptr, nullptr);
    SysFreeString(text);
    return narrow;
}

VARIANT Child(long id)
{
    VARIANT child;
    VariantInit(&child);
    child.vt = VT_I4;
    child.lVal = id;
    return child;
}

}  // namespace

AccessibleReading ReadAccessible(HWND window)
{
    AccessibleReading reading;
    IAccessible* object = nullptr;
    if (FAILED(AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT),
                                          __uuidof(IAccessible),
                                          reinterpret_cast<void**>(&object))) ||
        !object)
        return reading;
    reading.found = true;
    const VARIANT self = Child(CHILDID_SELF);
    BSTR name = nullptr;
    if (object->get_accName(self, &name) == S_OK)
        reading.name = Narrow(name);
    VARIANT answer;
    VariantInit(&answer);
    if (object->get_accRole(self, &answer) == S_OK && answer.vt == VT_I4)
        reading.role = answer.lVal;
    VariantInit(&answer);
    if (object->get_accState(self, &answer) == S_OK && answer.vt == VT_I4)
        reading.state = answer.lVal;
    BSTR value = nullptr;
    if (object->get_accValue(self, &value) == S_OK)
        reading.value = Narrow(value);
    long count = 0;
    if (object->get_accChildCount(&count) == S_OK) {
        for (long item = 1; item <= count; ++item) {
            IDispatch* full = nullptr;
            if (object->get_accChild(Child(item), &full) == S_OK && full) {
                full->Release();  // a child window: read on its own
                continue;
            }
            BSTR itemName = nullptr;
            if (object->get_accName(Child(item), &itemName) == S_OK)
                reading.items.push_back(Narrow(itemName));
            VARIANT itemState;
            VariantInit(&itemState);
            reading.itemStates.push_back(object->get_accState(Child(item), &itemState) == S_OK &&
                                                 itemState.vt == VT_I4
                                             ? itemState.lVal
                                             : 0);
        }
    }
    object->Release();
    return reading;
}

std::vector<HWND> ChildWindows(HWND parent)
{
    std::vector<HWND> children;
    EnumChildWindows(
        parent,
        [](HWND child, LPARAM list) {
            reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&children));
    return children;
}

}  // namespace gui_test
