// Releases the entry dialogs' font at the store's shut-down; the dialogs create it.
#include "store/diary_store.h"

#include <windows.h>

void ReleaseDialogFont(void* font)
{
    if (font)
        DeleteObject(font);
}
