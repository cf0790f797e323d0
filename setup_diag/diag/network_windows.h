// The windows of the on-network diagnostics: the two test screens the test
// writes into, the Responder Not Found Warning, the four result windows and
// the result help, and the warning (with its help) for a board on a line
// the test cannot use.
#pragma once
#include "setup_diag/ui/window.h"

extern Window initiatorScreen;
extern Window responderScreen;
extern Window responderNotFoundWarning;
extern Window noErrorsResult;
extern Window receiveProblemsResult;
extern Window sendProblemsResult;
extern Window missingDataResult;
extern Window resultHelpWindow;
extern Window lineNotUsableWarning;
extern Window lineNotUsableHelp;
