#pragma once
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>

namespace ulvenark {

// A first-in first-out queue between threads that holds at most `capacity`
// items. Putting waits while it is full; taking waits while it is empty and
// open. Once closed, takers get what is left and then nothing, and putting
// waits no more: the item is dropped, so that no producer waits for ever on a
// consumer that has gone.
template <class T>
class BoundedQueue {
 public:
  explicit BoundedQueue(std::size_t capacity) : capacity_(capacity) {}
  BoundedQueue(const BoundedQueue&) = delete;
  BoundedQueue& operator=(const BoundedQueue&) = delete;

  void push(T item) {
    std::unique_lock hold(lock_);
    notFull_.wait(hold, [&] { return items_.size() < capacity_ || closed_; });
    if (closed_) return;
    items_.push_back(std::move(item));
    notEmpty_.notify_one();
  }

  // The oldest item; nothing once the queue is closed and empty.
  std::optional<T> pop() {
    std::unique_lock hold(lock_);
    notEmpty_.wait(hold, [&] { return !items_.empty() || closed_; });
    if (items_.empty()) return std::nullopt;
    T item = std::move(items_.front());
    items_.pop_front();
    notFull_.notify_one();
    return item;
  }

  bool closed() {
    std::lock_guard hold(lock_);
    return closed_;
  }

  void close() {
    std::lock_guard hold(lock_);
    closed_ = true;
    notEmpty_.notify_all();
    notFull_.notify_all();
  }

 private:
  const std::size_t capacity_;
  std::mutex lock_;
  std::condition_variable notFull_;
  std::condition_variable notEmpty_;
  std::deque<T> items_;
  bool closed_ = false;
};

}  // namespace ulvenark
