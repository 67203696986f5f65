// The application object and the application icon.
#pragma once

#include "toolkit/toolkit.h"

class CMainApp : public CWinApp {
public:
    CMainApp();
    ~CMainApp() override;
    BOOL InitInstance() override;
};

extern CMainApp theApp;
extern HICON appIcon;  // icon resource IDI_TARNWELL; never destroyed
