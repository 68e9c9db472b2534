/*
 * Small hall libraries for the link's failure cases, one per build flag:
 * TEST_NO_FACTORY (no export), TEST_NULL_CLIENT (the factory returns null),
 * TEST_VERSION=N (a table of another version), TEST_NOT_READY (isReady 0),
 * TEST_SEND_ERROR=N (send answers N). Every call is appended to the file
 * named by NIVRA_TEST_HALL_LOG ("init", "handler", "start NAME", "ready",
 * "send SIZE", "release").
 */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include "NivraHallLink.h"

#define EXPORT __attribute__((visibility("default")))

#ifndef TEST_VERSION
#define TEST_VERSION NIVRA_HALL_LINK_VERSION
#endif
#ifndef TEST_SEND_ERROR
#define TEST_SEND_ERROR 0
#endif

static void Note(const char* what, const char* text, long number) {
  const char* path = getenv("NIVRA_TEST_HALL_LOG");
  FILE* file = path ? fopen(path, "a") : NULL;
  if (!file) return;
  if (text) fprintf(file, "%s %s\n", what, text);
  else if (number >= 0) fprintf(file, "%s %ld\n", what, number);
  else fprintf(file, "%s\n", what);
  fclose(file);
}

static void Init(NivraHallClient* client) { (void)client; Note("init", NULL, -1); }
static void Start(NivraHallClient* client, const char* name) { (void)client; Note("start", name, -1); }
static int32_t IsReady(NivraHallClient* client) {
  (void)client;
  Note("ready", NULL, -1);
#ifdef TEST_NOT_READY
  return 0;
#else
  return 1;
#endif
}
static uint32_t Send(NivraHallClient* client, uint32_t size, const void* data) {
  (void)client;
  (void)data;
  Note("send", NULL, (long)size);
  return TEST_SEND_ERROR;
}
static void SetEventHandler(NivraHallClient* client, NivraHallEventHandler* handler) {
  (void)client;
  /* Every operation of the launcher's handler can be called and does nothing. */
  handler->api->onStateChanged(handler, 1);
  handler->api->onMessage(handler, 2, 3);
  handler->api->onError(handler, 4);
  handler->api->onNotice(handler, 5, 6, 7);
  Note("handler", NULL, -1);
}
static void Release(NivraHallClient* client) {
  Note("release", NULL, -1);
  free(client);
}

static const NivraHallClientApi kApi = {
    sizeof(NivraHallClientApi), TEST_VERSION, Init, Start, IsReady, Send, SetEventHandler, Release,
};

#ifndef TEST_NO_FACTORY
/* A client the launcher refuses is never released: the library frees it
 * when it is unloaded. */
static NivraHallClient* gLastClient;
#if TEST_VERSION != NIVRA_HALL_LINK_VERSION
__attribute__((destructor)) static void FreeRefusedClient(void) { free(gLastClient); }
#endif

EXPORT NivraHallClient* CreateClientProcMsgObject(void) {
#ifdef TEST_NULL_CLIENT
  return NULL;
#else
  gLastClient = malloc(sizeof *gLastClient);
  if (gLastClient) gLastClient->api = &kApi;
  return gLastClient;
#endif
}
#endif
