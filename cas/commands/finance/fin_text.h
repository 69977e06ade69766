// Text helpers of the financial commands.
#pragma once

// Turns every byte A-Z into a-z in place; other bytes stay. A null text is
// ignored.
void FinLowerCase(char* text);
