// Installs the store's services that numtext reaches through its hooks
// (program text conversion, communication commands, number text, random
// numbers).
#pragma once

// Installs them; the start-up and the tests that use them call it.
void McsInstallNumtextServices();
