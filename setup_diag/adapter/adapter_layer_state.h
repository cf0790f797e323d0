// The adapter layer's own state. Only the adapter layer reads or writes it;
// the front end learns results through operation results and the screen.
#pragma once
#include <cstdint>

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

struct AdapterLayerState {
  uint16_t ioBase;   // I/O base of the operation in progress
  RingLayout ring;
  bool monochrome;   // which text buffer the screen operations write
  char hexText[2];   // conversion buffer of PutHexByte
  EepromTestProgress eepromTest;
  TestCounters counters;
  LoopbackOptions loopback;
};

// The one instance, for the whole program run.
extern AdapterLayerState adapterLayer;
