// A sealed diary opened at start: its passphrase asked before anything of it
// shows, its key kept for the run in locked memory and wiped at the end.
#pragma once

// True when the diary is plain, or sealed and now open; false: the program ends.
bool OpenSealedDiaryAtStart();
