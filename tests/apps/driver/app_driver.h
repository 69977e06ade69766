// The applications' test driver: starts the window system headless (a screen on no host)
// over a freshly formatted memory with the default set-up flags, a reset engine and every
// hook of the handheld software installed, builds a frame, and runs scripts of steps and
// checks from a table.
//
// A script is a text of rows, one step a row, its cells separated by tabs; empty rows and
// rows starting with "#" are skipped. In every cell "\xHH" stands for the byte HH and "\t"
// for a tab. Steps:
//   open    N            AppOpenWindow (N: a window number or a menu command), with focus;
//                        a modal dialog it runs takes the rows that follow as its input
//                        until it ends (a script that ends first fails)
//   key     K            a key message: a code, or EXE 13, ESC 27, BS 8, DEL 600, UP 606,
//                        DOWN 607, LEFT 608, RIGHT 609
//   type    TEXT         one key message per handheld character: UTF-8 text (a character
//                        off ASCII through the handheld Unicode mapping) or "\xHH" bytes
//                        (a lead byte 0x80-0xFE and the next byte make one 16-bit code)
//   pen     X,Y          a tap at a screen point; X0,Y0-X1,Y1 a drag
//   press   N ID         a tap at the centre of the control with ID in the window of number
//                        N (0: the object in front of all, a dialog)
//   tap     N ID [ITEM]  like press, but the modal dialog in front is searched first (N is
//                        then ignored); with ITEM, the control (a drop-down list) is tapped
//                        open and then its item of id ITEM is tapped
//   menu    C            the active window's menu bar and then its item of command C tapped
//                        (an item of a submenu: each menu on the way opened, the item chosen
//                        as EXE chooses it, the menus closed)
//   cmd     C            the menu command C (message C * 16 + 136, data C) to the active window
//                        (inside a modal dialog: to the dialog)
//   list    F\NAME V,.. a list of reals written (replacing any variable of that name)
//   setup   N V          set-up flag N set to V
//   equation F\NAME TEXT  a text variable (type 5) holding TEXT in token form
//   drop    X,Y TEXT     TEXT offered as another application's drag and let go at X,Y
//   program F\NAME BODY [PARAMS]  a program stored as the program editor stores it (BODY:
//                        its lines separated by "\x0D")
//   refs    FILE         the reference table (rows "name<TAB>value") of the scripts' folder
//   ref     SOURCE NAME  a number compared with the table's value NAME rounded to 9
//                        significant digits: SOURCE "var:F\NAME" a variable, or
//                        "text:N:ID[:LINE]" a control's text (its line LINE, from 0; a
//                        leading relation sign is skipped)
//   picture NAME         the screen written as NAME.png beside the failures' pictures
//   answer  B            the button the next message box returns (1002 when none is given)
//   textmode on|off      the active graph window's status bar into or out of its text mode
//   pointer X,Y          that bar shows the coordinates of the pen point X,Y (screen) as the
//                        graph window's pointer handling has it do
// Checks:
//   box     TITLE|TEXT   the last message box shown since the last box check ("none": none)
//   text    N ID TEXT    the text of the control with ID in the window of number N (0: the
//                        front-most window that has one, a dialog): a text holder or text field
//   status  ID TEXT      the text of the active window's status field ID
//   var     F\NAME WHAT  WHAT: "absent", "type T" (and "bytes HH..." for the data), or
//                        "= VALUE" (the value as the engine prints it)
//   screen  L,T,R,B TEXT some text drawn since the last step, starting inside the rectangle,
//                        contains TEXT
//   pixels  L,T,R,B ROWS the rectangle's pixels, rows of '.' and 'X' separated by '/'
// A failing row reports the script, the row's line, the step, what was expected and what was
// found, and writes a PNG of the screen beside the test's output.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class AppFrame;
class LcdScreen;
class UiObject;
struct UiRect;

class AppDriver {
 public:
  AppDriver();
  ~AppDriver();
  AppDriver(const AppDriver&) = delete;
  AppDriver& operator=(const AppDriver&) = delete;

  // Everything a script starts from; false with *failure when the window system would not
  // start.
  bool Start(std::string* failure);
  // Stops the window system and puts every global back.
  void Stop();

  // Runs a script file; false with the first failure's report.
  bool RunFile(const std::string& path, std::string* failure);
  // Runs a script given as text, named name in reports.
  bool Run(const std::string& name, const std::string& script, std::string* failure);

  AppFrame* Frame() const { return frame_; }
  // Dispatches what the window system has queued (bounded, so a window that keeps posting
  // cannot hang a test).
  static void DrainQueue();
  // A message handed to target at once, then the queue drained.
  static void SendAndDrain(UiObject* target, uint16_t type, uint16_t data = 0);
  // Where failing rows write their PNGs ("" the working folder).
  void SetPictureFolder(const std::string& folder) { pictureFolder_ = folder; }
  // The PNGs written so far.
  const std::vector<std::string>& Pictures() const { return pictures_; }

 private:
  struct Row {
    int line = 0;
    std::string text;
    std::vector<std::string> cells;
  };
  // One row: false with what was expected and what was found.
  bool Step(const Row& row, std::string* expected, std::string* found);
  // Step, remembering the first failure.
  void RunRow(const Row& row);
  void Settle();
  // The idle pump while a modal dialog runs: one row of the script.
  static void Pump();
  static AppDriver* pumping_;

  // The control ID of window N, or of the modal dialog in front when one is open.
  UiObject* FindControl(int number, int id, bool dialogFirst) const;
  // The control ID of the first window in front of the frame that holds one (a dialog behind
  // the soft keyboard's panel included), else of the frame.
  UiObject* FrontControl(int id) const;
  bool TapControl(UiObject* control);
  // A press and a release at the rectangle's centre, each handled before the next.
  void TapAt(const UiRect& r);

  std::vector<Row> rows_;
  std::vector<std::pair<std::string, std::string>> references_;
  std::string scriptFolder_;
  size_t next_ = 0;
  int pumpDepth_ = 0;
  int failedLine_ = 0;
  std::string failedText_;
  std::string failureScreen_;

  LcdScreen* screen_ = nullptr;
  AppFrame* frame_ = nullptr;
  std::string pictureFolder_;
  std::vector<std::string> pictures_;
  bool started_ = false;
};

// Decodes the escapes "\xHH" and "\t" of a cell.
std::string AppDriverUnescape(const std::string& cell);
// The handheld character codes of a text as typed: UTF-8 and raw handheld bytes (from
// escapes) mixed. Unknown characters give 0xFFFF.
std::vector<uint16_t> AppDriverHandheldCodes(const std::string& text);
