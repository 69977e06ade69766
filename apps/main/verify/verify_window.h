// Verify (window 230): a derivation written line by line. The first line is the reference;
// executing a line judges the lines in turn, each against the reference, through the
// engine, and marks each equivalent step or stops at the first that is not. The lines
// live in documents (variables of type 78) chosen through the document file dialog.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "math2d/nodes/math_node.h"
#include "ui/app_window.h"

class DataStream;
class IconDropButton;
class MathEditControl;
class MathEntryBox;
class UiIcon;

// One row of the window: a kind byte ('R' the plain row, ']' a judged row with its sign
// at the left), the line box that holds the row's math edit control, and the sign.
struct VerifyRow {
  uint8_t kind = 'R';
  MathEntryBox* box = nullptr;
  UiIcon* sign = nullptr;
};

// A document as stored: the verification mode and the rows' kinds and trees in order.
struct VerifyDocument {
  uint8_t mode = 1;
  std::vector<std::pair<uint8_t, NodeRef>> rows;
};

// The document stream behind its header ("Verify", "Data", version 1): version byte 3,
// mode, each row's kind and tree, 0. Reading answers 0, or 366 "Invalid Data Type" for a
// later version, a mode above 2, a row kind other than 'R' and ']' or a cut-short stream;
// a tree that does not read becomes a text of the engine's code 4. Nothing is kept of a
// document that fails.
int VerifyReadDocument(DataStream& in, VerifyDocument* out);
void VerifyWriteDocument(DataStream& out, const VerifyDocument& document);

// Removes every "select(" with its matching ")", leaving the argument.
std::string VerifyStripSelect(const std::string& text);

// One evaluation for Verify: refuses assignments (code 32), clears the skip-judge flag
// in judge mode 0, and runs the engine's guarded Verify entry; true with *out (the
// result text; empty in judge mode 0) or false with *code.
bool VerifyEvalCommand(const std::string& text, int* code, int judgeMode, int mode, int flag, std::string* out);
// The skip-judge flag: set when a tested line was a list, a matrix or held "with".
bool VerifySkipJudge();
// Puts the library's state back (the skip-judge flag) for tests.
void VerifyResetState();

class VerifyWindow : public AppWindow {
 public:
  static constexpr uint8_t kNumber = 230;
  static constexpr uint8_t kPlainRow = 'R';
  static constexpr uint8_t kJudgedRow = ']';
  static constexpr uint8_t kDocumentType = 78;
  static constexpr uint8_t kStoreVersion = 3;
  static constexpr int16_t kLineId = 2201;
  static constexpr uint16_t kSignId = 201;
  static constexpr uint16_t kCorrectSignId = 202;
  static constexpr int kLineLimit = 15360;
  static constexpr int kMsgNotFound = 370;
  static constexpr int kMsgInvalidDataType = 366;
  static constexpr uint32_t kCorrectSignMs = 500;
  // The keyboard page the window asks for when Main's window button opens it.
  static constexpr int kKeyboardPage = 0;

  // Loads the named document when a name is given; otherwise (or when it fails) starts
  // with an empty plain row and an empty judged row.
  VerifyWindow(AppFrame* frame, const char* folder, const char* name, const UiRect& rect);
  ~VerifyWindow() override;

  int16_t Message(UiMessage& message) override;
  void Resize(const UiRect& rect) override;
  void OnChildRemoving(UiObject* child) override;
  UiObject* CreateStatusLine() override;
  void SetupStatusLine(UiObject* statusLine) override;
  const UiMenuLongItem* MenuItems() const override;
  ToolBar* CreateToolBar() override;
  void DropBars() override;

  // 0, or the message number of the failure (370, 366); the rows stay as they were on
  // failure.
  int VerifyLoad(const char* folder, const char* name);
  // 1 on success, 0 when the stream failed.
  int VerifySave(const char* folder, const char* name);
  // The document the rows make.
  VerifyDocument Document() const;

  // The judging run from the row of field (command 2201).
  void JudgeRun(const UiObject* field);
  // Judges one row; true when the chain may go on.
  bool VerifyJudgeLine(VerifyRow* row, bool first);
  // The sign of a correct step centred over the rows for 500 ms of the system clock.
  void VerifyShowCorrect();

  // --- rows
  VerifyRow* AddRow(uint8_t kind, const NodeRef& expression);
  void DeleteRow(VerifyRow* row);
  void RemoveAllRows();
  // The empty rows and the reference cleared, mode 1, one empty plain row.
  void ClearAll();
  VerifyRow* CurrentRow();
  void SetCurrentRow(VerifyRow* row);
  VerifyRow* RowOfField(const UiObject* field);
  VerifyRow* NextRow(const VerifyRow* row);
  void Relayout();
  void UpdateStatusBar();

  static MathEditControl* FieldOf(const VerifyRow* row);
  static std::string RowText(const VerifyRow* row);
  // A row whose edit control is read-only holds text and is not judged.
  static bool IsTextRow(const VerifyRow* row);

  const std::vector<VerifyRow*>& Rows() const { return rows_; }
  const std::string& Reference() const { return reference_; }
  uint8_t Mode() const { return mode_; }
  void SetMode(uint8_t mode);
  uint8_t Option() const { return option_; }
  void SetOption(uint8_t option);
  bool Loaded() const { return loaded_; }
  const std::string& Folder() const { return folder_; }
  const std::string& Name() const { return name_; }
  // The status bar's text ("Eq:" and the reference, or "Math Expression").
  std::string StatusText() const;

 private:
  void ShowRowText(VerifyRow* row, const std::string& text);
  void PrepareRun(VerifyRow** start);
  void DocumentCommand(uint16_t command);
  void DeleteCurrent();
  void Redisplay();
  UiRect NewRowRect() const;

  std::vector<VerifyRow*> rows_;
  std::string reference_;
  std::string folder_;
  std::string name_;
  uint8_t mode_ = 1;
  uint8_t option_ = 0;
  bool loaded_ = false;
  bool destroying_ = false;
  IconDropButton* modeButton_ = nullptr;
  IconDropButton* optionButton_ = nullptr;
};

// The maker of window 230 for the window-class registry: empty folder and name.
AppWindow* VerifyWindowMaker(const UiRect& rect, AppFrame* frame, int32_t mode, AppWindow* active);
