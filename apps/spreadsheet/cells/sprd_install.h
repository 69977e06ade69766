// Installs the cell engine's lasting hooks into the layers below it.
#pragma once

// BcdFormatDisplay as the number layer's display formatter (behind
// DecimalNumber::ToFormattedText) and SprdTextToStringLeaf as the expression handle's
// string-leaf maker. Calling it again changes nothing. The engine's pre-evaluation hook is
// not among them: a cell sets it only while it finishes a value (SprdEvalHookScope).
void SprdInstallHooks();
// Puts the defaults back where SprdInstallHooks put the cell engine's hooks.
void SprdRemoveHooks();
