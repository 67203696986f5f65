// What every fuzz target holds repair to, on a diary of the given bytes:
// after repair --write the program shows every entry it showed before for a
// record that shows an entry of its own, byte for byte and in order, the data
// file is as it was, and a second repair finds nothing to do (a data file
// that starts as a sealed one's with a damaged header is refused, untouched).
// The tool reads the disk itself, so this runs on real files in a folder of
// its own (removed again), with only the flush to the disk left out; theDiary
// must be closed.
#pragma once

#include <string>

void CheckRepairOf(const std::string& data, const std::string& index);
