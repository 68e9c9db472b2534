#pragma once
// The token reader behind parseJson: walks NUL-terminated bytes and returns one
// token at a time. A zero byte ends the input in every state; a token being read
// at that point is dropped (the reader reports the end instead).
#include <cstddef>
#include <cstdint>

namespace Nivra {

enum class JsonToken {
  End,
  Invalid,      // a byte that cannot start or continue a token here
  OutOfMemory,
  OpenObject,
  CloseObject,
  OpenArray,
  CloseArray,
  Colon,
  Comma,
  String,       // text() holds the bytes between the quotes as written
  Number,       // text() holds the number's characters
  True,
  False,
  Null,
};

class JsonTokenReader {
 public:
  explicit JsonTokenReader(const char* text) : mCursor(text) {}
  ~JsonTokenReader();
  JsonTokenReader(const JsonTokenReader&) = delete;
  JsonTokenReader& operator=(const JsonTokenReader&) = delete;

  JsonToken Next();
  bool AtEnd() const { return *mCursor == '\0'; }
  size_t Line() const { return mLine; }

  // The collected text of the last string or number token, NUL-terminated.
  const char* TextData() const { return mText; }
  size_t TextLength() const { return mLength; }

 private:
  JsonToken ReadString();
  JsonToken ReadNumber();
  JsonToken ReadLiteral(const char* word, JsonToken token);
  bool Keep(char byte);
  bool StartText();

  const char* mCursor;
  size_t mLine = 1;
  char* mText = nullptr;
  size_t mLength = 0;
  size_t mCapacity = 0;
};

}  // namespace Nivra
