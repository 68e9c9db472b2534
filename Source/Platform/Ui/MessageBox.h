#pragma once
// Message boxes. The answer comes from a responder that tests install, else
// from the setting MESSAGE_BOX_ANSWER ("ok", "cancel", "yes", "no" or the
// numeric answer), else from the player through the display: a real display
// shows a modal window owned by the owner's window and dispatches messages
// until a button is chosen; the headless display makes the box fail and
// return 0, as a system message box that could not be shown. While the box is
// open (the responder runs, or the window shows) its owner is disabled.
#include <cstdint>
#include <functional>
#include <string>

#include "Platform/Ui/UiTypes.h"

namespace Nivra {

constexpr uint32_t MB_OK = 0x0000;
constexpr uint32_t MB_OKCANCEL = 0x0001;
constexpr uint32_t MB_YESNOCANCEL = 0x0003;
constexpr uint32_t MB_YESNO = 0x0004;
constexpr uint32_t MB_ICONERROR = 0x0010;
constexpr uint32_t MB_ICONQUESTION = 0x0020;
constexpr uint32_t MB_ICONWARNING = 0x0030;
constexpr uint32_t MB_ICONINFORMATION = 0x0040;
constexpr int32_t IDOK = 1;
constexpr int32_t IDCANCEL = 2;
constexpr int32_t IDYES = 6;
constexpr int32_t IDNO = 7;

struct MessageBoxRequest {
  WindowHandle owner = nullptr;
  std::u16string text;
  std::u16string caption;
  uint32_t type = 0;  // buttons in the low 4 bits, icon in the next 4
};

// The answer to give (IDOK...), or 0 to make the box fail.
using MessageBoxResponder = std::function<int32_t(const MessageBoxRequest&)>;
void SetMessageBoxResponder(MessageBoxResponder responder);  // empty function removes it

// Returns the button chosen, or 0 on failure. An answer that the box's buttons
// cannot give (for example IDYES for an OK/Cancel box) is a failure.
int32_t MessageBox(WindowHandle owner, const char16_t* text, const char16_t* caption, uint32_t type);

}  // namespace Nivra
