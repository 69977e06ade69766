// The soft keyboard's character tables.
#pragma once

#include "ui/key_button.h"

// One character set of the letter page: five rows of up to twelve characters
// (a tab makes a gap that belongs to the key on its right).
struct KeyCharSet {
  const char* rows[5];
};

// The letter layouts: layers 0 to 3 (normal, shift, caps, caps and shift;
// null when the layout has none), each 43 characters over rows of 11, 11, 11
// and 10.
extern const char* const kKeyLayoutEnglish[4];
extern const char* const kKeyLayoutFrench[4];
extern const char* const kKeyLayoutGerman[4];

extern const KeyCharSet kKeySetsGreek[3];
extern const KeyCharSet kKeySetsMath[3];
extern const KeyCharSet kKeySetsSymbols[2];

// The math page's table layers: captions and typed texts, one per cell.
extern const char* const kMathFunctionCaptions[12];
extern const char* const kMathFunctionTexts[12];
extern const char* const kMathCalcCaptions[12];
extern const char* const kMathCalcTexts[12];
extern const char* const kMathTrigCaptions[6];
extern const char* const kMathTrigTexts[6];
extern const char* const kMathHypCaptions[6];
extern const char* const kMathHypTexts[6];
extern const char* const kMathOptnCaptions[6];
extern const char* const kMathOptnTexts[6];

// The template page's records (caption character, command): 29 in all.
extern const KeyTemplateRecord kTemplateBasicTop[3];
extern const KeyTemplateRecord kTemplateBasic[8];
extern const KeyTemplateRecord kTemplateCalc[9];
extern const KeyTemplateRecord kTemplateAdvanced[9];
