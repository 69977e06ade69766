// The installer of Main and the small applications.
#include "apps/main/main_install.h"

#include "apps/main/layout_boxes.h"
#include "ui/field_panel.h"

void AppMainInstall() { FieldSetRowLayoutFactory(MakeFieldBoxRowLayout); }
