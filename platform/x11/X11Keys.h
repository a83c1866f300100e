#pragma once
// Key symbols of the X keyboard as the virtual key codes of Messages.h, and back.
#include <X11/X.h>

namespace platform::x11 {

// 0 for a key the program has no code for.
int VirtualKeyFromKeysym(KeySym keysym);
KeySym KeysymFromVirtualKey(int virtualKey);
// The character a key symbol types (Latin-1 and the keypad), or 0.
char16_t CharacterFromKeysym(KeySym keysym);

} // namespace platform::x11
