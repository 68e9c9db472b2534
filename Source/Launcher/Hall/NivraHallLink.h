/*
 * NivraHallLink.h: the contract between the launcher and the game hall's
 * support library, version 1. Plain C (C11 or C++), usable from either.
 *
 * THE LIBRARY is a shared library (ELF) in the launcher program's own folder,
 * under the file name of the setting NIVRA_HALL_LIBRARY (default
 * "libParloProcMsgHelper.so"). The launcher loads it by its absolute path
 * only: never from the working folder, where downloads land, and never
 * through the system's library search. It exports one function by name:
 *
 *   NivraHallClient* CreateClientProcMsgObject(void);
 *
 * which makes a new client object, or returns null. Each call makes a new
 * one; the launcher may call it more than once in a run.
 *
 * THE CLIENT OBJECT begins with a pointer to its function table. The table is
 * plain C: no C++ object layout crosses the boundary. `size` is the bytes of
 * the table the library filled and `version` its NIVRA_HALL_LINK_VERSION; the
 * launcher refuses a client whose table is missing, smaller than version 1's,
 * of another major version, or without one of the five required operations.
 * Tables only grow: a later version keeps every member at its place.
 *
 *   init(client)                     right after creation; result none
 *   setEventHandler(client, handler) after init; the handler lives as long as
 *                                    the library stays loaded
 *   start(client, name)              last step of creation; name is
 *                                    NUL-terminated text in the launcher's
 *                                    ANSI code page, at most 2047 bytes
 *   isReady(client)                  before every send; 0: nothing can be
 *                                    sent now, and the message is dropped
 *   send(client, size, data)         one hall packet (below); 0 on success,
 *                                    any other value is an error code that the
 *                                    launcher logs
 *   release(client)                  optional (may be null): the launcher calls
 *                                    it for every client it made, just before
 *                                    it unloads the library at the end of the
 *                                    run, so that no thread of the library
 *                                    outlives its code
 *
 * Every call comes on the launcher's user-interface thread; none may block it
 * for long. What threads the library runs is its own business.
 *
 * THE EVENT HANDLER is the launcher's object, also a pointer to a C table.
 * Its four operations take the handler and 1, 2, 1 and 3 32-bit values; the
 * launcher's do nothing and return at once, so nothing the library reports
 * reaches launcher state. The library may call them from any thread.
 *
 * THE HALL PACKET handed to send (integers little-endian; texts in the ANSI
 * code page without terminator):
 *
 *   offset    size  field
 *   0         4     3
 *   4         4     body length = len + n + 12 (bytes 8 to the end of the text)
 *   8         4     the second value of message 1281
 *   12        4     the first value of message 1281
 *   16        2     len: bytes of the name (at most 63; longer names are cut)
 *   18        len   the name
 *   18+len    2     n: bytes of the text (at most 2047; longer texts are cut)
 *   20+len    n     the text
 *
 * The size handed to send is 2 x (len + n + 12) + 8, which is more than the
 * packet proper: the bytes after the text up to that size are zero and go
 * with it. The data stays valid only for the duration of the call.
 */
#ifndef NIVRA_HALL_LINK_H
#define NIVRA_HALL_LINK_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define NIVRA_HALL_LINK_VERSION 1u

/* The export's name, for dlsym. */
#define NIVRA_HALL_FACTORY_NAME "CreateClientProcMsgObject"

typedef struct NivraHallClient NivraHallClient;
typedef struct NivraHallEventHandler NivraHallEventHandler;

typedef struct NivraHallEventHandlerApi {
  uint32_t size;    /* bytes of this table the launcher filled */
  uint32_t version; /* NIVRA_HALL_LINK_VERSION */
  void (*onStateChanged)(NivraHallEventHandler* handler, uint32_t state);
  void (*onMessage)(NivraHallEventHandler* handler, uint32_t kind, uint32_t value);
  void (*onError)(NivraHallEventHandler* handler, uint32_t code);
  void (*onNotice)(NivraHallEventHandler* handler, uint32_t a, uint32_t b, uint32_t c);
} NivraHallEventHandlerApi;

struct NivraHallEventHandler {
  const NivraHallEventHandlerApi* api;
};

typedef struct NivraHallClientApi {
  uint32_t size;    /* bytes of this table the library filled */
  uint32_t version; /* NIVRA_HALL_LINK_VERSION of the library */
  void (*init)(NivraHallClient* client);
  void (*start)(NivraHallClient* client, const char* name);
  int32_t (*isReady)(NivraHallClient* client);
  uint32_t (*send)(NivraHallClient* client, uint32_t size, const void* data);
  void (*setEventHandler)(NivraHallClient* client, NivraHallEventHandler* handler);
  void (*release)(NivraHallClient* client); /* may be null */
} NivraHallClientApi;

struct NivraHallClient {
  const NivraHallClientApi* api;
  /* the library's own members follow */
};

typedef NivraHallClient* (*NivraHallFactory)(void);

#ifdef __cplusplus
}
#endif

#endif /* NIVRA_HALL_LINK_H */
