#pragma once
// The own frame of the chat and floating video windows (web window types 3 and
// 4): border bands of frameWidth in borderColor, a title band (the title
// picture scaled across, or the system title height) with the window text in
// titleFont and titleColor, and a close button picture placed from the top
// right corner. Internal to the web window.
#include "Platform/Ui/Message.h"

namespace Nivra {

struct WebWindow;

// Paints the whole frame on the window's device context; the close button is
// drawn hovered when asked.
void PaintWebWindowFrame(WebWindow* window, bool closeHovered);
// Repaints the close button only (the frame's other parts stay).
void PaintWebWindowCloseButton(WebWindow* window, bool hovered);
// After the default computation: widens the client rectangle over the system
// frame down to frameWidth, and moves its top below the title picture.
void AdjustFrameClientRect(const WebWindow* window, NonClientSizeParameters* sizes);

}  // namespace Nivra
