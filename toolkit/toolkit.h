// The toolkit's public interface: include this one header.
#pragma once

#include <windows.h>

#include "toolkit/application.h"
#include "toolkit/drawing.h"
#include "toolkit/frame.h"
#include "toolkit/help_engine.h"
#include "toolkit/status_bar.h"
#include "toolkit/toolkit_ids.h"
#include "toolkit/window.h"
