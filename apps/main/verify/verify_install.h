// Verify's installer: the window class of number 230.
#pragma once

// Registers VerifyWindow as the class of window 230; idempotent.
void AppVerifyInstall();
