// The Desk reads the one store of the tool's engines (theDiary) from the
// threads of its pages' long work: one at a time, each holding this lock for
// as long as it uses the store.
#pragma once

#include <mutex>

std::mutex& StoreInUse();
