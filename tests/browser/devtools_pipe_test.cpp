// The DevTools pipe's framing and the base64 the protocol carries bodies in, without a browser.
#include "platform/chromium/devtools_pipe.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>

#include "platform/chromium/base64.hpp"

namespace velomarch::chromium {
namespace {

// What the reader hands on when the other end writes `chunks` (framing included) and closes.
std::vector<std::string> read_messages(const std::vector<std::string>& chunks) {
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  int unused[2];
  EXPECT_EQ(pipe(unused), 0);
  std::vector<std::string> messages;
  std::mutex mutex;
  std::condition_variable done_cv;
  bool done = false;
  {
    DevToolsPipe pipe(unused[1], fds[0]);
    pipe.start(
        [&](std::string_view m) {
          std::lock_guard lock(mutex);
          messages.emplace_back(m);
        },
        [&] {
          std::lock_guard lock(mutex);
          done = true;
          done_cv.notify_all();
        });
    for (const auto& chunk : chunks) EXPECT_EQ(write(fds[1], chunk.data(), chunk.size()), ssize_t(chunk.size()));
    close(fds[1]);
    std::unique_lock lock(mutex);
    done_cv.wait(lock, [&] { return done; });
  }
  close(fds[0]);
  close(unused[0]);
  close(unused[1]);
  return messages;
}

TEST(DevToolsPipeFraming, SplitsOnNulWhereverTheReadsEnd) {
  using namespace std::string_literals;
  EXPECT_EQ(read_messages({"{\"a\":1}\0"s}), (std::vector<std::string>{"{\"a\":1}"}));
  EXPECT_EQ(read_messages({"{\"a\":1}\0{\"b\":2}\0"s}), (std::vector<std::string>{"{\"a\":1}", "{\"b\":2}"}));
  EXPECT_EQ(read_messages({"{\"a\""s, ":1}\0{"s, "\"b\":2}"s, "\0"s}),
            (std::vector<std::string>{"{\"a\":1}", "{\"b\":2}"}));
  // An unfinished message at the end of the pipe is not handed on.
  EXPECT_EQ(read_messages({"{\"a\":1}\0{\"cut"s}), (std::vector<std::string>{"{\"a\":1}"}));
}

TEST(DevToolsPipeFraming, CarriesMessagesOfSeveralMegabytes) {
  const std::string big = "\"" + std::string(6 * 1024 * 1024, 'x') + "\"";
  std::string framed = big;
  framed.push_back('\0');
  // Written from a second thread: the pipe's buffer is far smaller than the message.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  int commands[2];
  ASSERT_EQ(pipe(commands), 0);
  std::string received;
  {
    DevToolsPipe reader(commands[1], fds[0]);
    reader.start([&](std::string_view m) { received = m; }, [] {});
    DevToolsPipe writer(fds[1], commands[0]);
    ASSERT_TRUE(writer.send(big));
    close(fds[1]);
    reader.join();
  }
  EXPECT_EQ(received.size(), big.size());
  EXPECT_EQ(received, big);
  close(fds[0]);
  close(commands[0]);
  close(commands[1]);
}

TEST(Base64, RoundTripsEveryLengthAndRefusesForeignText) {
  std::vector<std::uint8_t> bytes;
  for (int n = 0; n < 300; ++n) {
    const std::string encoded = base64_encode(bytes);
    EXPECT_EQ(encoded.size() % 4, 0u);
    EXPECT_EQ(base64_decode(encoded), bytes) << n;
    bytes.push_back(static_cast<std::uint8_t>(n * 37));
  }
  EXPECT_EQ(base64_encode(std::string_view("VeloMarch")), "VmVsb01hcmNo");
  EXPECT_EQ(base64_decode("SGk"), (std::vector<std::uint8_t>{'H', 'i'}));
  EXPECT_EQ(base64_decode("SGk*"), std::nullopt);
  EXPECT_EQ(base64_decode("S"), std::nullopt);
}

}  // namespace
}  // namespace velomarch::chromium
