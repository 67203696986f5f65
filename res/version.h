/* The version of Tarnwell, as the frame's title shows it, and who makes it, as
   the executables' version resource and the installer's uninstall entry say.
   Plain #defines only: the resource compiler and the installer's build read
   this too. */
#pragma once

#define TARNWELL_VERSION_TEXT "0.03 WIDE-BETA"
#define TARNWELL_VERSION_NUMBERS 0, 3, 0, 0
#define TARNWELL_PUBLISHER "The Tarnwell developers"
#define TARNWELL_COPYRIGHT "Copyright (C) 2026 The Tarnwell developers"
