// The communication commands of programs. There is no serial link: each
// handler checks its argument as the handheld does and then ends with 10
// "Communication Failure"; the 38k port commands keep the port flag. Each
// handler takes the interpreter's argument text pointer and returns a
// handheld error code (0 success).
#pragma once

#include <cstdint>

constexpr int kPrgErrCommunication = 10;  // "Communication Failure"

int PrgSend(const char** arguments);        // Send, Send38k
int PrgReceive(const char** arguments);     // Receive, Receive38k, GetVar38k
int PrgSendVar38k(const char** arguments);  // SendVar38k
int PrgOpenComPort38k(const char** arguments);
int PrgCloseComPort38k(const char** arguments);

// Closes the 38k port without a command (the start of a program run).
void PrgCloseComPort38kQuiet();
// 1 while a program has the 38k port open, else 0.
int PrgIsComPort38kOpen();
// The port flag byte itself, for the geometry application's accessor.
uint8_t* PrgComPort38kFlag();
