// Reading the info server's answer into NetState.
#include <cstring>

#include "Common/Log.h"
#include "Common/StringEncoding.h"
#include "Net/InfoServer.h"
#include "Net/Json.h"

namespace Nivra {

namespace {

// Server list elements and the short form's inner object are read only up to
// this size; longer ones are skipped.
constexpr size_t kElementBytes = 1027;

const char* AnswerText(const NetState& state) { return reinterpret_cast<const char*>(state.main.buffer.Data()); }

// The steps both forms share. True when the answer's result code is the success
// value; root then holds the parsed answer. Otherwise the buffer is emptied.
bool ReadAnswer(NetState& state, Text resultKey, Text successValue, JsonNode** root) {
  MemoryBuffer& buffer = state.main.buffer;
  if (buffer.Size() == 0) return false;
  buffer.AppendData("", 1);
  char16_t* wide = Utf8ToUnicode(nullptr, 0, AnswerText(state));
  PrintMessage(u"[MC] Server data: %ls", wide);
  delete[] wide;

  *root = newJsonNode(_JSON_OBJECT);
  if (*root == nullptr) return false;
  parseJson(root, AnswerText(state));
  state.resultCode = getMemberText(*root, resultKey, false);
  if (state.resultCode.Compare(successValue) != 0) {
    freeJson(root);
    buffer.Clear();
    return false;
  }
  return true;
}

// Parses bytes [begin, end) as a document of its own; null when it is too long
// or the node cannot be made (a failed parse leaves the empty object).
JsonNode* ParsePiece(const char* begin, const char* end) {
  size_t length = size_t(end - begin);
  if (length > kElementBytes) return nullptr;
  char piece[kElementBytes + 1];
  std::memcpy(piece, begin, length);
  piece[length] = '\0';
  JsonNode* root = newJsonNode(_JSON_OBJECT);
  if (root) parseJson(&root, piece);
  return root;
}

const char* FindIn(const char* from, const char* end, const char* needle) {
  size_t n = std::strlen(needle);
  for (const char* p = from; p + n <= end; ++p)
    if (std::memcmp(p, needle, n) == 0) return p;
  return nullptr;
}

struct ServerListKeys {
  Text pageAddress, keyName1, keyName2, serverNameKey, serverAddressKey;
};

void ReselectCurrentServer(NetState& state, const ServerListKeys& keys) {
  String pageKey = keyValue(keys.pageAddress, keys.keyName1, keys.keyName2);
  for (int32_t i = 0; i < state.serverAddresses.Length() && i < state.serverNames.Length(); ++i) {
    if (keyValue(state.serverAddresses[i], keys.keyName1, keys.keyName2) == pageKey) {
      state.currentServerName = state.serverNames[i];
      return;
    }
  }
}

// Cuts the text between the first "[" and the first "]" into elements at each
// ",{" and reads every element as a document of its own.
void ReadServerList(NetState& state, const ServerListKeys& keys) {
  const char* answer = AnswerText(state);
  const char* open = std::strchr(answer, '[');
  const char* close = std::strchr(answer, ']');
  if (open == nullptr || close == nullptr || close <= open) return;

  String pageKey = keyValue(keys.pageAddress, keys.keyName1, keys.keyName2);
  bool currentListed = false;
  for (const char* start = open + 1; start < close;) {
    const char* cut = FindIn(start, close, ",{");
    const char* end = cut ? cut : close;
    bool tooLong = size_t(end - start) > kElementBytes;
    JsonNode* element = ParsePiece(start, end);
    start = cut ? cut + 1 : close;
    if (element == nullptr) {
      if (tooLong) continue;
      break;  // out of memory ends the walk
    }
    String name = getMemberText(element, keys.serverNameKey, true);
    String address = getMemberText(element, keys.serverAddressKey, false);
    freeJson(&element);
    if (name.IsEmpty() || address.IsEmpty()) continue;
    state.serverNames.Append(name);
    state.serverAddresses.Append(address);
    if (keyValue(address, keys.keyName1, keys.keyName2) == pageKey) state.currentServerName = name;
    if (state.currentServerName == name) currentListed = true;
  }
  if (!currentListed && !state.currentServerName.IsEmpty()) {
    state.serverNames.Append(state.currentServerName);
    state.serverAddresses.Append(String(keys.pageAddress));
  }
}

}  // namespace

void parseServerInfo(NetState& state, Text resultKey, Text successValue, Text imAddressKey,
                     Text imSwitchKey, Text userCaptionKey, Text currentServerKey, Text loginDoneKey,
                     Text pageAddress, Text keyName1, Text keyName2, Text serverNameKey,
                     Text serverAddressKey) {
  JsonNode* root = nullptr;
  if (!ReadAnswer(state, resultKey, successValue, &root)) return;

  const JsonNode* obj = root;
  if (imSwitchKey && imSwitchKey[0]) {
    state.imSwitch = getMemberText(root, imSwitchKey, false);
  } else {
    if (const JsonNode* data = findMember(root, "data"); data && data->firstChild) obj = data->firstChild;
    state.imSwitch = String(u"1");
  }
  state.imAddress = getMemberText(obj, imAddressKey, false);
  state.userCaption = getMemberText(obj, userCaptionKey, true);
  if (state.currentServerName.IsEmpty()) state.currentServerName = getMemberText(obj, currentServerKey, true);
  state.loginDoneAddress = getMemberText(obj, loginDoneKey, false);
  freeJson(&root);

  ServerListKeys keys{pageAddress, keyName1, keyName2, serverNameKey, serverAddressKey};
  if (state.serverNames.Length() > 0) ReselectCurrentServer(state, keys);
  else ReadServerList(state, keys);
}

void parseServerInfoShort(NetState& state, Text resultKey, Text successValue, Text imAddressKey) {
  JsonNode* root = nullptr;
  if (!ReadAnswer(state, resultKey, successValue, &root)) return;
  freeJson(&root);

  const char* answer = AnswerText(state);
  if (answer[0] == '\0') return;
  const char* open = std::strchr(answer + 1, '{');
  const char* close = std::strchr(answer, '}');
  if (open == nullptr || close == nullptr || close <= open) return;
  JsonNode* inner = ParsePiece(open, close + 1);
  if (inner == nullptr) return;
  state.imAddress = getMemberText(inner, imAddressKey, false);
  freeJson(&inner);
}

}  // namespace Nivra
