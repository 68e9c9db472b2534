#pragma once
// The HTTP download service: one WebTransfer per download, run once on the
// calling thread (synchronous) or retried every second on its own TaskThread
// (asynchronous) until it succeeds or the thread is stopped. Every retry resumes
// after the bytes already received. Progress is published as a float with
// atomic stores; the poller reads the buffer only after it saw 1.0 and stopped
// the thread.
#include <cstdint>
#include <cstdio>

#include "Common/MemoryBuffer.h"
#include "Common/String.h"
#include "Common/Types.h"
#include "Net/TaskThread.h"
#include "Net/TransferBody.h"
#include "Net/TransferHandle.h"

namespace Nivra {

// Receives the body of a transfer that has neither file nor buffer:
// (data, byte count, bytes delivered before, sinkArg1, sinkArg2).
using TransferSink = void (*)(const void* data, size_t bytes, int64_t deliveredBefore, void* arg1,
                              void* arg2);

// What the body sink does with the bytes of the current answer; decided at its
// first byte, once the status line is known.
enum class TransferBodyUse : int8_t { Undecided, Keep, Discard };

struct WebTransfer {
  String url;
  std::FILE* file = nullptr;
  MemoryBuffer* buffer = nullptr;
  String cookie;
  TransferSink sink = nullptr;
  void* sinkArg1 = nullptr;
  void* sinkArg2 = nullptr;
  TaskThread* owner = nullptr;
  int32_t timeoutMs = 0;      // 0 asynchronous; otherwise one attempt now (-1: no limit)
  float* progress = nullptr;
  int32_t received = 0;       // body bytes obtained by earlier attempts
  int32_t rangeStart = 0;     // 0 whole file, -1 none
  int32_t rangeEnd = -1;      // exclusive; -1 the end of the file
  TransferHandle* handle = nullptr;
  TransferBody chunks;        // the body received in the current attempt
  int64_t delivered = 0;      // bytes handed to the sink so far
  bool ownsHandle = false;    // handle was created by an attempt and kept for its redirects
  TransferHandle* attemptHandle = nullptr;  // the handle of the running attempt
  TransferBodyUse bodyUse = TransferBodyUse::Undecided;
};

// Asynchronous when timeoutMs is 0: returns the TaskThread that runs the download
// (the caller polls its progress and stops it). Otherwise one attempt runs now on
// the calling thread, limited to timeoutMs unless that is -1, and null is
// returned; the result shows in the progress value and the buffer.
TaskThread* downloadToBuffer(Text url, MemoryBuffer* buffer, int32_t timeoutMs, int32_t rangeStart,
                             int32_t rangeEnd, TransferHandle* handle, Text cookie, float* progress);
TaskThread* downloadToSink(Text url, TransferSink sink, void* sinkArg1, void* sinkArg2,
                           int32_t timeoutMs, int32_t rangeStart, int32_t rangeEnd,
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
