/* A loader module that does nothing: its update asks for a render (so the
 * game starts and the loading screen ends) and its render draws nothing, so a
 * game tick costs only the launcher's own work. */
#include "NivraGameHost.h"

#define EXPORT __attribute__((visibility("default")))

EXPORT int32_t _NivraCreate(NivraWindow game, const char16_t* a, const char16_t* b, const char16_t* c, int32_t one) {
  (void)game, (void)a, (void)b, (void)c, (void)one;
  return 1;
}
EXPORT int32_t _NivraSetup(const char16_t* name, const char16_t* value) {
  (void)name, (void)value;
  return 0;
}
EXPORT int32_t _NivraUpdate(NivraWindow game, uint32_t elapsed) {
  (void)game, (void)elapsed;
  return 1;
}
EXPORT int32_t _NivraRender(NivraWindow game) {
  (void)game;
  return 0;
}
EXPORT int32_t _NivraMessage(NivraWindow game, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  (void)game, (void)message, (void)wParam, (void)lParam;
  return 0;
}
EXPORT int32_t _NivraDelete(NivraWindow game) {
  (void)game;
  return 0;
}
