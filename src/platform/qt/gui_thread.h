#pragma once
// Carrying calls over to the window thread. Writes are queued, so the calls of
// one thread arrive in the order they were made; reads block their caller until
// the window thread has answered (run at once when already on that thread).

#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <functional>
#include <utility>

namespace vk {

// Runs fn on the thread of context, later, in the order of posting.
inline void PostToGui(QObject* context, std::function<void()> fn) {
  QMetaObject::invokeMethod(context, std::move(fn), Qt::QueuedConnection);
}

// Runs fn on the thread of context and hands back its result.
template <class T>
T CallOnGui(QObject* context, std::function<T()> fn) {
  if (QThread::currentThread() == context->thread()) return fn();
  T result{};
  QMetaObject::invokeMethod(context, [&] { result = fn(); }, Qt::BlockingQueuedConnection);
  return result;
}

// Runs fn on the thread of context now when called there, otherwise queued.
inline void RunOnGui(QObject* context, std::function<void()> fn) {
  if (QThread::currentThread() == context->thread()) fn();
  else PostToGui(context, std::move(fn));
}

}  // namespace vk
