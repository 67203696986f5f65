// The Desk's one long-lived object (the store it reads is the tool's).
#include "desk/desk_app.h"

CDeskApp theDeskApp;
