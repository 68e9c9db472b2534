#include "Net/TaskThread.h"

#include <new>

#include "Platform/AlertableSleep.h"

namespace Nivra {

namespace {

thread_local TaskThread* tCurrentTaskThread = nullptr;

constexpr int32_t kFirstQueueCapacity = 16;

class QueueGuard {
 public:
  explicit QueueGuard(TaskThread* thread) : mThread(thread) {
    if (mThread->useLock) mThread->lock.Enter();
  }
  ~QueueGuard() {
    if (mThread->useLock) mThread->lock.Leave();
  }

 private:
  TaskThread* mThread;
};

bool GrowQueue(TaskThread* thread) {
  int32_t capacity = thread->queueCapacity == 0 ? kFirstQueueCapacity : thread->queueCapacity * 2;
  TaskEntry* entries = new (std::nothrow) TaskEntry[capacity];
  if (entries == nullptr) return false;
  for (int32_t i = 0; i < thread->queueLength; ++i)
    entries[i] = thread->queue[(thread->queueHead + i) % thread->queueCapacity];
  delete[] thread->queue;
  thread->queue = entries;
  thread->queueCapacity = capacity;
  thread->queueHead = 0;
  return true;
}

bool PushTask(TaskThread* thread, const TaskEntry& entry) {
  QueueGuard guard(thread);
  if (thread->queueLength == thread->queueCapacity && !GrowQueue(thread)) return false;
  thread->queue[(thread->queueHead + thread->queueLength) % thread->queueCapacity] = entry;
  ++thread->queueLength;
  return true;
}

bool PopTask(TaskThread* thread, TaskEntry* entry) {
  QueueGuard guard(thread);
  if (thread->queueLength == 0) return false;
  *entry = thread->queue[thread->queueHead];
  thread->queueHead = (thread->queueHead + 1) % thread->queueCapacity;
  --thread->queueLength;
  return true;
}

int32_t QueueLength(TaskThread* thread) {
  QueueGuard guard(thread);
  return thread->queueLength;
}

void ClearQueue(TaskThread* thread) {
  QueueGuard guard(thread);
  delete[] thread->queue;
  thread->queue = nullptr;
  thread->queueCapacity = thread->queueHead = thread->queueLength = 0;
}

void RunTaskLoop(void* data) {
  TaskThread* thread = static_cast<TaskThread*>(data);
  tCurrentTaskThread = thread;
  thread->threadId = CurrentThreadId();
  thread->resumed.Wait(kInfiniteWait);
  thread->started->Set();
  // The first cycle always runs, so a task queued before an early stop still
  // sees the stop and can release what it holds.
  for (;;) {
    int32_t n = QueueLength(thread);
    thread->idle.store(n == 0 ? 1 : 0);
    for (int32_t i = 0; i < n; ++i) {
      TaskEntry entry;
      if (!PopTask(thread, &entry)) break;
      if (entry.step(thread, entry.data, entry.value) != 0) PushTask(thread, entry);
      else thread->stepFinished.Set();
      if (isStopping(thread)) break;
    }
    if (isStopping(thread)) break;
    int32_t interval = thread->interval.load();
    sleepAlertable(thread, QueueLength(thread) != 0 ? interval : interval * 10);
  }
  thread->stopped->Set();
  tCurrentTaskThread = nullptr;
}

void ReleaseEvents(TaskThread* thread) {
  delete thread->started;
  delete thread->stopped;
  thread->started = thread->stopped = nullptr;
}

}  // namespace

TaskThread::~TaskThread() {
  if (thread.IsStarted()) stopTaskThread(this);
  ClearQueue(this);
  ReleaseEvents(this);
}

TaskThread* startTaskThread(TaskStep step, void* data) {
  TaskThread* thread = new (std::nothrow) TaskThread;
  if (thread == nullptr) return nullptr;
  thread->started = new (std::nothrow) Event(0, 0);
  thread->stopped = new (std::nothrow) Event(1, 0);
  if (thread->started == nullptr || thread->stopped == nullptr ||
      !PushTask(thread, TaskEntry{step, data, 0}) ||
      !startThread(thread, _DEFAULT_TASK_INTERVAL, true)) {
    delete thread;
    return nullptr;
  }
  resumeTaskThread(thread);
  return thread;
}

int startThread(TaskThread* thread, int32_t interval, bool suspended) {
  if (thread == nullptr || thread->thread.IsStarted()) return 0;
  if (thread->started == nullptr) thread->started = new (std::nothrow) Event(0, 0);
  if (thread->stopped == nullptr) thread->stopped = new (std::nothrow) Event(1, 0);
  if (thread->started == nullptr || thread->stopped == nullptr) return 0;
  thread->interval.store(interval);
  if (suspended) thread->resumed.Reset();
  else thread->resumed.Set();
  thread->stopped->Reset();
  if (!thread->thread.Start(RunTaskLoop, thread)) return 0;
  if (!suspended) thread->started->Wait(kInfiniteWait);
  return 1;
}

void resumeTaskThread(TaskThread* thread) {
  if (thread) thread->resumed.Set();
}

void queueTask(TaskThread* thread, TaskStep step, void* data, int32_t value) {
  if (thread == nullptr || step == nullptr || isStopping(thread)) return;
  PushTask(thread, TaskEntry{step, data, value});
}

bool isStopping(const TaskThread* thread) { return thread && thread->interval.load() == _STOP_INTERVAL; }

void stopTaskThread(TaskThread* thread) {
  if (thread == nullptr) return;
  thread->interval.exchange(_STOP_INTERVAL);
  if (thread->thread.IsStarted()) {
    thread->resumed.Set();
    AlertThread(thread->thread.Id());
    if (thread->stopped) thread->stopped->Wait(kInfiniteWait);
    thread->thread.Join();
  }
  ClearQueue(thread);
  ReleaseEvents(thread);
}

void freeTaskThread(TaskThread* thread) {
  if (thread == nullptr) return;
  stopTaskThread(thread);
  delete thread;
}

int waitForFinishedTask(TaskThread* thread, uint32_t ms) {
  return thread ? thread->stepFinished.Wait(ms) : 0;
}

void sleepAlertable(TaskThread* thread, int32_t ms) {
  if (ms <= 0 || isStopping(thread)) return;
  AlertableSleep(uint32_t(ms));
}

TaskThread* currentTaskThread() { return tCurrentTaskThread; }

}  // namespace Nivra
