#pragma once
// The pieces the main window's message handler and the menu commands hand
// their work to, one file each: the invoke message, the server drop-down, the
// boss key window, the menu commands' page and shell opens.
#include <cstdint>

#include "Common/String.h"
#include "Platform/Ui/UiTypes.h"

namespace Nivra {

// 1086: handled (nonzero) except for names the game module answers.
int32_t handleInvoke(WParam wParam, LParam lParam);

// MSG_CS: the server chosen in the combo box of that skinned window.
void changeServer(uint32_t slot, int32_t comboId);
// Commands 1014 and 1015: shows the server drop-down under item 1014, or hides it.
void toggleServerDropDown();

// MSG_SETBOSS: takes the boss key from the controls of that skinned window.
void setBossKey(uint32_t slot, int32_t controlId);
// Command 1017: shows the boss key window with the current key, or hides it.
void toggleBossKeyWindow();

// Command 0: hands a web address to the desktop's browser; anything else is refused.
bool openWebAddress(Text address);
// The cache-clean question: the confirm window when the script made one,
// else a yes/no box over owner; a yes cleans the cache.
void askCleanCacheOver(WindowHandle owner);

}  // namespace Nivra
