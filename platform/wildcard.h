// Wildcard matching of file and entry names: "*" and "?", ASCII case-insensitive, ";"-separated lists.
#pragma once

#include <string_view>

// True when name matches one of the patterns of list, a ";"-separated list whose items may
// start with spaces. In a pattern "*" matches any run of bytes (none included) and "?" exactly
// one byte; every other byte matches itself, letters A-Z and a-z alike. The pattern "*.*" matches
// every name, a name without a point included, as the shell's own matching does. An empty list,
// or an empty item, matches nothing. Bytes above 0x7F compare exactly.
bool WildcardMatchList(std::string_view name, std::string_view list);

// The same for one pattern (no ";" splitting).
bool WildcardMatch(std::string_view name, std::string_view pattern);
