#include "Net/CookieStore.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "Common/Log.h"
#include "Common/Settings.h"
#include "Common/StringEncoding.h"
#include "Net/InfoServer.h"
#include "Platform/AtomicFileWriter.h"

namespace Nivra {

namespace {

constexpr char kHttpOnlyPrefix[] = "#HttpOnly_";

std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = char(c + 32);
  return text;
}

// Control bytes would end the Cookie header early or start a new header line.
bool HasControlBytes(const std::string& text) {
  for (unsigned char c : text)
    if (c < 0x20 || c == 0x7F) return true;
  return false;
}

bool ParseLine(std::string line, StoredCookie& cookie) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.rfind(kHttpOnlyPrefix, 0) == 0) {
    cookie.httpOnly = true;
    line.erase(0, sizeof kHttpOnlyPrefix - 1);
  } else if (line.empty() || line[0] == '#') {
    return false;
  }
  std::vector<std::string> fields;
  std::stringstream stream(line);
  for (std::string field; std::getline(stream, field, '\t');) fields.push_back(field);
  if (fields.size() == 6) fields.emplace_back();  // an empty value
  if (fields.size() == 8) fields.pop_back();      // the SameSite field of some writers
  if (fields.size() != 7 || fields[0].empty() || fields[5].empty()) return false;
  if (HasControlBytes(fields[5]) || HasControlBytes(fields[6])) return false;
  cookie.domain = fields[0];
  cookie.includeSubdomains = fields[1] == "TRUE";
  cookie.path = fields[2].empty() ? "/" : fields[2];
  cookie.secure = fields[3] == "TRUE";
  cookie.expires = std::strtoll(fields[4].c_str(), nullptr, 10);
  cookie.name = fields[5];
  cookie.value = fields[6];
  return true;
}

bool DomainMatches(const StoredCookie& cookie, const std::string& host) {
  std::string domain = Lower(cookie.domain);
  bool subdomains = cookie.includeSubdomains;
  if (!domain.empty() && domain[0] == '.') {
    domain.erase(0, 1);
    subdomains = true;
  }
  if (host == domain) return true;
  return subdomains && host.size() > domain.size() &&
         host.compare(host.size() - domain.size(), domain.size(), domain) == 0 &&
         host[host.size() - domain.size() - 1] == '.';
}

// The host name alone: no user part, no port.
std::string BareHost(Text address) {
  String host = hostOf(address);
  char* narrow = UnicodeToUtf8(nullptr, 0, host);
  std::string text = narrow ? narrow : "";
  delete[] narrow;
  size_t at = text.rfind('@');
  if (at != std::string::npos) text.erase(0, at + 1);
  size_t colon = text.find(':');
  if (colon != std::string::npos && text.find(']') == std::string::npos) text.erase(colon);
  return Lower(text);
}

}  // namespace

std::string cookieFilePath() {
  std::string configured = GetSetting("COOKIE_FILE");
  if (!configured.empty()) return configured;
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  if (dataHome && dataHome[0] == '/') return std::string(dataHome) + "/nivra/cookies.txt";
  const char* home = std::getenv("HOME");
  return std::string(home ? home : "") + "/.local/share/nivra/cookies.txt";
}

std::vector<StoredCookie> readCookieFile(const std::string& path) {
  std::vector<StoredCookie> cookies;
  std::ifstream file(path, std::ios::binary);
  for (std::string line; std::getline(file, line);) {
    StoredCookie cookie;
    if (ParseLine(line, cookie)) cookies.push_back(cookie);
  }
  return cookies;
}

bool writeCookieFile(const std::string& path, const std::vector<StoredCookie>& cookies) {
  // The folders above the file, private to the user when they are made here.
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
    ::mkdir(path.substr(0, slash).c_str(), 0700);
  std::string text = "# Netscape HTTP Cookie File\n";
  for (const StoredCookie& cookie : cookies) {
    if (cookie.name.empty() || cookie.domain.empty() || HasControlBytes(cookie.name) ||
        HasControlBytes(cookie.value) || HasControlBytes(cookie.domain) || HasControlBytes(cookie.path))
      continue;
    if (cookie.httpOnly) text += kHttpOnlyPrefix;
    text += cookie.domain + "\t" + (cookie.includeSubdomains ? "TRUE" : "FALSE") + "\t" +
            (cookie.path.empty() ? "/" : cookie.path) + "\t" + (cookie.secure ? "TRUE" : "FALSE") + "\t" +
            std::to_string(cookie.expires) + "\t" + cookie.name + "\t" + cookie.value + "\n";
  }
  AtomicFileWriter writer;
  return writer.Open(path, 0600) && writer.Write(text.data(), text.size()) && writer.Commit();
}

std::vector<StoredCookie> cookiesForHost(const std::vector<StoredCookie>& cookies, const std::string& host,
                                         int64_t now) {
  std::vector<StoredCookie> result;
  for (const StoredCookie& cookie : cookies) {
    if (cookie.secure || cookie.path != "/") continue;  // the request is "http://<host>/"
    if (cookie.expires != 0 && cookie.expires <= now) continue;
    if (DomainMatches(cookie, host)) result.push_back(cookie);
  }
  return result;
}

// The cookie values stay out of the log: only their names are written.
String cookieFor(Text address) {
  std::vector<StoredCookie> cookies =
      cookiesForHost(readCookieFile(cookieFilePath()), BareHost(address), int64_t(std::time(nullptr)));
  if (cookies.empty()) return String();
  std::string header, names;
  for (const StoredCookie& cookie : cookies) {
    if (!header.empty()) {
      header += "; ";
      names += "; ";
    }
    header += cookie.name + "=" + cookie.value;
    names += cookie.name;
  }
  char16_t* wideHeader = Utf8ToUnicode(nullptr, 0, header.c_str());
  char16_t* wideNames = Utf8ToUnicode(nullptr, 0, names.c_str());
  String result(wideHeader);
  PrintMessage(u"[MC] Got cookie of %ls: %ls", address, wideNames);
  delete[] wideHeader;
  delete[] wideNames;
  return result;
}

}  // namespace Nivra
