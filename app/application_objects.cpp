// The process's two long-lived objects, defined together so that their order is
// certain: the store is constructed before the application object and destroyed
// after it, so the diary files are open for the application's whole life.
#include "app/main_app.h"
#include "store/diary_store.h"

TWMain theDiary;
CMainApp theApp;
