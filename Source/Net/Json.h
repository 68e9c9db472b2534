#pragma once
// A small reader of JSON text into a tree of nodes. Strings stay undecoded in
// the tree (bytes between the quotes exactly as written); getMemberText decodes
// a member's value on demand. The reader never reads past the terminating zero.
#include <cstdint>

#include "Common/String.h"
#include "Common/Types.h"

namespace Nivra {

enum JsonType : int32_t {
  _JSON_STRING = 0,
  _JSON_NUMBER = 1,
  _JSON_OBJECT = 2,
  _JSON_ARRAY = 3,
  _JSON_TRUE = 4,
  _JSON_FALSE = 5,
  _JSON_NULL = 6,
};

// Results of parseJson.
enum JsonResult : int32_t {
  _JSON_OK = 1,
  _JSON_ENDED_EARLY = 2,       // the input ended inside the document
  _JSON_UNEXPECTED_TOKEN = 4,
  _JSON_OUT_OF_MEMORY = 6,
  _JSON_INVALID_BYTE = 7,      // an invalid byte where a value or key was expected
  _JSON_BAD_NESTING = 8,       // a close that does not fit the nesting
  _JSON_REFUSED_CHILD = 10,    // a node that its parent may not hold
};

// One node. An object's children are its members' key strings, each holding the
// member's value as its only child; an array's children are its elements.
struct JsonNode {
  int32_t type;
  char* text;  // string: raw bytes between the quotes; number: its characters; else null
  JsonNode* next;
  JsonNode* previous;
  JsonNode* parent;
  JsonNode* firstChild;
  JsonNode* lastChild;
};

// A fresh node of the type without text or links; null when out of memory.
JsonNode* newJsonNode(int32_t type);

// Parses a NUL-terminated text. On success the old tree in *rootSlot is freed, the
// document's top-level object is stored there and 1 is returned; otherwise
// *rootSlot is left as it was and a JsonResult failure code is returned.
int32_t parseJson(JsonNode** rootSlot, const char* text);

// The key node of node's first member named key (byte for byte), or null.
JsonNode* findMember(const JsonNode* node, const char* key);

// The decoded text of the member's value; empty when node is not an object, the
// member is missing or its value is an object, array or literal.
// unitEscapes true (display texts): "\uXXXX" gives that UTF-16 unit, any other
// escape is dropped, other bytes give the unit of the same value.
// unitEscapes false: JSON escapes are decoded to UTF-8 and the bytes are read
// through the system ANSI code page.
String getMemberText(const JsonNode* node, Text key, bool unitEscapes);

// Frees the whole tree and sets *rootSlot to null.
void freeJson(JsonNode** rootSlot);

}  // namespace Nivra
