// The statistics application's globals, gathered in one place with a reset for tests.
#pragma once

#include "numtext/decimal.h"

class UiDropDownList;

struct StatAppGlobals {
  // The regression result page's shared choice of the linear form: linearFormKind is 0, or 3 or
  // 14 while a linear regression page shows its form choice; linearFormPos the page position it
  // is rebuilt at; linearFormValues the value block the page shows (null for none). Clearing
  // the results (StatCalc::ClearResults) resets the kind and the values.
  int linearFormKind = 0;
  int linearFormPos[2] = {0, 0};
  const DecimalNumber* linearFormValues = nullptr;
  // The choice control (id 509) of the page that shows the form choice; null for none.
  UiDropDownList* linearFormPopup = nullptr;
  // The rows of the list editor's grid that fit its height: one value shared by every grid,
  // set by the last grid arranged.
  int editorRowsThatFit = 0;
};

StatAppGlobals& StatAppState();
// Every global back to its start value.
void StatResetAppState();
