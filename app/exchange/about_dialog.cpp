// The About box, the hyperlink control and the files opened from beside the program.
#include "app/exchange/about_dialog.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QMouseEvent>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Shows the About box, opens web links and opens the license and manual files that lie in the
// program's folder. Web addresses and local files both end in one function pointer, g_opener, so
// replacing it with SetUrlOpener redirects them together. RunHelpCommand picks the path by command
// id: a modal dialog for About, OpenFileBesideProgram for the two files. The link control keeps
// hover and visited flags, turns them into a palette color, and has to be attached before its size
// and tooltip follow its URL.
constexpr const char* kMaker = "NORVA";
constexpr const char* kProduct = "Relay-Bridge RX-TL4";

// Texts of the string table these commands show.
const char* MessageText(int id) {
  // The results are string literals, so the returned pointer stays valid for the life of the
  // program and nobody frees it.
  switch (id) {
    case 148:
      return "Please make sure the license.rtf file from the original installation is in the same directory as "
             "this program.";
    case 149:
      return "Please make sure the RX-TL4 Manual from the original installation is in the same directory as this "
             "program.";
    case 61228:
      return "You can press the Search button in Acrobat to bring up the Search Interface.";
    default:
      return "";
  }
}

bool OpenWithDesktop(const QUrl& url) { return QDesktopServices::openUrl(url); }

// Holds a callable function at all times: it starts with the desktop's opener, and SetUrlOpener
// puts that back when given null. That is why the callers below use it without a check.
UrlOpener g_opener = OpenWithDesktop;

// Blocks until the user closes the box, so code after a call runs only once the message has been
// dismissed.
void ShowMessage(QWidget* parent, QMessageBox::Icon icon, const QString& text) {
  QMessageBox box(icon, QString::fromLatin1(kApplicationTitle), text, QMessageBox::Ok, parent);
  box.exec();
}

}  // namespace

// ---- HyperlinkCtrl

HyperlinkCtrl::HyperlinkCtrl(QWidget* parent) : QLabel(parent), hoverColor_(palette().color(QPalette::Highlight)) {
  // hoverColor_ was read from the palette once, in the initializer, before ApplyColor below begins
  // to overwrite the text color. The palette's highlight is not read again afterwards.
  setCursor(Qt::PointingHandCursor);
  setTextFormat(Qt::PlainText);
  SetUnderline(true);
  ApplyColor();
}

// Before Attach this only stores the URL; size and tooltip are left for Attach to set. The visible
// text is not changed here, so an attached control keeps its wording even when its target changes.
void HyperlinkCtrl::SetURL(const std::string& url) {
  url_ = url;
  if (!attached_) return;
  FitToText();
  setToolTip(QString::fromStdString(url_));
}

// The choice is kept in underline_ as well as in the font, so that Attach can apply it again if
// the font was replaced in between.
void HyperlinkCtrl::SetUnderline(bool underline) {
  underline_ = underline;
  QFont font = this->font();
  font.setUnderline(underline);
  setFont(font);
  update();
}

void HyperlinkCtrl::Attach() {
  if (attached_) return;
  attached_ = true;
  // The order matters: the URL borrows the text first, then the text borrows the URL. With only
  // one of them set, both end up equal; with both set, each keeps its own value.
  if (url_.empty()) url_ = text().toStdString();
  if (text().isEmpty()) setText(QString::fromStdString(url_));
  SetUnderline(underline_);
  FitToText();
  setToolTip(QString::fromStdString(url_));
}

QColor HyperlinkCtrl::TextColor() const {
  // Hovering wins over visited, so a visited link shows the highlight color under the pointer and
  // returns to the visited color when the pointer leaves.
  if (hovering_) return hoverColor_;
  return visited_ ? VisitedColor() : LinkColor();
}

// Must be called after each change of hovering_ or visited_, since the label paints from its
// palette and not from the flags.
void HyperlinkCtrl::ApplyColor() {
  QPalette colours = palette();
  colours.setColor(QPalette::WindowText, TextColor());
  setPalette(colours);
  update();
}

// Shrinks the control to its text, so that the pointer shape, hover and clicks apply to the words
// and not to the blank space around them. The alignment decides which part of the old area is
// kept.
void HyperlinkCtrl::FitToText() {
  if (!fitToText_) return;
  const QSize textSize = fontMetrics().size(Qt::TextSingleLine, text());
  QRect area = geometry();
  const Qt::Alignment align = alignment();
  if (align & Qt::AlignVCenter) {
    // Moving the top edge leaves the bottom where it was, so the height is set afterwards. For top
    // 10, height 40 and text height 16, the top becomes 10 + 12 = 22 and the height 16.
    area.setTop(area.top() + (area.height() - textSize.height()) / 2);
  }
  area.setHeight(textSize.height());
  if (align & Qt::AlignHCenter) {
    area.setLeft(area.left() + (area.width() - textSize.width()) / 2);
    area.setWidth(textSize.width());
  } else if (align & Qt::AlignRight) {
    // QRect::right() is left + width - 1, hence the + 1. With left 0, width 200 and text width 80,
    // right() is 199 and the new left is 120, which leaves a width of 80.
    area.setLeft(area.right() + 1 - textSize.width());
  } else {
    area.setWidth(textSize.width());
  }
  // In a layout the fixed size is what holds; alone, the geometry.
  setFixedSize(area.size());
  setGeometry(area);
}

// Show events come again each time the control reappears; Attach returns at once after the first.
void HyperlinkCtrl::showEvent(QShowEvent* event) {
  Attach();
  QLabel::showEvent(event);
}

void HyperlinkCtrl::enterEvent(QEnterEvent* event) {
  hovering_ = true;
  ApplyColor();
  // repaint() draws immediately, whereas the update() inside ApplyColor waits for the event loop.
  repaint();
  QLabel::enterEvent(event);
}

void HyperlinkCtrl::leaveEvent(QEvent* event) {
  hovering_ = false;
  ApplyColor();
  repaint();
  QLabel::leaveEvent(event);
}

void HyperlinkCtrl::mouseReleaseEvent(QMouseEvent* event) {
  QLabel::mouseReleaseEvent(event);
  // Releasing the button outside the control cancels the click. The position is in the control's
  // own coordinates, the same ones rect() uses.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) OnClicked();
}

void HyperlinkCtrl::OnClicked() {
  const int result = GotoURL(url_);
  // A link once followed stays visited; a failure does not undo that.
  if (result > 32) {
    visited_ = true;
    ApplyColor();
    return;
  }
  QApplication::beep();
  ShowMessage(window(), QMessageBox::Warning,
              QStringLiteral("Unable to open hyperlink:\n\n") + QString::fromStdString(HyperlinkErrorText(result)));
}

// ---- CAboutDlg

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent), link_(new HyperlinkCtrl(this)) {
  setWindowTitle(QStringLiteral("About %1 %2 (Linux Edition)").arg(QLatin1String(kMaker), QLatin1String(kProduct)));
  auto* icon = new QLabel(this);
  const QIcon programIcon = QApplication::windowIcon().isNull()
                                ? style()->standardIcon(QStyle::SP_ComputerIcon)
                                : QApplication::windowIcon();
  icon->setPixmap(programIcon.pixmap(32, 32));
  auto* texts = new QVBoxLayout;
  texts->addWidget(new QLabel(QStringLiteral("%1 %2 for Linux").arg(QLatin1String(kMaker), QLatin1String(kProduct)), this));
  texts->addWidget(new QLabel(QStringLiteral("Version 1.03"), this));
  texts->addWidget(new QLabel(QStringLiteral("Copyright (C) NORVA. All rights reserved."), this));
  texts->addWidget(new QLabel(QStringLiteral("Visit our education website at:"), this));
  link_->setText(QString::fromLatin1(kEducationWebAddress));
  // The control's text is the address it opens.
  link_->SetURL(link_->text().toStdString());
  link_->SetUnderline(true);
  // Attaching now, not at first show, fixes the link's size before the layout measures it.
  link_->Attach();
  texts->addWidget(link_);
  auto* top = new QHBoxLayout;
  top->addWidget(icon, 0, Qt::AlignTop);
  top->addLayout(texts);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(buttons);
  // Keeps the dialog at the size its contents ask for, so the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

// ---- opening

UrlOpener SetUrlOpener(UrlOpener opener) {
  const UrlOpener old = g_opener;
  g_opener = opener ? opener : OpenWithDesktop;
  return old;
}

bool OpenDesktopUrl(const QUrl& url) { return g_opener(url); }

int GotoURL(const std::string& url) {
  // The desktop chooses the program (the browser for web addresses); it reports only whether
  // one was found.
  return g_opener(QUrl(QString::fromStdString(url))) ? 33 : 31;
}

// A code without its own text is shown by number: 7 gives "Unknown Error (7) occurred."
std::string HyperlinkErrorText(int code) {
  switch (code) {
    case 0: return "The operating system is out\nof memory or resources.";
    case 2: return "The specified file was not found.";
    case 3: return "The specified path was not found.";
    case 5: return "The operating system denied\naccess to the specified file.";
    case 8: return "There was not enough memory to complete the operation.";
    case 11: return "The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image).";
    case 26: return "A sharing violation occurred. ";
    case 27: return "The filename association is\nincomplete or invalid.";
    case 28: return "The DDE transaction could not\nbe completed because the request timed out.";
    case 29: return "The DDE transaction failed.";
    case 30:
      return "The DDE transaction could not\nbe completed because other DDE transactions\nwere being processed.";
    case 31: return "There is no application associated\nwith the given filename extension.";
    case 32: return "The specified dynamic-link library was not found.";
    default: return "Unknown Error (" + std::to_string(code) + ") occurred.";
  }
}

// Uses the folder of the executable, not the working directory, and needs the application object
// to exist already.
std::string GetPathBesideProgram(const std::string& name) {
  return QCoreApplication::applicationDirPath().toStdString() + "/" + name;
}

void OpenFileBesideProgram(QWidget* parent, const std::string& name, int messageId) {
  QString path = QString::fromStdString(GetPathBesideProgram(name));
  if (!QFileInfo(path).isFile()) {
    // The messages name the files in other cases than the commands do ("license.rtf"): any
    // case will do, the exact name first.
    const QDir folder(QCoreApplication::applicationDirPath());
    // QDir name filters ignore case unless told otherwise, so "License.rtf" also finds
    // "LICENSE.RTF". The filter is a wildcard pattern, so a name holding *, ? or [ would match
    // more loosely. If several files match, the first in name order is taken.
    const QStringList found = folder.entryList({QString::fromStdString(name)}, QDir::Files, QDir::Name);
    if (!found.isEmpty()) path = folder.filePath(found.front());
  }
  // Tests again because path still holds the exact name when the search found nothing.
  if (!QFileInfo(path).isFile()) {
    ShowMessage(parent, QMessageBox::NoIcon, QString::fromLatin1(MessageText(messageId)));
    return;
  }
  g_opener(QUrl::fromLocalFile(path));
}

// True means the id was recognized, not that something opened: a missing license file still gives
// true.
bool RunHelpCommand(QWidget* parent, int command) {
  switch (command) {
    case kCommandAbout: {
      CAboutDlg dialog(parent);
      dialog.exec();
      return true;
    }
    case kCommandLicense:
      OpenFileBesideProgram(parent, "License.rtf", 148);
      return true;
    case kCommandManual:
      // The search hint is modal, so the manual is looked for and opened after the user closes it.
      ShowMessage(parent, QMessageBox::NoIcon, QString::fromLatin1(MessageText(61228)));
      OpenFileBesideProgram(parent, "RX-TL4_Manual.pdf", 149);
      return true;
    default:
      return false;
  }
}
