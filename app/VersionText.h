#pragma once
// Dotted version texts ("2.0.7.6") compared the way people read them: number by number.
#include <string_view>

namespace app {

// <0, 0 or >0 as `a` is older than, the same as or newer than `b`. Fields are the decimal digits
// at the start of each dot-separated part ("10" in "10beta"; none count as 0); missing trailing
// fields count as 0, so "2.1" equals "2.1.0.0". Numbers too long for 64 bits compare as the
// largest.
int CompareVersionText(std::string_view a, std::string_view b);

// True when `version` starts with a digit and is not older than `minimum`: an empty or
// unreadable version never passes.
bool IsVersionAtLeast(std::string_view version, std::string_view minimum);

} // namespace app
