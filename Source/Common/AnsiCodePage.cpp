#include "Common/AnsiCodePage.h"

#include <iconv.h>
#include <langinfo.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "Common/Settings.h"

namespace Nivra {

namespace {

struct CodePageName {
  const char* number;
  const char* charset;
};

constexpr CodePageName kCodePages[] = {
    {"936", "GBK"},          {"54936", "GB18030"},     {"950", "BIG5"},        {"932", "SHIFT_JIS"},
    {"949", "CP949"},        {"1250", "CP1250"},       {"1251", "CP1251"},     {"1252", "CP1252"},
    {"1253", "CP1253"},      {"1254", "CP1254"},       {"1255", "CP1255"},     {"1256", "CP1256"},
    {"1257", "CP1257"},      {"1258", "CP1258"},       {"874", "CP874"},       {"437", "CP437"},
    {"65001", "UTF-8"},      {"20127", "ASCII"},       {"28591", "ISO-8859-1"},
};

// The character set of the user's locale, without touching the process locale.
std::string LocaleCharset() {
  const char* names[] = {"LC_ALL", "LC_CTYPE", "LANG"};
  for (const char* name : names) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') continue;
    locale_t locale = newlocale(LC_CTYPE_MASK, value, static_cast<locale_t>(0));
    if (locale == static_cast<locale_t>(0)) break;
    std::string charset = nl_langinfo_l(CODESET, locale);
    freelocale(locale);
    if (charset == "ANSI_X3.4-1968") charset = "ASCII";
    return charset.empty() ? "UTF-8" : charset;
  }
  // The "C" locale reads 7-bit text; UTF-8 is its safe superset.
  return "UTF-8";
}

std::mutex sMutex;
std::string sCharset;

}  // namespace

std::string CharsetFromSetting(const std::string& setting) {
  for (const CodePageName& page : kCodePages)
    if (setting == page.number) return page.charset;
  return setting;
}

std::string AnsiCharset() {
  std::lock_guard<std::mutex> lock(sMutex);
  if (sCharset.empty()) {
    std::string setting = GetSetting("ANSI_CODEPAGE");
    sCharset = setting.empty() ? LocaleCharset() : CharsetFromSetting(setting);
    iconv_t probe = iconv_open("UTF-16LE", sCharset.c_str());
    if (probe == reinterpret_cast<iconv_t>(-1)) {
      std::fprintf(stderr, "[KL] Unknown ANSI code page \"%s\", using UTF-8\n", sCharset.c_str());
      sCharset = "UTF-8";
    } else {
      iconv_close(probe);
    }
  }
  return sCharset;
}

void SetAnsiCharset(const std::string& setting) {
  std::lock_guard<std::mutex> lock(sMutex);
  sCharset = setting.empty() ? std::string() : CharsetFromSetting(setting);
}

}  // namespace Nivra
