// The ISA-style I/O bus: devices occupy port ranges; ports with nothing
// behind them read FFh in every byte. Where two devices decode the same port
// both see every write and a read gives the AND of their answers, as
// contending open-collector drivers do.
#pragma once
#include <cstdint>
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
  void Map(IoDevice* device, uint16_t base, uint16_t size);
  // Moves a mapped device to a new base (a relocated PCI BAR); size stays.
  void Move(IoDevice* device, uint16_t newBase);
  void Unmap(IoDevice* device);
  // Whether the device currently decodes (e.g. PCI I/O space disabled).
  void SetEnabled(IoDevice* device, bool enabled);

  uint32_t Read(uint16_t port, unsigned width);
  void Write(uint16_t port, uint32_t value, unsigned width);

 private:
  struct Mapping {
    IoDevice* device;
    uint16_t base;
    uint16_t size;
    bool enabled;
  };
  std::vector<Mapping> mappings_;
};

}  // namespace vpc
