// Message and question dialogs over handheld text.
#include "app/exchange/exchange_dialogs.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QMessageBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/exchange/commands.h"
#include "app/exchange/glyph_text.h"

// Shows handheld text in Qt dialogs. HhTextLine measures, wraps and paints the text through the
// glyph library; MessageDialog holds one such line, and the error, conflict and operation dialogs
// add their controls to its layout. QtExchangePrompts makes a dialog for each question, runs it
// modally and turns the outcome into the caller's answer. An operation runs on the dialog's own
// thread, inside its event loop, so a click on Cancel arrives only when the work pumps messages.
HhTextLine::HhTextLine(HhFontLibrary* glyphs, QWidget* parent) : QWidget(parent), glyphs_(glyphs) {
  setMinimumHeight(16);
}

HhTextLine::~HhTextLine() {
  // Gives back the use that the last SetText registered; text_ still holds exactly the string that
  // was added.
  if (glyphs_) glyphs_->RemoveUser(text_);
}

void HhTextLine::SetText(const std::string& text) {
  if (glyphs_) {
    // The old text must be released before text_ is overwritten, or its glyphs would stay in use
    // under a string nobody remembers.
    glyphs_->RemoveUser(text_);
    glyphs_->AddUser(text);
    glyphs_->LoadUsedGlyphs();
  }
  text_ = text;
  // The size hint depends on the text, so the layout has to ask again; by now the new glyphs are
  // loaded and text_ is set, which the measuring needs.
  updateGeometry();
  update();
}

int HhTextLine::TextWidth(std::string_view text) const {
  return HandheldTextSize(glyphs_, std::string(text), fontMetrics()).width();
}

int HhTextLine::LineHeight() const {
  // The tallest glyph of the text, never less than the 11 pixels a line always had.
  return std::max(HandheldTextSize(glyphs_, text_.empty() ? std::string(" ") : text_, fontMetrics()).height(), 11);
}

std::vector<std::string> HhTextLine::Lines(int width) const {
  width = std::max(width, 1);
  std::vector<std::string> lines;
  size_t start = 0;
  // The comparison includes the end so that an empty text still passes once and gives one empty
  // line.
  while (start <= text_.size()) {
    size_t end = text_.find('\n', start);
    if (end == std::string::npos) end = text_.size();
    const std::string_view paragraph(text_.data() + start, end - start);
    // Greedy: each line takes characters while they fit; past that it ends at its last blank
    // or slash, or, without one, before the character that did not fit.
    size_t from = 0;
    // The second condition admits an empty paragraph, which adds its empty line and then leaves
    // through the break below, as from can't advance.
    while (from < paragraph.size() || (from == 0 && paragraph.empty())) {
      size_t at = from;
      size_t breakAt = std::string_view::npos;  // where the next line may start
      int used = 0;
      while (at < paragraph.size()) {
        const unsigned char byte = static_cast<unsigned char>(paragraph[at]);
        // A byte from 0x80 to 0xFE and the byte after it form one character and must not be split
        // between lines; such a byte at the very end of the paragraph counts alone.
        const size_t size = (byte >= 0x80 && byte <= 0xFE && at + 1 < paragraph.size()) ? 2 : 1;
        const int wide = TextWidth(paragraph.substr(at, size));
        // The first character is taken even when it is wider than the line. Without that test from
        // would never advance and the loop would not end.
        if (used + wide > width && at > from) break;
        used += wide;
        at += size;
        // The break lies after the blank or slash, so a slash stays at the end of its line.
        if (byte == ' ' || byte == '/') breakAt = at;
      }
      size_t next = at;
      // With characters 10 wide and a width of 50, "aa bbb" stops at 5 with breakAt 3: the line
      // becomes "aa" and the next starts at "bbb". When the rest of the paragraph fits, the break
      // is ignored.
      if (at < paragraph.size() && breakAt != std::string_view::npos && breakAt > from) next = breakAt;
      std::string line(paragraph.substr(from, next - from));
      while (!line.empty() && line.back() == ' ') line.pop_back();
      lines.push_back(line);
      from = next;
      while (from < paragraph.size() && paragraph[from] == ' ') ++from;  // blanks that ended a line
      if (paragraph.empty()) break;
    }
    // Skips the line break. After the last paragraph end is the text's size, so start passes it
    // and the loop ends.
    start = end + 1;
  }
  // A line break that ends the text makes no empty line.
  while (lines.size() > 1 && lines.back().empty()) lines.pop_back();
  return lines;
}

int HhTextLine::heightForWidth(int width) const {
  // The floor of 16 matches the minimum height set in the constructor.
  return std::max(static_cast<int>(Lines(width).size()) * LineHeight(), 16);
}

QSize HhTextLine::sizeHint() const {
  int widest = 0;
  // Measures the wrapped lines instead of taking kWrapWidth, so a short message keeps its dialog
  // narrow.
  for (const std::string& line : Lines(kWrapWidth)) widest = std::max(widest, TextWidth(line));
  return QSize(widest, heightForWidth(kWrapWidth));
}

void HhTextLine::paintEvent(QPaintEvent*) {
  // One line is centred, as it always was; wrapped lines start at the left edge. The lines sit
  // at the bottom of the widget, each as tall as its tallest glyph.
  QPainter painter(this);
  // Wraps again at the width the widget really has, which may differ from the one its size hint
  // assumed.
  const std::vector<std::string> lines = Lines(width());
  const int lineHeight = LineHeight();
  // Two lines of 11 in a height of 40 start at 18; when the lines need more than the height, they
  // start at 0 and the last ones are cut off.
  int top = std::max(0, height() - static_cast<int>(lines.size()) * lineHeight);
  for (const std::string& line : lines) {
    const int wide = TextWidth(line);
    // A text 60 wide in a width of 200 starts at 100 - 30 = 70; one wider than the widget starts
    // at 0.
    const int left = lines.size() == 1 ? std::max(0, width() / 2 - wide / 2) : 0;
    PaintHandheldText(painter, glyphs_, line, QRect(left, top, width() - left, lineHeight),
                      palette().color(QPalette::WindowText));
    top += lineHeight;
  }
}

MessageDialog::MessageDialog(QWidget* parent, HhFontLibrary* glyphs, const std::string& title,
                             const std::string& text)
    : QDialog(parent), line_(new HhTextLine(glyphs, this)) {
  setModal(true);
  SetTitle(title);
  line_->SetText(text);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(line_);
}

void MessageDialog::SetTitle(const std::string& title) { setWindowTitle(HandheldToQString(title)); }

ErrorDialog::ErrorDialog(QWidget* parent, HhFontLibrary* glyphs, const std::string& title, const std::string& text)
    : MessageDialog(parent, glyphs, title, text) {
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  // The base constructor has already made the layout with the text in it, so the buttons land
  // below the text.
  layout()->addWidget(buttons);
}

namespace {

// Used only when the caller gives no title; any template other than the first two counts as the
// reserved name question.
const char* TemplateTitle(int dialogTemplate) {
  switch (dialogTemplate) {
    case kDialogOverwrite: return "Overwrite file?";
    case kDialogLocked: return "Locked File";
    default: return "Reserved Name";
  }
}

}  // namespace

ConflictQuestion::ConflictQuestion(QWidget* parent, HhFontLibrary* glyphs, int dialogTemplate,
                                   const std::string& title, const std::string& text)
    : MessageDialog(parent, glyphs, title.empty() ? TemplateTitle(dialogTemplate) : title, text),
      applyToAll_(new QCheckBox(QStringLiteral("&Apply to all"), this)) {
  auto* buttons = new QDialogButtonBox(this);
  // Only this template can give answer 1 or 17; the others offer just Skip and Cancel.
  if (dialogTemplate == kDialogOverwrite) {
    auto* overwrite = buttons->addButton(QStringLiteral("&Overwrite"), QDialogButtonBox::AcceptRole);
    overwrite->setObjectName(QStringLiteral("overwrite"));
    connect(overwrite, &QPushButton::clicked, this, [this] { Finish(1); });
  }
  auto* skip = buttons->addButton(QStringLiteral("&Skip"), QDialogButtonBox::ActionRole);
  skip->setObjectName(QStringLiteral("skip"));
  connect(skip, &QPushButton::clicked, this, [this] { Finish(2); });
  auto* cancel = buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
  cancel->setObjectName(QStringLiteral("cancel"));
  connect(cancel, &QPushButton::clicked, this, [this] { Finish(3); });
  layout()->addWidget(applyToAll_);
  layout()->addWidget(buttons);
}

void ConflictQuestion::Finish(int answer) {
  // "Apply to all" turns overwrite and skip into their remembered forms (17, 18); cancel stays.
  answer_ = (answer != 3 && applyToAll_->isChecked()) ? answer + 16 : answer;
  // Skip with the box ticked ends with 2 + 16 = 18. Closing the dialog doesn't come through here,
  // so answer_ keeps its initial 3.
  done(answer_);
}

OperationDialog::OperationDialog(QWidget* parent, HhFontLibrary* glyphs, const std::string& title,
                                 const std::string& text)
    : MessageDialog(parent, glyphs, title, text),
      progress_(new QProgressBar(this)),
      cancel_(new QPushButton(QStringLiteral("Cancel"), this)) {
  progress_->setRange(0, 100);
  progress_->setValue(0);
  layout()->addWidget(progress_);
  layout()->addWidget(cancel_);
  connect(cancel_, &QPushButton::clicked, this, [this] {
    // The dialog stays: the operation sees the request and ends it.
    cancelRequested_ = true;
    // One request is enough, and nothing in this class enables the button again.
    cancel_->setEnabled(false);
    line_->SetText("Cancelling operation");
    // Raises a flag outside the dialog for the running work to find; the click itself neither
    // stops the work nor closes the dialog.
    OperationCancelRequested = 1;
  });
}

void OperationDialog::HideCancel() { cancel_->hide(); }

int OperationDialog::RunModal(std::function<void(LinkOperationDialog*)> work) {
  work_ = std::move(work);
  // Cleared for each run, so that an earlier End doesn't hide a work that finishes without one.
  ended_ = false;
  return exec() == kOperationOk ? kOperationOk : kOperationCancel;
}

void OperationDialog::End(int result) {
  // Set before done, so the queued call in showEvent sees that the work has ended the dialog and
  // keeps its result.
  ended_ = true;
  done(result);
}

void OperationDialog::showEvent(QShowEvent* event) {
  MessageDialog::showEvent(event);
  // Work is present only between RunModal and the start of the queued call; a later show event
  // finds none and starts nothing.
  if (!work_) return;
  // Queued, because a direct call would run the whole work inside the show event, before exec has
  // entered its event loop.
  QMetaObject::invokeMethod(
      this,
      [this] {
        // Moved to a local so that the member is empty while the work runs. The explicit null is
        // needed because a moved-from std::function has no specified state.
        auto work = std::move(work_);
        work_ = nullptr;
        work(this);
        // Without this, exec would go on waiting after a work that never called End.
        if (!ended_) End(kOperationCancel);
      },
      Qt::QueuedConnection);
}

bool OperationDialog::PumpPendingMessages() {
  // Repaints of the bar and text and clicks on Cancel are handled here, in the middle of the work.
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  return !QCoreApplication::closingDown();
}

// Stops at the maximum: with a range up to 100, a step of 10 from 95 gives 100.
void OperationDialog::ProgressStep() { progress_->setValue(std::min(progress_->maximum(), progress_->value() + step_)); }

void OperationDialog::ProgressSetRange(int low, int high) { progress_->setRange(low, std::max(low, high)); }

void OperationDialog::ProgressSetStep(int step) {
  // Starts the bar again from the current minimum, so a new range belongs before the new step.
  progress_->setValue(progress_->minimum());
  step_ = step;
}

void OperationDialog::SetText(std::string_view text, bool) { line_->SetText(std::string(text)); }

NameDialog::NameDialog(QWidget* parent, const QString& title, const QString& label, const std::string& name,
                       int maxLength, std::function<bool(const std::string&)> check)
    : QDialog(parent), edit_(new QLineEdit(this)), check_(std::move(check)) {
  setModal(true);
  setWindowTitle(title);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(label, this));
  edit_->setText(HandheldToQString(name));
  // Zero or less leaves the field's own limit. The limit counts the field's Unicode units, not
  // handheld bytes, and cuts a longer initial name.
  if (maxLength > 0) edit_->setMaxLength(std::min(maxLength, 32767));
  // Comes after the limit, since cutting the text would drop the selection.
  edit_->selectAll();
  layout->addWidget(edit_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, [this] {
    // An empty check accepts every name; calling an empty std::function would throw.
    if (!check_ || check_(Name())) {
      accept();
    } else {
      edit_->setFocus();
    }
  });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  edit_->setFocus();
}

// Converts afresh on each call, so the check sees the same handheld text that AskName returns
// after OK.
std::string NameDialog::Name() const { return QStringToHandheld(edit_->text()); }

void QtExchangePrompts::ShowErrorText(std::string_view title, std::string_view text, bool) {
  ErrorDialog dialog(parent_, glyphs_, std::string(title), std::string(text));
  dialog.exec();
}

int QtExchangePrompts::AskConflict(int dialogTemplate, std::string_view title, std::string_view text) {
  ConflictQuestion question(parent_, glyphs_, dialogTemplate, std::string(title), std::string(text));
  question.exec();
  // Reads the stored answer, not the result of exec, which would be QDialog::Rejected instead of 3
  // after the close box.
  return question.Answer();
}

int QtExchangePrompts::RunOperation(const std::function<void(LinkOperationDialog*)>& work) {
  // Title and text start empty; the work can set both through the LinkOperationDialog interface.
  OperationDialog dialog(parent_, glyphs_, "", "");
  return dialog.RunModal(work);
}

std::optional<std::string> QtExchangePrompts::AskName(const std::string& text, int maxLength,
                                                      const std::function<bool(const std::string&)>& check) {
  NameDialog dialog(parent_, QStringLiteral("Rename"), QStringLiteral("Enter new name here:"), text, maxLength, check);
  // Set only while the dialog runs, so that code reached from its event loop can end it through
  // CancelNameQuestion.
  naming_ = &dialog;
  const bool accepted = dialog.exec() == QDialog::Accepted;
  naming_ = nullptr;
  if (!accepted) return std::nullopt;
  return dialog.Name();
}

void QtExchangePrompts::CancelNameQuestion() {
  // Does nothing when no name is being asked; otherwise AskName returns no name, as after Cancel.
  if (naming_) naming_->reject();
}

void QtExchangePrompts::ShowInformation(std::string_view text) {
  QMessageBox::information(parent_, QStringLiteral("Information"), HandheldToQString(std::string(text)));
}

void QtExchangePrompts::ShowProperties(const std::string& path) {
  if (!path.empty()) ExchangeShowProperties(path);
}

void QtExchangePrompts::LocateFile(const std::string& path) {
  if (!path.empty()) ExchangeLocateItem(path);
}

int QtExchangePrompts::OfferAssistant() {
  AssistantOfferDialog dialog(parent_);
  dialog.exec();
  return dialog.Answer();
}

AssistantOfferDialog::AssistantOfferDialog(QWidget* parent)
    : QDialog(parent),
      start_(new QPushButton(QStringLiteral("&Start Assistant"), this)),
      addMore_(new QPushButton(QStringLiteral("&Add More Data"), this)) {
  setWindowTitle(QStringLiteral("Handheld Assistant"));
  auto* layout = new QVBoxLayout(this);
  auto* heading = new QLabel(QStringLiteral("Welcome to the Handheld Assistant"), this);
  QFont bold = heading->font();
  bold.setBold(true);
  heading->setFont(bold);
  layout->addWidget(heading);
  for (const QString& line :
       {QStringLiteral("You have added something to the Handheld Assistant.  Once started, the Handheld Assistant "
                       "will automatically send anything it contains to each Tallybox as it is connected.\n\n"
                       "Do you wish to Start the Handheld Assistant now or Add More Data?"),
        QStringLiteral("(Note:  If you choose Add More Data, you can start the Handheld Assistant later using the "
                       "Handheld Assistant menu.)")}) {
    auto* label = new QLabel(line, this);
    label->setWordWrap(true);
    layout->addWidget(label);
  }
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(start_);
  buttons->addWidget(addMore_);
  layout->addLayout(buttons);
  // Enter starts the Assistant unless the focus is on the other button.
  start_->setDefault(true);
  // The done code becomes the dialog's result, which Answer compares with kAssistantStart.
  connect(start_, &QPushButton::clicked, this, [this] { done(kAssistantStart); });
  connect(addMore_, &QPushButton::clicked, this, [this] { done(kAssistantAddMore); });
}

void ShowFolderLimitError(QWidget* parent, HhFontLibrary* glyphs) {
  ErrorDialog dialog(parent, glyphs, "Error", "Invalid folder name or folder limit reached");
  dialog.exec();
}
