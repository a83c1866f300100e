#pragma once
// Opening a program, a document or an address the way the desktop shell does, without waiting
// for it.
//
// Windows: the shell's "open" verb (ShellExecute). POSIX systems: a file that is an executable
// program is started directly with `parameters` split by the Windows rules (Process.h); anything
// else (an address, a document) goes to the opener program that VIGIL_OPENER names, else
// "xdg-open", with `target` as its one argument. No command interpreter sees either. The started
// program runs on its own: nobody waits for it and it never lingers as a child of this process.
#include <string_view>

namespace platform {

// False with the last error set when nothing could be started.
bool ShellExecute(std::string_view target, std::string_view parameters = {},
                  std::string_view directory = {});

} // namespace platform
