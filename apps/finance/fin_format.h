// The nine financial format settings, stored as "FinaForm" in folder "system" so that the
// financial pages, the program interpreter and the engine's commands see one set. A
// FinFormat object lives for one access: construction reads the variable, destruction
// writes it back.
#pragma once

#include <cstdint>

class DataStream;
class StreamHeader;

enum FinFormatSetting : int32_t {
  kFinSetPaymentDate = 0,   // 1 beginning, 0 end of period
  kFinSetDaysInYear = 1,    // 1 360 days, 0 365 days
  kFinSetOddPeriod = 2,     // 0 compound, 1 simple, 2 off
  kFinSetBondFrequency = 3, // 0 annual, 1 semi-annual
  kFinSetBondInterval = 4,  // 1 term, 0 date
  kFinSetProfit = 5,        // 0 amount, 1 ratio
  kFinSetBreakEven = 6,     // 0 quantity, 1 sales
  kFinSetDateFormat = 7,    // 0 M/D/Y, 1 D/M/Y, 2 Y/M/D
  kFinSetAutoCopy = 8,      // 1 on, 0 off
  kFinSettingCount = 9,
};

class FinFormat {
 public:
  FinFormat();
  ~FinFormat();
  FinFormat(const FinFormat&) = delete;
  FinFormat& operator=(const FinFormat&) = delete;

  void SetDefaults();
  // The stored value of setting i; -1 outside 0 to 8.
  int32_t Get(int32_t i) const;
  // Stores v's low byte when i is 0 to 8; returns i.
  int32_t Set(int32_t i, int32_t v);
  // The count byte and at most nine setting bytes, each only while the stream stays good;
  // a count of 128 to 255 reads none.
  void ReadBytes(DataStream& stream);
  void WriteBytes(DataStream& stream) const;
  static StreamHeader Header();
  const uint8_t* Bytes() const { return settings_; }

 private:
  uint8_t settings_[kFinSettingCount] = {};
};

// Between the stored values and the options the user sees.
int32_t FinFormatStoredToOption(int32_t i, int32_t v);
int32_t FinFormatOptionToStored(int32_t i, int32_t k);

// One access each: read, (change,) write back. Get answers -1 outside 0 to 8; Set answers 1.
int32_t FinGetFormatSetting(int32_t i);
int32_t FinSetFormatSetting(int32_t i, int32_t v);
void FinFormatReset();

// Options over a nine-byte block owned by someone else.
class FinFormatView {
 public:
  void Attach(uint8_t* settings) { settings_ = settings; }
  int32_t GetOption(int32_t i) const;
  void SetOption(int32_t i, int32_t k);

 private:
  uint8_t* settings_ = nullptr;
};
