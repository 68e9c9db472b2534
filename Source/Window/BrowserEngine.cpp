#include "Window/BrowserEngine.h"

#include <sys/stat.h>
#include <webkit2/webkit2.h>

#include "Common/Log.h"
#include "Window/PageEngineCalls.h"
#include "Net/CookieStore.h"
#include "Shell/SystemFolders.h"
#include "Shell/UserFolders.h"

namespace Nivra {

namespace {

WebKitWebContext* gContext = nullptr;
guint gMirrorSource = 0;
int gMirrorWrites = 0;

StoredCookie FromSoupCookie(SoupCookie* soupCookie) {
  StoredCookie cookie;
  cookie.domain = soup_cookie_get_domain(soupCookie);
  cookie.includeSubdomains = !cookie.domain.empty() && cookie.domain[0] == '.';
  const char* path = soup_cookie_get_path(soupCookie);
  cookie.path = path && path[0] ? path : "/";
  cookie.secure = soup_cookie_get_secure(soupCookie);
  GDateTime* expires = soup_cookie_get_expires(soupCookie);
  cookie.expires = expires ? g_date_time_to_unix(expires) : 0;  // 0: a session cookie
  cookie.name = soup_cookie_get_name(soupCookie);
  const char* value = soup_cookie_get_value(soupCookie);
  cookie.value = value ? value : "";
  cookie.httpOnly = soup_cookie_get_http_only(soupCookie);
  return cookie;
}

void CookiesArrived(GObject* source, GAsyncResult* result, gpointer) {
  GError* error = nullptr;
  GList* list = webkit_cookie_manager_get_all_cookies_finish(WEBKIT_COOKIE_MANAGER(source), result, &error);
  if (error) {
    g_error_free(error);
    return;
  }
  std::vector<StoredCookie> cookies;
  for (GList* item = list; item; item = item->next) cookies.push_back(FromSoupCookie(static_cast<SoupCookie*>(item->data)));
  g_list_free_full(list, reinterpret_cast<GDestroyNotify>(soup_cookie_free));
  if (!writeCookieFile(cookieFilePath(), cookies)) {
    PrintMessage(u"[MC] Cannot write the cookie file");
    return;
  }
  ++gMirrorWrites;
}

// Changes come in bursts (a page sets several cookies at once): one read of
// the whole jar after the burst writes them all.
gboolean MirrorCookies(gpointer manager) {
  gMirrorSource = 0;
  webkit_cookie_manager_get_all_cookies(WEBKIT_COOKIE_MANAGER(manager), nullptr, CookiesArrived, nullptr);
  return G_SOURCE_REMOVE;
}

void CookiesChanged(WebKitCookieManager* manager, gpointer) {
  if (gMirrorSource == 0) gMirrorSource = g_idle_add(MirrorCookies, manager);
}

std::string NivraDataFolder() { return DataFolderPath() + "/nivra"; }

}  // namespace

std::string BrowserDataFolder() { return NivraDataFolder() + "/engine"; }
std::string BrowserCacheFolder() { return NivraDataFolder() + "/engine-cache"; }

WebKitWebContext* BrowserContext() {
  if (gContext) return gContext;
  // The engine's folders hold the player's cookies and site data: private.
  MakeSystemFolders(BrowserDataFolder(), 0700);
  MakeSystemFolders(BrowserCacheFolder(), 0700);
  WebKitWebsiteDataManager* data =
      webkit_website_data_manager_new("base-data-directory", BrowserDataFolder().c_str(), "base-cache-directory",
                                      BrowserCacheFolder().c_str(), nullptr);
  gContext = webkit_web_context_new_with_website_data_manager(data);
  // Before the first web process: every page runs in the bubblewrap sandbox,
  // which sees no user files.
  webkit_web_context_set_sandbox_enabled(gContext, TRUE);
  webkit_website_data_manager_set_tls_errors_policy(data, WEBKIT_TLS_ERRORS_POLICY_FAIL);
  WebKitCookieManager* cookies = webkit_website_data_manager_get_cookie_manager(data);
  std::string jar = BrowserDataFolder() + "/cookies.sqlite";
  webkit_cookie_manager_set_persistent_storage(cookies, jar.c_str(), WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  g_signal_connect(cookies, "changed", G_CALLBACK(CookiesChanged), nullptr);
  g_object_unref(data);
  // The mirror starts from the cookies kept from earlier runs.
  CookiesChanged(cookies, nullptr);
  return gContext;
}

int BrowserCookieMirrorWrites() { return gMirrorWrites; }

}  // namespace Nivra
