/*
 * Small loader modules for the failure cases, one source built several ways:
 *   TEST_MISSING_RENDER   no _NivraRender export
 *   TEST_CREATE_RESULT    what _NivraCreate answers (default 1)
 *   TEST_MARK             a constructor that writes TEST_MARK (a number) into
 *                         the file named by NIVRA_TEST_MARK_FILE, so a test
 *                         sees whether the library's code ever ran
 * Every call is appended to the file named by NIVRA_TEST_MODULE_LOG.
 */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include "NivraGameHost.h"

#define EXPORT __attribute__((visibility("default")))

#ifndef TEST_CREATE_RESULT
#define TEST_CREATE_RESULT 1
#endif

static void Note(const char* line) {
  const char* path = getenv("NIVRA_TEST_MODULE_LOG");
  if (!path || !*path) return;
  FILE* file = fopen(path, "a");
  if (!file) return;
  fprintf(file, "%s\n", line);
  fclose(file);
}

#ifdef TEST_MARK
__attribute__((constructor)) static void Mark(void) {
  const char* path = getenv("NIVRA_TEST_MARK_FILE");
  FILE* file = path ? fopen(path, "w") : NULL;
  if (!file) return;
  fprintf(file, "%d\n", TEST_MARK);
  fclose(file);
}
#endif

EXPORT int32_t _NivraCreate(NivraWindow game, const char16_t* a, const char16_t* b, const char16_t* c, int32_t one) {
  (void)game, (void)a, (void)b, (void)c, (void)one;
  Note("create");
  return TEST_CREATE_RESULT;
}

EXPORT int32_t _NivraSetup(const char16_t* name, const char16_t* value) {
  (void)name, (void)value;
  Note("setup");
  return 0;
}

EXPORT int32_t _NivraUpdate(NivraWindow game, uint32_t elapsed) {
  (void)game, (void)elapsed;
  Note("update");
  return 1;
}

#ifndef TEST_MISSING_RENDER
EXPORT int32_t _NivraRender(NivraWindow game) {
  (void)game;
  Note("render");
  return 0;
}
#endif

EXPORT int32_t _NivraMessage(NivraWindow game, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  (void)game, (void)message, (void)wParam, (void)lParam;
  return 0;
}

EXPORT int32_t _NivraDelete(NivraWindow game) {
  (void)game;
  Note("delete");
  return 0;
}

__attribute__((destructor)) static void Unloaded(void) { Note("unload"); }
