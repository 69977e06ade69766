// The parser's error state and the two hooks its driver and scanner call: a
// syntax error is recorded once, at the first one found, and the end of the
// scanner's input is final.
#pragma once

// Clears the recorded error (done by every parse before it starts).
void CasParseClearError();
// Records error 2 at the reader's consumed-character count, unless an error is
// already recorded: the first error found is the one reported.
void CasParseErrorHook();
// The same at a given position.
void CasParseErrorAt(int position);
// 1: no input follows the end of the text.
int CasScanAtEnd();
// The recorded error code (0 none) and its position.
int CasParseErrorCode();
int CasParseErrorPosition();
