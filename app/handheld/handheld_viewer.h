// The tlx-handheld program's body: the window system started in a viewer, Main's frame
// (the demonstration screen of what the toolkit has a menu away), and the message loop.
#pragma once

#include <cstdint>
#include <string>

class AppFrame;
class UiObject;
struct UiMessage;

// The system menu's "Toolkit demonstration" command of the program's frame.
inline constexpr uint16_t kHandheldDemoCommand = 3991;
// Posted to the object manager once the frame is gone: the loop builds the demonstration.
inline constexpr uint16_t kHandheldBuildDemo = 3992;
// Posted to the object manager by the demonstration's "Main": the loop takes the
// demonstration away and starts Main again.
inline constexpr uint16_t kHandheldBackToMain = 3993;

// The frame the program starts with: Main's history window in the full pane, the frame's
// system menu with "Toolkit demonstration" added. The frame (the one open already when there is one), or null
// without a running window system.
AppFrame* OpenMainApplication();
// Takes the application frame away and has the message loop build the demonstration.
void LeaveForDemonstration();
// Takes the demonstration away (its panels and any frame of its applications) and starts Main
// again as the program starts it.
void LeaveDemonstration();
// The messages the program's loop handles itself (the demonstration's command wherever it is
// sent, the build request after it); true when it took the message.
bool HandheldViewerMessage(const UiMessage& message);

// Builds the demonstration screen under the object manager: framed objects,
// text in the four built-in fonts, a notebook of shapes, text and input, and
// a window of controls with a menu bar and a status line.
void BuildHandheldDemoScreen();

// The host clipboard hook the viewer installs: a document of the format "Rich Text Format"
// goes onto the computer's clipboard as "text/rtf"; other formats are refused (false).
bool HandheldViewerPutOnClipboard(const std::string& data, const char* format);

// The handheld's clock as the program installs it: the system's steady clock in milliseconds,
// each reading also the moment to show what the view held back (a busy wait reads nothing
// else while it holds the event loop).
uint32_t HandheldViewerClock();

// Needs a QApplication. Installs the handheld software, the viewer's idle pump, its break key
// and its clock, starts the window system in a viewer of the given zoom, opens Main's frame
// and runs the message loop until the window closes (or, when quitAfterMs is positive, that
// long after start). Returns 0.
int RunHandheldViewer(int zoom, int quitAfterMs);
