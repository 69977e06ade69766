// Graph settings in main memory: the four small settings lists of "system", the 2D and 3D view
// windows held as system numbers, the view window saved as a list, and the sheet-name relabelling.
#pragma once

#include <cstdint>
#include <string>

#include "numtext/decimal.h"
#include "ui/mb_string.h"

// ---------------------------------------------------------------------------
// GraphSettingsList: "Graph2D" (2 elements), "ViewWindow" (3), "Graph3D" (1) and "Sequence"
// (5) in "system", elements of 4 bytes whose first byte is a small signed setting.

inline constexpr char kGraph2DList[] = "Graph2D";
inline constexpr char kViewWindowList[] = "ViewWindow";
inline constexpr char kGraph3DList[] = "Graph3D";
inline constexpr char kSequenceList[] = "Sequence";

// The first byte of element index of the list, sign-extended; 0 when the list or the element
// is missing or shorter than 4 bytes (the reset always creates them, so 0 is the default).
int GraphSettingGet(const char* list, int index);
// Writes (value's low byte, 0, 0, 0) as element index with element type 5: the store's code.
int GraphSettingSet(const char* list, int index, int value);

// Current sheet of the graph editor (0 to 4) and the "Dynamic Graph" Modify choice.
inline int Graph2DGetItem0() { return GraphSettingGet(kGraph2DList, 0); }
inline int Graph2DSetItem0(int value) { return GraphSettingSet(kGraph2DList, 0, value); }
inline int Graph2DGetItem1() { return GraphSettingGet(kGraph2DList, 1); }
inline int Graph2DSetItem1(int value) { return GraphSettingSet(kGraph2DList, 1, value); }
// Automatic view window, x-log and y-log.
inline int ViewWindowGetItem0() { return GraphSettingGet(kViewWindowList, 0); }
inline int ViewWindowSetItem0(int value) { return GraphSettingSet(kViewWindowList, 0, value); }
inline int ViewWindowGetItem1() { return GraphSettingGet(kViewWindowList, 1); }
inline int ViewWindowSetItem1(int value) { return GraphSettingSet(kViewWindowList, 1, value); }
inline int ViewWindowGetItem2() { return GraphSettingGet(kViewWindowList, 2); }
inline int ViewWindowSetItem2(int value) { return GraphSettingSet(kViewWindowList, 2, value); }
// Current sheet of the 3D graph editor.
inline int Graph3DGetItem0() { return GraphSettingGet(kGraph3DList, 0); }
inline int Graph3DSetItem0(int value) { return GraphSettingSet(kGraph3DList, 0, value); }
// Page of the sequence editor (0 recursive, 1 explicit) and the kind of sequence table.
inline int SequenceGetItem0() { return GraphSettingGet(kSequenceList, 0); }
inline int SequenceSetItem0(int value) { return GraphSettingSet(kSequenceList, 0, value); }
inline int SequenceGetItem4() { return GraphSettingGet(kSequenceList, 4); }
inline int SequenceSetItem4(int value) { return GraphSettingSet(kSequenceList, 4, value); }

// ---------------------------------------------------------------------------
// View windows held as system numbers named by two-byte tokens

// xmin, xmax, xscl, xdot, ymin, ymax, yscl, ydot, t-theta min, max and step.
struct ViewWindowRecord {
  static constexpr int kCount = 11;
  static const char* const kNames[kCount];
  DecimalNumber values[kCount];
};
static_assert(sizeof(ViewWindowRecord) == 132, "stored whole in a graph memory");

// xmin3D, xmax3D, xgrid3D, ymin3D, ymax3D, ygrid3D, zmin3D, zmax3D, angle theta, angle phi,
// smin3D, smax3D, tmin3D, tmax3D.
struct ViewWindow3DRecord {
  static constexpr int kCount = 14;
  static const char* const kNames[kCount];
  DecimalNumber values[kCount];
};

// The system error code of a store refusal: 47 ("Locked or Protected") for a locked (0x32) or
// not replaceable (0x35) variable, 64 ("Variable in Use") for a protected one (0x34), 4
// ("Insufficient Memory") for any other; 0 for 0.
int GraphStoreErrorCode(int storeError);

// Result codes of the view-window reader.
inline constexpr int kViewWindowBadValue = 48;
inline constexpr int kViewWindowOutOfRange = 84;

// The graph window's reader: fills the whole record from the eleven system numbers, then
// refuses it with 48 when a value is missing or not a finite number or the step is zero, and
// with 84 when the exponent of ymin or ymax is above 997; 0 when usable.
int ViewWindowRead(ViewWindowRecord* record);
// Writes the eleven system numbers in record order, then the angle unit (set-up flag 2) as a
// number into 0xE4 0xDB; 0 or the first failing write's store code.
int ViewWindowWrite(const ViewWindowRecord& record);

// ---------------------------------------------------------------------------
// The view window saved under a user's name: a list of 14 numbers (the record, then x-log,
// y-log and automatic as TRUE or FALSE).

// 0; 47 when the store refuses the variable as locked (0x32) or not replaceable (0x35), 64 when
// protected (0x34), 4 for any other failure.
int ViewWindowListStore(const char* folder, const char* name, const ViewWindowRecord& record, int xlog,
                        int ylog, int automatic);
// 0 and the outputs; 32 when the variable is no list, has not 14 elements, or an element is
// not a number (or, for the last three, neither TRUE nor FALSE); 4 when its length cannot be
// read. The outputs may be partly written on failure.
int ViewWindowListLoad(const char* folder, const char* name, ViewWindowRecord* record, int* xlog, int* ylog,
                       int* automatic);

// ---------------------------------------------------------------------------
// Sheet names

inline constexpr int kSheetMessage = 774;  // "Sheet", the word of the default sheet names
inline constexpr int kSheetNameSize = 16;

// Element index of the sheet list ("Sheet" or "Sheet3D") as text cut at 16 bytes; false, and
// text untouched, when it cannot be read.
bool GraphSheetElement(const char* list, int index, std::string* text);

// Sheets whose name (in "Sheet3D", then in "Sheet") is exactly oldWord followed by the sheet
// number get the current language's word followed by the number.
void GraphSheetNamesRelabel(const MbString& oldWord);
