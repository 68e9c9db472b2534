#pragma once
// Variable: the engine's named variant. A variable holds one value of a fixed
// set of kinds, or is a map of named children, or an array of numbered
// children ("[0]", "[1]", ...). Children are reached by dotted paths such as
// "list[2].name" or "list#" (the element count).
//
// Lookups that find nothing return the process-wide empty Variable (kind 0,
// no children); callers test the kind. The empty Variable never changes: every
// modifying operation on it does nothing.
#include <cstdint>

#include "Common/Array.h"
#include "Common/String.h"
#include "Common/Types.h"

namespace Nivra {

// Kind codes. The script binding relies on these numbers.
constexpr int32_t kVariableUntyped = 0;
constexpr int32_t kVariableBoolean = 2;
constexpr int32_t kVariableChar = 3;  // one UTF-16 unit
constexpr int32_t kVariableInt8 = 4;
constexpr int32_t kVariableInt16 = 5;
constexpr int32_t kVariableInt32 = 6;
constexpr int32_t kVariableInt64 = 7;
constexpr int32_t kVariableUInt8 = 8;
constexpr int32_t kVariableUInt16 = 9;
constexpr int32_t kVariableUInt32 = 10;
constexpr int32_t kVariableUInt64 = 11;
constexpr int32_t kVariableFloat = 12;
constexpr int32_t kVariableDouble = 13;
constexpr int32_t kVariableBuffer = 14;
constexpr int32_t kVariableString = 15;
constexpr int32_t kVariableObject = 16;    // script object pointer
constexpr int32_t kVariableFunction = 17;  // script registry reference
constexpr int32_t kVariableMap = 128;
// Flag of an array; the low byte is the kind of its elements.
constexpr int32_t kVariableArray = 0x100;
constexpr int32_t kVariableArrayOfMaps = kVariableArray | kVariableMap;

// Name of the count child of an array.
constexpr char16_t kVariableCountName[] = u"#";

class Variable {
 public:
  // An array gets its count child; an array of maps also gets its template.
  explicit Variable(Text name = nullptr, int32_t kind = kVariableUntyped);
  Variable(const Variable& other);
  Variable& operator=(const Variable& other);
  ~Variable();

  // The shared empty Variable that failed lookups return.
  static Variable& Empty();
  bool IsEmptyVariable() const { return this == &Empty(); }

  // Deep copy: name, kind, value (string and buffer duplicated), extra data,
  // template, count child and all children.
  void Assign(const Variable& other);
  // Clear, then name and kind as the constructor sets them.
  void Reset(Text name, int32_t kind);
  // Frees the value, empties the name, kind 0, destroys template, count child
  // and children.
  void Clear();

  Text Name() const { return mName.Buffer(); }
  void SetName(Text name);
  int32_t Kind() const { return mKind; }
  bool IsArray() const { return (mKind & kVariableArray) != 0; }
  bool IsMap() const { return mKind == kVariableMap; }
  int32_t ElementKind() const { return mKind & 0xFF; }

  // Values. SetInteger stores the number as the variable's kind holds it
  // (narrowed and sign- or zero-extended to 8 bytes; float kinds convert);
  // SetNumber does the same from a double (integer kinds truncate toward zero).
  // Both do nothing for kinds that hold no number.
  void SetInteger(int64_t value);
  void SetNumber(double value);
  void SetPointer(void* pointer);  // kind 16
  // Kind 15 only: an owned copy; the empty text stores none. 1 on success.
  int SetString(Text text);
  // Kind 14 only: an owned copy of length bytes. 1 on success.
  int SetBuffer(const void* data, int32_t length);

  // Float and double truncated toward zero; kinds 15, 16 and 128 give 0; every
  // other kind gives the stored 8 bytes.
  int64_t AsInteger() const;
  double AsNumber() const;
  bool AsBool() const { return AsNumber() != 0; }
  void* AsPointer() const;
  // The text of a kind-15 variable, "" otherwise.
  Text AsText() const;
  const uint8_t* BufferData() const;
  int32_t BufferLength() const { return mKind == kVariableBuffer ? mBufferLength : 0; }
  uint64_t RawValue() const { return mValue; }

  // Opaque data that travels with the value (the script binding keeps
  // references and numeric keys there).
  uint64_t Extra() const { return mExtra; }
  uint32_t ExtraFlags() const { return mExtraFlags; }
  void SetExtra(uint64_t extra, uint32_t flags);

  // Children: map members or array elements.
  int32_t ChildCount() const { return mChildren.Length(); }
  Variable& ChildAt(int32_t index) const;
  Variable* Template() const { return mTemplate; }
  Variable* CountChild() const { return mCount; }

  // Path lookup; the empty Variable when nothing matches.
  Variable& Find(Text path) const;
  // Path lookup that creates the missing maps on the way and the last member.
  // Only maps and arrays of maps take new members; otherwise, and for an
  // empty last name, the empty Variable.
  Variable& FindOrCreate(Text path, int32_t kind);
  // A map only: appends a child without looking for an existing one.
  Variable& AppendChild(Text name, int32_t kind);
  // An array only: appends n elements named "[count]", each a copy of the
  // template or a new variable of the element kind; keeps "#" up to date.
  // 1 on success.
  int AddElements(int32_t n);

 private:
  Variable& FindOrCreateAt(Text path, int32_t kind, int depth);
  Variable& AddMember(const String& name, int32_t kind);
  Variable* FindStep(Text segment, int32_t length) const;
  Variable* FindChild(Text name, int32_t length) const;
  void CreateParts();
  void FreeValue();
  void CopyFrom(const Variable& other);
  void Swap(Variable& other);

  String mName;
  int32_t mKind = kVariableUntyped;
  uint64_t mValue = 0;  // the number, or the owned string or buffer pointer
  int32_t mBufferLength = 0;
  uint64_t mExtra = 0;
  uint32_t mExtraFlags = 0;
  Variable* mTemplate = nullptr;
  Variable* mCount = nullptr;
  Array<Variable*> mChildren;
};

}  // namespace Nivra
