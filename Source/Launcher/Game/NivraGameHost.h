/*
 * NivraGameHost.h: the contract between the launcher and the game's loader
 * module ("nivra3d.lod"), version 1. Plain C (C11 or C++), usable from either.
 *
 * THE MODULE is a shared library (ELF) that exports these seven functions by
 * name, all with the platform's C calling convention:
 *
 *   int32_t _NivraCreate(NivraWindow game, const char16_t* a, const char16_t* b,
 *                        const char16_t* c, int32_t one)
 *       Once after loading; a, b and c are empty texts, one is 1. 0 = failure:
 *       the launcher then calls nothing else but _NivraDelete before unloading.
 *   int32_t _NivraSetup(const char16_t* name, const char16_t* value)
 *       After create, once per setup parameter in order; result ignored.
 *   int32_t _NivraUpdate(NivraWindow game, uint32_t elapsedMilliseconds)
 *       Every game tick (each idle moment of the launcher's message pump).
 *       Non-zero asks for _NivraRender now. The first render ends the loading
 *       screen; from then on window messages are forwarded to _NivraMessage.
 *   int32_t _NivraRender(NivraWindow game)                    result ignored
 *   int32_t _NivraMessage(NivraWindow game, uint32_t message, uintptr_t wParam,
 *                         intptr_t lParam)
 *       Window messages of the main and game windows (numbers and parameters
 *       as on the system the game was made for: WM_KEYDOWN 0x100 with the
 *       virtual-key code, WM_LBUTTONDOWN 0x201 with x | y << 16 in client
 *       coordinates of the game window, WM_ACTIVATE 6 with 0 when the game
 *       window lost the keyboard, 1091 the launcher's refresh request...).
 *       Returns non-zero when handled.
 *   int32_t _NivraDelete(NivraWindow game)
 *       Before the library is unloaded (only after _NivraCreate was called).
 *   void _NivraProgress(void)      looked up only; optional and never called.
 *
 * A missing export among the first six makes the launcher unload the module
 * without calling it. Every call comes on the launcher's user-interface
 * thread; the module must not block it.
 *
 * TEXTS cross the boundary as NUL-terminated UTF-16 (char16_t); a null text
 * pointer means the empty text.
 *
 * THE CHECK: before the library is mapped, its file must carry a publisher
 * signature of the maker or its raw MD5 must be one of the accepted digests
 * (settings NIVRA_MODULE_DIGEST_1..4). The launcher checks an open descriptor
 * of the file and maps that same descriptor, so the checked bytes are the
 * mapped bytes. A refused module is never mapped: its constructors never run.
 *
 * THE HOST INTERFACE: the launcher program exports one function,
 *
 *   const NivraHostApi* NivraHostGetApi(uint32_t version);
 *
 * which the module finds with dlsym(RTLD_DEFAULT, "NivraHostGetApi") (the
 * executable exports it dynamically). It answers the table of that version,
 * or null when the launcher does not offer it. Tables only grow: a later
 * version keeps every member of the earlier ones at the same place, and
 * `size` tells how much of the table the launcher filled.
 *
 * THE RECORD: while a module is loaded, the environment variable "[NIVRA-3D]"
 * holds the address of the launcher's NivraGameRecord as lowercase hexadecimal
 * (at least eight digits), otherwise "00000000". Code loaded into the process
 * may read it and set the members marked "settable". A module already loaded
 * in the process makes the launcher refuse a second one.
 */
#ifndef NIVRA_GAME_HOST_H
#define NIVRA_GAME_HOST_H

#include <stdint.h>
#ifdef __cplusplus
extern "C" {
#else
#include <uchar.h>
#endif

#define NIVRA_HOST_API_VERSION 1u

/* The game window as the exports and the host functions name it: an opaque
 * handle, never dereferenced. */
typedef struct NivraWindowTag* NivraWindow;

/* Messages a module sends to the main window (sendMessage below). */
#define NIVRA_MSG_INVOKE 1086u         /* wParam: const char16_t* name; lParam: NivraArgs* or 0 */
#define NIVRA_MSG_HALL 1281u           /* wParam: const NivraHallMessage*; lParam: 0 */
/* Messages the launcher passes to the module's _NivraMessage. */
#define NIVRA_MSG_REFRESH_REQUEST 1091u /* wParam 1, lParam 0 */

/* Invoke names the launcher knows ("logindone", "refresh" with the address as
 * argument 0, "openvideo" with x, y, width, height, title, address and a
 * boolean result, and the operator's kick function); any other name comes
 * back to the module's _NivraMessage. */

/* The record of message 1281: both numbers non-zero or the message is
 * dropped; a null text counts as empty. */
typedef struct NivraHallMessage {
  int32_t first;
  int32_t second;
  const char16_t* name;
  const char16_t* text;
} NivraHallMessage;

/* The game window's surface. */
typedef struct NivraSurface {
  uint32_t size;          /* set by the caller: sizeof(NivraSurface) */
  int32_t width, height;  /* the game window's client size in pixels */
  void* xDisplay;         /* the X display connection (Display*), or null */
  unsigned long xWindow;  /* an X window covering the game window, or 0 */
} NivraSurface;

/* An invoke's argument list and result slot (the launcher's own values). */
typedef struct NivraArgs NivraArgs;

typedef struct NivraHostApi {
  uint32_t size;     /* bytes of this table the launcher filled */
  uint32_t version;  /* NIVRA_HOST_API_VERSION of the launcher */

  /* Fills *surface for the game window; 0 when the window is not the game
   * window. xDisplay and xWindow are set only where the display is an X
   * server; a GPU renderer draws into xWindow, which lies above the page and
   * follows the game window's place and size (the toolkit applies them in
   * its own time, so the X server may see a new size a moment later). */
  int32_t (*getSurface)(NivraWindow game, NivraSurface* surface);
  /* Shows width x height pixels (0x00RRGGBB, the high byte ignored; rows of
   * stride bytes) at the game window's top left corner, clipped to it. Works
   * with or without a display. 1 when shown. */
  int32_t (*present)(NivraWindow game, const uint32_t* pixels, int32_t width, int32_t height, int32_t stride);

  /* A message to the main window (the game window's top-level window):
   * sendMessage handles it now and answers its result; postMessage queues it
   * (whatever its parameters point to must then live until it is handled:
   * prefer sendMessage for invoke and 1281). */
  intptr_t (*sendMessage)(NivraWindow game, uint32_t message, uintptr_t wParam, intptr_t lParam);
  int32_t (*postMessage)(NivraWindow game, uint32_t message, uintptr_t wParam, intptr_t lParam);

  /* Argument lists for invoke: made empty, filled in order, freed by the
   * module after the message was handled. */
  NivraArgs* (*argsNew)(void);
  void (*argsAddNumber)(NivraArgs* args, double value);
  void (*argsAddText)(NivraArgs* args, const char16_t* text);
  void (*argsAddBoolean)(NivraArgs* args, int32_t value);
  /* The result slot: 1 and *value when the handler stored a number or a
   * boolean (1 true, 0 false), else 0. */
  int32_t (*argsResult)(const NivraArgs* args, double* value);
  void (*argsFree)(NivraArgs* args);
} NivraHostApi;

typedef const NivraHostApi* (*NivraHostGetApiFunction)(uint32_t version);
#define NIVRA_HOST_GET_API "NivraHostGetApi"
/* Defined by the launcher program (modules look it up with dlsym). */
const NivraHostApi* NivraHostGetApi(uint32_t version);

/* The start of the record published through "[NIVRA-3D]". */
#define NIVRA_GAME_RECORD_MAGIC 0x4C47564Eu /* "NVGL" in memory order */
#define NIVRA_GAME_RECORD_VERSION 1u
#define NIVRA_STATUS_TEXT_LENGTH 256

typedef struct NivraGameRecord {
  uint32_t magic;           /* NIVRA_GAME_RECORD_MAGIC */
  uint32_t version;         /* NIVRA_GAME_RECORD_VERSION */
  uint32_t size;            /* sizeof(NivraGameRecord) as the launcher built it */
  int32_t started;          /* the module has rendered its first frame */
  NivraWindow gameWindow;   /* the game window, null before it exists */
  NivraWindow topWindow;    /* its top-level window */
  float progress;           /* the module file: 0..1, 1 when it is ready */
  /* settable: handed to the module as setup parameters "_ocx_container" and
   * "_npr_container" ("%.8x") when non-zero at load */
  int32_t ocxContainer;
  int32_t nprContainer;
  /* settable: a library handle (dlopen) whose program resources hold the
   * loading picture "IDR_LOADING"; null means the launcher program itself.
   * The launcher clears it before each configuration. */
  void* pictureModule;
  /* settable: drawn under the loading picture while the file is ready and no
   * module runs; NUL-terminated */
  char16_t statusText[NIVRA_STATUS_TEXT_LENGTH];
} NivraGameRecord;

#ifdef __cplusplus
}
#endif

#endif /* NIVRA_GAME_HOST_H */
