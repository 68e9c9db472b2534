#pragma once
// Message 1281 from an outside sender: wParam is the address of the game
// module interface's NivraHallMessage record (Game/NivraGameHost.h):
//
//   int32_t first, second     both non-zero, or the message is dropped
//   const char16_t* name      may be null
//   const char16_t* text      may be null (read as empty)
//
// readHallMessage is the one place that reads the record.
#include <cstdint>

#include "Common/String.h"
#include "Platform/Ui/UiTypes.h"

namespace Nivra {

struct HallMessage {
  int32_t first = 0;
  int32_t second = 0;
  Text name = nullptr;
  Text text = nullptr;
};

// The four fields of the record at wParam; all zero for a null address.
HallMessage readHallMessage(WParam wParam);
// 1281: hands a message whose first and second values are non-zero to the hall link.
void handleHallMessage(WParam wParam);

}  // namespace Nivra
