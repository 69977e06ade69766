// The counted text output: the bounded writer through which numbers, printed
// trees and error texts reach the engine's 15360-byte text buffers.
#pragma once

// Size of every text buffer the engine writes through the counted output.
constexpr int kCasTextBufferSize = 15360;

// Appends text at dst byte by byte; returns the position of the new
// terminator. One count covers everything written since it was last set:
// before each byte, when the count is above 15358, the output is terminated at
// dst and 4 is raised, so at most 15359 bytes ever reach a buffer. A null text
// appends nothing (dst is still terminated). dst must have room for what the
// count still allows, plus the terminator.
char* CasOutAppend(char* dst, const char* text);
// The same for one byte followed by a terminator; returns the position after the byte.
char* CasOutAppendChar(char* dst, char c);

// The bytes written since the count was last set.
int CasOutCount();
void CasSetOutCount(int n);

// Buffer size of the engine's texts (15360).
inline int CasTextBufferSize() { return kCasTextBufferSize; }
