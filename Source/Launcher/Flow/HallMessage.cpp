#include "Launcher/Flow/HallMessage.h"

#include "Launcher/Game/NivraGameHost.h"
#include "Launcher/Hall/HallClient.h"

namespace Nivra {

HallMessage readHallMessage(WParam wParam) {
  const auto* record = reinterpret_cast<const NivraHallMessage*>(wParam);
  if (record == nullptr) return HallMessage();
  return HallMessage{record->first, record->second, record->name, record->text};
}

void handleHallMessage(WParam wParam) {
  HallMessage message = readHallMessage(wParam);
  if (message.first == 0 || message.second == 0) return;
  sendHallMessage(message.first, message.second, message.name, message.text);
}

}  // namespace Nivra
