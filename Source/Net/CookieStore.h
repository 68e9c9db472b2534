#pragma once
// The browser's cookie store on this platform: one cookie file in the user's
// data folder, in the Netscape cookies.txt format that libcurl and browsers
// read and write (docs/cookies.md describes it). The embedded browser host
// writes it; the info server query reads it.
#include <ctime>
#include <string>
#include <vector>

#include "Common/String.h"
#include "Common/Types.h"

namespace Nivra {

struct StoredCookie {
  std::string domain;  // without the "#HttpOnly_" prefix
  bool includeSubdomains = false;
  std::string path;
  bool secure = false;
  int64_t expires = 0;  // seconds since 1970; 0 for a session cookie
  std::string name;
  std::string value;
  bool httpOnly = false;
};

// The cookie file: the setting NIVRA_COOKIE_FILE when set, otherwise
// "$XDG_DATA_HOME/nivra/cookies.txt" ("~/.local/share/nivra/cookies.txt").
std::string cookieFilePath();

// Every well-formed line of the file (comments, blank and malformed lines are
// skipped); empty when the file cannot be read. A line may carry an eighth
// field (the SameSite attribute some writers add); it is read and ignored.
std::vector<StoredCookie> readCookieFile(const std::string& path);

// Writes the cookies to path in this format, mode 0600, through a temporary
// file in the same folder and a rename, so a reader sees the old file or the
// whole new one. The folder is made (mode 0700) when missing. Cookies whose
// name or value holds control bytes, or whose name is empty, are left out.
bool writeCookieFile(const std::string& path, const std::vector<StoredCookie>& cookies);

// The cookies a request to "http://<host>/" carries, in file order: domain and
// path match, not secure-only, not expired at now. HTTP-only cookies are included.
std::vector<StoredCookie> cookiesForHost(const std::vector<StoredCookie>& cookies, const std::string& host,
                                         int64_t now);

}  // namespace Nivra
