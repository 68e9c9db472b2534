/*
 * The demo game hall's support library (NivraHallLink.h): each client is a
 * connection to the demo hall program (DemoHallProgram.c) on the local socket
 * named by NIVRA_DEMO_HALL_SOCKET, else $XDG_RUNTIME_DIR/nivra-demo-hall.sock.
 * Every call writes one record to the program:
 *
 *   uint32 kind (1 start: the name; 2 send: the packet), uint32 bytes, bytes
 *
 * little-endian, so the program sees exactly what the launcher handed over.
 */
#include <errno.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "NivraHallLink.h"

#define EXPORT __attribute__((visibility("default")))

typedef struct DemoClient {
  NivraHallClient base;
  int fd;
  NivraHallEventHandler* handler;
} DemoClient;

static DemoClient* Demo(NivraHallClient* client) { return (DemoClient*)client; }

static int Connect(void) {
  struct sockaddr_un address;
  const char* path = getenv("NIVRA_DEMO_HALL_SOCKET");
  char fallback[sizeof address.sun_path];
  if (path == NULL || path[0] == 0) {
    const char* runtime = getenv("XDG_RUNTIME_DIR");
    if (runtime == NULL) return -1;
    snprintf(fallback, sizeof fallback, "%s/nivra-demo-hall.sock", runtime);
    path = fallback;
  }
  if (strlen(path) >= sizeof address.sun_path) return -1;
  memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  strcpy(address.sun_path, path);
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (connect(fd, (struct sockaddr*)&address, sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

static int WriteAll(int fd, const void* data, size_t size) {
  const unsigned char* bytes = data;
  while (size > 0) {
    ssize_t written = send(fd, bytes, size, MSG_NOSIGNAL);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return errno != 0 ? errno : EIO;
    bytes += written;
    size -= (size_t)written;
  }
  return 0;
}

static uint32_t Record(DemoClient* client, uint32_t kind, uint32_t size, const void* data) {
  unsigned char head[8];
  for (int i = 0; i < 4; ++i) {
    head[i] = (unsigned char)(kind >> (8 * i));
    head[4 + i] = (unsigned char)(size >> (8 * i));
  }
  int error = WriteAll(client->fd, head, sizeof head);
  if (error == 0) error = WriteAll(client->fd, data, size);
  return (uint32_t)error;
}

static void Init(NivraHallClient* client) { Demo(client)->fd = Connect(); }

static void SetEventHandler(NivraHallClient* client, NivraHallEventHandler* handler) {
  Demo(client)->handler = handler;
}

static void Start(NivraHallClient* client, const char* name) {
  DemoClient* demo = Demo(client);
  if (demo->fd < 0) return;
  if (Record(demo, 1, (uint32_t)strlen(name), name) != 0) {
    close(demo->fd);
    demo->fd = -1;
  }
  /* The hall tells its client that it is connected, as a real one would. */
  if (demo->handler != NULL) demo->handler->api->onStateChanged(demo->handler, demo->fd >= 0 ? 1u : 0u);
}

static int32_t IsReady(NivraHallClient* client) { return Demo(client)->fd >= 0; }

static uint32_t Send(NivraHallClient* client, uint32_t size, const void* data) {
  return Record(Demo(client), 2, size, data);
}

static void Release(NivraHallClient* client) {
  DemoClient* demo = Demo(client);
  if (demo->fd >= 0) close(demo->fd);
  free(demo);
}

static const NivraHallClientApi kApi = {
    sizeof(NivraHallClientApi), NIVRA_HALL_LINK_VERSION, Init, Start, IsReady, Send, SetEventHandler, Release,
};

EXPORT NivraHallClient* CreateClientProcMsgObject(void) {
  DemoClient* client = calloc(1, sizeof *client);
  if (client == NULL) return NULL;
  client->base.api = &kApi;
  client->fd = -1;
  return &client->base;
}
