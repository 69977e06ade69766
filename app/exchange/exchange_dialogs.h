// The message and question dialogs of the exchange window, and the prompts they implement.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/model/exchange_prompts.h"
#include "numtext/hh_font.h"

class QCheckBox;
class QLineEdit;
class QProgressBar;
class QPushButton;

// The text of a message painted with the handheld glyphs, at their full height. A text that
// fits on one line is centred; a longer one wraps at kWrapWidth, at blanks and after slashes,
// and a word longer than a line (a path) anywhere; lines end at line breaks too. The widget
// asks for the size its lines take, so that a dialog around it shows every character. Keeps
// its text's glyphs in use in the library.
class HhTextLine : public QWidget {
 public:
  explicit HhTextLine(HhFontLibrary* glyphs, QWidget* parent = nullptr);
  ~HhTextLine() override;
  void SetText(const std::string& text);
  const std::string& Text() const { return text_; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  // The lines the text takes at a width, as drawn; the height of each.
  std::vector<std::string> Lines(int width) const;
  int LineHeight() const;
  // The widest a message grows before it wraps.
  static constexpr int kWrapWidth = 480;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int TextWidth(std::string_view text) const;
  HhFontLibrary* glyphs_;
  std::string text_;
};

// A modal message with OK (the error dialog) or the buttons of a question.
class MessageDialog : public QDialog {
 public:
  MessageDialog(QWidget* parent, HhFontLibrary* glyphs, const std::string& title, const std::string& text);
  // Sets the caption; shown at once while the dialog is open.
  void SetTitle(const std::string& title);
  HhTextLine* TextLine() const { return line_; }

 protected:
  HhTextLine* line_;
};

class ErrorDialog : public MessageDialog {
 public:
  ErrorDialog(QWidget* parent, HhFontLibrary* glyphs, const std::string& title, const std::string& text);
};

// The three conflict questions (overwrite 182, locked entry 185, reserved name 267). Exec gives
// the answer: 1 overwrite, 2 skip, 3 cancel (also the close box), 17 and 18 with "Apply to all".
class ConflictQuestion : public MessageDialog {
 public:
  ConflictQuestion(QWidget* parent, HhFontLibrary* glyphs, int dialogTemplate, const std::string& title,
                   const std::string& text);
  int Answer() const { return answer_; }
  QCheckBox* ApplyToAll() const { return applyToAll_; }

 private:
  void Finish(int answer);
  QCheckBox* applyToAll_;
  int answer_ = 3;
};

// The operation dialog: a text line, a progress bar and Cancel, as the link and the transfers
// see it. Cancel asks the operation to stop ("Cancelling operation"); the outermost operation
// scope ends the dialog.
class OperationDialog : public MessageDialog, public LinkOperationDialog {
 public:
  OperationDialog(QWidget* parent, HhFontLibrary* glyphs, const std::string& title, const std::string& text);
  void HideCancel();
  bool CancelRequested() const { return cancelRequested_; }
  QProgressBar* Progress() const { return progress_; }
  QPushButton* Cancel() const { return cancel_; }

  // Runs work modally: the work starts from a queued call once the dialog shows; the
  // outermost operation scope on the dialog ends it (a work that ends without one ends it as
  // cancelled). Answers kOperationOk or kOperationCancel.
  int RunModal(std::function<void(LinkOperationDialog*)> work);

  bool PumpPendingMessages() override;
  void ProgressStep() override;
  void ProgressSetRange(int low, int high) override;
  void ProgressSetStep(int step) override;
  void SetTitle(std::string_view title) override { MessageDialog::SetTitle(std::string(title)); }
  void SetText(std::string_view text, bool expandTokens) override;
  void End(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QProgressBar* progress_;
  QPushButton* cancel_;
  bool cancelRequested_ = false;
  int step_ = 1;
  bool ended_ = false;
  std::function<void(LinkOperationDialog*)> work_;
};

// A dialog with one edit field of Unicode text that gives back handheld text. The check runs
// on OK; while it fails the dialog stays open.
class NameDialog : public QDialog {
 public:
  NameDialog(QWidget* parent, const QString& title, const QString& label, const std::string& name, int maxLength,
             std::function<bool(const std::string&)> check);
  QLineEdit* Edit() const { return edit_; }
  // The edited text as handheld text.
  std::string Name() const;

 private:
  QLineEdit* edit_;
  std::function<bool(const std::string&)> check_;
};

// Dialog 245 "Handheld Assistant", the offer after a transfer into the Assistant folder: each
// button ends it with its answer (kAssistantStart, kAssistantAddMore); the close box counts as
// "Add More Data".
class AssistantOfferDialog : public QDialog {
 public:
  explicit AssistantOfferDialog(QWidget* parent = nullptr);
  QPushButton* StartButton() const { return start_; }
  QPushButton* AddMoreButton() const { return addMore_; }
  // The answer of the dialog after exec().
  int Answer() const { return result() == kAssistantStart ? kAssistantStart : kAssistantAddMore; }

 private:
  QPushButton* start_;
  QPushButton* addMore_;
};

// The prompts of the item model and the link, shown as the dialogs above over the window.
class QtExchangePrompts : public ExchangePrompts {
 public:
  QtExchangePrompts(QWidget* parent, HhFontLibrary* glyphs) : parent_(parent), glyphs_(glyphs) {}
  void ShowErrorText(std::string_view title, std::string_view text, bool expandTokens) override;
  int AskConflict(int dialogTemplate, std::string_view title, std::string_view text) override;
  int RunOperation(const std::function<void(LinkOperationDialog*)>& work) override;
  std::optional<std::string> AskName(const std::string& text, int maxLength,
                                     const std::function<bool(const std::string&)>& check) override;
  void CancelNameQuestion() override;
  void ShowInformation(std::string_view text) override;
  // Through the desktop's file manager service; without it the folder that holds the file
  // opens.
  void ShowProperties(const std::string& path) override;
  void LocateFile(const std::string& path) override;
  int OfferAssistant() override;

 private:
  QWidget* parent_;
  HhFontLibrary* glyphs_;
  QPointer<NameDialog> naming_;
};

// The folder limit error of new folders.
void ShowFolderLimitError(QWidget* parent, HhFontLibrary* glyphs);
