#pragma once
// Reads answer lines from the console's input. On an input that may block (a
// terminal or a pipe) a read may wait until a clock deadline, so that timers
// keep running while the user has not answered; a line that arrives after the
// deadline is kept for the next read. Other input (a script in a string or a
// file) is read at once, so that a virtual clock never races the reader.

#include <condition_variable>
#include <cstdint>
#include <istream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace platform {

class LineReader {
  public:
    enum class Status { Line, End, Timeout, Woken };

    LineReader(std::istream& in, bool mayBlock);
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // Blocks until a line (without its line break) or the end of input.
    Status readLine(std::string& line);
    // Waits at most until deadlineMs on the current clock; Woken when wake() ran.
    Status readLineUntil(std::string& line, std::optional<uint64_t> deadlineMs);
    // Ends a waiting readLineUntil early; any thread.
    void wake();
    // Drops what was received but not read yet: a line a background read has
    // finished and, when no read is outstanding, what the stream holds
    // already. The end of input, once seen, stays.
    void discardReceived();
    // Whether a background read has finished with a line not taken yet.
    bool lineWaiting();

  private:
    struct Pending;
    Status readNow(std::string& line);

    std::istream& in_;
    bool mayBlock_;
    bool ended_ = false;
    std::mutex wakeMutex_;  // guards pending_ (the pointer) and wakeRequested_
    bool wakeRequested_ = false;
    std::shared_ptr<Pending> pending_;
    std::thread reader_;
};

}  // namespace platform
