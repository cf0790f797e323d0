// The bus's lane rules, seen from the devices: which device is called, at
// which offset and width, in which order, and what a read gives. A device
// decoding the first port of an access gets the whole access; every other
// lane goes byte by byte to whoever decodes its port; a lane nobody decodes
// reads FFh. The same rules must hold after every change of the mappings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "tests/support/case_names.h"
#include "virtual_pc/core/io_bus.h"

namespace {

using vpc::IoBus;
using vpc::IoDevice;

// Logs every call as "A.r2/4" (read of offset 2, 4 bytes wide) or
// "B.w1/1=5A" and answers reads with its fixed value.
class LoggingDevice : public IoDevice {
 public:
  LoggingDevice(char name, uint32_t answer, std::string& log) : name_(name), answer_(answer), log_(log) {}
  uint32_t Read(uint16_t offset, unsigned width) override {
    Note('r', offset, width, "");
    return answer_;
  }
  void Write(uint16_t offset, uint32_t value, unsigned width) override {
    char text[16];
    snprintf(text, sizeof text, "=%X", value);
    Note('w', offset, width, text);
  }

 private:
  void Note(char kind, uint16_t offset, unsigned width, const char* tail) {
    char text[48];
    snprintf(text, sizeof text, "%s%c.%c%X/%u%s", log_.empty() ? "" : " ", name_, kind,
             offset, width, tail);
    log_ += text;
  }
  char name_;
  uint32_t answer_;
  std::string& log_;
};

struct Devices {
  std::string log;
  LoggingDevice a{'A', 0x44332211, log};
  LoggingDevice b{'B', 0x0F0F0F0F, log};
};

struct LaneCase {
  const char* what;
  std::function<void(IoBus&, Devices&)> setUp;
  uint16_t port;
  unsigned width;
  const char* readCalls;
  uint32_t readValue;
  const char* writeCalls;  // of a write of 0x87654321 (cut to the width)
};

void PrintTo(const LaneCase& c, std::ostream* out) { *out << c.what; }

class BusLanes : public ::testing::TestWithParam<LaneCase> {};

TEST_P(BusLanes, CallTheDecodersTheLaneRulesName) {
  const LaneCase& c = GetParam();
  {
    IoBus bus;
    Devices d;
    c.setUp(bus, d);
    d.log.clear();
    EXPECT_EQ(bus.Read(c.port, c.width), c.readValue) << c.what;
    EXPECT_EQ(d.log, c.readCalls) << c.what;
  }
  {
    IoBus bus;
    Devices d;
    c.setUp(bus, d);
    d.log.clear();
    const uint32_t value = c.width == 4 ? 0x87654321u : c.width == 2 ? 0x4321u : 0x21u;
    bus.Write(c.port, value, c.width);
    EXPECT_EQ(d.log, c.writeCalls) << c.what;
  }
}

void AAt100Size4(IoBus& bus, Devices& d) { bus.Map(&d.a, 0x100, 4); }
void AAt100Size2BAt102Size2(IoBus& bus, Devices& d) {
  bus.Map(&d.a, 0x100, 2);
  bus.Map(&d.b, 0x102, 2);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, BusLanes,
    ::testing::Values(
        LaneCase{"nothing mapped", [](IoBus&, Devices&) {}, 0x100, 4, "", 0xFFFFFFFFu, ""},
        LaneCase{"byte of a device", AAt100Size4, 0x101, 1, "A.r1/1", 0x11, "A.w1/1=21"},
        LaneCase{"word inside a device", AAt100Size4, 0x100, 2, "A.r0/2", 0x2211, "A.w0/2=4321"},
        LaneCase{"double word inside a device", AAt100Size4, 0x100, 4, "A.r0/4", 0x44332211,
                 "A.w0/4=87654321"},
        // The device at the first port decides what its last ports cover.
        LaneCase{"running off the device's end", AAt100Size4, 0x102, 4, "A.r2/4", 0x44332211,
                 "A.w2/4=87654321"},
        // Lanes 2 and 3 fall on A's ports 0 and 1 (11h each), lanes 0 and 1
        // on nothing.
        LaneCase{"starting below the device", AAt100Size4, 0x0FE, 4, "A.r0/1 A.r1/1", 0x1111FFFF,
                 "A.w0/1=65 A.w1/1=87"},
        // A's whole answer, lanes 2 and 3 ANDed with B's bytes (0Fh).
        LaneCase{"two devices side by side", AAt100Size2BAt102Size2, 0x100, 4,
                 "A.r0/4 B.r0/1 B.r1/1", 0x04032211, "A.w0/4=87654321 B.w0/1=65 B.w1/1=87"},
        // A's word 2211h, its upper lane ANDed with B's 0Fh.
        LaneCase{"second device's word from the first's last port", AAt100Size2BAt102Size2, 0x101,
                 2, "A.r1/2 B.r0/1", 0x0211, "A.w1/2=4321 B.w0/1=43"},
        LaneCase{"two devices on the same ports",
                 [](IoBus& bus, Devices& d) {
                   bus.Map(&d.a, 0x100, 4);
                   bus.Map(&d.b, 0x100, 4);
                 },
                 0x100, 4, "A.r0/4 B.r0/4", 0x04030201, "A.w0/4=87654321 B.w0/4=87654321"},
        LaneCase{"a second device on the upper lane only",
                 [](IoBus& bus, Devices& d) {
                   bus.Map(&d.a, 0x100, 4);
                   bus.Map(&d.b, 0x101, 1);
                 },
                 0x100, 2, "A.r0/2 B.r0/1", 0x0211, "A.w0/2=4321 B.w0/1=43"},
        LaneCase{"the top of the port space wraps to port 0",
                 [](IoBus& bus, Devices& d) {
                   bus.Map(&d.a, 0xFFFE, 2);
                   bus.Map(&d.b, 0x0000, 2);
                 },
                 0xFFFE, 4, "A.r0/4 B.r0/1 B.r1/1", 0x04032211,
                 "A.w0/4=87654321 B.w0/1=65 B.w1/1=87"},
        LaneCase{"a disabled device decodes nothing",
                 [](IoBus& bus, Devices& d) {
                   bus.Map(&d.a, 0x100, 4);
                   bus.SetEnabled(&d.a, false);
                 },
                 0x100, 2, "", 0xFFFF, ""},
        LaneCase{"enabled again",
                 [](IoBus& bus, Devices& d) {
                   bus.Map(&d.a, 0x100, 4);
                   bus.SetEnabled(&d.a, false);
                   bus.SetEnabled(&d.a, true);
                 },
                 0x100, 2, "A.r0/2", 0x2211, "A.w0/2=4321"},
        LaneCase{"moved away leaves its old ports empty",
                 [](IoBus& bus, Devices& d) {
                   bus.Map(&d.a, 0x100, 4);
                   bus.Move(&d.a, 0x200);
                 },
                 0x0FE, 4, "", 0xFFFFFFFFu, ""},
        LaneCase{"moved next to another device",
                 [](IoBus& bus, Devices& d) {
                   bus.Map(&d.a, 0x300, 2);
                   bus.Map(&d.b, 0x102, 2);
                   bus.Move(&d.a, 0x100);
                 },
                 0x100, 4, "A.r0/4 B.r0/1 B.r1/1", 0x04032211,
                 "A.w0/4=87654321 B.w0/1=65 B.w1/1=87"},
        LaneCase{"unmapped, its neighbour's lanes go whole",
                 [](IoBus& bus, Devices& d) {
                   bus.Map(&d.a, 0x100, 2);
                   bus.Map(&d.b, 0x0FE, 2);
                   bus.Unmap(&d.a);
                 },
                 0x0FE, 4, "B.r0/4", 0x0F0F0F0F, "B.w0/4=87654321"}),
    [](const auto& p) { return testing_support::CaseName(p.param.what); });

// The lane rules written out plainly, as a model to hold the bus against
// through a long run of random mapping changes and accesses.
struct ModelMapping {
  IoDevice* device;
  uint16_t base;
  uint16_t size;
  bool enabled;
};

// Calls `call(mapping, lane, offset, width)` for every device access the
// lane rules make of an access of `width` bytes at `port`, in order.
template <typename Call>
void ForEachModelCall(const std::vector<ModelMapping>& mappings, uint16_t port, unsigned width,
                      Call call) {
  auto decodes = [](const ModelMapping& m, uint16_t p) {
    return m.enabled && static_cast<uint16_t>(p - m.base) < m.size;
  };
  for (unsigned lane = 0; lane < width; ++lane) {
    const uint16_t p = static_cast<uint16_t>(port + lane);
    for (const ModelMapping& m : mappings) {
      if (!decodes(m, p) || (lane > 0 && decodes(m, port))) continue;
      call(m, lane, static_cast<uint16_t>(p - m.base), lane == 0 ? width : 1);
    }
  }
}

uint32_t ModelRead(const std::vector<ModelMapping>& mappings, uint16_t port, unsigned width) {
  auto allOnes = [](unsigned w) { return w == 4 ? 0xFFFFFFFFu : (1u << (8 * w)) - 1; };
  uint32_t value = allOnes(width);
  ForEachModelCall(mappings, port, width,
                   [&](const ModelMapping& m, unsigned lane, uint16_t offset, unsigned w) {
                     const uint32_t answer = m.device->Read(offset, w) & allOnes(w);
                     value &= (answer << (8 * lane)) | ~(allOnes(w) << (8 * lane));
                   });
  return value & allOnes(width);
}

void ModelWrite(const std::vector<ModelMapping>& mappings, uint16_t port, uint32_t value,
                unsigned width) {
  ForEachModelCall(mappings, port, width,
                   [&](const ModelMapping& m, unsigned lane, uint16_t offset, unsigned w) {
                     m.device->Write(offset, lane == 0 ? value : (value >> (8 * lane)) & 0xFF, w);
                   });
}

TEST(BusLanes, HoldThroughRandomMappingChanges) {
  std::string log;
  std::vector<LoggingDevice> devices;
  for (int i = 0; i < 5; ++i) devices.emplace_back(static_cast<char>('A' + i), 0x01020304u * (i + 3), log);
  IoBus bus;
  std::vector<ModelMapping> model;
  std::mt19937 random(23);
  // Ports near the top of the space too, where accesses wrap.
  auto somePort = [&random] {
    const uint16_t near = random() % 2 ? 0x100 : 0xFFF0;
    return static_cast<uint16_t>(near + random() % 24);
  };
  for (int step = 0; step < 4000; ++step) {
    IoDevice* device = &devices[random() % devices.size()];
    auto mapped = std::find_if(model.begin(), model.end(),
                               [device](const ModelMapping& m) { return m.device == device; });
    switch (random() % 6) {
      case 0:
        if (mapped == model.end()) {
          const uint16_t base = somePort();
          const uint16_t size = static_cast<uint16_t>(1 + random() % 6);
          bus.Map(device, base, size);
          model.push_back({device, base, size, true});
        }
        break;
      case 1: {
        const uint16_t base = somePort();
        bus.Move(device, base);
        for (ModelMapping& m : model) {
          if (m.device == device) m.base = base;
        }
        break;
      }
      case 2: {
        const bool on = random() % 2 != 0;
        bus.SetEnabled(device, on);
        for (ModelMapping& m : model) {
          if (m.device == device) m.enabled = on;
        }
        break;
      }
      case 3:
        bus.Unmap(device);
        std::erase_if(model, [device](const ModelMapping& m) { return m.device == device; });
        break;
      default:
        for (int access = 0; access < 8; ++access) {
          const uint16_t port = somePort();
          const unsigned width = 1u << (random() % 3);
          log.clear();
          const uint32_t expected = ModelRead(model, port, width);
          const std::string expectedCalls = log;
          log.clear();
          ASSERT_EQ(bus.Read(port, width), expected)
              << "step " << step << ", port " << std::hex << port << ", width " << width;
          ASSERT_EQ(log, expectedCalls) << "step " << step << ", port " << std::hex << port;
          const uint32_t value = static_cast<uint32_t>(random()) & expected;
          log.clear();
          ModelWrite(model, port, value, width);
          const std::string expectedWrites = log;
          log.clear();
          bus.Write(port, value, width);
          ASSERT_EQ(log, expectedWrites) << "step " << step << ", port " << std::hex << port;
        }
    }
  }
}

}  // namespace
