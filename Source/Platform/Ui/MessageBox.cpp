#include "Platform/Ui/MessageBox.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <mutex>

#include "Common/Settings.h"
#include "Platform/Ui/DisplayBackend.h"
#include "Platform/Ui/Window.h"
#include "Platform/Ui/WindowSystem.h"

namespace Nivra {

namespace {

MessageBoxResponder& Responder() {
  static MessageBoxResponder* responder = new MessageBoxResponder();
  return *responder;
}

int32_t AnswerFromSetting() {
  std::string answer = GetSetting("MESSAGE_BOX_ANSWER", "");
  for (char& c : answer) c = char(std::tolower(static_cast<unsigned char>(c)));
  if (answer == "ok") return IDOK;
  if (answer == "cancel") return IDCANCEL;
  if (answer == "yes") return IDYES;
  if (answer == "no") return IDNO;
  return int32_t(std::strtol(answer.c_str(), nullptr, 10));
}

bool ButtonsAllow(uint32_t type, int32_t answer) {
  switch (type & 0xF) {
    case MB_OK: return answer == IDOK;
    case MB_OKCANCEL: return answer == IDOK || answer == IDCANCEL;
    case MB_YESNOCANCEL: return answer == IDYES || answer == IDNO || answer == IDCANCEL;
    case MB_YESNO: return answer == IDYES || answer == IDNO;
  }
  return false;
}

}  // namespace

void SetMessageBoxResponder(MessageBoxResponder responder) {
  std::lock_guard<std::recursive_mutex> guard(System().lock);
  Responder() = std::move(responder);
}

int32_t MessageBox(WindowHandle owner, const char16_t* text, const char16_t* caption, uint32_t type) {
  MessageBoxRequest request;
  request.owner = owner;
  request.text = text ? text : u"";
  request.caption = caption ? caption : u"Error";
  request.type = type;
  MessageBoxResponder responder;
  {
    std::lock_guard<std::recursive_mutex> guard(System().lock);
    responder = Responder();
  }
  int32_t answer = 0;
  if (responder || GetSetting("MESSAGE_BOX_ANSWER", "").empty()) {
    // The owner is disabled while the box is open, as a modal box does.
    bool disable = owner && IsWindow(owner) && IsWindowEnabled(owner);
    if (disable) EnableWindow(owner, false);
    // A display that cannot show the box makes it fail.
    answer = responder ? responder(request) : std::max(0, GetDisplayBackend()->ShowMessageBox(request));
    if (disable && IsWindow(owner)) EnableWindow(owner, true);
  } else {
    answer = AnswerFromSetting();
  }
  return ButtonsAllow(type, answer) ? answer : 0;
}

}  // namespace Nivra
