#include "Storage/DataArchive.h"

#include <cstring>

#include "Common/Compression.h"
#include "Common/MemoryBuffer.h"
#include "Common/StringFormatter.h"
#include "Common/TextHelpers.h"
#include "Storage/DataStream.h"

namespace Nivra {

CanonicalText::CanonicalText(Text name) { mText = CanonicalName(mBuffer, name, kNameBufferLength); }

DataArchive::DataArchive(StorageContext& context, Text path, Text name)
    : mContext(context), mPath(path), mName(name) {
  mPath.Trim(u"\\/ ");
  mPath.ReplaceChar(u'/', u'\\');
  if (mPath == u".") mPath = u"";
}

namespace {

struct PackState {
  DataArchive* archive;
  MemoryBuffer* image;
  int ok;
};

void PackOne(Text name, void* context, void*) {
  PackState& state = *static_cast<PackState*>(context);
  IDataStream* stream = state.archive->OpenStream(name);
  if (stream == nullptr) return;
  MemoryBuffer bytes;
  int read = stream->ReadAll(bytes, 1);
  delete static_cast<DataStream*>(stream);
  if (!read || bytes.Size() == 0) return;
  int32_t length = int32_t(TextLength(name));
  MemoryBuffer& image = *state.image;
  const char16_t terminator = 0;
  if (!image.WriteU32(uint32_t(length)) || !image.WriteChars(name, length) ||
      !image.WriteBytes(&terminator, 2) || !image.WriteU32(uint32_t(bytes.Size())) ||
      !image.WriteBytes(bytes.Data(), bytes.Size()))
    state.ok = 0;
}

}  // namespace

int DataArchive::PackToBuffer(MemoryBuffer& buffer) {
  LockGuard guard(mContext.lock);
  buffer.Clear();
  PackState state{this, &buffer, 1};
  Enumerate(PackOne, &state, nullptr);
  if (!state.ok) return 0;
  if (!buffer.Resize(buffer.CursorOffset())) return buffer.CursorOffset() == 0;
  if (buffer.Size() == 0) return 1;
  return CompressBuffer(buffer, 1);
}

int LoadMemoryImage(IDataArchive& archive, const void* data, int32_t size) {
  MemoryBuffer image;
  if (!image.Assign(data, size, 1) || !DecompressBuffer(image)) return size == 0;
  const uint8_t* at = image.Data();
  const uint8_t* end = at + image.Size();
  const Digest zero;
  while (at < end) {
    uint32_t count = 0;
    if (end - at < 4) return 0;
    std::memcpy(&count, at, 4);  // read, but the name runs to its terminator
    at += 4;
    String name;
    for (;;) {
      if (end - at < 2) return 0;
      char16_t ch;
      std::memcpy(&ch, at, 2);
      at += 2;
      if (ch == 0) break;
      name.AppendChar(ch);
    }
    uint32_t length = 0;
    if (end - at < 4) return 0;
    std::memcpy(&length, at, 4);
    at += 4;
    if (uint64_t(end - at) < length) return 0;
    if (!archive.WriteResource(name, at, int32_t(length), zero)) return 0;
    at += length;
  }
  return 1;
}

}  // namespace Nivra
