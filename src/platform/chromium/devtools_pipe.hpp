#pragma once
// The DevTools pipe's framing: each message is one JSON text followed by a NUL byte. A reader
// thread hands every complete message on; writes may come from any thread.
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace velomarch::chromium {

class DevToolsPipe {
 public:
  using MessageSink = std::function<void(std::string_view message)>;  // on the reader thread
  using ClosedSink = std::function<void()>;                           // on the reader thread, once

  // Takes neither fd's ownership; the reader runs until `message_fd` reaches its end.
  DevToolsPipe(int command_fd, int message_fd);
  ~DevToolsPipe();
  DevToolsPipe(const DevToolsPipe&) = delete;
  DevToolsPipe& operator=(const DevToolsPipe&) = delete;

  void start(MessageSink on_message, ClosedSink on_closed);
  // Any thread. False once the pipe is broken.
  bool send(std::string_view message);
  // Waits for the reader to see the end of the pipe (after the browser has gone).
  void join();

 private:
  void read_loop();

  int command_fd_;
  int message_fd_;
  std::mutex write_mutex_;
  MessageSink on_message_;
  ClosedSink on_closed_;
  std::thread reader_;
};

}  // namespace velomarch::chromium
