// Shared harness for GUI tests under Wine: modal-loop driving, controls and message
// boxes, pixels. Link tarnwell_gui_support; tarnwell_gui_test_main supplies main().
#pragma once

#include "tests/gui_support/controls.h"
#include "tests/gui_support/modal_runner.h"
#include "tests/gui_support/pixels.h"
