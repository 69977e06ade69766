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

#include "app/exchange/commands.h"
#include "app/exchange/glyph_text.h"

HhTextLine::HhTextLine(HhFontLibrary* glyphs, QWidget* parent) : QWidget(parent), glyphs_(glyphs) {
  setMinimumHeight(16);
}

HhTextLine::~HhTextLine() {
  if (glyphs_) glyphs_->RemoveUser(text_);
}

void HhTextLine::SetText(const std::string& text) {
  if (glyphs_) {
    glyphs_->RemoveUser(text_);
    glyphs_->AddUser(text);
    glyphs_->LoadUsedGlyphs();
  }
  text_ = text;
  updateGeometry();
  update();
}

QSize HhTextLine::sizeHint() const {
  const QSize text = HandheldTextSize(glyphs_, text_, fontMetrics());
  return QSize(std::min(text.width(), 480), std::max(text.height(), 16));
}

void HhTextLine::paintEvent(QPaintEvent*) {
  // Centred, but a text wider than the line starts at its left edge; the text sits on the line's
  // last 11 pixels.
  QPainter painter(this);
  const int width = HandheldTextSize(glyphs_, text_, fontMetrics()).width();
  const int left = std::max(0, this->width() / 2 - width / 2);
  PaintHandheldText(painter, glyphs_, text_, QRect(left, height() - 11, this->width() - left, 11),
                    palette().color(QPalette::WindowText));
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
  layout()->addWidget(buttons);
}

namespace {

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
    cancel_->setEnabled(false);
    line_->SetText("Cancelling operation");
    OperationCancelRequested = 1;
  });
}

void OperationDialog::HideCancel() { cancel_->hide(); }

int OperationDialog::RunModal(std::function<void(LinkOperationDialog*)> work) {
  work_ = std::move(work);
  ended_ = false;
  return exec() == kOperationOk ? kOperationOk : kOperationCancel;
}

void OperationDialog::End(int result) {
  ended_ = true;
  done(result);
}

void OperationDialog::showEvent(QShowEvent* event) {
  MessageDialog::showEvent(event);
  if (!work_) return;
  QMetaObject::invokeMethod(
      this,
      [this] {
        auto work = std::move(work_);
        work_ = nullptr;
        work(this);
        if (!ended_) End(kOperationCancel);
      },
      Qt::QueuedConnection);
}

bool OperationDialog::PumpPendingMessages() {
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  return !QCoreApplication::closingDown();
}

void OperationDialog::ProgressStep() { progress_->setValue(std::min(progress_->maximum(), progress_->value() + step_)); }

void OperationDialog::ProgressSetRange(int low, int high) { progress_->setRange(low, std::max(low, high)); }

void OperationDialog::ProgressSetStep(int step) {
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
  if (maxLength > 0) edit_->setMaxLength(std::min(maxLength, 32767));
  edit_->selectAll();
  layout->addWidget(edit_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, [this] {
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

std::string NameDialog::Name() const { return QStringToHandheld(edit_->text()); }

void QtExchangePrompts::ShowErrorText(std::string_view title, std::string_view text, bool) {
  ErrorDialog dialog(parent_, glyphs_, std::string(title), std::string(text));
  dialog.exec();
}

int QtExchangePrompts::AskConflict(int dialogTemplate, std::string_view title, std::string_view text) {
  ConflictQuestion question(parent_, glyphs_, dialogTemplate, std::string(title), std::string(text));
  question.exec();
  return question.Answer();
}

int QtExchangePrompts::RunOperation(const std::function<void(LinkOperationDialog*)>& work) {
  OperationDialog dialog(parent_, glyphs_, "", "");
  return dialog.RunModal(work);
}

std::optional<std::string> QtExchangePrompts::AskName(const std::string& text, int maxLength,
                                                      const std::function<bool(const std::string&)>& check) {
  NameDialog dialog(parent_, QStringLiteral("Rename"), QStringLiteral("Enter new name here:"), text, maxLength, check);
  naming_ = &dialog;
  const bool accepted = dialog.exec() == QDialog::Accepted;
  naming_ = nullptr;
  if (!accepted) return std::nullopt;
  return dialog.Name();
}

void QtExchangePrompts::CancelNameQuestion() {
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
  start_->setDefault(true);
  connect(start_, &QPushButton::clicked, this, [this] { done(kAssistantStart); });
  connect(addMore_, &QPushButton::clicked, this, [this] { done(kAssistantAddMore); });
}

void ShowFolderLimitError(QWidget* parent, HhFontLibrary* glyphs) {
  ErrorDialog dialog(parent, glyphs, "Error", "Invalid folder name or folder limit reached");
  dialog.exec();
}
