// StatResultPage: the results of one statistics calculation as a title, a subtitle (or the
// choice between the two forms of the linear model) and a scrolling two-column list of lines,
// each a label and a relation sign followed by a value, with OK. A modal dialog of its own
// (type 97), or embedded in a host window (type 98) that takes the frame and the lines.
#pragma once

#include <cstdint>
#include <string>

#include "numtext/decimal.h"
#include "ui/dialog.h"

class StatCalcParams;
class UiDecoratedWindow;
class UiDropDownList;
class UiTextButton;
class UiTextView;

// What an embedding window does with the page's frame and lines.
class StatResultHost {
 public:
  virtual ~StatResultHost() = default;
  virtual void ResultFrame(int x, int y, const char* title, const char* subtitle) = 0;
  virtual void ResultLine(const char* label, const char* text, bool first, int relation) = 0;
};

// The forms the Set Calculation dialog opens the page in.
enum class StatResultForm { kOneVariable, kTwoVariable, kRegression };

class StatResultPage : public Dialog {
 public:
  static constexpr uint8_t kModalType = 97;
  static constexpr uint8_t kEmbeddedType = 98;
  static constexpr uint16_t kOkId = 1002;
  static constexpr uint16_t kFormChoiceId = 509;
  static constexpr uint16_t kLabelColumnId = 601;
  static constexpr uint16_t kValueColumnId = 602;
  static constexpr int kLineHeight = 9;
  // Room for the longest page: one-variable statistics with 79 mode lines would overflow the
  // 1000 bytes a short result needs, so both columns take the toolkit's largest text.
  static constexpr uint16_t kColumnBytes = 61440;
  static constexpr int kValueCount = 18;
  // Relations of a line: the sign written before the value.
  enum Relation { kEqual = 0, kNotEqual = 1, kGreater = 2, kLess = 3, kTextOnly = 4 };

  // The modal page of a loaded calculation (ShowParams).
  StatResultPage(int x, int y, const StatCalcParams& params, bool destroyOnClose);
  // The pages of the Set Calculation dialog: values are the calculation's positions (16 for
  // two-variable statistics, else 14); kind only for the regression form. The one-variable
  // form shows its build error in the error box.
  StatResultPage(int x, int y, StatResultForm form, const DecimalNumber* values, int kind);
  // The base of the embedded form: no title, nothing shown yet, the shared form state reset.
  StatResultPage();
  ~StatResultPage() override;

  // Makes the page the embedded form (type 98): its frame and lines go to host.
  void SetHost(StatResultHost* host);

  // Dispatches on the calculation kind (Part tables); answers the build error.
  int ShowParams(int x, int y, const StatCalcParams& params, bool destroyOnClose);
  void BuildFrame(int x, int y, const char* title, const char* subtitle);
  void BuildFrameWithData(int x, int y, int titleMessage, bool byVariables);
  void AddLine(const char* label, const char* text, bool first, int relation);
  // A value as the pages show it (in width characters, the display format); false and the
  // empty text for an error value. text holds kNumTextDigitsSize bytes.
  static bool FormatValue(const DecimalNumber& number, char* text, int width = 9);
  // True when the number was printed (an error value prints as nothing).
  bool AddValueLine(const char* label, const DecimalNumber& number, bool first, int relation);
  // With a build error the page destroys itself unseen and answers 1167; otherwise the
  // dialog's modal loop.
  using UiWindow::RunModal;
  int RunModal();
  int16_t Message(UiMessage& message) override;

  // The pages of kinds 1 to 14.
  int ShowOneVar(int x, int y, const DecimalNumber* values);
  void ShowTwoVar(int x, int y, const DecimalNumber* values);
  void ShowRegression(int x, int y, const DecimalNumber* values, int kind);
  // Lines for a result variable holding a number or a list of at most 79 numbers: 0, 1 after a
  // break, 32 for another type.
  int AddModeLines(const char* label, uint16_t code, bool first, int relation);
  // The pages of the tests, intervals and analyses of variance (kinds 100 to 117 and 143), of
  // the densities and cumulative distributions (118 to 133, 140, 141) and of the inverse
  // distributions (134 to 139, 142; another kind shows the title of 139).
  void ShowTestPage(int x, int y, const StatCalcParams& params);
  void ShowDistribution(int x, int y, const StatCalcParams& params);
  void ShowInverseDistribution(int x, int y, const StatCalcParams& params, int kind);

  int BuildError() const { return buildError_; }
  const std::string& LabelText() const { return labelText_; }
  const std::string& ValueText() const { return valueText_; }
  UiTextView* LabelColumn() const { return labels_; }
  UiTextView* ValueColumn() const { return values_; }
  UiDropDownList* FormChoice() const { return formChoice_; }
  UiTextButton* TitleText() const { return titleText_; }
  UiTextButton* SubtitleText() const { return subtitleText_; }
  int LineCount() const { return lineCount_; }

 private:
  void ResetColumns();
  void SetValues(const DecimalNumber* values, int count);
  int ShowValuesOfKind(int x, int y, int kind);

  StatResultHost* host_ = nullptr;
  UiTextButton* titleText_ = nullptr;
  UiTextButton* subtitleText_ = nullptr;
  UiDropDownList* formChoice_ = nullptr;
  UiDecoratedWindow* body_ = nullptr;
  UiTextView* labels_ = nullptr;
  UiTextView* values_ = nullptr;
  UiObject* okButton_ = nullptr;
  std::string labelText_;
  std::string valueText_;
  int lineCount_ = 0;
  int buildError_ = 0;
  bool destroyOnClose_ = false;
  // The value block the page shows; the shared form state points here.
  DecimalNumber shown_[kValueCount] = {};
};
