#include "Platform/FileCompression.h"

#include "Common/Compression.h"
#include "Common/StringFormatter.h"
#include "Platform/File.h"
#include "Platform/FileFunctions.h"

namespace Nivra {

namespace {

constexpr int64_t kMaxCompressedFileSize = int64_t(1) << 31;

int ReadFromFile(void* file, void* buffer, uint32_t* length) {
  uint32_t got = 0;
  if (!static_cast<File*>(file)->Read(buffer, *length, &got)) return 0;
  *length = got;
  return 1;
}

int WriteToFile(void* file, void* buffer, uint32_t* length) {
  return static_cast<File*>(file)->Write(buffer, *length);
}

}  // namespace

int IsCompressedFile(Text path) {
  File file;
  if (!file.OpenRead(path) || file.GetSize() < kCompressionHeaderSize) return 0;
  uint8_t header[kCompressionHeaderSize];
  return file.Read(header, sizeof(header)) && IsCompressedData(header, sizeof(header));
}

int DecompressFileToFile(File& from, File& to) { return DecompressStream(ReadFromFile, &from, WriteToFile, &to); }

int DecompressFile(Text path) {
  if (!IsCompressedFile(path)) return 1;
  File compressed;
  if (!compressed.OpenReadWrite(path) || compressed.GetSize() >= kMaxCompressedFileSize) return 0;
  const String temporary = Format(u"%ls.tmp", path);
  File plain;
  int ok = plain.Create(temporary) && DecompressFileToFile(compressed, plain);
  compressed.Close();
  plain.Close();
  // The move replaces the compressed file in one step, so a failing move
  // leaves it in place rather than deleting it first.
  if (ok) ok = MoveFile(temporary, path);
  if (!ok) DeleteFile(temporary);
  return ok;
}

}  // namespace Nivra
