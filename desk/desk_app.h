// Tarnwell Desk's application object: opens the diary of the folder it is
// started in (or the one named on its command line) and shows the window.
#pragma once

#include "toolkit/toolkit.h"

class CDeskApp : public CWinApp {
public:
    CDeskApp();
    BOOL InitInstance() override;
};
