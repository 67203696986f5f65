#include "store/diary_store.h"

// Builds without a window system never create the dialog font.
void ReleaseDialogFont(void*) {}
