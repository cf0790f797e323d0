// The frame two stations exchange in the on-network test: 16 header bytes
// and 1024 bytes of test data, 1040 bytes handed to the controller, which
// appends the check sequence.
#pragma once
#include <cstdint>

inline constexpr uint16_t kTestDataBytes = 1024;
inline constexpr uint8_t kTestDataByte = 0xA5;

enum TestFrameKind : uint8_t {
  kSearchFrame = 0,  // Initiator to broadcast, while looking for a Responder
  kReplyFrame = 1,   // Responder to the Initiator that searched
  kDataFrame = 2,    // Initiator to its Responder, during the test
  kEchoFrame = 3,    // Responder to its Initiator, one per Data frame
  kEndFrame = 4,     // Initiator to its Responder, five at the end
};

struct TestFrame {
  uint8_t destination[6];
  uint8_t source[6];          // the sender's own station address
  uint8_t length[2];          // 00h 04h: 1024, low byte first; not examined
  uint8_t kind;               // TestFrameKind
  uint8_t zero;               // 00h
  uint8_t data[kTestDataBytes];  // A5h in every byte
};
static_assert(sizeof(TestFrame) == 1040);
