// Tarnwell Desk's application object: opens the diary of the folder it is
// started in (or the one named on its command line) and shows the window.
#pragma once

#include <string>

#include "toolkit/toolkit.h"

class CDeskApp : public CWinApp {
public:
    CDeskApp();
    BOOL InitInstance() override;

private:
    std::string helpFile;  // TARNWL.HLP beside the executable: one help file for both programs
};
