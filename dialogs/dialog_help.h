// The help file whose pop-up topics the dialogs' Help buttons show.
#pragma once

constexpr const char* kDialogHelpFile = "TARNWL.HLP";
