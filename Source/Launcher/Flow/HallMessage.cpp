#include "Launcher/Flow/HallMessage.h"

#include "Common/Log.h"
#include "Launcher/Game/NivraGameHost.h"

namespace Nivra {

HallMessage readHallMessage(WParam wParam) {
  const auto* record = reinterpret_cast<const NivraHallMessage*>(wParam);
  if (record == nullptr) return HallMessage();
  return HallMessage{record->first, record->second, record->name, record->text};
}

void handleHallMessage(WParam wParam) {
  HallMessage message = readHallMessage(wParam);
  if (message.first == 0 || message.second == 0) return;
  // The hall link (its library and its packets) comes with the platform link;
  // until then the message is only reported.
  PrintMessage(u"[MC] Hall message %d, %d, %ls: %ls not sent, the hall link is not built yet", message.first,
               message.second, message.name ? message.name : u"", message.text ? message.text : u"");
}

}  // namespace Nivra
