#pragma once
// The HTTP download service: one WebTransfer per download, run once on the
// calling thread (synchronous) or retried every second on its own TaskThread
// (asynchronous) until it succeeds or the thread is stopped. Every retry resumes
// after the bytes already received. Progress is published as a float with
// atomic stores; the poller reads the buffer only after it saw 1.0 and stopped
// the thread.
#include <cstdint>
#include <cstdio>
#include <string>

#include "Common/MemoryBuffer.h"
#include "Common/String.h"
#include "Common/Types.h"
#include "Net/TaskThread.h"
#include "Net/TransferBody.h"
#include "Net/TransferHandle.h"

namespace Nivra {

// Receives the body of a transfer that has neither file nor buffer:
// (data, byte count, bytes delivered before, sinkArg1, sinkArg2). The pieces
// follow each other: a piece whose deliveredBefore is 0 after earlier ones means
// that the download started over from the first byte (the server sent another
// or a changed file), and the sink drops what it had.
using TransferSink = void (*)(const void* data, size_t bytes, int64_t deliveredBefore, void* arg1,
                              void* arg2);

// Where a download stands: the body bytes it holds, which is also where the
// next attempt resumes, and the validator of the file they came from. They
// change together, and only StartOver puts them back to the start.
struct TransferPosition {
  int64_t received = 0;  // bytes held (buffer, file or delivered to the sink)
  std::string validator;  // strong ETag, else Last-Modified, of the answer the first bytes came from
  bool writeFailed = false;  // the file could not take the bytes; retrying will not help

  void StartOver() {
    received = 0;
    validator.clear();
  }
};

// What the body sink does with the bytes of the current answer; decided at its
// first byte, once the status line and headers are known.
enum class TransferBodyUse : int8_t {
  Undecided,
  Keep,
  Discard,    // an error page, or the body of a redirect about to be followed
  WholeFile,  // the answer begins before the wanted byte (at 0: the server ignored the range)
  Refuse,     // the answer begins past the wanted byte: the attempt fails
};

struct WebTransfer {
  String url;
  std::FILE* file = nullptr;  // the transfer owns it and closes it when freed
  MemoryBuffer* buffer = nullptr;
  String cookie;
  TransferSink sink = nullptr;
  void* sinkArg1 = nullptr;
  void* sinkArg2 = nullptr;
  TaskThread* owner = nullptr;
  int32_t timeoutMs = 0;      // 0 asynchronous; otherwise one attempt now (-1: no limit)
  float* progress = nullptr;
  int64_t rangeStart = 0;     // 0 whole file, -1 none
  int64_t rangeEnd = -1;      // exclusive; -1 the end of the file
  TransferHandle* handle = nullptr;
  TransferPosition position;  // what earlier attempts and this one obtained
  TransferPosition* report = nullptr;  // the caller's copy, written when the transfer is freed
  TransferBody chunks;        // buffer downloads: the body received in the current attempt
  bool ownsHandle = false;    // handle was created by an attempt and kept for its redirects
  TransferHandle* attemptHandle = nullptr;  // the handle of the running attempt
  TransferBodyUse bodyUse = TransferBodyUse::Undecided;
  int64_t answerBase = 0;     // bytes held when the current answer began (progress)
  int64_t answerOffset = 0;   // file offset of the next byte of a WholeFile answer
};

// Asynchronous when timeoutMs is 0: returns the TaskThread that runs the download
// (the caller polls its progress and stops it). Otherwise one attempt runs now on
// the calling thread, limited to timeoutMs unless that is -1, and null is
// returned; the result shows in the progress value and the buffer.
TaskThread* downloadToBuffer(Text url, MemoryBuffer* buffer, int32_t timeoutMs, int64_t rangeStart,
                             int64_t rangeEnd, TransferHandle* handle, Text cookie, float* progress);
TaskThread* downloadToSink(Text url, TransferSink sink, void* sinkArg1, void* sinkArg2,
                           int32_t timeoutMs, int64_t rangeStart, int64_t rangeEnd,
                           TransferHandle* handle, Text cookie, float* progress);
// Streams the whole body into file (opened for update; the transfer closes it)
// as it arrives. position holds what an earlier run kept: its first
// position->received bytes of the file are resumed after when the server's file
// still has position->validator (an If-Range request), otherwise the download
// starts over. When the transfer is freed, position receives where it stood;
// read it only after the task was stopped.
TaskThread* downloadToFile(Text url, std::FILE* file, TransferPosition* position, int32_t timeoutMs,
                           TransferHandle* handle, Text cookie, float* progress);

// One attempt; true when the transfer is finished (success, or handed to the
// handle's multi stack).
bool runTransferOnce(WebTransfer* transfer);
// Closes the file and releases the transfer (and a handle it kept).
void freeWebTransfer(WebTransfer* transfer);

// The progress value is shared between a worker and the poller.
void publishProgress(float* progress, float value);
float readProgress(const float* progress);

}  // namespace Nivra
