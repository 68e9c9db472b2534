// nivra-demo-player: plays the demo through real X input (XTEST) on the
// display in DISPLAY, the way a person would, and saves a PNG screenshot at
// each step.
//
// It watches three things, each a real outside effect of the step:
//  - the X server: which top-level windows are viewable, where, and what they
//    show (pixels);
//  - the demo site's log (its requests, one line each);
//  - the demo game's call log (NIVRA_DEMO_GAME_LOG: "frame" after its first
//    frame) and its known picture (background 0x203040, a moving band).
// A page counts as loaded once the site has served it and the launcher's
// window shows something new that then holds still. Every wait has a time
// limit; when one passes, or the launcher ends early, the player says which
// step stopped it and exits with 1.
//
// usage: nivra-demo-player --launcher-pid PID --site-log FILE --game-log FILE
//          --shots DIR --user U --password P [--timeout SECONDS]
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <cairo.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Options {
  int launcherPid = 0;
  std::string siteLog, gameLog, shots, user, password;
  int timeout = 90;
};

struct Box {
  Window id = 0;
  int x = 0, y = 0, width = 0, height = 0;
};

// One capture of a screen rectangle, 0x00RRGGBB per pixel.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

Display* gDisplay = nullptr;
Options gOptions;
std::string gStep = "start";
int gShot = 0;

void Sleep(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

void SaveShot(const std::string& name, const struct Box& box);
Box ScreenBox();

[[noreturn]] void Stop(const std::string& why) {
  // The whole screen as it was when the step gave up (once: saving can stop too).
  static bool stopping = false;
  if (!stopping && gDisplay != nullptr) {
    stopping = true;
    SaveShot("stopped", ScreenBox());
  }
  std::fprintf(stderr, "player: stopped at step \"%s\": %s (screenshots in %s)\n", gStep.c_str(), why.c_str(),
               gOptions.shots.c_str());
  std::exit(1);
}

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The launcher is gone when its process is, or is a zombie its parent has not reaped.
bool LauncherRunning() {
  std::string stat = ReadFile("/proc/" + std::to_string(gOptions.launcherPid) + "/stat");
  size_t close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
}

// Waits until `done` holds, checking every 100 ms; stops the run with `what`
// when the step's time passes or the launcher ends first.
void WaitUntil(const std::string& what, const std::function<bool()>& done, int seconds = 0) {
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds ? seconds : gOptions.timeout);
  while (!done()) {
    if (!LauncherRunning()) Stop("the launcher ended while waiting for " + what);
    if (std::chrono::steady_clock::now() > end) Stop("no " + what + " in time");
    Sleep(100);
  }
}

// The program's own window in a top-level window: the window itself on a
// bare X server, else the one inside a window manager's frame that carries
// WM_STATE (the manager sets it on the windows it manages); 0 for a frame
// without one (the manager's own windows).
Window ClientOf(Window top, int depth = 0) {
  static const Atom state = XInternAtom(gDisplay, "WM_STATE", False);
  Atom type = None;
  int format = 0;
  unsigned long items = 0, left = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(gDisplay, top, state, 0, 0, False, AnyPropertyType, &type, &format, &items, &left, &data) ==
          Success &&
      data != nullptr)
    XFree(data);
  if (type != None) return top;
  Window root = 0, parent = 0, *children = nullptr;
  unsigned int count = 0;
  Window client = 0;
  if (depth < 3 && XQueryTree(gDisplay, top, &root, &parent, &children, &count))
    for (unsigned int i = 0; i < count && client == 0; ++i) client = ClientOf(children[i], depth + 1);
  if (children) XFree(children);
  return client;
}

// The viewable top-level windows, topmost last; under a window manager the
// program's windows inside its frames, placed on the screen.
std::vector<Box> ViewableWindows() {
  std::vector<Box> boxes;
  Window root = DefaultRootWindow(gDisplay), parent = 0, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(gDisplay, root, &root, &parent, &children, &count)) return boxes;
  for (unsigned int i = 0; i < count; ++i) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(gDisplay, children[i], &attributes) || attributes.map_state != IsViewable) continue;
    if (attributes.override_redirect) continue;  // menus and tooltips of the page engine
    Window client = ClientOf(children[i]);
    if (client == 0 || client == children[i]) {
      boxes.push_back({children[i], attributes.x, attributes.y, attributes.width, attributes.height});
      continue;
    }
    Window child = 0;
    int x = 0, y = 0;
    if (!XGetWindowAttributes(gDisplay, client, &attributes) ||
        !XTranslateCoordinates(gDisplay, client, root, 0, 0, &x, &y, &child))
      continue;
    boxes.push_back({client, x, y, attributes.width, attributes.height});
  }
  if (children) XFree(children);
  return boxes;
}

Box FindWindow(const std::function<bool(const Box&)>& match) {
  for (const Box& box : ViewableWindows())
    if (match(box)) return box;
  return {};
}

Box ScreenBox() {
  Screen* screen = DefaultScreenOfDisplay(gDisplay);
  return {DefaultRootWindow(gDisplay), 0, 0, WidthOfScreen(screen), HeightOfScreen(screen)};
}

// The part of a box that lies on the screen (a maximised window's frame lies outside it).
Box OnScreen(const Box& box) {
  Screen* screen = DefaultScreenOfDisplay(gDisplay);
  Box visible = box;
  visible.x = std::max(box.x, 0);
  visible.y = std::max(box.y, 0);
  visible.width = std::min(box.x + box.width, WidthOfScreen(screen)) - visible.x;
  visible.height = std::min(box.y + box.height, HeightOfScreen(screen)) - visible.y;
  return visible;
}

Picture Capture(const Box& whole) {
  Picture picture;
  Box box = OnScreen(whole);
  if (box.width <= 0 || box.height <= 0) return picture;
  XImage* image = XGetImage(gDisplay, DefaultRootWindow(gDisplay), box.x, box.y, unsigned(box.width),
                            unsigned(box.height), AllPlanes, ZPixmap);
  if (image == nullptr) return picture;
  picture.width = box.width;
  picture.height = box.height;
  picture.pixels.resize(size_t(box.width) * size_t(box.height));
  for (int y = 0; y < box.height; ++y)
    for (int x = 0; x < box.width; ++x)
      picture.pixels[size_t(y) * size_t(box.width) + size_t(x)] = uint32_t(XGetPixel(image, x, y)) & 0xFFFFFF;
  XDestroyImage(image);
  return picture;
}

void SaveShot(const std::string& name, const Box& box) {
  Picture picture = Capture(box);
  if (picture.pixels.empty()) Stop("cannot read the screen for " + name);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, picture.width, picture.height);
  uint8_t* data = cairo_image_surface_get_data(surface);
  int stride = cairo_image_surface_get_stride(surface);
  cairo_surface_flush(surface);
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x)
      reinterpret_cast<uint32_t*>(data + y * stride)[x] = picture.At(x, y);
  cairo_surface_mark_dirty(surface);
  char prefix[16];
  std::snprintf(prefix, sizeof prefix, "%02d-", ++gShot);
  std::string path = gOptions.shots + "/" + prefix + name + ".png";
  cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) Stop("cannot write " + path);
  std::printf("player: %s: %s\n", gStep.c_str(), path.c_str());
  std::fflush(stdout);
}

// Share of pixels that differ between two captures of the same rectangle.
double Difference(const Picture& a, const Picture& b) {
  if (a.pixels.size() != b.pixels.size() || a.pixels.empty()) return 1;
  size_t differing = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i) differing += a.pixels[i] != b.pixels[i];
  return double(differing) / double(a.pixels.size());
}

// Share of pixels of one colour.
double ShareOf(const Picture& picture, uint32_t colour) {
  if (picture.pixels.empty()) return 0;
  size_t count = 0;
  for (uint32_t pixel : picture.pixels) count += pixel == colour;
  return double(count) / double(picture.pixels.size());
}

// Waits until the page area shows a page of the demo site (mostly its
// background colour 0x10141C), other than `before`, holding still for a
// second (a blinking caret is allowed).
Picture WaitForSitePage(const std::string& what, const Box& box, const Picture& before) {
  Picture last = Capture(box);
  int still = 0;
  WaitUntil(what, [&] {
    Picture now = Capture(box);
    bool page = ShareOf(now, 0x10141C) > 0.5 && (before.pixels.empty() || Difference(now, before) > 0.01);
    still = page && Difference(now, last) < 0.001 ? still + 1 : 0;
    last = std::move(now);
    return still >= 10;
  });
  return last;
}

// The window where it has come to rest: a window manager may still place a
// window it has just mapped.
Box Settled(const Box& window) {
  Box now = window;
  for (int still = 0; still < 5;) {
    Sleep(100);
    Box next = FindWindow([&](const Box& box) { return box.id == window.id; });
    if (next.id == 0) return now;
    still = next.x == now.x && next.y == now.y ? still + 1 : 0;
    now = next;
  }
  return now;
}

size_t Count(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

bool SiteLogHas(const std::string& part) { return ReadFile(gOptions.siteLog).find(part) != std::string::npos; }

// The demo game notes its first frame in its call log.
bool GameRendered() { return ReadFile(gOptions.gameLog).find("frame\n") != std::string::npos; }

void MoveTo(int x, int y) {
  XTestFakeMotionEvent(gDisplay, -1, x, y, CurrentTime);
  XSync(gDisplay, False);
  Sleep(50);
}

void Click(int x, int y) {
  MoveTo(x, y);
  XTestFakeButtonEvent(gDisplay, 1, True, CurrentTime);
  XSync(gDisplay, False);
  Sleep(60);
  XTestFakeButtonEvent(gDisplay, 1, False, CurrentTime);
  XSync(gDisplay, False);
  Sleep(200);
}

void PressKey(KeySym symbol, bool shift = false) {
  KeyCode code = XKeysymToKeycode(gDisplay, symbol);
  KeyCode shiftCode = XKeysymToKeycode(gDisplay, XK_Shift_L);
  if (code == 0) Stop("the keyboard has no key for keysym " + std::to_string(symbol));
  if (shift) XTestFakeKeyEvent(gDisplay, shiftCode, True, CurrentTime);
  XTestFakeKeyEvent(gDisplay, code, True, CurrentTime);
  XTestFakeKeyEvent(gDisplay, code, False, CurrentTime);
  if (shift) XTestFakeKeyEvent(gDisplay, shiftCode, False, CurrentTime);
  XSync(gDisplay, False);
  Sleep(40);
}

// Types printable ASCII text: letters, digits and the punctuation of the
// first keyboard level, upper-case letters with shift.
void Type(const std::string& text) {
  for (char c : text) {
    if (c >= 'A' && c <= 'Z') {
      PressKey(XStringToKeysym(std::string(1, char(c - 'A' + 'a')).c_str()), true);
      continue;
    }
    static const struct {
      char c;
      KeySym symbol;
    } punctuation[] = {{'-', XK_minus}, {'.', XK_period}, {'_', XK_minus}, {'@', XK_2}};
    KeySym symbol = NoSymbol;
    bool shift = false;
    for (const auto& p : punctuation)
      if (p.c == c) symbol = p.symbol, shift = c == '_' || c == '@';
    if (symbol == NoSymbol) symbol = XStringToKeysym(std::string(1, c).c_str());
    PressKey(symbol, shift);
  }
}

// Asks a top-level window to close the way a window manager does.
void CloseWindow(Window window) {
  Atom protocols = XInternAtom(gDisplay, "WM_PROTOCOLS", False);
  Atom deleteWindow = XInternAtom(gDisplay, "WM_DELETE_WINDOW", False);
  XEvent event = {};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = protocols;
  event.xclient.format = 32;
  event.xclient.data.l[0] = long(deleteWindow);
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(gDisplay, window, False, NoEventMask, &event);
  XSync(gDisplay, False);
}

bool ParseOptions(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string name = argv[i], value = argv[i + 1];
    if (name == "--launcher-pid") gOptions.launcherPid = std::atoi(value.c_str());
    else if (name == "--site-log") gOptions.siteLog = value;
    else if (name == "--game-log") gOptions.gameLog = value;
    else if (name == "--shots") gOptions.shots = value;
    else if (name == "--user") gOptions.user = value;
    else if (name == "--password") gOptions.password = value;
    else if (name == "--timeout") gOptions.timeout = std::atoi(value.c_str());
    else return false;
  }
  return argc % 2 == 1 && gOptions.launcherPid > 0 && !gOptions.siteLog.empty() && !gOptions.gameLog.empty() &&
         !gOptions.shots.empty() && gOptions.timeout > 0;
}

void Play() {
  const int pageX = 67, pageY = 42, pageWidth = 708, pageHeight = 557;

  gStep = "launcher window";
  Box launcher;
  WaitUntil("launcher window (1022 x 610) on the screen", [&] {
    launcher = FindWindow([](const Box& box) { return box.width == 1022 && box.height == 610; });
    return launcher.id != 0;
  });
  launcher = Settled(launcher);
  Box page = Box{0, launcher.x + pageX, launcher.y + pageY, pageWidth, pageHeight};
    SaveShot("launcher-window", launcher);

  gStep = "login page";
  WaitUntil("request of the login page at the site", [] { return SiteLogHas("GET /gamelogin_m.html -> 200"); });
  Picture login = WaitForSitePage("login page shown in the launcher window", page, Picture());
  SaveShot("login", launcher);
  // Into the page above its first field, then Tab to the account field.
  Click(page.x + 6, page.y + 6);
  PressKey(XK_Tab);
  Type(gOptions.user);
  PressKey(XK_Tab);
  Type(gOptions.password);
  PressKey(XK_Return);

  gStep = "server list";
  WaitUntil("login accepted by the site", [] { return SiteLogHas("POST /login -> 302"); });
  WaitUntil("request of the server list with the session",
            [] { return SiteLogHas("GET /zonelist_m.html -> 200 host 127.0.0.1"); });
  WaitForSitePage("server list shown in the launcher window", page, login);
  SaveShot("server-list", launcher);
  Click(page.x + 6, page.y + 6);
  PressKey(XK_Tab);  // the first server
  PressKey(XK_Return);

  gStep = "main window";
  WaitUntil("game page requested through the game login", [] { return SiteLogHas("GET /game.html -> 200"); });
  Box main;
  WaitUntil("main window on the screen", [&] {
    // At least the main window's minimum size: never the launcher's page.
    main = FindWindow([&](const Box& box) { return box.id != launcher.id && box.width >= 970 && box.height >= 700; });
    return main.id != 0;
  });
  WaitUntil("loader module requested from the site", [] { return SiteLogHas("module request "); });
  // The game window shows the loading screen (filled with 0x111111) until the
  // module's first frame (the demo game's background is 0x203040); on
  // loopback the first frame may come before the player looks.
  WaitUntil("loading screen or game in the main window", [&] {
    Picture picture = Capture(main);
    return ShareOf(picture, 0x111111) > 0.3 || ShareOf(picture, 0x203040) > 0.3;
  });
  SaveShot("main-window-loading", main);

  gStep = "game frames";
  // The demo game's background (0x203040) with its band moving 8 pixels a frame.
  Picture first;
  WaitUntil("first frame of the demo game on the screen", [&] {
    first = Capture(main);
    return GameRendered() && ShareOf(first, 0x203040) > 0.3;
  });
  SaveShot("game", main);
  WaitUntil("the demo game's picture moving", [&] {
    Picture now = Capture(main);
    return ShareOf(now, 0x203040) > 0.3 && Difference(now, first) > 0.002;
  });
  SaveShot("game-later", main);

  gStep = "module mapped";
  // The launcher maps the module it checked from its install folder, which
  // is its working folder once started.
  std::string proc = "/proc/" + std::to_string(gOptions.launcherPid);
  char cwd[4096] = {};
  ssize_t cwdLength = readlink((proc + "/cwd").c_str(), cwd, sizeof cwd - 1);
  if (cwdLength <= 0) Stop("cannot read the launcher's working folder");
  const std::string mapped = std::string(cwd, size_t(cwdLength)) + "/nivra3d.lod";
  if (ReadFile(proc + "/maps").find(mapped) == std::string::npos)
    Stop("the module is not mapped from " + mapped);
  std::printf("player: module mapped from %s\n", mapped.c_str());

  gStep = "key press";
  // The game's key square (top left of its window, 0x000080 until a key is
  // pressed) takes the colour 0x20E000 with the pressed key's code.
  Picture unpressed = Capture(main);
  int keyX = -1, keyY = -1;
  for (int y = 0; y < unpressed.height && keyX < 0; ++y)
    for (int x = 0; x < unpressed.width; ++x)
      if (unpressed.At(x, y) == 0x000080) {
        keyX = x + 8, keyY = y + 8;
        break;
      }
  if (keyX < 0) Stop("the demo game's key square is not on the screen");
  // As a player does: a click into the game gives it the keyboard.
  Box visible = OnScreen(main);
  Click(visible.x + visible.width / 3, visible.y + visible.height / 2);
  PressKey(XK_a);
  WaitUntil("the key square showing the pressed key", [&] {
    Picture now = Capture(main);
    return now.width > keyX && now.height > keyY && now.At(keyX, keyY) == (0x20E000 | 0x41);
  });
  SaveShot("game-key", main);

  gStep = "exit page";
  // Closing the main window (as a window manager does) leaves the game for
  // the configuration's exit page, the server list, in the launcher window.
  size_t lists = Count(ReadFile(gOptions.siteLog), "GET /zonelist_m.html -> 200");
  CloseWindow(main.id);
  WaitUntil("main window closed and the launcher window back", [&] {
    launcher = FindWindow([](const Box& box) { return box.width == 1022 && box.height == 610; });
    return launcher.id != 0 && FindWindow([&](const Box& box) { return box.id == main.id; }).id == 0;
  });
  WaitUntil("exit page requested from the site",
            [&] { return Count(ReadFile(gOptions.siteLog), "GET /zonelist_m.html -> 200") > lists; });
  launcher = Settled(launcher);
  page = Box{0, launcher.x + pageX, launcher.y + pageY, pageWidth, pageHeight};
  WaitForSitePage("exit page shown in the launcher window", page, Picture());
  SaveShot("exit-page", launcher);

  gStep = "quit question";
  std::set<Window> before;
  for (const Box& box : ViewableWindows()) before.insert(box.id);
  Click(launcher.x + 791 + 30, launcher.y + 20);  // the launcher window's close button
  Box question;
  WaitUntil("quit question on the screen", [&] {
    question = FindWindow([&](const Box& box) { return before.count(box.id) == 0; });
    return question.id != 0;
  });
  Sleep(500);  // let it paint
  SaveShot("quit-question", question);
  if (question.width == 349 && question.height == 164) {
    // The second configuration asks in its confirm window: its OK button.
    Click(question.x + 140 + 35, question.y + 125 + 10);
  } else {
    MoveTo(question.x + question.width / 2, question.y + question.height / 2);
    PressKey(XK_Return);  // the message box's default answer: quit
  }

  gStep = "shutdown";
  // The site offers a plugin setup program, which the launcher downloads once
  // it has the game parameters; at the quit, while the plugins are missing,
  // the launcher offers to run it (356 x 238). The player accepts with the
  // offer's big button; the setup program registers the plugins and the
  // launcher shows the notice that setup runs (the same size, a new window),
  // which the player closes. A setup program the launcher refuses ends the
  // launcher without the notice. Once the plugins are registered, the next
  // run of the launcher in the same home offers nothing.
  // A click that a busy launcher has not taken (the window is still there
  // seconds later) is made again, as a player would.
  Window offered = 0, noticed = 0;
  auto clicked = std::chrono::steady_clock::now();
  auto clickButton = [&](const Box& window) {
    Box settled = Settled(window);
    Click(settled.x + 356 / 2, settled.y + 33 + 205 / 2);  // the big button over the window
    clicked = std::chrono::steady_clock::now();
  };
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(gOptions.timeout);
  while (LauncherRunning()) {
    if (std::chrono::steady_clock::now() > end) Stop("the launcher did not end after the quit was confirmed");
    Box shown = FindWindow([](const Box& box) { return box.width == 356 && box.height == 238; });
    bool unanswered = std::chrono::steady_clock::now() - clicked > std::chrono::seconds(3);
    if (shown.id != 0 && offered == 0) {
      offered = shown.id;
      Sleep(500);  // let it paint
      SaveShot("plugin-offer", shown);
      clickButton(shown);
    } else if (shown.id != 0 && shown.id != offered && noticed == 0) {
      noticed = shown.id;
      Sleep(500);
      SaveShot("plugin-setup", shown);
      clickButton(shown);  // the notice's big close button
    } else if (shown.id != 0 && (shown.id == offered || shown.id == noticed) && unanswered) {
      clickButton(shown);
    }
    Sleep(100);
  }
  std::printf("player: the launcher ended after the quit question; screenshots in %s\n", gOptions.shots.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (!ParseOptions(argc, argv)) {
    std::fprintf(stderr,
                 "usage: nivra-demo-player --launcher-pid PID --site-log FILE --game-log FILE --shots DIR "
                 "--user U --password P [--timeout SECONDS]\n");
    return 2;
  }
  gDisplay = XOpenDisplay(nullptr);
  if (gDisplay == nullptr) Stop("cannot open the display " + std::string(getenv("DISPLAY") ? getenv("DISPLAY") : ""));
  // Windows come and go while the player looks at them: a request about a
  // window that has just gone is no reason to stop.
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  int event = 0, error = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(gDisplay, &event, &error, &major, &minor)) Stop("the X server has no XTEST");
  Play();
  XCloseDisplay(gDisplay);
  return 0;
}
