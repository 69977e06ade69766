// The figure stream's class factory: makers for the stored type codes.
#pragma once

class DataStream;

// Registers with the stream a maker for each figure type code whose class
// exists: the figures 1 to 8, 10, 11, 13, 15, 17 to 25, 59 and 61, the constraints
// 42 to 44, 51 and 54, and the relations 27 to 29, 33, 34, 36 to 41, 46, 48
// to 50, 53, 55, 56, 60, 62 and 63 (47 is never stored). The stream keeps
// a counted reference to every figure it makes until the stream itself
// ends, so that a figure that a failed or crafted stream leaves unclaimed
// goes with it; whoever keeps a figure (a list) holds its own reference.
void GeoRegisterFigureFactories(DataStream& stream);
