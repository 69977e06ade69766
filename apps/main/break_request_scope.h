// A scope that sets the store's break-request flag for a computation and puts the old value back.
#pragma once

#include <cstdint>

// Saves the break-request flag and sets it; the saved value goes back on Restore, or at the
// end of the scope when Restore was not called (so an exception leaving the scope restores it
// too). Scopes nest: each restores exactly the value it found.
class BreakRequestScope {
 public:
  // Sets the flag to 1.
  BreakRequestScope();
  explicit BreakRequestScope(uint8_t value);
  ~BreakRequestScope();
  BreakRequestScope(const BreakRequestScope&) = delete;
  BreakRequestScope& operator=(const BreakRequestScope&) = delete;

  // Writes the saved value back; the end of the scope then changes nothing. Calling it again
  // writes the saved value again.
  void Restore();
  uint8_t Saved() const { return saved_; }

 private:
  uint8_t saved_;
  bool restored_ = false;
};
