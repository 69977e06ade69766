// The figure stream's class factory: makers for the stored type codes.
#pragma once

class DataStream;

// Registers with the stream a maker for each figure type code whose class
// exists: 6, 7, 10, 11 and 13 and the relations 27, 28, 34, 36 to 39, 41,
// 46, 48 to 50, 55, 56, 60, 62 and 63 (47 is never stored). The stream keeps
// a counted reference to every figure it makes until the stream itself
// ends, so that a figure that a failed or crafted stream leaves unclaimed
// goes with it; whoever keeps a figure (a list) holds its own reference.
// The classes that later figure families add are registered here as well.
void GeoRegisterFigureFactories(DataStream& stream);
