// The ISA-style I/O bus: devices occupy port ranges; ports with nothing
// behind them read FFh in every byte. Where two devices decode the same port
// both see every write and a read gives the AND of their answers, as
// contending open-collector drivers do.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace vpc {

class IoDevice {
 public:
  virtual ~IoDevice() = default;
  // `offset` counts from the base the device was mapped at; width is 1, 2
  // or 4. A wide access is handed to the device once, at its first port, so
  // a device decides itself what a 16- or 32-bit access covers.
  virtual uint32_t Read(uint16_t offset, unsigned width) = 0;
  virtual void Write(uint16_t offset, uint32_t value, unsigned width) = 0;
};

class IoBus {
 public:
  IoBus();

  void Map(IoDevice* device, uint16_t base, uint16_t size);
  // Moves a mapped device to a new base (a relocated PCI BAR); size stays.
  void Move(IoDevice* device, uint16_t newBase);
  void Unmap(IoDevice* device);
  // Whether the device currently decodes (e.g. PCI I/O space disabled).
  void SetEnabled(IoDevice* device, bool enabled);

  // Each byte lane of an access goes to whoever decodes that port. A device
  // decoding the first port gets the whole access; lanes that fall on ports
  // another device decodes (or none) are read from there byte by byte.
  // Nearly every access falls on one device (or on nothing) throughout, and
  // the port table says so at once; the rest take the lanes one by one.
  uint32_t Read(uint16_t port, unsigned width) {
    const Port& p = (*ports_)[port];
    if (p.reach < width) return ReadLanes(port, width);
    const uint32_t allOnes = AllOnes(width);
    return p.device == nullptr ? allOnes : p.device->Read(p.offset, width) & allOnes;
  }
  void Write(uint16_t port, uint32_t value, unsigned width) {
    const Port& p = (*ports_)[port];
    if (p.reach < width) {
      WriteLanes(port, value, width);
    } else if (p.device != nullptr) {
      p.device->Write(p.offset, value, width);
    }
  }

 private:
  struct Mapping {
    IoDevice* device;
    uint16_t base;
    uint16_t size;
    bool enabled;
    uint32_t id;  // tells mappings of the same device apart
  };
  // What the decoding of one port comes to, worked out whenever a mapping
  // changes.
  struct Port {
    IoDevice* device;  // the one mapping decoding the port, or none
    uint32_t owner;    // that mapping's id; kNobody or kShared
    uint16_t offset;   // the port's offset in that mapping
    // How many ports from this one on (at most 4) an access may span and
    // still go whole to `device` (or read all ones when there is none): the
    // ports after it are the same mapping's or nobody's. 0 where several
    // mappings decode the port.
    uint8_t reach;
  };
  static constexpr uint32_t kNobody = 0;
  static constexpr uint32_t kShared = UINT32_MAX;

  static uint32_t AllOnes(unsigned width) {
    return width == 4 ? 0xFFFFFFFFu : (1u << (8 * width)) - 1;
  }

  uint32_t ReadLanes(uint16_t port, unsigned width);
  void WriteLanes(uint16_t port, uint32_t value, unsigned width);
  // Works the table out again for `size` ports from `base` (and the reach of
  // the three ports below them).
  void Redecode(uint16_t base, uint16_t size);
  void RedecodeMappingsOf(IoDevice* device);

  std::vector<Mapping> mappings_;
  uint32_t nextId_ = 1;
  std::unique_ptr<std::array<Port, 0x10000>> ports_;
};

}  // namespace vpc
