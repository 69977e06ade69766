// The work of a handheld's data on a virtual image: describing, reading, offering and writing
// variables and documents, and the few changes around them, with the records and status codes
// a connected handheld uses. The virtual-image source and the simulated handheld both answer
// through these functions, so the two give the same records and statuses.
//
// Each function selects the image's main memory for its own duration (and puts the previous
// current image back). Every change marks the image modified, so a save never drops one that
// leaves the sizes alike. Names are handheld text; document paths join a document and a member
// with "\".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "link/data_source.h"
#include "storage/mcs_image.h"

class VirtualImage;

// The pseudo-variable "summary" of "system": describing, reading, offering and writing it
// succeed and do nothing.
bool ImageIsSummary(const std::string& folder, const std::string& name);

// One row of a main-memory listing: a folder (its variable count as size, type 0) or a variable.
struct ImageEntryRow {
  std::string name;
  uint32_t size = 0;
  uint8_t type = 0;
  uint8_t flags = 0;
};
// The folders (an empty folder name; in folder-table order, "@APLWORK" left out: it is no
// folder a handheld lists) or the variables of a folder, in directory order. False when the
// folder does not exist.
bool ImageListMainMemory(VirtualImage& image, const std::string& folder, std::vector<ImageEntryRow>* rows);

// Whether folder\name holds a damaged variable of a loaded file: it is never described, read
// or sent (both functions below refuse it).
bool ImageVariableDamaged(VirtualImage& image, const std::string& folder, const std::string& name);

// The 49-byte description of folder\name. Its no-access and no-write flags are cleared while
// it is looked at and put back. False when the variable does not exist or is damaged.
bool ImageDescribeVariable(VirtualImage& image, const std::string& folder, const std::string& name,
                           ByteVector* description);
// The variable's data in host byte order, with the same flag handling; false when damaged.
bool ImageReadVariable(VirtualImage& image, const std::string& folder, const std::string& name, ByteVector* data);
// Whether a variable of that description could be written into folder as name: true with
// status 0 (free), 1 (exists), 3 (locked), 5 (no access), 9 (protected); false with 4 (no such
// folder), 1 (no room), 2 (folder full) or 0xFF (a description that cannot be read, or another
// refusal of the store).
bool ImageOfferVariable(VirtualImage& image, const std::string& folder, ByteSpan description, const std::string& name,
                        uint8_t* status);
// Replaces folder\name with the data under the description's type and size; locks it when
// the description says 'L'. The store's code (kMcsErrInvalidName for a description that cannot
// be read or data shorter than it states).
McsError ImageWriteVariable(VirtualImage& image, const std::string& folder, ByteSpan description, ByteSpan data,
                            const std::string& name);
// Deletes folder\name, its no-access and no-write flags cleared for the attempt (and put back
// when it fails).
McsError ImageDeleteVariable(VirtualImage& image, const std::string& folder, const std::string& name);
// Creates a folder: 0 also when it exists already.
McsError ImageCreateFolder(VirtualImage& image, const std::string& name);

// The storage header of a member path. False when there is no such member.
bool ImageDescribeDocument(VirtualImage& image, const std::string& path, ByteVector* header);
// The member's bytes, read whole.
bool ImageReadDocument(VirtualImage& image, const std::string& path, ByteVector* data);
// Whether an entry of that header could be written as folderPath\name: true with 0, 1 or 3
// (read-only); false with 1 (no room), 2 (the store holds its maximum of entries) or 0xFF (a
// header that cannot be read).
bool ImageOfferDocument(VirtualImage& image, const std::string& folderPath, ByteSpan header, const std::string& name,
                        uint8_t* status);
// Creates (or empties) the member folderPath\name and writes the data; read-only when the
// header's byte 5 is 'R'. True when every byte was written.
bool ImageWriteDocument(VirtualImage& image, const std::string& folderPath, ByteSpan header, ByteSpan data,
                        const std::string& name);
// Creates a document: 0 also when it exists already, else the store's code.
int ImageCreateDocument(VirtualImage& image, const std::string& name);
