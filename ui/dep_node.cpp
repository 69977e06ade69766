// Counted shared nodes and their references.
#include "ui/dep_node.h"

#include "ui/data_stream.h"

void StreamObject::Save(DataStream&) {}
void StreamObject::Load(DataStream&) {}

bool DepNode::SetSettled(bool value) {
  const bool was = IsSettled();
  if (value) {
    nodeFlags_ |= kSettled;
  } else {
    nodeFlags_ &= static_cast<uint8_t>(~kSettled);
  }
  return was != value;
}

ShortRef& ShortRef::operator=(DepNode* node) {
  // Without this test, assigning the sole reference its own node would delete the node before
  // Retain.
  if (node == node_) return *this;
  Release();
  node_ = node;
  Retain();
  return *this;
}

void ShortRef::Release() {
  if (node_ == nullptr) return;
  DepNode* node = node_;
  // Cleared before the delete, so code reached from the node's destructor finds this reference
  // already empty.
  node_ = nullptr;
  if (node->useCount_ < 2) {
    delete node;
  } else {
    --node->useCount_;
  }
}
