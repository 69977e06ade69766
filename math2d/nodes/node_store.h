// The stored form of math trees: one record per node, a kind byte and the
// kind's body, children nested depth first. The readers dispatch through
// one table by kind byte; a kind without a reader reads as an empty text
// with stream error 415.
#pragma once

#include <cstdint>

#include "math2d/nodes/math_node.h"

class DataStream;

// Records nested deeper than this are refused with stream error 415, so
// that a crafted file cannot exhaust the stack.
constexpr int kMaxNodeRecordDepth = 1000;

// Reads the body of a record of one kind (the kind byte is read); a new node
// with count 0, or null once the stream has failed.
using NodeReader = MathNode* (*)(DataStream* stream, int kind);

// The reader of a kind byte (null: none).
NodeReader NodeReaderOf(int kind);
// Puts a reader into the table (null takes one out); the previous one.
// Kinds whose classes live outside this folder install theirs here.
NodeReader SetNodeReader(int kind, NodeReader reader);

// Reads n child records into children; false (children released, the
// stream failed: 95 when a child came back null without an error) when the
// stream fails on the way.
bool LoadChildRecords(DataStream* stream, int n, NodeRef* children);
