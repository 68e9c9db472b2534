/*
 * A stand-in game loader module that records what the launcher gives it:
 * "create", "delete" and "message <number>" for every forwarded message, one
 * line each, appended to the file named by NIVRA_RECORDING_MODULE_LOG. It
 * renders from its first update on.
 */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include "NivraGameHost.h"

#define EXPORT __attribute__((visibility("default")))

static void Note(const char* line, unsigned number) {
  const char* path = getenv("NIVRA_RECORDING_MODULE_LOG");
  FILE* file = path && *path ? fopen(path, "a") : NULL;
  if (!file) return;
  fprintf(file, line, number);
  fputc('\n', file);
  fclose(file);
}

EXPORT int32_t _NivraCreate(NivraWindow game, const char16_t* a, const char16_t* b, const char16_t* c, int32_t one) {
  (void)game, (void)a, (void)b, (void)c, (void)one;
  Note("create", 0);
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
  (void)game, (void)wParam, (void)lParam;
  Note("message %u", message);
  return 0;
}

EXPORT int32_t _NivraDelete(NivraWindow game) {
  (void)game;
  Note("delete", 0);
  return 0;
}

EXPORT void _NivraProgress(void) {}
