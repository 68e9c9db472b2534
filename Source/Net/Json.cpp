#include "Net/Json.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Net/JsonTokens.h"

namespace Nivra {

namespace {

// Parser states; their numbers appear in the error message.
enum State {
  kStart = 0,
  kOpenObject = 1,
  kAfterOpenBrace = 2,
  kAfterMember = 3,
  kAfterObjectComma = 4,
  kAfterKey = 5,
  kMemberValue = 6,
  kOpenArray = 7,
  kArrayElement = 8,
  kAfterElement = 9,
  kAfterRoot = 99,
};

constexpr int32_t kComplete = 3;  // the walk's own result for a finished document

void Defaulted(int state, size_t line) {
  std::fprintf(stderr, "JSON: state %d: defaulted at line %zd\n", state, static_cast<ssize_t>(line));
}

bool Accepts(const JsonNode* parent, const JsonNode* child) {
  switch (parent->type) {
    case _JSON_OBJECT:
      if (child->type != _JSON_STRING) return false;
      break;
    case _JSON_STRING:  // a member's key holds its value
    case _JSON_ARRAY:
      break;
    default:
      return false;
  }
  bool leaf = child->type != _JSON_OBJECT && child->type != _JSON_ARRAY;
  return !(leaf && child->firstChild != nullptr);
}

int32_t Attach(JsonNode* parent, JsonNode* child) {
  if (!Accepts(parent, child)) return _JSON_REFUSED_CHILD;
  child->parent = parent;
  child->previous = parent->lastChild;
  if (parent->lastChild) parent->lastChild->next = child;
  else parent->firstChild = child;
  parent->lastChild = child;
  return _JSON_OK;
}

JsonNode* LeafFor(JsonToken token, const JsonTokenReader& reader) {
  int32_t type;
  switch (token) {
    case JsonToken::String: type = _JSON_STRING; break;
    case JsonToken::Number: type = _JSON_NUMBER; break;
    case JsonToken::True: type = _JSON_TRUE; break;
    case JsonToken::False: type = _JSON_FALSE; break;
    default: type = _JSON_NULL; break;
  }
  JsonNode* node = newJsonNode(type);
  if (node == nullptr || (type != _JSON_STRING && type != _JSON_NUMBER)) return node;
  node->text = static_cast<char*>(std::malloc(reader.TextLength() + 1));
  if (node->text == nullptr) {
    std::free(node);
    return nullptr;
  }
  std::memcpy(node->text, reader.TextData(), reader.TextLength() + 1);
  return node;
}

bool IsValueToken(JsonToken t) {
  return t == JsonToken::String || t == JsonToken::Number || t == JsonToken::True ||
         t == JsonToken::False || t == JsonToken::Null;
}

// The state machine over the tokens. The partly built tree hangs from *root.
class JsonParser {
 public:
  explicit JsonParser(const char* text) : mReader(text) {}
  int32_t Run(JsonNode** root);

 private:
  int32_t Step(JsonNode** root);
  int32_t Close();
  int32_t AddLeaf(JsonToken token, int nextState);
  int32_t Unexpected() {
    Defaulted(mState, mReader.Line());
    return _JSON_UNEXPECTED_TOKEN;
  }

  JsonTokenReader mReader;
  int mState = kStart;
  JsonNode* mCurrent = nullptr;
};

int32_t JsonParser::Run(JsonNode** root) {
  for (;;) {
    bool readsToken = mState != kOpenObject && mState != kOpenArray;
    int32_t result = Step(root);
    if (result != 0) return result;
    if (readsToken && mReader.AtEnd()) return mState == kAfterRoot ? kComplete : _JSON_ENDED_EARLY;
  }
}

// One transition; 0 to go on, otherwise the walk's result.
int32_t JsonParser::Step(JsonNode** root) {
  if (mState == kOpenObject || mState == kOpenArray) {
    bool object = mState == kOpenObject;
    JsonNode* node = newJsonNode(object ? _JSON_OBJECT : _JSON_ARRAY);
    if (node == nullptr) return _JSON_OUT_OF_MEMORY;
    if (mCurrent == nullptr) {
      *root = node;
    } else if (int32_t r = Attach(mCurrent, node); r != _JSON_OK) {
      std::free(node);
      return r;
    }
    mCurrent = node;
    mState = object ? kAfterOpenBrace : kArrayElement;
    return 0;
  }

  JsonToken token = mReader.Next();
  switch (mState) {
    case kStart:
      if (token == JsonToken::OpenObject) {
        mState = kOpenObject;
        return 0;
      }
      if (token == JsonToken::Invalid) return _JSON_UNEXPECTED_TOKEN;
      return Unexpected();

    case kAfterOpenBrace:
    case kAfterObjectComma:
      if (token == JsonToken::String) return AddLeaf(token, kAfterKey);
      if (token == JsonToken::CloseObject && mState == kAfterOpenBrace) return Close();
      if (token == JsonToken::End) return _JSON_ENDED_EARLY;
      if (token == JsonToken::Invalid && mState == kAfterObjectComma) return _JSON_INVALID_BYTE;
      return Unexpected();

    case kAfterMember:
      if (token == JsonToken::Comma) {
        mState = kAfterObjectComma;
        return 0;
      }
      if (token == JsonToken::CloseObject) return Close();
      if (token == JsonToken::End) return _JSON_ENDED_EARLY;
      return Unexpected();

    case kAfterKey:
      if (token == JsonToken::Colon) {
        mState = kMemberValue;
        return 0;
      }
      if (token == JsonToken::End) return _JSON_ENDED_EARLY;
      return Unexpected();

    case kMemberValue:
    case kArrayElement:
      if (IsValueToken(token)) return AddLeaf(token, mState == kMemberValue ? kAfterMember : kAfterElement);
      if (token == JsonToken::OpenObject) {
        mState = kOpenObject;
        return 0;
      }
      if (token == JsonToken::OpenArray) {
        mState = kOpenArray;
        return 0;
      }
      if (token == JsonToken::CloseArray && mState == kArrayElement) return Close();
      if (token == JsonToken::Invalid) return _JSON_INVALID_BYTE;
      if (token == JsonToken::OutOfMemory && mState == kMemberValue) return _JSON_OUT_OF_MEMORY;
      if (token == JsonToken::End) return _JSON_ENDED_EARLY;
      return Unexpected();

    case kAfterElement:
      if (token == JsonToken::Comma) {
        mState = kArrayElement;
        return 0;
      }
      if (token == JsonToken::CloseArray) return Close();
      if (token == JsonToken::End) return _JSON_ENDED_EARLY;
      return Unexpected();

    case kAfterRoot:
      if (token == JsonToken::End) return kComplete;
      if (token == JsonToken::OutOfMemory) return _JSON_OUT_OF_MEMORY;
      return _JSON_UNEXPECTED_TOKEN;
  }
  return _JSON_UNEXPECTED_TOKEN;
}

// A leaf after a key, in an array, or a new key in an object.
int32_t JsonParser::AddLeaf(JsonToken token, int nextState) {
  JsonNode* node = LeafFor(token, mReader);
  if (node == nullptr) return _JSON_OUT_OF_MEMORY;
  if (int32_t r = Attach(mCurrent, node); r != _JSON_OK) {
    std::free(node->text);
    std::free(node);
    return r;
  }
  if (nextState == kAfterKey) {
    mCurrent = node;  // the key collects its value
  } else if (nextState == kAfterMember) {
    mCurrent = mCurrent->parent;  // back from the key to its object
  }
  mState = nextState;
  return 0;
}

// "}" or "]": return to the enclosing object or array.
int32_t JsonParser::Close() {
  JsonNode* parent = mCurrent->parent;
  if (parent == nullptr) {
    mState = kAfterRoot;
    return 0;
  }
  if (parent->type == _JSON_STRING) {
    if (parent->parent == nullptr || parent->parent->type != _JSON_OBJECT) return _JSON_BAD_NESTING;
    mCurrent = parent->parent;
    mState = kAfterMember;
    return 0;
  }
  if (parent->type == _JSON_ARRAY) {
    mCurrent = parent;
    mState = kAfterElement;
    return 0;
  }
  return _JSON_BAD_NESTING;
}

}  // namespace

JsonNode* newJsonNode(int32_t type) {
  JsonNode* node = static_cast<JsonNode*>(std::calloc(1, sizeof(JsonNode)));
  if (node) node->type = type;
  return node;
}

int32_t parseJson(JsonNode** rootSlot, const char* text) {
  if (rootSlot == nullptr || text == nullptr) return _JSON_ENDED_EARLY;
  JsonNode* root = nullptr;
  JsonParser parser(text);
  int32_t result = parser.Run(&root);
  if (result != kComplete) {
    freeJson(&root);
    return result;
  }
  freeJson(rootSlot);
  *rootSlot = root;
  return _JSON_OK;
}

JsonNode* findMember(const JsonNode* node, const char* key) {
  if (node == nullptr || key == nullptr) return nullptr;
  for (JsonNode* child = node->firstChild; child; child = child->next)
    if (child->text && std::strcmp(child->text, key) == 0) return child;
  return nullptr;
}

// Frees without recursion, so a deeply nested document cannot exhaust the stack.
void freeJson(JsonNode** rootSlot) {
  if (rootSlot == nullptr) return;
  JsonNode* node = *rootSlot;
  *rootSlot = nullptr;
  while (node) {
    if (node->firstChild) {
      JsonNode* child = node->firstChild;
      node->firstChild = nullptr;
      node = child;
      continue;
    }
    JsonNode* after = node->next ? node->next : node->parent;
    std::free(node->text);
    std::free(node);
    node = after;
  }
}

}  // namespace Nivra
