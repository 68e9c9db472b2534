// Path and resource-name helpers of the formatter module.
#include "Common/StringFormatter.h"
#include "Common/TextHelpers.h"

namespace Nivra {

namespace {

// Copies at most size - 1 characters and the NUL.
void CopyBounded(char16_t* buffer, Text text, int32_t size) {
  int32_t length = TextLength(text);
  if (length > size - 1) length = size - 1;
  CopyText(buffer, text ? text : u"", length);
}

bool IsLetter(char16_t ch) { return (ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z'); }

// Index of the last (fromEnd) or first "\", else "/", else ":"; -1 when none.
int32_t FindSeparator(Text path, int fromEnd) {
  static const char16_t kSeparators[] = {u'\\', u'/', u':'};
  int32_t length = TextLength(path);
  for (char16_t separator : kSeparators) {
    if (fromEnd) {
      for (int32_t i = length - 1; i >= 0; --i)
        if (path[i] == separator) return i;
    } else {
      for (int32_t i = 0; i < length; ++i)
        if (path[i] == separator) return i;
    }
  }
  return -1;
}

}  // namespace

char16_t* NormalizePath(char16_t* text) {
  if (text == nullptr) return text;
  int32_t length = 0;
  for (; text[length]; ++length)
    if (text[length] == u'/') text[length] = u'\\';
  while (length > 0 && text[length - 1] == u'\\') text[--length] = 0;
  if (text[0] == u'.' && text[1] == u'\\') return text + 2;
  return text;
}

char16_t* FormatPath(char16_t* buffer, Text text, int32_t size) {
  CopyBounded(buffer, text, size);
  LowercaseText(buffer);
  return NormalizePath(buffer);
}

int IsFullPath(Text text) {
  if (text == nullptr) return 0;
  if (text[0] == u'\\' && text[1] == u'\\') return 1;
  return IsLetter(text[0]) && text[1] == u':';
}

char16_t* CanonicalizeInPlace(char16_t* text) {
  static const char16_t kHttp[] = u"http://";
  int32_t prefix = 0;
  while (kHttp[prefix] && text[prefix] == kHttp[prefix]) ++prefix;
  if (kHttp[prefix] == 0) {
    // An address: the part after the prefix with its separators flattened.
    int32_t out = 0;
    for (int32_t i = prefix; text[i]; ++i) {
      char16_t ch = text[i];
      text[out++] = (ch == u'\\' || ch == u'/' || ch == u':') ? u'#' : ch;
    }
    text[out] = 0;
    return text;
  }
  for (char16_t* p = text; *p; ++p)
    if (*p == u'/') *p = u'\\';
  if (text[0] == u'.') return text;
  bool marked = false;
  for (int32_t i = 1; text[i]; ++i) {
    if (text[i] != u'\\') continue;
    if (i >= 2 && text[i - 1] == u'.' && text[i - 2] == u'.') {
      // "dir\..\": drop the ".." piece and the folder before it.
      text[i] = text[i - 1] = text[i - 2] = u'?';
      int32_t j = i - 3;
      if (j >= 0 && text[j] == u'\\') text[j--] = u'?';
      while (j >= 0 && text[j] != u'\\') text[j--] = u'?';
      marked = true;
    } else if (text[i - 1] == u'.') {
      text[i] = text[i - 1] = u'?';
      marked = true;
    }
  }
  if (marked) {
    int32_t out = 0;
    for (int32_t i = 0; text[i]; ++i)
      if (text[i] != u'?') text[out++] = text[i];
    text[out] = 0;
  }
  return text;
}

char16_t* CanonicalName(char16_t* buffer, Text text, int32_t size) {
  CopyBounded(buffer, text, size);
  LowercaseText(buffer);
  return CanonicalizeInPlace(buffer);
}

char16_t* CombineName(char16_t* buffer, Text directory, Text name, int32_t size) {
  int32_t directoryLength = TextLength(directory);
  bool useDirectory = !IsFullPath(name) && directoryLength > 0 && !TextEquals(directory, u".");
  if (useDirectory) {
    CopyBounded(buffer, directory, size);
    int32_t used = TextLength(buffer);
    if (used + 1 < size) {
      buffer[used++] = u'\\';
      CopyBounded(buffer + used, name, size - used);
    }
  } else {
    CopyBounded(buffer, name, size);
  }
  LowercaseText(buffer);
  return CanonicalizeInPlace(buffer);
}

String GetNameWithoutExtension(Text path) {
  String text(path);
  int32_t dot = text.SearchCharReverse(u'.');
  return dot < 0 ? text : text.SubString(0, dot);
}

String GetExtension(Text path) {
  String text(path);
  int32_t dot = text.SearchCharReverse(u'.');
  return dot < 0 ? String() : text.SubString(dot + 1);
}

String GetDirectory(Text path, int fromEnd) {
  int32_t separator = FindSeparator(path, fromEnd);
  return separator < 0 ? String() : String(path, separator);
}

String GetFileName(Text path, int keepExtension, int keepDirectory) {
  int32_t start = keepDirectory ? 0 : FindSeparator(path, 1) + 1;
  String name(path ? path + start : path);
  if (!keepExtension) {
    int32_t separator = keepDirectory ? FindSeparator(path, 1) : -1;
    int32_t dot = name.SearchCharReverse(u'.');
    if (dot > separator) name.Remove(dot);
  }
  return name;
}

void SplitCommandLine(Text text, Array<String>& list) {
  String token;
  bool quoted = false;
  for (Text p = text ? text : u""; *p; ++p) {
    if (*p == u'"') {
      quoted = !quoted;
    } else if (!quoted && (*p == u' ' || *p == u'\t')) {
      if (!token.IsEmpty()) list.Append(token);
      token = u"";
    } else {
      token.AppendChar(*p);
    }
  }
  if (!token.IsEmpty()) list.Append(token);
}

void Split(Text text, Array<String>& list, Text division, Text trim) {
  if (!NIVRA_CHECK(TextLength(division) > 0, "division != L\"\"")) return;
  String dividers(division);
  Text p = text ? text : u"";
  Text tokenStart = nullptr;
  for (; *p; ++p) {
    if (dividers.SearchChar(*p) >= 0) {
      if (tokenStart == nullptr) {
        list.Append(String());
      } else {
        String token(tokenStart, int32_t(p - tokenStart));
        token.Trim(trim);
        list.Append(token);
        tokenStart = nullptr;
      }
    } else if (tokenStart == nullptr) {
      tokenStart = p;
    }
  }
  if (tokenStart == nullptr) {
    list.Append(String());
  } else {
    String token(tokenStart);
    token.Trim(trim);
    if (!token.IsEmpty()) list.Append(token);
  }
}

}  // namespace Nivra
