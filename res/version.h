/* The version of Tarnwell, as the frame's title shows it. Plain #defines only:
   the resource compiler reads this too. */
#pragma once

#define TARNWELL_VERSION_TEXT "0.03 WIDE-BETA"
#define TARNWELL_VERSION_NUMBERS 0, 3, 0, 0
