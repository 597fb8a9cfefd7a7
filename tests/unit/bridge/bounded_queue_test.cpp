/*
 * Runs a small queue through filling, waiting and closing, with a second thread wherever a call
 * has to block. Items stored before close() still come out in order, and after them pop() gives
 * nullopt however often it is called. The blocking tests sleep first so that the other thread can
 * reach its call, and join it before reading its result.
 */
#include "bridge/bounded_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

namespace ulvenark {
namespace {

using namespace std::chrono_literals;

TEST(BoundedQueueTest, KeepsOrderAndDrainsAfterClose) {
  BoundedQueue<int> queue(3);
  queue.push(1);
  queue.push(2);
  queue.push(3);
  queue.close();
  EXPECT_EQ(queue.pop(), 1);
  EXPECT_EQ(queue.pop(), 2);
  EXPECT_EQ(queue.pop(), 3);
  EXPECT_EQ(queue.pop(), std::nullopt);
  EXPECT_EQ(queue.pop(), std::nullopt);
}

TEST(BoundedQueueTest, PushWaitsWhileFull) {
  BoundedQueue<int> queue(2);
  queue.push(1);
  queue.push(2);
  std::atomic<bool> pushed = false;
  std::jthread producer([&] {
    queue.push(3);
    pushed = true;
  });
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(pushed);
  EXPECT_EQ(queue.pop(), 1);
  producer.join();
  EXPECT_TRUE(pushed);
  EXPECT_EQ(queue.pop(), 2);
  EXPECT_EQ(queue.pop(), 3);
}

TEST(BoundedQueueTest, CloseWakesWaitingTaker) {
  BoundedQueue<int> queue(1);
  // Starts at 0 rather than nullopt, so the last check passes only if pop() itself returned
  // nullopt.
  std::optional<int> taken = 0;
  std::jthread consumer([&] { taken = queue.pop(); });
  std::this_thread::sleep_for(20ms);
  queue.close();
  consumer.join();
  EXPECT_EQ(taken, std::nullopt);
}

TEST(BoundedQueueTest, CloseLetsAWaitingProducerGoAndDropsItsItem) {
  BoundedQueue<int> queue(1);
  queue.push(1);
  std::atomic<bool> pushed = false;
  std::jthread producer([&] {
    queue.push(2);
    pushed = true;
  });
  std::this_thread::sleep_for(20ms);
  EXPECT_FALSE(pushed);
  queue.close();
  producer.join();
  queue.push(3);  // returns at once
  EXPECT_EQ(queue.pop(), 1);
  EXPECT_EQ(queue.pop(), std::nullopt);
}

}  // namespace
}  // namespace ulvenark
