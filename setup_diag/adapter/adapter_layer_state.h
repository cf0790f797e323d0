// The adapter layer's own state. Only the adapter layer reads or writes it;
// the front end learns results through operation results and the screen.
#pragma once
#include <cstdint>

#include "platform/interrupts.h"
#include "setup_diag/adapter/test_frame.h"

// Fixed layout of buffer pages, reloaded at the start of every on-board test
// cycle so that nothing depends on values left behind by another operation.
struct RingLayout {
  uint8_t ringStart;     // PSTART, initial BNRY, lower wrap limit of BNRY
  uint8_t ringStop;      // PSTOP; BNRY wraps to ringStop - 1
  uint8_t dataConfig;    // DCR for normal operation
  uint8_t transmitPage;  // TPSR, high byte of every transmit write address
  uint8_t firstCurrent;  // CURR and the initial next-packet page
};

// A pass and a fail count for each on-board test, in test order.
struct TestCounters {
  uint32_t resetPass;
  uint32_t resetFail;
  uint32_t registerPass;
  uint32_t registerFail;
  uint32_t loopbackPass;
  uint32_t loopbackFail;
  uint32_t cablePass;
  uint32_t cableFail;
  uint32_t ramPass;
  uint32_t ramFail;
};

// Parameters and outcome of one loopback transmission. The choices carry
// over from one transmission to the next (the cable test inherits them).
struct LoopbackOptions {
  bool useTestAddress;     // 00 02 04 06 08 0A, else 5Ah six times
  bool addTrailer;         // four trailer words, 520 bytes instead of 512
  uint8_t dataConfig;      // DCR: 41h or 43h
  uint8_t transmitConfig;  // TCR: 02h, 04h, 05h or 06h
  bool timedOut;           // no transmit event (or no RST) within the limit
  bool fifoMismatch;       // the receive FIFO did not hold the expected bytes
};

// Progress of the destructive EEPROM test, shown while it runs.
struct EepromTestProgress {
  uint16_t wordsWritten;
  uint16_t wordsRead;
  bool errorFlag;
  uint16_t savedWords[8];  // words 0-7, put back after the patterns
};

// The two vectors and the 8259 mask the on-network test takes over, and
// what they held before.
struct NetHooks {
  uint8_t irqLine;        // 0-15
  uint8_t vectorNumber;   // 08h + line (0-7), 68h + line (8-15)
  uint16_t picMaskPort;   // 21h master, A1h slave
  uint8_t irqBit;         // 1 << (line mod 8)
  uint8_t savedPicMask;
  platform::InterruptVector savedKeyboardVector;
  platform::InterruptVector savedIrqVector;
};

// Where reception out of the receive ring stands.
struct RxState {
  uint8_t nextPage;     // page of the next frame to take from the ring
  uint8_t currentPage;  // page of the frame being processed
  uint8_t receivedDestination[6];
  uint8_t receivedSource[6];
  uint8_t frameKind;
  uint8_t receiveBuffer[kTestDataBytes];
};

// The on-network test's flags. The interrupt handlers set them and the
// foreground loops poll them; every poll goes through a platform call, so
// each round reads them afresh.
struct NetTestState {
  uint8_t role;  // kRoleInitiator, kRoleResponder
  bool stopRequested;
  bool noResponder;
  bool endPhase;
  // Initiator: the Data frames have begun. Between a Reply and the first
  // Data frame every transmission outcome is a Search's.
  bool dataPhase;
  bool initiatorFound;
  bool partnerActive;
  bool endReceived;
  uint8_t initiatorAddress[6];
  uint8_t responderAddress[6];  // FFh x 6 until a Responder answered
  uint8_t tableRow;             // 0-5
  uint16_t initiatorSerial;     // 1-99
};

// TxTotal = TxOk + TxFail and RxTotal = RxOk + RxFail, kept up to date.
struct NetCounters {
  uint32_t txOk;
  uint32_t txFail;
  uint32_t txTotal;
  uint32_t rxOk;
  uint32_t rxFail;
  uint32_t rxTotal;
};

struct AdapterLayerState {
  uint16_t ioBase;   // I/O base of the operation in progress
  RingLayout ring;
  bool monochrome;   // which text buffer the screen operations write
  char hexText[2];   // conversion buffer of PutHexByte
  EepromTestProgress eepromTest;
  TestCounters counters;
  LoopbackOptions loopback;
  NetHooks netHooks;
  RxState rx;
  uint8_t stationAddress[6];
  TestFrame transmitFrame;
  NetTestState net;
  NetCounters netCounters;
};

// The one instance, for the whole program run.
extern AdapterLayerState adapterLayer;
