// The real TARNWL.EXE under Wine with its graph open: a resize step, a dialog
// close and a save on a large diary, next to the same steps on an empty one.
#pragma once

#include <string>

namespace bench {

// `program` is TARNWL.EXE; `largeDiary` the folder of the diary of `entries`
// entries. Prints each step's median times and ratio.
void MeasureGraphSteps(const std::string& program, const std::string& largeDiary, int entries);

}  // namespace bench
