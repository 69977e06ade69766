// The "View Window" dialog of the differential-equation graph: the view and
// solution settings of a graph object on the pages "Window" and "Solutions",
// edited on a copy (DiffEqSettingsRecord) that OK applies.
#pragma once

#include <cstdint>

#include "apps/diffeq/diffeq_graph_object.h"
#include "ui/field_panel.h"
#include "ui/ui_notebook.h"

class DiffEqDocument;
class DiffEqViewWindowDialog;
class IntegerField;
class NumberField;
class UiDropDownList;

// The notebook of the two pages: message 53 to it checks every control of
// every page, and the first refusal shows its page with the control focused.
class DiffEqPageNotebook : public UiNotebook {
 public:
  static constexpr uint16_t kId = 1;

  explicit DiffEqPageNotebook(const UiRect& rect);
  int16_t Message(UiMessage& message) override;
};

// A page: its controls' selection signals go to the dialog.
class DiffEqSettingsPage : public FieldPanel {
 public:
  DiffEqSettingsPage(const UiRect& rect, DiffEqViewWindowDialog* dialog);
  int16_t Message(UiMessage& message) override;

 private:
  DiffEqViewWindowDialog* dialog_;
};

class DiffEqViewWindowDialog : public FieldDialog {
 public:
  static constexpr uint16_t kTitle = 155;
  static constexpr uint16_t kOkId = 1002;
  static constexpr uint16_t kCancelId = 1003;
  static constexpr uint16_t kDefaultId = 1034;
  // Control ids of the Solutions page whose new selection rebuilds it.
  static constexpr uint16_t kDirectionId = 6;
  static constexpr uint16_t kIndependentId = 7;
  static constexpr uint16_t kHorizontalId = 11;
  static constexpr uint16_t kVerticalId = 12;
  // Errors of the dialog's own checks.
  static constexpr int16_t kOrderError = 407;
  static constexpr int16_t kInitialError = 2134;
  static constexpr int16_t kRatioError = 359;

  DiffEqViewWindowDialog(DiffEqGraphObject* graph, int32_t page);

  int16_t Message(UiMessage& message) override;
  void BuildFields();
  void CollectFields();
  // The checks between the fields (each control passed its own): 0, or the
  // message shown.
  int16_t Validate();
  UiObject* FocusField() const;
  void ResetToDefault();

  const DiffEqSettingsRecord& Settings() const { return settings_; }
  DiffEqPageNotebook* Notebook() const { return notebook_; }
  int32_t Page() const { return page_; }
  NumberField* XMin() const { return xmin_; }
  NumberField* XMax() const { return xmax_; }
  NumberField* YMin() const { return ymin_; }
  NumberField* YMax() const { return ymax_; }
  IntegerField* Steps() const { return steps_; }
  UiDropDownList* FieldStyle() const { return fieldStyle_; }
  UiDropDownList* Direction() const { return direction_; }
  NumberField* Initial() const { return initial_; }
  NumberField* Minimum() const { return minimum_; }
  NumberField* Maximum() const { return maximum_; }

 private:
  class Check : public FieldValidator {
   public:
    Check(DiffEqViewWindowDialog* dialog, UiObject* window) : FieldValidator(window), dialog_(dialog) {}
    int16_t ValidateAll() override;

   private:
    DiffEqViewWindowDialog* dialog_;
  };

  void BuildWindowPage(FieldPanel* page);
  void BuildSolutionsPage(FieldPanel* page);
  void Rebuild();

  DiffEqSettingsRecord settings_;
  DiffEqGraphObject* graph_;
  int32_t page_ = 0;
  Check check_;
  DiffEqPageNotebook* notebook_ = nullptr;
  NumberField* xmin_ = nullptr;
  NumberField* xmax_ = nullptr;
  NumberField* ymin_ = nullptr;
  NumberField* ymax_ = nullptr;
  IntegerField* steps_ = nullptr;
  UiDropDownList* fieldStyle_ = nullptr;
  UiDropDownList* direction_ = nullptr;
  UiObject* independent_ = nullptr;
  NumberField* initial_ = nullptr;
  NumberField* minimum_ = nullptr;
  NumberField* maximum_ = nullptr;
  UiObject* horizontal_ = nullptr;
  UiObject* vertical_ = nullptr;
};

// Runs the dialog on the document's graph object, page in and out; OK
// applies the settings and broadcasts 1905. True when it ended with OK.
bool DiffEqRunViewWindow(DiffEqDocument* document, int32_t* page);
