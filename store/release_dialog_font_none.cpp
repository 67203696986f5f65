// Builds without a window system never create the dialog font, so there is nothing to release.
#include "store/diary_store.h"

void ReleaseDialogFont(void*) {}
