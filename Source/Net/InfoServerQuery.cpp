// Building and starting the info server query.
#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include "Common/Array.h"
#include "Common/Digest.h"
#include "Common/Log.h"
#include "Common/StringEncoding.h"
#include "Common/StringFormatter.h"
#include "Net/InfoServer.h"
#include "Net/WebTransfer.h"

namespace Nivra {

namespace {

constexpr int32_t kSignBytes = 1024;  // the sign text's UTF-8 form uses at most 1023 bytes

// The start and end of the first match of "<name>=\w+" in address, or false.
bool FindKey(Text address, Text name, PCRE2_SIZE* start, PCRE2_SIZE* end) {
  if (name == nullptr || name[0] == 0 || address == nullptr) return false;
  String pattern = Format(u"%ls=\\w+", name);
  int error = 0;
  PCRE2_SIZE errorOffset = 0;
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.Buffer()), PCRE2_ZERO_TERMINATED,
                                   0, &error, &errorOffset, nullptr);
  if (code == nullptr) return false;
  pcre2_match_data* match = pcre2_match_data_create_from_pattern(code, nullptr);
  bool found = match && pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(address), PCRE2_ZERO_TERMINATED,
                                    0, 0, match, nullptr) > 0;
  if (found) {
    PCRE2_SIZE* vector = pcre2_get_ovector_pointer(match);
    *start = vector[0];
    *end = vector[1];
  }
  pcre2_match_data_free(match);
  pcre2_code_free(code);
  return found;
}

String KeyValueFor(Text address, Text name) {
  PCRE2_SIZE start = 0, end = 0;
  if (!FindKey(address, name, &start, &end)) return String();
  PCRE2_SIZE valueStart = start + PCRE2_SIZE(String(name).Length()) + 1;
  if (valueStart >= end) return String();
  return String(address + valueStart, int32_t(end - valueStart));
}

String SignFor(Text signTemplate, Text keyPlaceholder, Text value) {
  String signText = signTemplate;
  if (keyPlaceholder) signText.Replace(keyPlaceholder, value);
  char utf8[kSignBytes] = {};
  int32_t length = 0;
  UnicodeToUtf8(utf8, kSignBytes, signText, -1, &length);
  return md5Text(utf8, size_t(length));
}

}  // namespace

String keyValue(Text address, Text keyName1, Text keyName2) {
  PCRE2_SIZE start = 0, end = 0;
  if (FindKey(address, keyName1, &start, &end)) return KeyValueFor(address, keyName1);
  return KeyValueFor(address, keyName2);
}

String hostOf(Text address) {
  Array<String> pieces;
  Split(address, pieces, u"/", u" \t");
  for (const String& piece : pieces)
    if (!piece.IsEmpty() && !piece.StartsWith(u"http")) return piece;
  return String();
}

String md5Text(const void* data, size_t bytes) { return FormatDigestBytes(DigestOnce(data, bytes)); }

void startServerInfoQuery(NetState& state, Text queryTemplate, Text keyName1, Text keyName2,
                          Text pageAddress, Text signTemplate) {
  if (queryTemplate == nullptr || queryTemplate[0] == 0) return;
  DownloadSlot& slot = state.main;
  resetDownloadSlot(slot, _NET_KIND_SERVER_INFO);

  String cookie = cookieFor(queryTemplate);
  String address = queryTemplate;
  bool hasKey = keyName1 && keyName1[0];
  bool signs = signTemplate && signTemplate[0];
  String value = hasKey ? keyValue(pageAddress, keyName1, keyName2) : String();
  if (signs && !value.StartsWithChar(u'S')) value.Insert(0, u"S");

  String placeholder = hasKey ? Format(u"{%ls}", keyName1) : String();
  if (hasKey) address.Replace(placeholder, value);
  if (signs) address.Replace(u"{sign}", SignFor(signTemplate, hasKey ? placeholder.Buffer() : nullptr, value));

  PrintMessage(u"[MC] Start download server info from %ls", address.Buffer());
  slot.task = downloadToBuffer(address, &slot.buffer, 0, 0, -1, nullptr, cookie, &slot.progress);
}

}  // namespace Nivra
