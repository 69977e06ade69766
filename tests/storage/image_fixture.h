// Fixture of the virtual handheld tests: a clean store, the engine's expression converter, a temporary folder.
#pragma once

#include <gtest/gtest.h>

#include "cas/core/cas_globals.h"
#include "cas/core/stored_expr.h"
#include "image_builders.h"
#include "storage/mcs_state.h"
#include "storage/messages.h"
#include "storage/setup_flags.h"
#include "storage/stored_expr_hook.h"
#include "storage/virtual_image.h"

class VirtualImageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    McsResetStore();
    StupResetState();
    MsgResetState();
    VirtualImageResetGlobal();
    CasResetEngineForTest();
    // The converter goes in after the engine reset, and TearDown takes it out first so that it
    // does not stay registered for later tests.
    CasInstallStoredExprConverter();
  }
  void TearDown() override {
    McsSetStoredExprConverter(nullptr);
    VirtualImageResetGlobal();
    StupResetState();
    McsResetStore();
  }

  // The memory of an image as bytes.
  static image_test::Blob Memory(const VirtualImage& image) {
    // A copy, so it can still be compared after the image has changed.
    return image_test::Blob(image.Memory(), image.Memory() + kMcsImageSize);
  }

  // Document names and, per member, "document\name:size:type:attributes:data".
  static std::vector<std::string> Describe(const VirtualImage& image) {
    std::vector<std::string> out;
    for (const auto& d : image.Documents()) {
      out.push_back(d->Name());
      for (const auto& m : d->members) {
        std::string line = d->Name() + "\\" + m->Name() + ":" + std::to_string(m->size) + ":" +
                           std::to_string(m->type) + ":" + std::to_string(m->attributes) + ":";
        // Exactly size bytes are taken, so data must hold at least that many; they go in raw, zero
        // bytes included.
        line.append(m->data.begin(), m->data.begin() + m->size);
        out.push_back(line);
      }
    }
    return out;
  }

  // The test framework builds a new fixture object for each test, so each one gets an empty
  // folder, removed after TearDown.
  image_test::TempDir dir_;
};
