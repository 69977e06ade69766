// The start-up and end of the exchange program.
#pragma once

class QApplication;

// Builds the settings folders, keeps to one copy per user (a second copy asks the first to come
// forward and ends: 0), installs the handheld software and the host's hooks, shows the main
// frame and runs until it closes. Arguments are not read.
int RunExchangeApp(QApplication& application);
