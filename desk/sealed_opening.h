// A sealed diary opened for the Desk: its passphrase asked in the program's
// own passphrase dialog before any page shows anything of the diary.
#pragma once

// True when the diary of the current folder can be read: plain, or sealed and
// its key now in use. False when the user cancelled or it cannot be opened
// (the reason shown in a message box).
bool OpenSealedDiaryOfTheDesk();

// The Desk's key of a sealed diary, kept in locked memory until the end; the
// Sealing page opens it anew after a seal.
class DiaryKey;
DiaryKey& DeskDiaryKey();
