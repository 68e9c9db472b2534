#pragma once
// File: the engine's file object over a system file descriptor, and TextFile,
// a File that writes text in one of three encodings.
//
// The handle is the descriptor; kNullFileHandle (-1) means closed, and a failed
// open leaves the object closed. The object owns its handle and closes it when
// destroyed or reopened. Paths go through ToSystemPath (SystemPath.h).
//
// Windows sharing modes have no equivalent here: other openers are never
// locked out.
#include <cstdint>

#include "Common/MemoryBuffer.h"
#include "Common/TextReader.h"  // the encoding codes kTextEncoding...
#include "Common/Types.h"

namespace Nivra {

using FileHandle = int;
constexpr FileHandle kNullFileHandle = -1;

class File {
 public:
  File() = default;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  ~File() { Close(); }

  // Makes the folders of the path, makes an existing file writable for its
  // owner, then opens for reading and writing, creating or emptying the file.
  int Create(Text path);
  // Opens an existing file for reading.
  int OpenRead(Text path);
  // Makes an existing file writable for its owner, then opens it for reading
  // and writing.
  int OpenReadWrite(Text path);
  void Close();

  // Closes the current handle and takes the given one.
  void Attach(FileHandle handle);
  // Returns the handle and leaves the object closed without closing it.
  FileHandle Detach();
  FileHandle Handle() const { return mHandle; }
  bool IsOpen() const { return mHandle != kNullFileHandle; }

  int64_t GetSize() const;            // 0 when closed
  int Seek(int64_t offset);           // from the start; 0 when closed
  int64_t Tell() const;               // 0 when closed
  // Sets the end of file at length; the position is kept.
  int SetLength(int64_t length);

  // bytes 0 succeeds at once. With outRead a short read succeeds and stores
  // the count; without it a short read fails.
  int Read(void* buffer, uint32_t bytes, uint32_t* outRead = nullptr);
  // With outWritten the count is stored; without it a short write fails.
  int Write(const void* buffer, uint32_t bytes, uint32_t* outWritten = nullptr);
  // Reads the whole file from its start into buffer; fails from 2^31 bytes.
  int ReadAll(MemoryBuffer& buffer);

 private:
  FileHandle mHandle = kNullFileHandle;
};

// Write faults, for tests of what an interrupted program leaves on disk. The
// fault is process-wide and counts every File::Write and File::SetLength of
// any File from the moment it is set. With failAt > 0 the write numbered
// failAt (1 is the next one) fails, and so does every write after it, as if
// the program had been killed there: that write changes nothing, or with tear
// it writes the first half of its bytes (rounded down) and then fails. With
// failAt 0 writes are only counted. Not for use outside tests.
void SetWriteFault(int64_t failAt, bool tear = false);
// Writes counted since SetWriteFault; the fault is removed by ClearWriteFault.
int64_t GetWriteCount();
void ClearWriteFault();

// Encodings: kTextEncodingAnsi (the system ANSI code page),
// kTextEncodingUtf16 (little-endian), kTextEncodingUtf8.
class TextFile : public File {
 public:
  explicit TextFile(int32_t encoding = kTextEncodingUtf16) : mEncoding(encoding) {}

  int32_t Encoding() const { return mEncoding; }
  void SetEncoding(int32_t encoding) { mEncoding = encoding; }

  // Writes the text without terminator and without byte order mark in the
  // file's encoding; an empty text succeeds without writing.
  int WriteText(Text text);

 private:
  int32_t mEncoding;
};

}  // namespace Nivra
