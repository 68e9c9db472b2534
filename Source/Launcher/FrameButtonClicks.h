#pragma once
// What a click on a skinned window's button does: close buttons close or hide
// their window, minimise buttons minimise it, user buttons call the script's
// onClick. Installed as the skinned windows' click hook at start.
#include <cstdint>

namespace Nivra {

class FrameWindow;
class ScriptObject;

void FrameButtonClicked(int32_t kind, ScriptObject* buttonObject, FrameWindow* window);
// Installs FrameButtonClicked as the click hook of every skinned window.
void InstallFrameButtonHandler();

}  // namespace Nivra
