/*
 * The demo game: a loader module that draws a moving scene through the
 * launcher's present call, answers the mouse and the keyboard, and sends the
 * launcher's invoke messages on request. Its picture is a known pattern, so a
 * test (or a person) can tell that it runs:
 *
 *   background    0x203040
 *   band          a vertical band 16 pixels wide, colour 0xF0C020, whose left
 *                 edge is at (frame * 8) modulo the width: it moves 8 pixels
 *                 a frame
 *   frame number  the pixel at the top right corner holds the number of the
 *                 frame (0x00RRGGBB = frame, modulo 2^24)
 *   key square    the 16 x 16 square at the top left corner: 0x000080 until a
 *                 key is pressed, then 0x20E000 | the virtual-key code of the
 *                 last key pressed
 *   click mark    an 8 x 8 white square at the last left-button press
 *
 * Keys: L sends invoke "logindone"; R sends "refresh" with the setup
 * parameter "refreshurl" as its argument; V sends "openvideo" with x, y,
 * width, height, title and address from the setup parameter "video"
 * ("x,y,w,h,title,address"); K sends the setup parameter "kick" as the invoke
 * name; H sends message 1281 with the numbers 7 and 9, the name "demo" and
 * the text "hall", or with the setup parameter "hall"
 * ("first,second,name,text": the text is the rest after the third comma).
 *
 * Setup parameters: "invoke" sends that invoke name once, after the first
 * frame. Every call is appended to the file named by the environment variable
 * NIVRA_DEMO_GAME_LOG when it is set ("create", "setup NAME=VALUE", "frame",
 * "key K", "click", "invoke NAME RESULT HANDLED", "hall", "inactive" when the
 * game window loses the keyboard, "refresh request", "delete", and "unload"
 * from the library's destructor), so a test sees the order of the calls.
 */
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "NivraGameHost.h"

#define EXPORT __attribute__((visibility("default")))

enum { kBand = 16, kStep = 8, kKeySquare = 16, kMark = 8, kTextLength = 256 };

static const NivraHostApi* gHost;
static NivraWindow gWindow;
static uint32_t* gPixels;
static int32_t gWidth, gHeight;
static uint32_t gFrame;
static uint32_t gKeyColor = 0x000080;
static int32_t gMarkX = -1, gMarkY = -1;
static char16_t gRefreshUrl[kTextLength], gVideo[kTextLength], gKick[kTextLength], gInvokeOnce[kTextLength];
static char16_t gHall[kTextLength];
static int gInvokeSent;
static int gInactive;  /* the launcher said the game window lost the keyboard; logged once */

static void Note(const char* line) {
  const char* path = getenv("NIVRA_DEMO_GAME_LOG");
  if (!path || !*path) return;
  FILE* file = fopen(path, "a");
  if (!file) return;
  fprintf(file, "%s\n", line);
  fclose(file);
}

/* UTF-16 to ASCII for the log (other characters become '?'). */
static void Narrow(char* out, size_t size, const char16_t* text) {
  size_t i = 0;
  for (; text && text[i] && i + 1 < size; ++i) out[i] = text[i] < 128 ? (char)text[i] : '?';
  out[i] = 0;
}

static void CopyText(char16_t* out, const char16_t* text) {
  size_t i = 0;
  for (; text && text[i] && i + 1 < kTextLength; ++i) out[i] = text[i];
  out[i] = 0;
}

static int SameText(const char16_t* text, const char* ascii) {
  size_t i = 0;
  for (; ascii[i]; ++i)
    if (!text || text[i] != (char16_t)ascii[i]) return 0;
  return text[i] == 0;
}

static void Resize(void) {
  NivraSurface surface;
  memset(&surface, 0, sizeof surface);
  surface.size = sizeof surface;
  if (!gHost || !gHost->getSurface(gWindow, &surface) || surface.width <= 0 || surface.height <= 0) return;
  if (surface.width == gWidth && surface.height == gHeight && gPixels) return;
  free(gPixels);
  gWidth = surface.width;
  gHeight = surface.height;
  gPixels = malloc((size_t)gWidth * (size_t)gHeight * 4);
}

static void Fill(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t color) {
  for (int32_t row = y < 0 ? 0 : y; row < y + h && row < gHeight; ++row)
    for (int32_t column = x < 0 ? 0 : x; column < x + w && column < gWidth; ++column)
      gPixels[(size_t)row * (size_t)gWidth + (size_t)column] = color;
}

/* Sends an invoke with an optional argument list; logs the name and the result. */
static void Invoke(const char16_t* name, NivraArgs* args) {
  intptr_t handled = gHost->sendMessage(gWindow, NIVRA_MSG_INVOKE, (uintptr_t)name, (intptr_t)args);
  char line[kTextLength + 32], text[kTextLength];
  double result = -1;
  if (!args || !gHost->argsResult(args, &result)) result = -1;
  Narrow(text, sizeof text, name);
  snprintf(line, sizeof line, "invoke %s %g %d", text, result, (int)handled);
  Note(line);
  if (args) gHost->argsFree(args);
}

static void SendVideo(void) {
  NivraArgs* args = gHost->argsNew();
  const char16_t* p = gVideo;
  for (int field = 0; field < 6; ++field) {
    char16_t piece[kTextLength];
    size_t n = 0;
    while (*p && *p != u',' && n + 1 < kTextLength) piece[n++] = *p++;
    piece[n] = 0;
    if (*p == u',') ++p;
    if (field < 4) {
      char number[kTextLength];
      Narrow(number, sizeof number, piece);
      gHost->argsAddNumber(args, atof(number));
    } else {
      gHost->argsAddText(args, piece);
    }
  }
  Invoke(u"openvideo", args);
}

/* The next field of a comma-separated text; the last field takes the rest. */
static const char16_t* Field(const char16_t* p, char16_t* piece, int last) {
  size_t n = 0;
  while (*p && (last || *p != u',') && n + 1 < kTextLength) piece[n++] = *p++;
  piece[n] = 0;
  return *p == u',' ? p + 1 : p;
}

static int32_t Number(const char16_t* text) {
  char narrow[kTextLength];
  Narrow(narrow, sizeof narrow, text);
  return (int32_t)strtol(narrow, NULL, 10);
}

static void SendHall(void) {
  NivraHallMessage hall = {7, 9, u"demo", u"hall"};
  char16_t first[kTextLength], second[kTextLength], name[kTextLength], text[kTextLength];
  if (gHall[0]) {
    const char16_t* p = Field(Field(gHall, first, 0), second, 0);
    Field(Field(p, name, 0), text, 1);
    hall = (NivraHallMessage){Number(first), Number(second), name, text};
  }
  gHost->sendMessage(gWindow, NIVRA_MSG_HALL, (uintptr_t)&hall, 0);
  Note("hall");
}

static void KeyPressed(uint32_t key) {
  char line[32];
  snprintf(line, sizeof line, "key %u", key);
  Note(line);
  gKeyColor = 0x20E000u | (key & 0xFFu);
  if (key == 'L') Invoke(u"logindone", NULL);
  if (key == 'R') {
    NivraArgs* args = gHost->argsNew();
    gHost->argsAddText(args, gRefreshUrl);
    Invoke(u"refresh", args);
  }
  if (key == 'V') SendVideo();
  if (key == 'K' && gKick[0]) Invoke(gKick, NULL);
  if (key == 'H') SendHall();
}

EXPORT int32_t _NivraCreate(NivraWindow game, const char16_t* a, const char16_t* b, const char16_t* c, int32_t one) {
  (void)a, (void)b, (void)c, (void)one;
  NivraHostGetApiFunction getApi = (NivraHostGetApiFunction)dlsym(RTLD_DEFAULT, NIVRA_HOST_GET_API);
  gHost = getApi ? getApi(NIVRA_HOST_API_VERSION) : NULL;
  if (!gHost) {
    Note("create without host");
    return 0;
  }
  gWindow = game;
  gFrame = 0;
  Resize();
  Note("create");
  return gPixels != NULL;
}

EXPORT int32_t _NivraSetup(const char16_t* name, const char16_t* value) {
  char line[2 * kTextLength + 8], n[kTextLength], v[kTextLength];
  Narrow(n, sizeof n, name);
  Narrow(v, sizeof v, value);
  snprintf(line, sizeof line, "setup %s=%s", n, v);
  Note(line);
  if (SameText(name, "refreshurl")) CopyText(gRefreshUrl, value);
  if (SameText(name, "video")) CopyText(gVideo, value);
  if (SameText(name, "kick")) CopyText(gKick, value);
  if (SameText(name, "invoke")) CopyText(gInvokeOnce, value);
  if (SameText(name, "hall")) CopyText(gHall, value);
  return 1;
}

EXPORT int32_t _NivraUpdate(NivraWindow game, uint32_t elapsed) {
  (void)game, (void)elapsed;
  return 1;  /* a frame every tick */
}

EXPORT int32_t _NivraRender(NivraWindow game) {
  (void)game;
  Resize();
  if (!gPixels) return 0;
  Fill(0, 0, gWidth, gHeight, 0x203040);
  Fill((int32_t)((gFrame * kStep) % (uint32_t)gWidth), 0, kBand, gHeight, 0xF0C020);
  Fill(0, 0, kKeySquare, kKeySquare, gKeyColor);
  if (gMarkX >= 0) Fill(gMarkX, gMarkY, kMark, kMark, 0xFFFFFF);
  gPixels[gWidth - 1] = gFrame & 0xFFFFFFu;
  gHost->present(gWindow, gPixels, gWidth, gHeight, gWidth * 4);
  if (gFrame == 0) Note("frame");
  ++gFrame;
  if (gInvokeOnce[0] && !gInvokeSent) {
    gInvokeSent = 1;
    Invoke(gInvokeOnce, NULL);
  }
  return 1;
}

EXPORT int32_t _NivraMessage(NivraWindow game, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  (void)game;
  switch (message) {
    case 0x0006: /* WM_ACTIVATE */
      if (wParam == 0 && !gInactive) Note("inactive");
      gInactive = wParam == 0;
      return 1;
    case 0x0100: /* WM_KEYDOWN */
      gInactive = 0;
      KeyPressed((uint32_t)wParam);
      return 1;
    case 0x0201: /* WM_LBUTTONDOWN */
      gMarkX = (int16_t)(lParam & 0xFFFF);
      gMarkY = (int16_t)((lParam >> 16) & 0xFFFF);
      Note("click");
      return 1;
    case NIVRA_MSG_REFRESH_REQUEST:
      Note("refresh request");
      return 1;
    default:
      return 0;
  }
}

EXPORT int32_t _NivraDelete(NivraWindow game) {
  (void)game;
  Note("delete");
  free(gPixels);
  gPixels = NULL;
  gWidth = gHeight = 0;
  gHost = NULL;
  return 1;
}

EXPORT void _NivraProgress(void) {}

__attribute__((destructor)) static void Unloaded(void) { Note("unload"); }
