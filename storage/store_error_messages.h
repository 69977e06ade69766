// Message numbers and texts of the error codes of the main-memory store, the
// document store and the stream files.
#pragma once

#include <cstdint>
#include <string>

#include "storage/byte_order.h"

// Message number of a main-memory store or object-stream error code: 0 for
// 0, 415 ("Exception Error Occurred.") for codes without a message of their
// own.
int StoreErrorMessageId(int32_t code);
// Message number of a negative result of the virtual image and its files;
// codes from 0 go through StoreErrorMessageId, unlisted negatives give 415.
int ImageErrorMessageId(int32_t code);
// The message texts of those numbers (static handheld text; "" when the
// message table has none).
const char* StoreErrorText(int32_t code);
const char* ImageErrorText(int32_t code);

// The refusal of a damaged variable (virtual_image.h): "Unable to convert variable" and its
// path, folder\name; names and text in the handheld's character set.
std::string McsDamagedVariableText(const std::string& folder, const std::string& name);
// What a load's list of damaged variables tells the user: a heading and one path a line; ""
// for an empty list.
std::string McsDamagedListText(const McsDamagedList& damaged);
