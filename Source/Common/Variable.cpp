#include "Common/Variable.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "Common/Assert.h"
#include "Common/StringFormatter.h"
#include "Common/TextHelpers.h"

namespace Nivra {

namespace {

// Paths deeper than this are refused by FindOrCreate, which creates missing
// parents recursively.
constexpr int kMaxCreateDepth = 256;

// Truncation toward zero that stays defined for NaN and out-of-range numbers.
int64_t TruncateToInt64(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 9223372036854775808.0) return std::numeric_limits<int64_t>::max();
  if (value < -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
  return int64_t(value);
}

uint64_t TruncateToUInt64(double value) {
  if (value >= 9223372036854775808.0 && value < 18446744073709551616.0) return uint64_t(value);
  return uint64_t(TruncateToInt64(value));
}

uint64_t FloatBits(double value) {
  if (std::isfinite(value) && std::fabs(value) > std::numeric_limits<float>::max())
    value = std::copysign(std::numeric_limits<double>::infinity(), value);
  float number = float(value);
  uint32_t bits;
  std::memcpy(&bits, &number, sizeof(bits));
  return bits;
}

double FloatValue(uint64_t raw) {
  uint32_t bits = uint32_t(raw);
  float number;
  std::memcpy(&number, &bits, sizeof(number));
  return number;
}

uint64_t DoubleBits(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof(bits));
  return bits;
}

double DoubleValue(uint64_t raw) {
  double number;
  std::memcpy(&number, &raw, sizeof(number));
  return number;
}

bool NameEquals(const String& name, Text segment, int32_t length) {
  return name.Length() == length &&
         std::memcmp(name.Buffer(), segment, sizeof(char16_t) * size_t(length)) == 0;
}

// "[digits]" with a value below limit gives the index; anything else -1.
int32_t ParseElementIndex(Text segment, int32_t length, int32_t limit) {
  if (length < 3 || segment[0] != u'[' || segment[length - 1] != u']') return -1;
  int64_t index = 0;
  for (int32_t i = 1; i < length - 1; ++i) {
    if (segment[i] < u'0' || segment[i] > u'9') return -1;
    index = index * 10 + (segment[i] - u'0');
    if (index >= limit) return -1;
  }
  return int32_t(index);
}

}  // namespace

Variable::Variable(Text name, int32_t kind) : mName(name), mKind(kind) { CreateParts(); }

Variable::Variable(const Variable& other) { CopyFrom(other); }

Variable& Variable::operator=(const Variable& other) {
  Assign(other);
  return *this;
}

Variable::~Variable() {
  FreeValue();
  delete mTemplate;
  delete mCount;
  for (Variable* child : mChildren) delete child;
}

Variable& Variable::Empty() {
  static Variable sEmpty;
  return sEmpty;
}

void Variable::Assign(const Variable& other) {
  if (this == &other || IsEmptyVariable()) return;
  // Copy first: other may be one of this variable's own descendants.
  Variable copy(other);
  Swap(copy);
}

void Variable::Reset(Text name, int32_t kind) {
  if (IsEmptyVariable()) return;
  Clear();
  mName = name;
  mKind = kind;
  CreateParts();
}

void Variable::Clear() {
  if (IsEmptyVariable()) return;
  FreeValue();
  mName = u"";
  mKind = kVariableUntyped;
  mExtra = 0;
  mExtraFlags = 0;
  delete mTemplate;
  delete mCount;
  mTemplate = mCount = nullptr;
  for (Variable* child : mChildren) delete child;
  mChildren.Clear();
}

void Variable::SetName(Text name) {
  if (!IsEmptyVariable()) mName = name;
}

void Variable::SetInteger(int64_t value) {
  if (IsEmptyVariable()) return;
  switch (mKind) {
    case kVariableBoolean: mValue = value != 0; break;
    case kVariableChar:
    case kVariableUInt16: mValue = uint16_t(value); break;
    case kVariableInt8: mValue = uint64_t(int64_t(int8_t(value))); break;
    case kVariableInt16: mValue = uint64_t(int64_t(int16_t(value))); break;
    case kVariableInt32: mValue = uint64_t(int64_t(int32_t(value))); break;
    case kVariableUInt8: mValue = uint8_t(value); break;
    case kVariableUInt32: mValue = uint32_t(value); break;
    case kVariableInt64:
    case kVariableUInt64:
    case kVariableFunction: mValue = uint64_t(value); break;
    case kVariableFloat: mValue = FloatBits(double(value)); break;
    case kVariableDouble: mValue = DoubleBits(double(value)); break;
    default: break;  // no number in this kind
  }
}

void Variable::SetNumber(double value) {
  if (mKind == kVariableFloat) {
    if (!IsEmptyVariable()) mValue = FloatBits(value);
  } else if (mKind == kVariableDouble) {
    if (!IsEmptyVariable()) mValue = DoubleBits(value);
  } else if (mKind == kVariableUInt64) {
    SetInteger(int64_t(TruncateToUInt64(value)));
  } else {
    SetInteger(TruncateToInt64(value));
  }
}

void Variable::SetPointer(void* pointer) {
  if (IsEmptyVariable() || mKind != kVariableObject) return;
  mValue = reinterpret_cast<uintptr_t>(pointer);
}

int Variable::SetString(Text text) {
  if (IsEmptyVariable() || mKind != kVariableString) return 0;
  FreeValue();
  int32_t length = TextLength(text);
  if (length > 0) {
    char16_t* copy = new char16_t[size_t(length) + 1];
    std::memcpy(copy, text, sizeof(char16_t) * (size_t(length) + 1));
    mValue = reinterpret_cast<uintptr_t>(copy);
  }
  return 1;
}

int Variable::SetBuffer(const void* data, int32_t length) {
  if (IsEmptyVariable() || mKind != kVariableBuffer) return 0;
  if (length < 0 || (length > 0 && data == nullptr)) return 0;
  FreeValue();
  if (length > 0) {
    uint8_t* copy = new uint8_t[size_t(length)];
    std::memcpy(copy, data, size_t(length));
    mValue = reinterpret_cast<uintptr_t>(copy);
    mBufferLength = length;
  }
  return 1;
}

int64_t Variable::AsInteger() const {
  switch (mKind) {
    case kVariableFloat: return TruncateToInt64(FloatValue(mValue));
    case kVariableDouble: return TruncateToInt64(DoubleValue(mValue));
    case kVariableString:
    case kVariableObject:
    case kVariableMap: return 0;
    default: return int64_t(mValue);
  }
}

double Variable::AsNumber() const {
  switch (mKind) {
    case kVariableFloat: return FloatValue(mValue);
    case kVariableDouble: return DoubleValue(mValue);
    case kVariableUInt64: return double(mValue);
    default: return double(AsInteger());
  }
}

void* Variable::AsPointer() const {
  return mKind == kVariableObject ? reinterpret_cast<void*>(uintptr_t(mValue)) : nullptr;
}

Text Variable::AsText() const {
  if (mKind == kVariableString && mValue != 0) return reinterpret_cast<Text>(uintptr_t(mValue));
  return u"";
}

const uint8_t* Variable::BufferData() const {
  return mKind == kVariableBuffer ? reinterpret_cast<const uint8_t*>(uintptr_t(mValue)) : nullptr;
}

void Variable::SetExtra(uint64_t extra, uint32_t flags) {
  if (IsEmptyVariable()) return;
  mExtra = extra;
  mExtraFlags = flags;
}

Variable& Variable::ChildAt(int32_t index) const {
  if (!mChildren.IsIndexValid(index)) return Empty();
  return *mChildren[index];
}

Variable& Variable::Find(Text path) const {
  const Variable* current = this;
  int32_t at = 0;
  while (path != nullptr && path[at] != 0) {
    // A segment ends at "." or where "[" or "#" begins, except at its first character.
    int32_t end = at;
    while (path[end] != 0 && path[end] != u'.' &&
           !(end > at && (path[end] == u'[' || path[end] == u'#')))
      ++end;
    current = current->FindStep(path + at, end - at);
    if (current == nullptr) return Empty();
    at = path[end] == u'.' ? end + 1 : end;
  }
  return const_cast<Variable&>(*current);
}

Variable* Variable::FindStep(Text segment, int32_t length) const {
  if (IsArray()) {
    int32_t index = ParseElementIndex(segment, length, mChildren.Length());
    if (index >= 0) return mChildren[index];
  }
  if (Variable* child = FindChild(segment, length)) return child;
  if (mTemplate)
    if (Variable* field = mTemplate->FindChild(segment, length)) return field;
  if (mCount && NameEquals(mCount->mName, segment, length)) return mCount;
  return nullptr;
}

Variable* Variable::FindChild(Text name, int32_t length) const {
  for (Variable* child : mChildren)
    if (NameEquals(child->mName, name, length)) return child;
  return nullptr;
}

Variable& Variable::FindOrCreate(Text path, int32_t kind) { return FindOrCreateAt(path, kind, 0); }

Variable& Variable::FindOrCreateAt(Text path, int32_t kind, int depth) {
  if (depth > kMaxCreateDepth) return Empty();
  String full(path);
  int32_t dot = full.SearchCharReverse(u'.');
  String parentPath = dot < 0 ? String() : full.SubString(0, dot);
  String lastName = dot < 0 ? full : full.SubString(dot + 1);
  if (lastName.IsEmpty()) return Empty();

  Variable* parent = &Find(parentPath);
  if (parent->IsEmptyVariable() && !parentPath.IsEmpty())
    parent = &FindOrCreateAt(parentPath, kVariableMap, depth + 1);
  return parent->AddMember(lastName, kind);
}

Variable& Variable::AddMember(const String& name, int32_t kind) {
  if (IsEmptyVariable()) return Empty();
  if (mKind == kVariableArrayOfMaps) {
    // Every element is a copy of the template, so a new field goes to both.
    if (!NIVRA_CHECK(mTemplate != nullptr, "subvar.mTemplate != _null")) return Empty();
    Variable& field = mTemplate->AddMember(name, kind);
    for (Variable* element : mChildren) element->AddMember(name, kind);
    return field;
  }
  if (mKind != kVariableMap) return Empty();
  if (Variable* existing = FindChild(name.Buffer(), name.Length())) return *existing;
  return AppendChild(name.Buffer(), kind);
}

Variable& Variable::AppendChild(Text name, int32_t kind) {
  if (IsEmptyVariable() || mKind != kVariableMap) return Empty();
  Variable* child = new Variable(name, kind);
  mChildren.Append(child);
  return *child;
}

int Variable::AddElements(int32_t n) {
  if (IsEmptyVariable() || !IsArray() || n < 0) return 0;
  if (n > std::numeric_limits<int32_t>::max() - mChildren.Length()) return 0;
  for (int32_t i = 0; i < n; ++i) {
    String name = Format(u"[%d]", mChildren.Length());
    Variable* element;
    if (mTemplate) {
      element = new Variable(*mTemplate);
      element->mName = name;
    } else {
      element = new Variable(name.Buffer(), ElementKind());
    }
    mChildren.Append(element);
    if (mCount) mCount->SetInteger(mChildren.Length());
  }
  return 1;
}

void Variable::CreateParts() {
  if (!IsArray()) return;
  mCount = new Variable(kVariableCountName, kVariableUInt32);
  if (mKind == kVariableArrayOfMaps) mTemplate = new Variable(u"", kVariableMap);
}

void Variable::FreeValue() {
  if (mKind == kVariableString) delete[] reinterpret_cast<char16_t*>(uintptr_t(mValue));
  if (mKind == kVariableBuffer) delete[] reinterpret_cast<uint8_t*>(uintptr_t(mValue));
  mValue = 0;
  mBufferLength = 0;
}

void Variable::CopyFrom(const Variable& other) {
  mName = other.mName;
  mKind = other.mKind;
  mValue = other.mValue;
  mBufferLength = 0;
  mExtra = other.mExtra;
  mExtraFlags = other.mExtraFlags;
  if (mKind == kVariableString) {
    mValue = 0;
    SetString(other.AsText());
  } else if (mKind == kVariableBuffer) {
    mValue = 0;
    SetBuffer(other.BufferData(), other.mBufferLength);
  }
  mTemplate = other.mTemplate ? new Variable(*other.mTemplate) : nullptr;
  mCount = other.mCount ? new Variable(*other.mCount) : nullptr;
  for (Variable* child : other.mChildren) mChildren.Append(new Variable(*child));
}

void Variable::Swap(Variable& other) {
  std::swap(mName, other.mName);
  std::swap(mKind, other.mKind);
  std::swap(mValue, other.mValue);
  std::swap(mBufferLength, other.mBufferLength);
  std::swap(mExtra, other.mExtra);
  std::swap(mExtraFlags, other.mExtraFlags);
  std::swap(mTemplate, other.mTemplate);
  std::swap(mCount, other.mCount);
  std::swap(mChildren, other.mChildren);
}

}  // namespace Nivra
