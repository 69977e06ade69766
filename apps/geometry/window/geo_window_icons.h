// The geometry window's icon tables: the four tool buttons of the bar and the
// animation commands' button, each ended by a null icon; and the icons of
// the bar's plain buttons.
#pragma once

#include <cstdint>

#include "math2d/widgets/icon_drop_button.h"

const IconChoice* GeoViewToolChoices();
const IconChoice* GeoDrawToolChoices();
const IconChoice* GeoConstructToolChoices();
const IconChoice* GeoShapeToolChoices();
const IconChoice* GeoAnimationChoices();
// The picture of one command of the tables or of the bar's buttons (axes
// 2016, measurement kinds 2097, animation indicator 2052, close 2122).
const UiBitmap* GeoCommandIcon(uint16_t command);
