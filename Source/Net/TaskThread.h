#pragma once
// TaskThread: a worker thread that runs a queue of step functions in rounds.
// A step returning non-zero is queued again at the back; zero finishes it.
// The download service runs each asynchronous download on its own TaskThread.
#include <atomic>
#include <cstdint>

#include "Platform/Event.h"
#include "Platform/Lock.h"
#include "Platform/Thread.h"

namespace Nivra {

struct TaskThread;
using TaskStep = int32_t (*)(TaskThread* thread, void* data, int32_t value);

struct TaskEntry {
  TaskStep step;
  void* data;
  int32_t value;
};

constexpr int32_t _STOP_INTERVAL = -1;  // interval value meaning a stop was requested
constexpr int32_t _DEFAULT_TASK_INTERVAL = 100;

struct TaskThread {
  Thread thread;
  std::atomic<uint32_t> threadId{0};
  std::atomic<int32_t> interval{_DEFAULT_TASK_INTERVAL};  // ms between rounds; -1: stop
  std::atomic<int32_t> idle{0};  // 1 while the queue was empty at the start of a cycle
  Lock lock;
  bool useLock = false;
  Event* started = nullptr;  // auto-reset
  Event* stopped = nullptr;  // manual-reset

  // Ring buffer of tasks; grows by doubling from 16 entries when full.
  TaskEntry* queue = nullptr;
  int32_t queueCapacity = 0;
  int32_t queueHead = 0;
  int32_t queueLength = 0;

  // Set when a thread started suspended may run its first cycle.
  Event resumed{1, 0};
  // Set each time a step finishes (returns zero); wakes waitForFinishedTask.
  Event stepFinished{0, 0};

  TaskThread() = default;
  TaskThread(const TaskThread&) = delete;
  TaskThread& operator=(const TaskThread&) = delete;
  ~TaskThread();
};

// A new thread running one task (step, data, 0) at the default interval; null
// (everything cleaned up) on failure.
TaskThread* startTaskThread(TaskStep step, void* data);
// Starts the thread of an existing TaskThread (only when it has none). Unless
// suspended, waits until the thread signalled started; a suspended thread waits
// for resumeTaskThread before its first cycle.
int startThread(TaskThread* thread, int32_t interval, bool suspended);
void resumeTaskThread(TaskThread* thread);
// Appends a task; ignored once a stop was requested.
void queueTask(TaskThread* thread, TaskStep step, void* data, int32_t value);
bool isStopping(const TaskThread* thread);
// Requests the stop, waits without limit until the thread has ended, empties
// the queue and releases the events and the thread.
void stopTaskThread(TaskThread* thread);
// stopTaskThread, then deletes the object. Null is ignored.
void freeTaskThread(TaskThread* thread);

// Waits up to ms milliseconds until a step of the thread has finished since the
// last wait; 1 when one has, 0 when the time ran out. Lets the owner of a
// download wake the moment it ends instead of polling on a fixed period.
int waitForFinishedTask(TaskThread* thread, uint32_t ms);

// Sleeps ms milliseconds; a stop request on the thread ends the sleep early.
void sleepAlertable(TaskThread* thread, int32_t ms);

// The TaskThread running the calling code, or null.
TaskThread* currentTaskThread();

}  // namespace Nivra
