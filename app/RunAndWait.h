#pragma once
// Running a program to its end: the installers and the vendor suite.
#include <string_view>

namespace app {

// What RunAndWait answers for a program that could not be started, or whose end could not be
// learned. Distinct from 0, 1 and -1, which the suite's callers read as the suite's own answers.
constexpr int kRunFailed = -2;

// Starts `"executable" arguments` in `folder` (no shell: the line is split into arguments), waits
// for the program without a time limit and returns its exit code, or kRunFailed. Logs
// "RunAndWait %s" before and "RunAndWait %s Ret %d" after. Exit codes are 8 bits on this
// platform: a program's -1 arrives as 255 and is answered as -1.
int RunAndWait(std::string_view executable, std::string_view arguments, std::string_view folder);

} // namespace app
