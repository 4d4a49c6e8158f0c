// Lines typed before a question is shown do not answer it.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <istream>
#include <sstream>
#include <streambuf>
#include <string>
#include <thread>

#include "base/Clock.h"
#include "faces/console/LineReader.h"
#include "tests/support/Wait.h"

namespace platform {
namespace {

// An input stream over the read end of a pipe, one byte at a time, so that a
// read blocks as on a terminal.
class PipeBuffer : public std::streambuf {
  public:
    explicit PipeBuffer(int fd) : fd_(fd) {}

  protected:
    int_type underflow() override {
        if (::read(fd_, &byte_, 1) != 1) return traits_type::eof();
        setg(&byte_, &byte_, &byte_ + 1);
        return traits_type::to_int_type(byte_);
    }

  private:
    int fd_;
    char byte_ = 0;
};

class TypedAhead : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(::pipe(fds_), 0); }
    void TearDown() override {
        if (fds_[1] >= 0) ::close(fds_[1]);
        ::close(fds_[0]);
    }
    void Type(const std::string& text) {
        ASSERT_EQ(::write(fds_[1], text.data(), text.size()), ssize_t(text.size()));
    }
    void EndInput() {
        ::close(fds_[1]);
        fds_[1] = -1;
    }

    int fds_[2] = {-1, -1};
};

TEST_F(TypedAhead, ALineReadWhileWaitingIsDroppedBeforeTheQuestion) {
    PipeBuffer buffer(fds_[0]);
    std::istream in(&buffer);
    LineReader reader(in, true);
    std::string line;
    // A wait with timers running (the logo): the read goes on in the background.
    ASSERT_EQ(reader.readLineUntil(line, base::CurrentClock().nowMs() + 1),
              LineReader::Status::Timeout);
    Type("OK\n");
    ASSERT_TRUE(tarvik::testing::WaitUntil([&] { return reader.lineWaiting(); },
                                           std::chrono::seconds(10), std::chrono::milliseconds(1)))
        << "the background read did not get the line";

    reader.discardReceived();  // the question is shown now
    Type("Cancel\n");
    ASSERT_EQ(reader.readLine(line), LineReader::Status::Line);
    EXPECT_EQ(line, "Cancel");
    EndInput();
    EXPECT_EQ(reader.readLine(line), LineReader::Status::End);
}

TEST_F(TypedAhead, DiscardingLeavesAReadThatStillWaits) {
    PipeBuffer buffer(fds_[0]);
    std::istream in(&buffer);
    LineReader reader(in, true);
    std::string line;
    ASSERT_EQ(reader.readLineUntil(line, base::CurrentClock().nowMs() + 1),
              LineReader::Status::Timeout);
    reader.discardReceived();  // nothing has arrived: the read stays
    Type("Yes\n");
    ASSERT_EQ(reader.readLine(line), LineReader::Status::Line);
    EXPECT_EQ(line, "Yes");
}

TEST(TypedAheadInStream, WhatTheStreamHoldsIsDropped) {
    std::istringstream in("OK\nNo\n");
    LineReader reader(in, false);
    std::string line;
    ASSERT_EQ(reader.readLine(line), LineReader::Status::Line);
    reader.discardReceived();
    EXPECT_EQ(reader.readLine(line), LineReader::Status::End);
}

}  // namespace
}  // namespace platform
