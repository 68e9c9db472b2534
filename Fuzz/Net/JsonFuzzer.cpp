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
// Reads every member of every object in the tree, objects inside arrays
// included. The walk keeps its own list of objects still to read instead of
// recursing, so a deeply nested input cannot exhaust the harness's stack.
void ReadMembers(const JsonNode* root) {
  std::vector<const JsonNode*> pending{root};
  while (!pending.empty()) {
    const JsonNode* node = pending.back();
    pending.pop_back();
    for (const JsonNode* child = node->firstChild; child; child = child->next) {
      if (node->type == _JSON_OBJECT) {
        std::vector<char16_t> wide;
        for (const char* p = child->text; p && *p; ++p) wide.push_back(char16_t(static_cast<unsigned char>(*p)));
        wide.push_back(0);
        getMemberText(node, wide.data(), true);
        getMemberText(node, wide.data(), false);
        const JsonNode* value = child->firstChild;  // a key holds its member's value as its only child
        if (value && (value->type == _JSON_OBJECT || value->type == _JSON_ARRAY)) pending.push_back(value);
      } else if (child->type == _JSON_OBJECT || child->type == _JSON_ARRAY) {
        pending.push_back(child);
      }
    }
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
