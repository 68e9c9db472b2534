/*
 * The demo game hall program: it listens on a local socket (argument 1) for
 * the demo hall library's clients and appends everything they write to a
 * record file (argument 2), each record as
 *
 *   uint32 connection (1 for the first client, then 2...), uint32 kind,
 *   uint32 bytes, bytes
 *
 * little-endian (kind 1: the name given to start, 2: a hall packet). It runs
 * until SIGTERM or SIGINT and then removes its socket.
 */
#define _GNU_SOURCE
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#define MAX_CLIENTS 16
#define MAX_RECORD (1u << 20)

typedef struct Client {
  int fd;
  uint32_t number;
  unsigned char* data;
  size_t have, capacity;
} Client;

static volatile sig_atomic_t gStop = 0;
static void OnStop(int signal) {
  (void)signal;
  gStop = 1;
}

static uint32_t U32(const unsigned char* at) {
  return (uint32_t)at[0] | (uint32_t)at[1] << 8 | (uint32_t)at[2] << 16 | (uint32_t)at[3] << 24;
}

/* Writes every whole record the client has sent; false on a record too large. */
static int Flush(Client* client, FILE* out) {
  size_t at = 0;
  while (client->have - at >= 8) {
    uint32_t size = U32(client->data + at + 4);
    if (size > MAX_RECORD) return 0;
    if (client->have - at < 8 + (size_t)size) break;
    unsigned char number[4];
    for (int i = 0; i < 4; ++i) number[i] = (unsigned char)(client->number >> (8 * i));
    fwrite(number, 1, 4, out);
    fwrite(client->data + at, 1, 8 + (size_t)size, out);
    at += 8 + (size_t)size;
  }
  fflush(out);
  memmove(client->data, client->data + at, client->have - at);
  client->have -= at;
  return 1;
}

static int Receive(Client* client, FILE* out) {
  if (client->capacity - client->have < 65536) {
    size_t capacity = client->capacity * 2 + 65536;
    unsigned char* grown = realloc(client->data, capacity);
    if (grown == NULL) return 0;
    client->data = grown;
    client->capacity = capacity;
  }
  ssize_t got = recv(client->fd, client->data + client->have, client->capacity - client->have, 0);
  if (got < 0 && errno == EINTR) return 1;
  if (got <= 0) return 0;
  client->have += (size_t)got;
  return Flush(client, out);
}

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: %s SOCKET RECORD-FILE\n", argv[0]);
    return 2;
  }
  struct sockaddr_un address;
  memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  if (strlen(argv[1]) >= sizeof address.sun_path) {
    fprintf(stderr, "socket path too long\n");
    return 2;
  }
  strcpy(address.sun_path, argv[1]);
  FILE* out = fopen(argv[2], "ab");
  if (out == NULL) {
    perror(argv[2]);
    return 1;
  }
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_handler = OnStop;
  sigaction(SIGTERM, &action, NULL);
  sigaction(SIGINT, &action, NULL);

  unlink(argv[1]);
  int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  mode_t mask = umask(077);
  int bound = listener >= 0 && bind(listener, (struct sockaddr*)&address, sizeof address) == 0;
  umask(mask);
  if (!bound || listen(listener, 8) != 0) {
    perror(argv[1]);
    return 1;
  }
  printf("listening on %s\n", argv[1]);
  fflush(stdout);

  Client clients[MAX_CLIENTS];
  int count = 0;
  uint32_t next = 1;
  while (!gStop) {
    struct pollfd fds[MAX_CLIENTS + 1];
    fds[0].fd = listener;
    fds[0].events = POLLIN;
    for (int i = 0; i < count; ++i) {
      fds[i + 1].fd = clients[i].fd;
      fds[i + 1].events = POLLIN;
    }
    if (poll(fds, (nfds_t)count + 1, 200) <= 0) continue;
    for (int i = count - 1; i >= 0; --i) {
      if (fds[i + 1].revents == 0 || Receive(&clients[i], out)) continue;
      close(clients[i].fd);
      free(clients[i].data);
      clients[i] = clients[--count];
    }
    if (fds[0].revents & POLLIN) {
      int fd = accept4(listener, NULL, NULL, SOCK_CLOEXEC);
      if (fd >= 0 && count == MAX_CLIENTS) close(fd);
      else if (fd >= 0) clients[count++] = (Client){fd, next++, NULL, 0, 0};
    }
  }
  for (int i = 0; i < count; ++i) {
    close(clients[i].fd);
    free(clients[i].data);
  }
  close(listener);
  unlink(argv[1]);
  fclose(out);
  return 0;
}
