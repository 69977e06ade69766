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
//   main                 Main started as the viewer starts it (AppStartMainWindow): the frame's
//                        main window, active over the whole area
//   key     K            a key message: a code, or EXE 13, ESC 27, BS 8, DEL 600, HOME 602,
//                        END 603, PGUP 604, PGDN 605, UP 606, DOWN 607, LEFT 608, RIGHT 609;
//                        while a busy loop lets input in (a 3D graph turning), ESC is the break
//                        key that stops it. F2 and F10 are the viewer's keys of its own, pressed
//                        as it presses them (ui/host_keys.h): the soft keyboard shown or hidden
//                        (the frame's "Keyboard" entry) and the menu key
//   type    TEXT         one key message per handheld character: UTF-8 text (a character
//                        off ASCII through the handheld Unicode mapping) or "\xHH" bytes
//                        (a lead byte 0x80-0xFE and the next byte make one 16-bit code)
//   pen     X,Y          a tap at a screen point; X0,Y0-X1,Y1 a drag
//   hold    X,Y T [X1,Y1] the pen pressed at X,Y and held there for T timer ticks (30 ms each,
//                        as the viewer ticks them), then, with X1,Y1, moved there; let go
//   press   N ID         a tap at the centre of the control with ID in the window of number
//                        N (0: the object in front of all, a dialog)
//   tap     N ID [ITEM]  like press, but the modal dialog in front is searched first (N is
//                        then ignored); with ITEM, the control (a drop-down list) is tapped
//                        open and then its item of id ITEM is tapped
//   menu    PATH         a menu entry chosen with the pen as a user chooses it: PATH is the
//                        drawn texts of a title of the menu bar in front and of the entries
//                        on the way, separated by ">" ("Analysis>G-Solve>Root"); UTF-8 or
//                        "\xHH" bytes as in type, matched whole, else without a trailing
//                        "..." or ":". The bar in front is the modal dialog's when one is in
//                        front of the frame, else the active window's. Each title or entry is
//                        tapped (a press and a release) at its centre, through the window
//                        system's hit test: one covered by something else fails, as does one
//                        drawn disabled. A PATH ending on a title or an entry with a submenu
//                        leaves that menu open. The closing picture item is "x", the frame's
//                        menu title its character ("\xEE\xA0").
//   menu    C            (a number) the active window's item of command C tapped as above,
//                        found by command; for scripts that predate the texts
//   tool    N[>M]        the N-th tool button of the active window (1 the leftmost of the
//                        first page, counting on over the later pages; the page switch is
//                        tapped until the button's page is shown) tapped at its
//                        centre (an icon chooser: at its face); with >M the chooser's arrow
//                        is tapped and the M-th cell of its palette (1 the top left, row by
//                        row)
//   winbutton NAME       Main's window button: its arrow tapped and, in the palette, the cell
//                        of the window NAME (a window number, or the window's display name as
//                        the window table names it, case ignored)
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
//   answer  screen       the message boxes from here on run on screen as the window system
//                        runs them (still noted for the box check): each takes the rows that
//                        follow as its input until a key or tap ends it
//   back                 the fixed way back to Main that the README's viewer section gives: Escape
//                        while a menu, palette, dialog or box is in front of the frame, then the
//                        active window's close item ("x", drawn at the bar's right end) until
//                        Main is the active window with nothing in front; fails on a stranded
//                        state (Escape leaves what is in front, or the close item is missing,
//                        disabled or covered), naming it
//   textmode on|off      the active graph window's status bar into or out of its text mode
//   pointer X,Y          that bar shows the coordinates of the pen point X,Y (screen) as the
//                        graph window's pointer handling has it do
// Checks:
//   box     TITLE|TEXT   the last message box shown since the last box check ("none": none)
//   text    N ID TEXT    the text of the control with ID in the window of number N (0: the
//                        front-most window that has one, a dialog): a text holder, text field
//                        or mathematics box (its text as the engine reads it)
//   focused TEXT         the text of the control that takes the keys (the input target), read
//                        as for text
//   status  ID TEXT      the text of the active window's status field ID
//   line    K TEXT       Main's history line K as text (from 0; negative from the end, -1 the
//                        entry line at the bottom, -2 the last result)
//   var     F\NAME WHAT  WHAT: "absent", "type T" (and "bytes HH..." for the data), or
//                        "= VALUE" (the value as the engine prints it)
//   screen  L,T,R,B TEXT some text drawn since the last step, starting inside the rectangle,
//                        contains TEXT
//   total   L,T,R,B V    the numbers drawn since the last step starting inside the rectangle
//                        (a cell drawn again counted once) add up to V
//   pixels  L,T,R,B ROWS the rectangle's pixels, rows of '.' and 'X' separated by '/'
//   caret   [L,T,R,B]    the caret shows (placed inside its field's visible area), with a
//                        rectangle: its bar lies inside it
//   layout               the modal dialog in front (else the active window) keeps the layout
//                        rules (layout_check.h)
//   check   NAME         the test's own check of that name (SetCheck), run where the row
//                        stands, inside a modal dialog too
// After every step (not after a check), once what it posted is handled, the screen rules
// hold (screen_rules.h: no cut glyph, no control over another, the screen equal to a whole
// redraw); a broken rule fails the step, unless a test turned the rules off.
// A failing row reports the script, the row's line, the step, what was expected and what was
// found, and writes a PNG of the screen beside the test's output.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <string>
#include <vector>

class AppFrame;
class LcdScreen;
class UiObject;
struct UiRect;

// How a failure caused by a broken screen rule begins its report of what was found.
constexpr const char kAppDriverRulesBroken[] = "the screen rules broken after the step:";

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
  // The menu bar in front: a modal dialog's in front of the frame, else the active
  // window's, else the frame's own.
  UiObject* FrontMenuBar() const;
  // The menu path's titles and entries tapped by pen as the menu step taps them; with choose
  // the last one is chosen, else its menu is left open. False with what was expected and
  // what was found.
  bool TapMenuPath(const std::string& path, bool choose, std::string* expected, std::string* found);
  struct MenuEntry {
    std::string text;  // UTF-8
    bool enabled = false;
    bool submenu = false;
    bool separator = false;
    bool mark = false;  // a check or radio entry
    bool marked = false;  // checked or selected
    int left = 0, top = 0;  // where it is drawn, in screen pixels
  };
  // The titles of the bar in front (path ""), or the entries of the menu that path opens; the
  // menus are closed again afterwards.
  bool MenuEntries(const std::string& path, std::vector<MenuEntry>* out, std::string* failure);
  // The active window's tool buttons in the order the tool step counts them (1 the first).
  std::vector<UiObject*> ActiveToolButtons() const;
  // Closes every open menu as a press beside them does.
  void CloseMenus();
  // When a modal dialog waits for a step after the script's end: with quietly, it is ended
  // (the window system told to quit its loop) and counted instead of failing the script.
  void SetEndModalQuietly(bool quietly) { endModalQuietly_ = quietly; }
  int ModalsEnded() const { return modalsEnded_; }
  // With the above: a dialog left waiting is first left as a user leaves it, with Escape (its
  // screen checked before and after), and ended only when it stays.
  void SetCancelModalAtEnd(bool cancel) { cancelAtEnd_ = cancel; }
  // The screen rules after every step: on from Start.
  void SetScreenRules(bool on) { rules_ = on; }
  // The object in front when the last of them was ended so, and where the input went.
  const std::string& ModalFront() const { return modalFront_; }
  // The boxes shown through the store's hook so far (title|text), oldest first.
  static const std::vector<std::string>& BoxesShown();
  // Message boxes run as the window system runs them (the modal box on screen, ended by its
  // buttons and keys) instead of being answered from the script.
  void UseSystemBoxes();
  // Where failing rows write their PNGs ("" the working folder).
  void SetPictureFolder(const std::string& folder) { pictureFolder_ = folder; }
  // The check the step "check NAME" runs: it answers what it found wrong, empty when nothing.
  void SetCheck(const std::string& name, std::function<std::string()> check) { checks_[name] = std::move(check); }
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
  // The screen rules after the last step, when it has not been checked since; false with the
  // failure remembered for that step.
  bool CheckRules();
  void TakeFailurePicture();
  void Settle();
  // The idle pump while a modal dialog runs: one row of the script.
  static void Pump();
  static AppDriver* pumping_;
  // The host's input let in by a busy loop, and the break it may answer.
  static void PendingPump();
  static uint16_t Interrupt();
  static bool breakRequested_;
  static uint16_t (*previousInterrupt_)();

  // The control ID of window N, or of the modal dialog in front when one is open.
  UiObject* FindControl(int number, int id, bool dialogFirst) const;
  // The control ID of the first window in front of the frame that holds one (a dialog behind
  // the soft keyboard's panel included), else of the frame.
  // The control with id under owner nearest to it, before a list's part of the same id.
  static UiObject* NearestControl(UiObject* owner, int id);
  UiObject* FrontControl(int id) const;
  bool TapControl(UiObject* control);
  // A press and a release at the rectangle's centre, each handled before the next.
  void TapAt(const UiRect& r);

  // A tap at a screen point, failing (with what lies there) when the hit test finds no
  // object inside want there.
  bool TapWhereDrawn(UiObject* want, std::string* expected, std::string* found);
  bool ChooseTool(const std::string& which, std::string* expected, std::string* found);
  bool ChooseWindow(const std::string& name, std::string* expected, std::string* found);
  // One action of the way back to Main; *done when Main is reached. False on a stranded state.
  bool BackStep(bool* done, std::string* expected, std::string* found);

  // The way back: the actions taken so far, and what Escape was last pressed on.
  int backActions_ = 0;
  const UiObject* backEscaped_ = nullptr;
  int backEscapes_ = 0;
  static constexpr int kBackActions = 24;
  bool endModalQuietly_ = false;
  bool rules_ = true;
  bool cancelAtEnd_ = false;
  std::vector<const UiObject*> cancelled_;
  bool rulesPending_ = false;
  Row ruledRow_;
  int modalsEnded_ = 0;
  std::string modalFront_;
  std::vector<Row> rows_;
  std::vector<std::pair<std::string, std::string>> references_;
  std::string scriptFolder_;
  size_t next_ = 0;
  int pumpDepth_ = 0;
  int failedLine_ = 0;
  std::string failedText_;
  std::string failureScreen_;
  std::string runStem_;
  std::string failurePicture_;

  LcdScreen* screen_ = nullptr;
  AppFrame* frame_ = nullptr;
  std::string pictureFolder_;
  std::map<std::string, std::function<std::string()>> checks_;
  std::vector<std::string> pictures_;
  bool started_ = false;
};

// Decodes the escapes "\xHH" and "\t" of a cell.
std::string AppDriverUnescape(const std::string& cell);
// The handheld character codes of a text as typed: UTF-8 and raw handheld bytes (from
// escapes) mixed. Unknown characters give 0xFFFF.
std::vector<uint16_t> AppDriverHandheldCodes(const std::string& text);
