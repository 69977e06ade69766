// The interpreter's memory map: the machine state, the code image, the caller
// windows, and the loads and stores of the instruction handlers.
#include <vector>

#include "numtext/sh_ops.h"

// Holds the machine state and answers the loads and stores that instructions make, turning a
// 32-bit machine address into host bytes or a fault. An access based on R15 goes straight to the
// stack slots; the others pass through Locate, which names a region and an offset, and a switch on
// the region then picks byte order or device call. An image must be installed and windows set
// before code can reach them. The inline accessors in sh_host_code.h answer the same cases for
// translated code, so a changed region rule has to change there too.
ShState gShState{};

namespace {

// The installed image; gShState.image points into it.
std::vector<uint8_t>& ImageBytes() {
  // Built on the first call, so installing an image does not depend on the order in which static
  // objects are initialised.
  static std::vector<uint8_t> bytes;
  return bytes;
}

// The two kinds of window are kept apart because longs and indexed bytes are treated differently
// in them, though halfwords are not.
enum class Region : uint8_t { kNone, kImage, kRam, kBcd, kOperandWindow, kArgumentWindow };

// A default Place means nothing was hit. The window pointer is set just for the two window regions
// and is the window's start, so offset must still be added to it.
struct Place {
  Region region = Region::kNone;
  uint32_t offset = 0;   // within the region (or the window)
  uint8_t* window = nullptr;
};

// The region holding all size bytes from address, or kNone.
Place Locate(uint32_t address, uint32_t size) {
  // Unsigned subtraction folds both bounds into one compare, since an address below a base wraps
  // to a huge offset. Comparing size with the bytes left, rather than adding it to the offset,
  // cannot overflow. For two bytes at 0x80302071 the RAM offset is 0x71, one byte of 0x72 is left,
  // and the access is refused instead of being split.
  const ShState& s = gShState;
  uint32_t off = address - kShImageBase;
  if (off < s.image_size && size <= s.image_size - off) return {Region::kImage, off};
  off = address - kShRamBase;
  if (off < kShRamSize && size <= kShRamSize - off) return {Region::kRam, off};
  off = address - kShBcdBase;
  if (off < kShBcdSize && size <= kShBcdSize - off) {
    // Words and halfwords reach a register only at its own address.
    if (size > 1 && (off & 3) != 0) return {};
    return {Region::kBcd, off};
  }
  off = address - kShWindowBase;
  if (off < kShWindowCount * kShWindowStride) {
    // For address 0x70000405 the offset is 0x405, giving window 4, the argument window, and byte 5
    // in it. Bytes between a window's length and the next stride belong to no region.
    const uint32_t w = off / kShWindowStride;
    const uint32_t in = off % kShWindowStride;
    const ShWindowMapping& m = s.windows[w];
    if (m.start != nullptr && in < m.length && size <= m.length - in) {
      return {w == kShArgumentWindow ? Region::kArgumentWindow : Region::kOperandWindow, in, m.start};
    }
  }
  return {};
}

// The lowest address supplies the high-order byte: bytes 12 34 (hex) with size 2 give 0x1234,
// zero-extended.
uint32_t LoadBig(const uint8_t* p, int size) {
  uint32_t v = 0;
  for (int i = 0; i < size; ++i) v = (v << 8) | p[i];
  return v;
}

void StoreBig(uint8_t* p, uint32_t v, int size) {
  // Fills from the last byte backwards, as the low byte of v is the one at hand; bits of v above
  // size bytes are dropped.
  for (int i = size - 1; i >= 0; --i, v >>= 8) p[i] = static_cast<uint8_t>(v);
}

// Host order is little-endian, as the decimal types store their exponent word.
uint32_t LoadHost(const uint8_t* p, int size) {
  uint32_t v = 0;
  for (int i = size - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

void StoreHost(uint8_t* p, uint32_t v, int size) {
  for (int i = 0; i < size; ++i, v >>= 8) p[i] = static_cast<uint8_t>(v);
}

// The stack slot at a byte offset, or null after reporting the fault.
uint32_t* StackSlot(uint32_t offset) {
  // Dividing by 4 discards the low two bits, so offsets 0x7FC to 0x7FF all name slot 511. An
  // offset of 0xFFFFFFFC is -4 when signed and reports overflow, while 0x800 reports underflow.
  if (offset < kShStackBytes) return &gShState.stack[offset / 4];
  // Offsets below 0 wrap to the top of the 32-bit range: pushed too far.
  ShRaiseFault(static_cast<int32_t>(offset) < 0 ? ShFault::kStackOverflow : ShFault::kStackUnderflow, offset);
  return nullptr;
}

// Size 4 is handled apart because shifting a 32-bit value by 32 is undefined. Size 2 gives 0xFFFF.
uint32_t Mask(int size) { return size == 4 ? 0xFFFFFFFFu : (1u << (size * 8)) - 1; }

uint32_t StackLoad(uint32_t offset, int size) {
  const uint32_t* slot = StackSlot(offset);
  // A short load takes the low bits of the slot whatever the offset's low two bits are, because
  // slots are host values and not byte arrays.
  return slot ? (*slot & Mask(size)) : 0;
}

void StackStore(uint32_t offset, uint32_t value, int size) {
  // A short store replaces the low bits and keeps the rest of the slot: storing byte 0xAB over
  // 0x11223344 leaves 0x112233AB.
  if (uint32_t* slot = StackSlot(offset)) *slot = (*slot & ~Mask(size)) | (value & Mask(size));
}

// Reports an access that hits no region; a faulting load gives 0.
uint32_t Unmapped(uint32_t address) {
  ShRaiseFault(ShFault::kUnmappedAccess, address);
  return 0;
}

// Stores call this before touching memory, so a refused one changes no byte. An image hit gets its
// own fault kind, which tells a write to constant data from a stray address.
bool RejectStore(const Place& p, uint32_t address) {
  if (p.region == Region::kNone) {
    ShRaiseFault(ShFault::kUnmappedAccess, address);
    return true;
  }
  if (p.region == Region::kImage) {
    ShRaiseFault(ShFault::kImageWrite, address);
    return true;
  }
  return false;
}

}  // namespace

void ShRaiseFault(ShFault kind, uint32_t address) {
  ShState& s = gShState;
  // The first fault of a run is kept, so a later one in the same instruction cannot hide the
  // cause. The state's pc is recorded as it stands, which is why translated code sets it before
  // calling a general accessor.
  if (s.fault.kind == ShFault::kNone) s.fault = {kind, s.pc, address};
  s.halt = 1;
}

void ShReset() {
  // The image fields are saved across the wipe because clearing the state would uninstall the
  // image. The budget is set afterwards, as the cleared value would be 0.
  const uint8_t* image = gShState.image;
  const uint32_t image_size = gShState.image_size;
  gShState = ShState{};
  gShState.image = image;
  gShState.image_size = image_size;
  gShState.budget = kShDefaultBudget;
}

bool ShSetCodeImage(std::span<const uint8_t> bytes) {
  if (bytes.empty() || bytes.size() > kShImageMaxSize) return false;
  std::vector<uint8_t>& image = ImageBytes();
  // The pointer is taken after the copy, since assign may move the vector's storage. A rejected
  // image returns earlier and leaves the previous one installed.
  image.assign(bytes.begin(), bytes.end());
  gShState.image = image.data();
  gShState.image_size = static_cast<uint32_t>(image.size());
  ShForgetPredecoded();
  return true;
}

bool ShUseCodeImage(std::span<const uint8_t> bytes) {
  if (bytes.empty() || bytes.size() > kShImageMaxSize) return false;
  // Just the pointer and size are stored, so the bytes must outlive their use. A copy made earlier
  // by ShSetCodeImage stays in its vector but is no longer what the state points to.
  gShState.image = bytes.data();
  gShState.image_size = static_cast<uint32_t>(bytes.size());
  ShForgetPredecoded();
  return true;
}

void ShSetInstructionBudget(uint64_t budget) { gShState.budget = budget == 0 ? 1 : budget; }

void ShSetWindow(ShWindow w, void* start, uint32_t length) {
  if (w >= kShWindowCount) return;
  uint32_t size = 0;
  switch (w) {
    case kShDecimalWindow0:
    case kShDecimalWindow1: size = kShDecimalWindowSize; break;
    case kShWideWindow0:
    case kShWideWindow1: size = kShWideWindowSize; break;
    default: size = length < kShArgumentWindowMaxSize ? length : kShArgumentWindowMaxSize; break;
  }
  // A null start stores an empty mapping, which Locate treats as absent, so later accesses there
  // fault.
  gShState.windows[w] = start ? ShWindowMapping{static_cast<uint8_t*>(start), size} : ShWindowMapping{};
}

void ShCloseWindows() {
  for (ShWindowMapping& m : gShState.windows) m = {};
}

const ShFaultInfo& ShLastFault() { return gShState.fault; }

const char* ShFaultText(ShFault fault) {
  switch (fault) {
    case ShFault::kNone: return "no fault";
    case ShFault::kPcOutsideImage: return "instruction fetch outside the code image";
    case ShFault::kUnmappedAccess: return "load or store outside the memory map";
    case ShFault::kImageWrite: return "store into the code image";
    case ShFault::kStackOverflow: return "stack overflow";
    case ShFault::kStackUnderflow: return "stack underflow";
    case ShFault::kBudgetExhausted: return "instruction budget exhausted";
  }
  return "unknown fault";
}

bool ShTranslateLiteral(uint32_t address, uint32_t* value) {
  // A miss raises no fault, which lets ShReadLong try this first and go on to the other regions.
  const Place p = Locate(address, 4);
  if (p.region == Region::kImage) {
    // A RAM-window address read from the image needs no translation: the
    // window's host address is its handheld address.
    *value = LoadBig(gShState.image + p.offset, 4);
    return true;
  }
  if (p.region == Region::kRam) {
    *value = LoadBig(gShState.ram + p.offset, 4);
    return true;
  }
  return false;
}

uint32_t ShLoadLiteral(uint32_t handheld_address) {
  const Place p = Locate(handheld_address, 4);
  // Literals must lie in the image itself; a RAM address faults here although ShTranslateLiteral
  // would accept it.
  if (p.region != Region::kImage) return Unmapped(handheld_address);
  // The BCD unit, the image and the RAM window are mapped at their handheld
  // addresses, so a literal naming any of them is already its host address.
  return LoadBig(gShState.image + p.offset, 4);
}

uint32_t ShReadLong(uint32_t address, int base) {
  if (base == 15) return StackLoad(address, 4);
  uint32_t value;
  // Settles image and RAM longs, so the switch below needs no case for them. Bytes 12 34 56 78
  // (hex) read as 0x12345678 through an operand window and as 0x78563412 through the argument
  // window.
  if (ShTranslateLiteral(address, &value)) return value;
  const Place p = Locate(address, 4);
  switch (p.region) {
    case Region::kOperandWindow: return LoadBig(p.window + p.offset, 4);
    case Region::kArgumentWindow: return LoadHost(p.window + p.offset, 4);
    case Region::kBcd: return ShBcdUnitLoadLong(gShState.bcd, p.offset / 4);
    default: return Unmapped(address);
  }
}

uint32_t ShReadWord(uint32_t address, int base) {
  if (base == 15) return StackLoad(address, 2);
  const Place p = Locate(address, 2);
  switch (p.region) {
    case Region::kImage: return LoadBig(gShState.image + p.offset, 2);
    case Region::kRam: return LoadBig(gShState.ram + p.offset, 2);
    case Region::kOperandWindow:
    // Halfwords are host order in both kinds of window, unlike operand longs: bytes 34 12 (hex)
    // give 0x1234.
    case Region::kArgumentWindow: return LoadHost(p.window + p.offset, 2);
    // Locate admits a halfword just at a register's own address, so the division gives an exact
    // register index. Byte accesses pass the plain byte offset instead.
    case Region::kBcd: return ShBcdUnitLoadWord(gShState.bcd, p.offset / 4);
    default: return Unmapped(address);
  }
}

uint32_t ShReadByte(uint32_t address, int base) {
  if (base == 15) return StackLoad(address, 1);
  const Place p = Locate(address, 1);
  switch (p.region) {
    case Region::kImage: return gShState.image[p.offset];
    case Region::kRam: return gShState.ram[p.offset];
    case Region::kOperandWindow: {
      // The byte after the addressed one: at the exponent word's offset this
      // is its high-order byte, which the host keeps second.
      const Place next = Locate(address + 1, 1);
      // The last byte of a window has no neighbour: offset 11 of a 12-byte window looks for offset
      // 12 and faults, and the recorded address is the neighbour's.
      if (next.region != Region::kOperandWindow || next.window != p.window) return Unmapped(address + 1);
      return p.window[next.offset];
    }
    case Region::kArgumentWindow: return p.window[p.offset];
    case Region::kBcd: return ShBcdUnitLoadByte(gShState.bcd, p.offset);
    default: return Unmapped(address);
  }
}

void ShWriteLong(uint32_t address, uint32_t value, int base) {
  if (base == 15) return StackStore(address, value, 4);
  const Place p = Locate(address, 4);
  // After this check the region is neither absent nor the image, so the default case below has
  // nothing to do.
  if (RejectStore(p, address)) return;
  switch (p.region) {
    case Region::kRam: StoreBig(gShState.ram + p.offset, value, 4); break;
    case Region::kOperandWindow: StoreBig(p.window + p.offset, value, 4); break;
    case Region::kArgumentWindow: StoreHost(p.window + p.offset, value, 4); break;
    case Region::kBcd: ShBcdUnitStoreLong(&gShState.bcd, p.offset / 4, value); break;
    default: break;
  }
}

void ShWriteWord(uint32_t address, uint32_t value, int base) {
  if (base == 15) return StackStore(address, value, 2);
  const Place p = Locate(address, 2);
  if (RejectStore(p, address)) return;
  switch (p.region) {
    case Region::kRam: StoreBig(gShState.ram + p.offset, value, 2); break;
    case Region::kOperandWindow:
    case Region::kArgumentWindow: StoreHost(p.window + p.offset, value, 2); break;
    case Region::kBcd: ShBcdUnitStoreWord(&gShState.bcd, p.offset / 4, static_cast<uint16_t>(value)); break;
    default: break;
  }
}

void ShWriteByte(uint32_t address, uint32_t value, int base) {
  if (base == 15) return StackStore(address, value, 1);
  const Place p = Locate(address, 1);
  if (RejectStore(p, address)) return;
  const auto byte = static_cast<uint8_t>(value);
  switch (p.region) {
    case Region::kRam: gShState.ram[p.offset] = byte; break;
    case Region::kOperandWindow: {
      // Mirrors the load: the byte after the addressed one.
      const Place next = Locate(address + 1, 1);
      if (next.region != Region::kOperandWindow || next.window != p.window) {
        // Called for the fault alone; the 0 it returns is meant for loads.
        Unmapped(address + 1);
        break;
      }
      p.window[next.offset] = byte;
      break;
    }
    case Region::kArgumentWindow: p.window[p.offset] = byte; break;
    case Region::kBcd: ShBcdUnitStoreByte(&gShState.bcd, p.offset, byte); break;
    default: break;
  }
}

uint32_t ShReadDirect(uint32_t address, int size, int base) {
  if (base == 15) return StackLoad(address, size);
  const Place p = Locate(address, static_cast<uint32_t>(size));
  uint32_t v = 0;
  // Runs from the highest byte down so that the lowest address ends in the low bits. RAM bytes 12
  // 34 (hex) with size 2 therefore give 0x3412, where ShReadWord gives 0x1234.
  for (int i = size - 1; i >= 0; --i) {
    uint8_t byte = 0;
    switch (p.region) {
      case Region::kImage: byte = gShState.image[p.offset + i]; break;
      case Region::kRam: byte = gShState.ram[p.offset + i]; break;
      case Region::kOperandWindow:
      case Region::kArgumentWindow: byte = p.window[p.offset + i]; break;
      case Region::kBcd: byte = ShBcdUnitLoadByte(gShState.bcd, p.offset + i); break;
      // An unmapped place arrives here on the first pass, so one fault is raised, with the
      // access's own address.
      default: return Unmapped(address);
    }
    v = (v << 8) | byte;
  }
  return v;
}

void ShWriteDirect(uint32_t address, uint32_t value, int size, int base) {
  if (base == 15) return StackStore(address, value, size);
  const Place p = Locate(address, static_cast<uint32_t>(size));
  if (RejectStore(p, address)) return;
  // The low byte goes to the lowest address, mirroring ShReadDirect. A BCD register is written as
  // separate byte stores in rising offset order, not as one long store.
  for (int i = 0; i < size; ++i, value >>= 8) {
    const auto byte = static_cast<uint8_t>(value);
    switch (p.region) {
      case Region::kRam: gShState.ram[p.offset + i] = byte; break;
      case Region::kOperandWindow:
      case Region::kArgumentWindow: p.window[p.offset + i] = byte; break;
      case Region::kBcd: ShBcdUnitStoreByte(&gShState.bcd, p.offset + i, byte); break;
      default: break;
    }
  }
}
