/*
 * Holds the windows of the on-network diagnostics: the two test screens, the warnings, the results
 * and their help. The texts are private constants, and the windows built on them are visible to
 * other files, so that the test screen code can open them by name. Each text block and its window
 * state the same rectangle separately, one as a size and the other as corners, and both must be
 * changed together.
 */
#include "setup_diag/diag/network_windows.h"

namespace {

// Dashes and zeros are starting values. The block is constant, so running values cannot be stored
// in it, unlike the text of the configuration view. Its 16 by 65 cells from row 4, column 8 end at
// row 19, column 72.
constexpr TextBlock<16, 65> kInitiatorText(4, 8, {
    {6, 11, "Mode: .............."},
    {7, 11, "Status: ............"},
    {8, 11, "Source ID: ........."},
    {9, 11, "Destination ID: .... -- -- -- -- -- --"},
    {12, 11, "Packets Transmitted OK: .....................          0"},
    {13, 11, "Packets Transmitted Error: ..................          0"},
    {15, 11, "Packets Received OK: ........................          0"},
    {16, 11, "Packets Received Error: .....................          0"},
});

// Placed at column 9, the line puts its dot after two blank cells of the "No." column and its
// dashes under the 17-character ID. The four zeros fall on columns 38, 49, 60 and 71, each under
// the last dash of its heading, so the spacing must follow the rule on row 11.
constexpr const char* kTableLine = ". -- -- -- -- -- --          0          0          0          0";
// The table has six lines, rows 12 to 17, one for each Initiator listed.
constexpr TextBlock<16, 69> kResponderText(4, 5, {
    {6, 10, "Mode: .............."},
    {7, 10, "Status: ............"},
    {8, 10, "Source ID: ........."},
    {10, 7, "No.   Initiator  ID      Tx OK     Tx FAIL     Rx OK     Rx FAIL"},
    {11, 7, "--- ----------------- ---------- ---------- ---------- ----------"},
    {12, 9, kTableLine},
    {13, 9, kTableLine},
    {14, 9, kTableLine},
    {15, 9, kTableLine},
    {16, 9, kTableLine},
    {17, 9, kTableLine},
});

constexpr TextBlock<13, 61> kResponderNotFoundText(7, 10, {
    {8, 12, "There is no Responder  available  on the network  to run"},
    {9, 12, "on-network diagnostics."},
    {11, 12, "Please set up  another station as a Responder using  the"},
    {12, 12, "Set Up as  Responder option from  On-Network Diagnostics"},
    {13, 12, "Menu."},
    {15, 12, "If you have already set up a Responder,  please check the"},
    {16, 12, "cable connection  and  make sure  the Responder  is not"},
    {17, 12, "serving another Initiator."},
});

// The four result texts share one rectangle, rows 7 to 18, so windows shown one after another by
// ExplainNetworkResult appear in the same place.
constexpr TextBlock<12, 61> kNoErrorsText(7, 10, {
    {8, 12, "The on-network diagnostics shows that there is no errors !"},
});
constexpr TextBlock<12, 61> kReceiveProblemsText(7, 10, {
    {8, 13, "There are some problems during receiving data from the"},
    {9, 13, "network !"},
});
constexpr TextBlock<12, 61> kSendProblemsText(7, 10, {
    {8, 12, "There are some problems while sending data to the network."},
});
constexpr TextBlock<12, 61> kMissingDataText(7, 10, {
    {8, 12, "The received data packets does not match the transmited"},
    {9, 12, "data packets."},
    {11, 12, "This means that some data are missing during the test."},
});

constexpr TextBlock<16, 61> kResultHelpText(5, 10, {
    {6, 13, "Press SPACE BAR if you want an explanation of the test"},
    {7, 13, "result."},
});

// Names the lines that NetworkTestScreen turns away through NetLineUsable. If that check changes,
// this text and the help below must change with it.
constexpr TextBlock<10, 61> kLineNotUsableText(7, 10, {
    {8, 12, "The interrupt line assigned to this LAN board can not be"},
    {9, 12, "used for the on-network diagnostics."},
    {11, 12, "Please assign the board an interrupt other than IRQ 1 and"},
    {12, 12, "IRQ 2 in your CMOS setting, then run the diagnostics on"},
    {13, 12, "network again."},
});
// Opened with F1 from the warning. It begins two rows higher and ends at row 18, so it covers the
// warning's rows 7 to 16 completely.
constexpr TextBlock<14, 61> kLineNotUsableHelpText(5, 10, {
    {6, 12, "The on-network diagnostics take over the keyboard"},
    {7, 12, "interrupt (IRQ 1) to stop the test when you press Esc, so"},
    {8, 12, "a LAN board on IRQ 1 can not be served at the same time."},
    {10, 12, "IRQ 2 connects the second interrupt controller to the"},
    {11, 12, "first one, and no board's interrupt arrives on it: a"},
    {12, 12, "board set to IRQ 2 is wired to IRQ 9 in an AT computer."},
    {14, 12, "Every other interrupt line, IRQ 3 to IRQ 15, can be used."},
});

// Shared titles: this one heads both test screens, the next one all four result windows.
constexpr const char* kTestScreenTitle = " On Network Diagnostics ";
constexpr const char* kResultTitle = " Diagnostics Result ";

}  // namespace

// constinit has the compiler reject an initializer that would have to run at start-up, so the
// windows are ready before any code uses them.
constinit Window initiatorScreen =
    MakeWindow(4, 8, 19, 72, kTestScreenStyle, kTestScreenTitle, kInitiatorText);
constinit Window responderScreen =
    MakeWindow(4, 5, 19, 73, kTestScreenStyle, kTestScreenTitle, kResponderText);
constinit Window responderNotFoundWarning = MakeWindow(
    7, 10, 19, 70, kWarningStyle, " Responder Not Found Warning ", kResponderNotFoundText);
constinit Window noErrorsResult =
    MakeWindow(7, 10, 18, 70, kWarningStyle, kResultTitle, kNoErrorsText);
constinit Window receiveProblemsResult =
    MakeWindow(7, 10, 18, 70, kWarningStyle, kResultTitle, kReceiveProblemsText);
constinit Window sendProblemsResult =
    MakeWindow(7, 10, 18, 70, kWarningStyle, kResultTitle, kSendProblemsText);
constinit Window missingDataResult =
    MakeWindow(7, 10, 18, 70, kWarningStyle, kResultTitle, kMissingDataText);
constinit Window resultHelpWindow =
    MakeWindow(5, 10, 20, 70, kHelpStyle, " Help for Diagnostics Result ", kResultHelpText);
constinit Window lineNotUsableWarning = MakeWindow(
    7, 10, 16, 70, kWarningStyle, " Interrupt Line Warning ", kLineNotUsableText);
constinit Window lineNotUsableHelp = MakeWindow(
    5, 10, 18, 70, kHelpStyle, " Help for Interrupt Line Warning ", kLineNotUsableHelpText);
