// The toolkit's public interface: include this one header.
//
// Data members of the toolkit's classes begin with m_. Those the program uses by name keep
// their type prefixes (m_hWnd, m_pMainWnd); the others go on in lower camel case (m_quitCode).
// Plain records (HelpTopic, MessageMapEntry) have plain field names.
#pragma once

#include <windows.h>

#include "toolkit/application.h"
#include "toolkit/dialog_buttons.h"
#include "toolkit/drawing.h"
#include "toolkit/frame.h"
#include "toolkit/help/help_engine.h"
#include "toolkit/status_bar.h"
#include "toolkit/toolkit_ids.h"
#include "toolkit/window.h"
