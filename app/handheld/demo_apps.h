// The demonstration's application frame: two application windows (a text view
// with Main's status bar and a progress indicator over the status line, and a
// sketch pane with a drawing tool chosen with an icon drop-down button), each
// with its own tool bar, and a settings dialog.
#pragma once

class AppFrame;

// A new full-screen frame in front of the demonstration screen, or null
// without a running window system or when a frame is open already (*open
// then holds it).
AppFrame* NewDemoFrame(AppFrame** open);
// Draws the frame and all it holds on the whole screen.
void ShowDemoFrame(AppFrame* frame);

// Builds the frame in front of the demonstration screen and places both
// windows, the sketch in the lower pane. The frame, or null without a
// running window system.
AppFrame* OpenDemoApplications();
// The spreadsheet: the spreadsheet window in the upper pane (its working document, a sample
// sheet the first time) and the cell viewer in the lower one. The frame, or null without a
// running window system; an open frame is answered as it is.
AppFrame* OpenSpreadsheetDemo();
