#include "Window/BrowserHost.h"

#include <webkit2/webkit2.h>

#include <algorithm>
#include <map>
#include <string>

#include "Common/Log.h"
#include "Common/Utf8Text.h"
#include "Platform/Ui/MessageBox.h"
#include "Platform/Ui/MessageQueue.h"
#include "Platform/Ui/NativeView.h"
#include "Platform/Ui/Window.h"
#include "Shell/ShellExecute.h"
#include "Window/BrowserEngine.h"
#include "Window/BrowserScripts.h"
#include "Window/PageEngineCalls.h"
#include "Window/WebWindow.h"

namespace Nivra {

using FramePath = std::vector<int32_t>;

class BrowserHost {
 public:
  WindowHandle window = nullptr;
  WebKitWebView* view = nullptr;
  WebKitUserContentManager* content = nullptr;
  bool allowScroll = true;
  bool allowActiveX = true;
  bool allowMessages = true;
  bool allowContextMenu = true;
  bool documentComplete = false;
  bool loadFailed = false;     // the current main-frame load failed: no 1276, 1314, 1283
  bool httpError = false;      // its response had a status of 400 or more
  std::map<FramePath, std::vector<TagParam>> params;  // each frame's last report, depth-first order
  // Engine callbacks may destroy the host (a message handler destroys its
  // window): it is then freed when the outermost callback returns.
  int32_t callDepth = 0;
  bool doomed = false;
  // The address asked for while the host waited for its view (UTF-8).
  std::string waitingAddress;

  ~BrowserHost();
  // Lets go of the view and its content manager (the host stays).
  void DropView();
  void Send(uint32_t message) { SendMessage(window, message, 0, 0); }
};

namespace {

// Keeps the host alive for the length of one engine callback.
class HostCall {
 public:
  explicit HostCall(BrowserHost* host) : mHost(host) { ++host->callDepth; }
  ~HostCall() {
    if (--mHost->callDepth == 0 && mHost->doomed) delete mHost;
  }
  HostCall(const HostCall&) = delete;
  HostCall& operator=(const HostCall&) = delete;
  bool Gone() const { return mHost->doomed; }

 private:
  BrowserHost* mHost;
};

// ---- Reading script messages ----

std::string PropertyText(JSCValue* object, const char* name, bool* isText) {
  JSCValue* value = jsc_value_object_get_property(object, name);
  *isText = value && jsc_value_is_string(value);
  std::string text;
  if (*isText) {
    char* utf8 = jsc_value_to_string(value);
    text = utf8 ? utf8 : "";
    g_free(utf8);
  }
  if (value) g_object_unref(value);
  return text;
}

// The object's own property names, sorted by the caller's expectations.
std::vector<std::string> PropertyNames(JSCValue* object) {
  std::vector<std::string> names;
  gchar** list = jsc_value_object_enumerate_properties(object);
  for (gchar** name = list; name && *name; ++name) names.push_back(*name);
  g_strfreev(list);
  return names;
}

int32_t ArrayLength(JSCValue* array) {
  JSCValue* length = jsc_value_object_get_property(array, "length");
  int32_t count = length ? jsc_value_to_int32(length) : 0;
  if (length) g_object_unref(length);
  return count;
}

// A window.external call: {call: 'getNewMsg'}, {call: 'getGsName', text} or
// {call: 'consoleMsg', text}, nothing more. Message 0 means "drop it".
struct ExternalCall {
  uint32_t message = 0;
  String text;
  LParam lParam = 0;
};

ExternalCall ReadExternalCall(JSCValue* value) {
  ExternalCall call;
  if (!jsc_value_is_object(value) || jsc_value_is_array(value)) return call;
  std::vector<std::string> names = PropertyNames(value);
  bool isText = false;
  std::string method = PropertyText(value, "call", &isText);
  if (!isText) return call;
  if (method == "getNewMsg") {
    if (names.size() == 1) call.message = WM_PAGE_NEW_MESSAGE;
    return call;
  }
  bool hasText = false;
  std::string text = PropertyText(value, "text", &hasText);
  if (!hasText || names.size() != 2) return call;
  if (method == "getGsName") {
    call.message = WM_PAGE_SERVER_NAME;
    call.lParam = 1;
  } else if (method == "consoleMsg") {
    call.message = WM_PAGE_CONSOLE_LOG;
  }
  call.text = FromUtf8(text);
  return call;
}

// A frame report: {path: [indexes], params: [[name, value]...] or null}.
bool ReadFrameReport(JSCValue* value, FramePath& path, std::vector<TagParam>& list, bool& gone) {
  JSCValue* pathValue = jsc_value_object_get_property(value, "path");
  JSCValue* listValue = jsc_value_object_get_property(value, "params");
  bool ok = pathValue && listValue && jsc_value_is_array(pathValue);
  for (int32_t i = 0, count = ok ? ArrayLength(pathValue) : 0; ok && i < count; ++i) {
    JSCValue* step = jsc_value_object_get_property_at_index(pathValue, guint(i));
    ok = jsc_value_is_number(step) && jsc_value_to_int32(step) >= 0;
    if (ok) path.push_back(jsc_value_to_int32(step));
    g_object_unref(step);
  }
  gone = ok && jsc_value_is_null(listValue);
  if (ok && !gone) ok = jsc_value_is_array(listValue);
  for (int32_t i = 0, count = ok && !gone ? ArrayLength(listValue) : 0; ok && i < count; ++i) {
    JSCValue* pair = jsc_value_object_get_property_at_index(listValue, guint(i));
    JSCValue* name = jsc_value_is_array(pair) ? jsc_value_object_get_property_at_index(pair, 0) : nullptr;
    JSCValue* text = jsc_value_is_array(pair) ? jsc_value_object_get_property_at_index(pair, 1) : nullptr;
    if (name && text && jsc_value_is_string(name) && jsc_value_is_string(text)) {
      char* nameUtf8 = jsc_value_to_string(name);
      char* textUtf8 = jsc_value_to_string(text);
      list.emplace_back(FromUtf8(nameUtf8), FromUtf8(textUtf8));
      g_free(nameUtf8);
      g_free(textUtf8);
    }
    if (name) g_object_unref(name);
    if (text) g_object_unref(text);
    g_object_unref(pair);
  }
  if (pathValue) g_object_unref(pathValue);
  if (listValue) g_object_unref(listValue);
  return ok;
}

// ---- Engine signals ----

void OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, BrowserHost* host) {
  if (host->doomed) return;
  HostCall call(host);
  switch (event) {
    case WEBKIT_LOAD_STARTED:
      host->loadFailed = false;
      host->httpError = false;
      host->documentComplete = false;
      host->Send(WM_BROWSER_BEFORE_NAVIGATE);
      break;
    case WEBKIT_LOAD_COMMITTED:
      host->params.clear();
      if (!host->loadFailed) host->Send(WM_BROWSER_NAVIGATE_COMPLETE);
      break;
    case WEBKIT_LOAD_FINISHED:
      host->documentComplete = true;
      if (!host->loadFailed) host->Send(WM_BROWSER_DOCUMENT_COMPLETE);
      break;
    case WEBKIT_LOAD_REDIRECTED:
      break;
  }
}

gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar*, GError* error, BrowserHost* host) {
  if (host->doomed) return TRUE;
  HostCall call(host);
  // A load replaced by another one, or one the host turned away (a download,
  // a new window) is not a failure of the page; an error response is.
  bool interrupted = g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE);
  bool cancelled = g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED);
  if ((interrupted && !host->httpError) || cancelled) return TRUE;
  host->loadFailed = true;
  host->Send(WM_BROWSER_NAVIGATE_ERROR);
  return TRUE;  // no error page of the engine's own
}

// target=_blank and window.open go to the player's own browser, and only for
// web addresses: never a file or a program.
void OpenInSystemBrowser(WebKitNavigationAction* action) {
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (uri == nullptr) return;
  String address = FromUtf8(uri);
  if (IsWebAddress(address)) ShellOpen(address, {});
}

gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                        BrowserHost* host) {
  if (host->doomed) return FALSE;
  HostCall call(host);
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    OpenInSystemBrowser(
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision)));
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    WebKitResponsePolicyDecision* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    if (webkit_response_policy_decision_is_main_frame_main_resource(response) &&
        webkit_uri_response_get_status_code(webkit_response_policy_decision_get_response(response)) >= 400) {
      host->httpError = true;
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
  }
  return FALSE;
}

void OnWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason, BrowserHost* host) {
  if (host->doomed) return;
  HostCall call(host);
  host->loadFailed = true;
  host->documentComplete = true;
  host->params.clear();
  host->Send(WM_BROWSER_NAVIGATE_ERROR);
}

gboolean OnScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, BrowserHost* host) {
  if (host->doomed) return TRUE;
  HostCall call(host);
  WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(dialog);
  if (!host->allowMessages) {
    // Swallowed: the script goes on as if the player had said no, except that
    // a page being left is left.
    if (type == WEBKIT_SCRIPT_DIALOG_CONFIRM) webkit_script_dialog_confirm_set_confirmed(dialog, FALSE);
    if (type == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM) webkit_script_dialog_confirm_set_confirmed(dialog, TRUE);
    return TRUE;  // a prompt answers null
  }
  String text = FromUtf8(webkit_script_dialog_get_message(dialog));
  WindowHandle owner = GetAncestor(host->window, GA_ROOT);
  bool question = type != WEBKIT_SCRIPT_DIALOG_ALERT;
  int32_t answer = MessageBox(owner, text, u"", question ? MB_OKCANCEL : MB_OK);
  if (type == WEBKIT_SCRIPT_DIALOG_CONFIRM || type == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM)
    webkit_script_dialog_confirm_set_confirmed(dialog, answer == IDOK);
  if (type == WEBKIT_SCRIPT_DIALOG_PROMPT && answer == IDOK)
    webkit_script_dialog_prompt_set_text(dialog, webkit_script_dialog_prompt_get_default_text(dialog));
  return TRUE;
}

gboolean OnContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, BrowserHost* host) {
  return host->allowContextMenu ? FALSE : TRUE;
}

// window.open asks for a view directly; the page gets none.
GtkWidget* OnCreate(WebKitWebView*, WebKitNavigationAction* action, BrowserHost* host) {
  if (!host->doomed) OpenInSystemBrowser(action);
  return nullptr;
}

void OnExternalMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, BrowserHost* host) {
  if (host->doomed) return;
  HostCall call(host);
  ExternalCall external = ReadExternalCall(webkit_javascript_result_get_js_value(result));
  if (external.message == 0) return;
  // The text is the host's own copy, alive for the length of the call.
  WindowHandle top = GetAncestor(host->window, GA_ROOT);
  WParam text = external.message == WM_PAGE_NEW_MESSAGE ? 0 : WParam(external.text.Buffer());
  SendMessage(top, external.message, text, external.lParam);
}

void OnFrameMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, BrowserHost* host) {
  if (host->doomed) return;
  HostCall call(host);
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  if (!jsc_value_is_object(value)) return;
  JSCValue* start = jsc_value_object_get_property(value, "start");
  bool isStart = start && jsc_value_is_boolean(start) && jsc_value_to_boolean(start);
  if (start) g_object_unref(start);
  if (isStart) {
    if (!host->loadFailed) host->Send(WM_BROWSER_BEFORE_SCRIPT);
    return;
  }
  FramePath path;
  std::vector<TagParam> list;
  bool gone = false;
  if (!ReadFrameReport(value, path, list, gone)) return;
  if (gone)
    host->params.erase(path);
  else
    host->params[path] = std::move(list);
}

template <typename Handler>
void Connect(gpointer instance, const char* signal, Handler handler, BrowserHost* host) {
  g_signal_connect(instance, signal, G_CALLBACK(handler), host);
}

WebKitSettings* PageSettings() {
  WebKitSettings* settings = webkit_settings_new();
  g_object_set(settings, "enable-developer-extras", FALSE, "allow-file-access-from-file-urls", FALSE,
               "allow-universal-access-from-file-urls", FALSE, "javascript-can-open-windows-automatically", TRUE,
               "enable-back-forward-navigation-gestures", FALSE, "enable-write-console-messages-to-stdout", FALSE,
               nullptr);
  return settings;
}

// While the start-up holds the views back, hosts wait here for theirs, in
// the order they were made.
bool gViewsHeld = false;
std::vector<BrowserHost*> gWaitingHosts;

bool IsWaiting(const BrowserHost* host) {
  return std::find(gWaitingHosts.begin(), gWaitingHosts.end(), host) != gWaitingHosts.end();
}

void Forget(BrowserHost* host) {
  gWaitingHosts.erase(std::remove(gWaitingHosts.begin(), gWaitingHosts.end(), host), gWaitingHosts.end());
}

// The scroll bars go with a style sheet of the user's level.
void HideScrollBars(WebKitUserContentManager* content) {
  WebKitUserStyleSheet* sheet = webkit_user_style_sheet_new(kNoScrollBarsSheet, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                            WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr);
  webkit_user_content_manager_add_style_sheet(content, sheet);
  webkit_user_style_sheet_unref(sheet);
}

// The host's channels and user scripts, and its switches set so far.
WebKitUserContentManager* MakeContent(BrowserHost* host) {
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  Connect(content, "script-message-received::nivraExternal", OnExternalMessage, host);
  Connect(content, "script-message-received::nivraFrame", OnFrameMessage, host);
  webkit_user_content_manager_register_script_message_handler(content, kExternalChannel);
  webkit_user_content_manager_register_script_message_handler_in_world(content, kFrameChannel, kHostWorld);
  WebKitUserScript* external = webkit_user_script_new(kExternalScript, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  WebKitUserScript* frames =
      webkit_user_script_new_for_world(kFrameScript, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                       WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kHostWorld, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, external);
  webkit_user_content_manager_add_script(content, frames);
  webkit_user_script_unref(external);
  webkit_user_script_unref(frames);
  if (!host->allowScroll) HideScrollBars(content);
  return content;
}

// The engine's view for the host, sized to its window and attached as the
// window's native view; false when the engine cannot be loaded or the view
// cannot be attached.
bool MakeView(BrowserHost* host) {
  if (!LoadPageEngine()) return false;
  host->content = MakeContent(host);
  WebKitSettings* settings = PageSettings();
  host->view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", BrowserContext(),
                                            "user-content-manager", host->content, "settings", settings, nullptr));
  g_object_unref(settings);
  g_object_ref_sink(host->view);
  Connect(host->view, "load-changed", OnLoadChanged, host);
  Connect(host->view, "load-failed", OnLoadFailed, host);
  Connect(host->view, "decide-policy", OnDecidePolicy, host);
  Connect(host->view, "web-process-terminated", OnWebProcessTerminated, host);
  Connect(host->view, "script-dialog", OnScriptDialog, host);
  Connect(host->view, "context-menu", OnContextMenu, host);
  Connect(host->view, "create", OnCreate, host);

  Rect client;
  GetClientRect(host->window, &client);
  resizeBrowser(host, client.right, client.bottom);
  gtk_widget_show(GTK_WIDGET(host->view));
  return AttachNativeView(host->window, host->view);
}

// A waiting host gets its view and starts the load asked of it meanwhile.
// A view that cannot be attached leaves the host without one: its
// navigations then fail as for a host without a browser.
void MakeWaitingView(BrowserHost* host) {
  Forget(host);
  if (MakeView(host)) {
    if (!host->waitingAddress.empty()) webkit_web_view_load_uri(host->view, host->waitingAddress.c_str());
  } else {
    LogError(u"[MC] The page view of window 0x%x cannot be shown", HandleNumber(host->window));
    host->DropView();
  }
  host->waitingAddress.clear();
}

// The view, made now when the host still waits for it.
WebKitWebView* ViewOf(BrowserHost* host) {
  if (host->view == nullptr && IsWaiting(host)) MakeWaitingView(host);
  return host->view;
}

}  // namespace

BrowserHost::~BrowserHost() {
  Forget(this);
  DropView();
}

void BrowserHost::DropView() {
  if (view) {
    g_signal_handlers_disconnect_by_data(view, this);
    webkit_web_view_stop_loading(view);
    gtk_widget_destroy(GTK_WIDGET(view));
    g_object_unref(view);
    view = nullptr;
  }
  if (content) {
    g_signal_handlers_disconnect_by_data(content, this);
    webkit_user_content_manager_unregister_script_message_handler(content, kExternalChannel);
    webkit_user_content_manager_unregister_script_message_handler_in_world(content, kFrameChannel, kHostWorld);
    g_object_unref(content);
    content = nullptr;
  }
}

BrowserHost* createBrowserHost(WindowHandle window) {
  if (!NativeViewsExist() || !IsWindow(window)) return nullptr;
  BrowserHost* host = new BrowserHost();
  host->window = window;
  if (gViewsHeld) {
    gWaitingHosts.push_back(host);
    return host;
  }
  if (!MakeView(host)) {
    delete host;
    return nullptr;
  }
  return host;
}

void holdBrowserViews() { gViewsHeld = true; }

void releaseBrowserViews() {
  if (!gViewsHeld) return;
  gViewsHeld = false;
  if (gWaitingHosts.empty()) return;
  // What the caller has just shown reaches the screen before the engine's
  // set-up takes the thread.
  Message shown;
  PeekMessage(&shown, nullptr, 0, 0, PM_NOREMOVE);
  while (!gWaitingHosts.empty()) MakeWaitingView(gWaitingHosts.front());  // each leaves the list
}

void destroyBrowserHost(BrowserHost* host) {
  if (!host || host->doomed) return;
  if (host->view != nullptr && GetNativeView(host->window) == host->view) DetachNativeView(host->window);
  host->doomed = true;
  if (host->callDepth == 0) delete host;
}

void clearHostFlag(BrowserHost* host, int32_t letter) {
  if (!host) return;
  switch (letter) {
    case 's':
      // A host still waiting for its view gets the sheet with it.
      if (host->allowScroll && host->content) HideScrollBars(host->content);
      host->allowScroll = false;
      break;
    case 'a':
      host->allowActiveX = false;  // the engine runs no plugins: nothing else to turn off
      break;
    case 'm':
      host->allowMessages = false;
      break;
    case 'c':
      host->allowContextMenu = false;
      break;
    default:
      break;
  }
}

int32_t navigate(BrowserHost* host, Text url) {
  if (!host) return kNavigateNoHost;
  bool waiting = IsWaiting(host);
  if (!host->view && !waiting) return kNavigateNoBrowser;
  std::string address = ToUtf8(url);
  if (address.empty() || !g_utf8_validate(address.c_str(), -1, nullptr)) return kNavigateBadAddress;
  if (waiting)
    host->waitingAddress = address;
  else
    webkit_web_view_load_uri(host->view, address.c_str());
  return kNavigateStarted;
}

void refreshPage(BrowserHost* host) {
  if (host && ViewOf(host)) webkit_web_view_reload(host->view);
}

bool getLocation(BrowserHost* host, char16_t* buffer) {
  if (!host || !buffer) return false;
  bool waiting = IsWaiting(host);
  if (!host->view && !waiting) return false;
  // A waiting host reports the address it will load, as the engine reports
  // a load it has been asked for.
  const char* uri = waiting ? host->waitingAddress.c_str() : webkit_web_view_get_uri(host->view);
  String location = FromUtf8(uri ? uri : "");
  int32_t length = location.Length() < kLocationLength ? location.Length() : kLocationLength;
  std::copy(location.Buffer(), location.Buffer() + length, buffer);
  buffer[length] = 0;
  return true;
}

bool isDocumentComplete(BrowserHost* host) { return host && host->documentComplete; }

void resizeBrowser(BrowserHost* host, int32_t width, int32_t height) {
  if (!host || !host->view) return;
  gtk_widget_set_size_request(GTK_WIDGET(host->view), width > 0 ? width : 0, height > 0 ? height : 0);
}

void* getActiveObject(BrowserHost*) { return nullptr; }

void* getBrowserView(BrowserHost* host) { return host ? ViewOf(host) : nullptr; }

void collectTagParams(BrowserHost* host, Text tagName, String& buffer) {
  if (!host || !String(tagName).EqualsIgnoreCase(u"param")) return;
  for (const auto& [path, list] : host->params) {
    bool counted = true;
    for (int32_t index : path) counted = counted && index < kFramesPerLevel;
    if (!counted) continue;
    for (const TagParam& param : list) {
      String piece(param.first, param.first.Length() < kTagAttributeLength ? -1 : kTagAttributeLength);
      piece.AppendChar(u' ');
      piece.Append(param.second, param.second.Length() < kTagAttributeLength ? -1 : kTagAttributeLength);
      piece.AppendChar(u' ');
      if (buffer.Length() + piece.Length() > kTagParamsLength - 1) return;
      buffer += piece;
    }
  }
}

std::vector<TagParam> readTagParams(const WebWindow* window, Text tagName) {
  std::vector<TagParam> pairs;
  if (!window) return pairs;
  String text;
  collectTagParams(window->host, tagName, text);
  std::vector<String> words;
  for (int32_t i = 0; i < text.Length();) {
    while (i < text.Length() && (*text.CharAt(i) == u' ' || *text.CharAt(i) == u'\t')) ++i;
    int32_t start = i;
    while (i < text.Length() && *text.CharAt(i) != u' ' && *text.CharAt(i) != u'\t') ++i;
    if (i > start) words.push_back(text.SubString(start, i - start));
  }
  for (size_t i = 0; i + 1 < words.size(); i += 2) pairs.emplace_back(words[i], words[i + 1]);
  return pairs;
}

}  // namespace Nivra
