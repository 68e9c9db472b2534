// Feeds arbitrary bytes to parseJson and reads every member of what it built.
// The input is copied into a block of exactly its length plus the zero, so a
// read past the terminator is caught by AddressSanitizer.
#include <cstdint>
#include <cstring>
#include <vector>

#include "Common/String.h"
#include "Net/Json.h"

using namespace Nivra;

namespace {
void ReadMembers(const JsonNode* object) {
  for (const JsonNode* key = object->firstChild; key; key = key->next) {
    std::vector<char16_t> wide;
    for (const char* p = key->text; p && *p; ++p) wide.push_back(char16_t(static_cast<unsigned char>(*p)));
    wide.push_back(0);
    getMemberText(object, wide.data(), true);
    getMemberText(object, wide.data(), false);
    if (key->firstChild && key->firstChild->type == _JSON_OBJECT) ReadMembers(key->firstChild);
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  char* text = new char[size + 1];
  std::memcpy(text, data, size);
  text[size] = '\0';
  JsonNode* root = newJsonNode(_JSON_OBJECT);
  if (parseJson(&root, text) == _JSON_OK) ReadMembers(root);
  freeJson(&root);
  delete[] text;
  return 0;
}
