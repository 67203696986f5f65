// The store of a test executable; each test reopens it in a folder of its own.
#include "store/diary_store.h"

TWMain theDiary;
