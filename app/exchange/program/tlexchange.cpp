// tlexchange: the exchange program's window.
#include <QApplication>
#include <QDir>

#include "app/exchange/exchange_app.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  return RunExchangeApp(application);
}
