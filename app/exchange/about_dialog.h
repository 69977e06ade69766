// The Help menu's commands: the About box with its web link, the licence agreement and the
// manual, opened from beside the program.
#pragma once

#include <QColor>
#include <QDialog>
#include <QLabel>
#include <QUrl>
#include <string>

// The application's title, the caption of its message boxes.
inline constexpr const char* kApplicationTitle = "Relay-Bridge RX-TL4 (Linux Edition)";
// The web address of the About box's link.
inline constexpr const char* kEducationWebAddress = "https://education.norva.example/";

// Help command ids.
inline constexpr int kCommandAbout = 57664;
inline constexpr int kCommandLicense = 33097;
inline constexpr int kCommandManual = 33075;

// A static text that acts as a hyperlink: coloured by its state, underlined, fit to its text,
// a pointing hand over it and the URL as its tooltip; a click opens the URL.
class HyperlinkCtrl : public QLabel {
 public:
  explicit HyperlinkCtrl(QWidget* parent = nullptr);

  // Stores the URL; once attached, the control fits its text again and the tooltip shows it.
  void SetURL(const std::string& url);
  const std::string& URL() const { return url_; }
  void SetUnderline(bool underline);
  void SetFitToText(bool fit) { fitToText_ = fit; }
  // Makes the control a link, once: an empty URL takes the text, an empty text shows the URL.
  // Done when first shown, or earlier by the owner.
  void Attach();

  bool Hovering() const { return hovering_; }
  bool Visited() const { return visited_; }
  // The colour the text is painted in now.
  QColor TextColor() const;

  static QColor LinkColor() { return QColor(0, 0, 238); }
  static QColor VisitedColor() { return QColor(85, 26, 139); }

 protected:
  void showEvent(QShowEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void OnClicked();
  void FitToText();
  void ApplyColor();

  QColor hoverColor_;
  bool hovering_ = false;
  bool visited_ = false;
  bool underline_ = true;
  bool fitToText_ = true;
  bool attached_ = false;
  std::string url_;
};

// The About box: product, version, copyright and the education web address as a link.
class CAboutDlg : public QDialog {
 public:
  explicit CAboutDlg(QWidget* parent = nullptr);
  HyperlinkCtrl* Link() const { return link_; }

 private:
  HyperlinkCtrl* link_;
};

// What opens a URL: QDesktopServices::openUrl unless another opener was put in place (tests);
// answers the opener that was in place. Null restores the desktop's.
using UrlOpener = bool (*)(const QUrl& url);
UrlOpener SetUrlOpener(UrlOpener opener);
// Opens url through the opener in place; true when a program took it.
bool OpenDesktopUrl(const QUrl& url);

// Opens url with the desktop's program for it: a code above 32 when opened, else 31 (no
// program for it, the one failure the desktop reports).
int GotoURL(const std::string& url);
// The text that follows "Unable to open hyperlink:\n\n" for a failure code.
std::string HyperlinkErrorText(int code);

// The folder of the running program + "/" + name.
std::string GetPathBesideProgram(const std::string& name);
// Opens the file beside the program with the desktop's program for it, its name in any case;
// a missing file shows the message; other failures show nothing.
void OpenFileBesideProgram(QWidget* parent, const std::string& name, int messageId);

// The three Help commands (kCommandAbout, kCommandLicense, kCommandManual); false for other ids.
bool RunHelpCommand(QWidget* parent, int command);
