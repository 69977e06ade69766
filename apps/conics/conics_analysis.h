// ConicsAnalyse: the G-Solve of the conics graph. For the first conic of the graph window's
// plotter it computes a focus, vertex, directrix, axis of symmetry, latus rectum length,
// centre, radius, asymptotes, eccentricity, intercepts or the points at an entered value,
// shows it and steps through several results with the left and right keys.
#pragma once

class GraphPlotter;
struct UiMessage;

// command non-zero: a conic G-Solve command (3063, 3066, 3067, 3077 to 3086) starts;
// command 0: the key in message (its command code) while the analysis runs. 0 when a result
// is shown (or a key changed nothing), 1 when the conic's classification failed (after its
// box), 2 when the analysis must end (Escape, no intercept or Cal value, a cancelled value
// entry, no conic held).
int ConicsAnalyse(GraphPlotter* plotter, int command, const UiMessage* message);
