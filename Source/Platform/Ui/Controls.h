#pragma once
// The standard child controls, drawn plainly into their own surface over the
// parent: combo box (class "ComboBox", drop-down list), check box (class
// "Button" with BS_AUTOCHECKBOX) and hotkey box (class "msctls_hotkey32").
// They are registered on first use of CreateWindowEx and notify their parent
// with WM_COMMAND (wParam = id | code << 16, lParam = the control).
#include <cstdint>

#include "Platform/Ui/Message.h"

namespace Nivra {

// Combo box styles, messages and notifications.
constexpr uint32_t CBS_DROPDOWN = 0x0002;
constexpr uint32_t CBS_DROPDOWNLIST = 0x0003;
constexpr uint32_t CB_GETCOUNT = 0x0146;
constexpr uint32_t CB_ADDSTRING = 0x0143;
constexpr uint32_t CB_DELETESTRING = 0x0144;
constexpr uint32_t CB_GETCURSEL = 0x0147;
constexpr uint32_t CB_GETLBTEXT = 0x0148;
constexpr uint32_t CB_GETLBTEXTLEN = 0x0149;
constexpr uint32_t CB_RESETCONTENT = 0x014B;
constexpr uint32_t CB_SETCURSEL = 0x014E;
constexpr uint32_t CB_SHOWDROPDOWN = 0x014F;
constexpr uint32_t CB_SETITEMHEIGHT = 0x0153;  // wParam -1: the selection field, else the list items
constexpr uint32_t CB_GETITEMHEIGHT = 0x0154;
constexpr uint32_t CB_GETDROPPEDSTATE = 0x0157;
constexpr LResult CB_ERR = -1;
constexpr uint32_t CBN_SELCHANGE = 1;
constexpr uint32_t CBN_DROPDOWN = 7;
constexpr uint32_t CBN_CLOSEUP = 8;

// Buttons.
constexpr uint32_t BS_CHECKBOX = 0x0002;
constexpr uint32_t BS_AUTOCHECKBOX = 0x0003;
constexpr uint32_t BS_FLAT = 0x8000;
constexpr uint32_t BM_GETCHECK = 0x00F0;
constexpr uint32_t BM_SETCHECK = 0x00F1;
constexpr uint32_t BST_UNCHECKED = 0;
constexpr uint32_t BST_CHECKED = 1;
constexpr uint32_t BN_CLICKED = 0;

// Hotkey box: the value is the key in the low byte and HOTKEYF_* flags in the
// next byte (so 0x100 Shift, 0x200 Control, 0x400 Alt in the whole value).
constexpr uint32_t HKM_SETHOTKEY = WM_USER + 1;
constexpr uint32_t HKM_GETHOTKEY = WM_USER + 2;
constexpr uint32_t HOTKEYF_SHIFT = 0x01;
constexpr uint32_t HOTKEYF_CONTROL = 0x02;
constexpr uint32_t HOTKEYF_ALT = 0x04;
constexpr uint32_t EN_CHANGE = 0x0300;

}  // namespace Nivra
