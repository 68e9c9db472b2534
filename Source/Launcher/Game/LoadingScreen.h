#pragma once
// The loading screen: the animated picture "IDR_LOADING" with the download
// percentage, drawn into the game window until the module renders.
#include <cstdint>

namespace Nivra {

struct GameLoader;

// Loads the picture and the two fonts (freeing earlier ones).
void OpenLoadingScreen(GameLoader& loader);
// One frame: advances the animation by elapsed milliseconds (at most one
// picture frame, after more than 83 ms on one) and shows it.
void DrawLoadingScreen(GameLoader& loader, uint32_t elapsed);
// Frees the picture and the fonts.
void CloseLoadingScreen(GameLoader& loader);

}  // namespace Nivra
