// The template-icon font of the soft keyboard's template page: one
// proportional range of height 15 for the codes 0x00 to 0x7E, whose caption
// characters draw the pictures of the two-dimensional templates (fraction,
// roots, powers, matrices, sums, integrals, transforms ...). Codes without a
// picture have width 0 and draw the fallback box.
#pragma once

#include "ui/ui_font.h"

constexpr int kTemplateIconHeight = 15;
constexpr int kTemplateIconRowBytes = 95;

// The font, built from its pictures on first use.
const UiFont* UiTemplateIconFont();
