/*
 * Translates between X key symbols and the virtual key codes of Messages.h, and gives the
 * character a key symbol types. Letters, digits and function keys are mapped by arithmetic on
 * their contiguous ranges; the remaining keys go through one shared pair table, searched in both
 * directions. A lookup that finds nothing gives 0 or NoSymbol.
 */
#include "platform/x11/X11Keys.h"

#include <X11/keysym.h>

#include "platform/Messages.h"

namespace platform::x11 {

namespace {

struct KeyPair {
    KeySym keysym;
    int virtualKey;
};

constexpr KeyPair kKeys[] = {
    {XK_BackSpace, VK_BACK},    {XK_Tab, VK_TAB},           {XK_Return, VK_RETURN},
    {XK_KP_Enter, VK_RETURN},   {XK_Shift_L, VK_SHIFT},     {XK_Shift_R, VK_SHIFT},
    {XK_Control_L, VK_CONTROL}, {XK_Control_R, VK_CONTROL}, {XK_Alt_L, VK_MENU},
    {XK_Alt_R, VK_MENU},        {XK_Escape, VK_ESCAPE},     {XK_space, VK_SPACE},
    {XK_Prior, VK_PRIOR},       {XK_Next, VK_NEXT},         {XK_End, VK_END},
    {XK_Home, VK_HOME},         {XK_Left, VK_LEFT},         {XK_Up, VK_UP},
    {XK_Right, VK_RIGHT},       {XK_Down, VK_DOWN},         {XK_Delete, VK_DELETE},
};

} // namespace

// Lowercase letter symbols become the uppercase virtual key (XK_a gives 'A'). Uppercase letters
// and digits already equal their ASCII codes, which are also their virtual keys, so they are
// returned unchanged. XK_F5 gives VK_F1 + 4.
int VirtualKeyFromKeysym(KeySym keysym) {
    if (keysym >= XK_a && keysym <= XK_z)
        return static_cast<int>(keysym - XK_a + 'A');
    if (keysym >= XK_A && keysym <= XK_Z)
        return static_cast<int>(keysym);
    if (keysym >= XK_0 && keysym <= XK_9)
        return static_cast<int>(keysym);
    if (keysym >= XK_F1 && keysym <= XK_F12)
        return static_cast<int>(keysym - XK_F1) + VK_F1;
    // Several symbols share one virtual key, such as both Shift keys.
    for (const auto& k : kKeys)
        if (k.keysym == keysym)
            return k.virtualKey;
    return 0;
}

// Letters go back to lowercase symbols, so 'A' gives XK_a. For a virtual key that several symbols
// share, the first pair in the table wins: VK_SHIFT gives XK_Shift_L and VK_RETURN gives
// XK_Return.
KeySym KeysymFromVirtualKey(int virtualKey) {
    if (virtualKey >= 'A' && virtualKey <= 'Z')
        return static_cast<KeySym>(virtualKey - 'A' + XK_a);
    if (virtualKey >= '0' && virtualKey <= '9')
        return static_cast<KeySym>(virtualKey);
    if (virtualKey >= VK_F1 && virtualKey < VK_F1 + 12)
        return static_cast<KeySym>(XK_F1 + (virtualKey - VK_F1));
    for (const auto& k : kKeys)
        if (k.virtualKey == virtualKey)
            return k.keysym;
    return NoSymbol;
}

// Printable Latin-1 symbols equal their code points and are returned as they are.
char16_t CharacterFromKeysym(KeySym keysym) {
    if ((keysym >= 0x20 && keysym <= 0x7E) || (keysym >= 0xA0 && keysym <= 0xFF))
        return static_cast<char16_t>(keysym);
    switch (keysym) {
    case XK_Return:
    case XK_KP_Enter:
        return u'\r';
    case XK_BackSpace:
        return u'\b';
    case XK_Tab:
        return u'\t';
    case XK_Escape:
        return 0x1B;
    default:
        break;
    }
    // Keypad digits type the plain digits, so XK_KP_3 gives '3'.
    if (keysym >= XK_KP_0 && keysym <= XK_KP_9)
        return static_cast<char16_t>(u'0' + (keysym - XK_KP_0));
    // Key symbols of Unicode characters carry the code point.
    if ((keysym & 0xFF000000) == 0x01000000 && (keysym & 0x00FFFFFF) <= 0xFFFF)
        return static_cast<char16_t>(keysym & 0xFFFF);
    return 0;
}

} // namespace platform::x11
