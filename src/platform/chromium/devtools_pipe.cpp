#include "platform/chromium/devtools_pipe.hpp"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <vector>

namespace velomarch::chromium {

DevToolsPipe::DevToolsPipe(int command_fd, int message_fd) : command_fd_(command_fd), message_fd_(message_fd) {
  // A browser that went away must show up as a failed write, not end this process.
  std::signal(SIGPIPE, SIG_IGN);
}

DevToolsPipe::~DevToolsPipe() { join(); }

void DevToolsPipe::start(MessageSink on_message, ClosedSink on_closed) {
  on_message_ = std::move(on_message);
  on_closed_ = std::move(on_closed);
  reader_ = std::thread([this] { read_loop(); });
}

void DevToolsPipe::join() {
  if (reader_.joinable()) reader_.join();
}

bool DevToolsPipe::send(std::string_view message) {
  std::lock_guard lock(write_mutex_);
  std::string framed;
  framed.reserve(message.size() + 1);
  framed.append(message);
  framed.push_back('\0');
  std::size_t written = 0;
  while (written < framed.size()) {
    const ssize_t n = write(command_fd_, framed.data() + written, framed.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    written += static_cast<std::size_t>(n);
  }
  return true;
}

void DevToolsPipe::read_loop() {
  std::vector<char> chunk(1 << 16);
  std::string pending;
  for (;;) {
    const ssize_t n = read(message_fd_, chunk.data(), chunk.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    std::size_t start = pending.size();
    pending.append(chunk.data(), static_cast<std::size_t>(n));
    std::size_t begin = 0;
    for (std::size_t end = pending.find('\0', start); end != std::string::npos; end = pending.find('\0', begin)) {
      on_message_(std::string_view(pending).substr(begin, end - begin));
      begin = end + 1;
    }
    pending.erase(0, begin);
  }
  if (on_closed_) on_closed_();
}

}  // namespace velomarch::chromium
