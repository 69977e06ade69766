// The store's services that numtext reaches: program text conversion, the
// communication commands, number text and random numbers work on main-memory
// variables, but the store sits above numtext. It installs these hooks at
// start-up (McsInstallNumtextServices); tests install the real ones or doubles.
//
// Each hook has the store's own meaning and result codes (0 success, else a
// store error). With no hooks installed every operation fails with
// kNumStoreUnavailable.
#pragma once

#include <cstdint>

struct DecimalNumber;

constexpr int kNumStoreUnavailable = 0x30;  // what an absent store answers: "not found"

struct NumStoreServices {
  // Finds a variable: its type, a pointer to its data (valid until the store
  // next changes) and its size. Outputs may be null.
  int (*findVariable)(const char* folder, const char* name, uint8_t* type, uint8_t** data,
                      uint32_t* size) = nullptr;
  // Byte operations on a variable's data (insert and remove counts are
  // multiples of 4).
  int (*readBytes)(const char* folder, const char* name, uint32_t offset, uint32_t count,
                   void* destination) = nullptr;
  int (*writeBytes)(const char* folder, const char* name, uint32_t offset, uint32_t count,
                    const void* source) = nullptr;
  int (*insertBytes)(const char* folder, const char* name, uint32_t offset, uint32_t count,
                     const void* source) = nullptr;
  int (*removeBytes)(const char* folder, const char* name, uint32_t offset, uint32_t count) = nullptr;
  int (*deleteVariable)(const char* folder, const char* name) = nullptr;
  // Folder resolution for reading and for writing; folder and name are
  // 9-byte buffers that receive what was used.
  int (*resolveFetchFolder)(char* folder, char* name) = nullptr;
  int (*resolveStoreFolder)(char* folder, char* name) = nullptr;
  // The current folder's name into a 9-byte buffer.
  int (*getCurrentFolder)(char* name) = nullptr;
  // A type-1 number variable of 12 bytes, read or written where the store's
  // resolution says.
  int (*fetchNumber)(char* folder, char* name, DecimalNumber* value) = nullptr;
  int (*storeNumber)(char* folder, char* name, const DecimalNumber* value) = nullptr;
  // The byte value of set-up flag index (0-51); 0 without a store.
  uint8_t (*getSetupFlag)(int index) = nullptr;
};

// Installs the services (copied); null removes them.
void NumSetStoreServices(const NumStoreServices* services);
// The installed services; every member is non-null (absent ones fail).
const NumStoreServices& NumStore();
