/*
 * Reads lines straight from the stream, or through one background thread that runs getline into a
 * shared Pending record when a read with a deadline could block. readLineUntil starts that thread
 * only when nothing is buffered. It then waits on Pending's condition variable for a line, the
 * deadline or wake(), and leaves an unfinished read outstanding for a later call to collect.
 * wakeMutex_ guards which Pending is current and a wake that came while no read was outstanding;
 * each Pending's own mutex guards its result. Once the end of input is seen, reads that are not
 * woken return End.
 */
#include "faces/console/LineReader.h"

#include "base/Clock.h"

namespace platform {

// One outstanding background read, shared with its thread so that a thread
// still blocked at process end never touches a destroyed reader.
struct LineReader::Pending {
    // finished: the thread's getline returned; gotLine: it returned a line; woken: wake() hit this
    // read, cleared by the reader.
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    bool gotLine = false;
    bool woken = false;
    std::string line;
};

LineReader::LineReader(std::istream& in, bool mayBlock) : in_(in), mayBlock_(mayBlock) {}

LineReader::~LineReader() {
    // No thread was started, or it was already joined.
    if (!reader_.joinable()) return;
    bool finished;
    {
        std::lock_guard<std::mutex> guard(pending_->mutex);
        finished = pending_->finished;
    }
    // A finished thread is joined. One still in getline is detached, because joining would block
    // destruction until input arrives; it holds its own reference to Pending.
    if (finished) {
        reader_.join();
    } else {
        reader_.detach();  // blocked on input that may never come
    }
}

LineReader::Status LineReader::readNow(std::string& line) {
    if (ended_) return Status::End;
    if (!std::getline(in_, line)) {
        ended_ = true;
        return Status::End;
    }
    // Drops a carriage return from CRLF input, so "yes\r" reads as "yes".
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return Status::Line;
}

LineReader::Status LineReader::readLine(std::string& line) {
    return readLineUntil(line, std::nullopt);
}

LineReader::Status LineReader::readLineUntil(std::string& line,
                                             std::optional<uint64_t> deadlineMs) {
    std::shared_ptr<Pending> pending;
    {
        std::lock_guard<std::mutex> guard(wakeMutex_);
        // A wake that came with no read outstanding makes the next deadline read return Woken; a
        // read without a deadline just clears it.
        if (wakeRequested_) {
            wakeRequested_ = false;
            if (deadlineMs) return Status::Woken;
        }
        pending = pending_;
    }
    if (!pending) {
        // Input already buffered (or known to be at its end) is read at once;
        // so is every read that may wait for ever.
        if (ended_ || !deadlineMs || !mayBlock_ || in_.rdbuf()->in_avail() > 0) {
            return readNow(line);
        }
        // The new Pending is published under wakeMutex_, so a wake() from another thread now
        // reaches this read instead of setting wakeRequested_.
        pending = std::make_shared<Pending>();
        {
            std::lock_guard<std::mutex> guard(wakeMutex_);
            pending_ = pending;
        }
        std::istream* in = &in_;
        // The thread captures only the stream pointer and the shared Pending, not this.
        reader_ = std::thread([pending, in] {
            std::string text;
            bool ok = static_cast<bool>(std::getline(*in, text));
            std::lock_guard<std::mutex> guard(pending->mutex);
            pending->gotLine = ok;
            pending->line = std::move(text);
            pending->finished = true;
            pending->done.notify_all();
        });
    }
    base::Clock& clock = base::CurrentClock();
    bool finished;
    {
        std::unique_lock<std::mutex> lock(pending->mutex);
        // A deadline wait ends on a line or a wake; the wait without a deadline ignores woken and
        // ends only when the read finishes.
        auto ready = [&pending] { return pending->finished || pending->woken; };
        if (!deadlineMs) {
            pending->done.wait(lock, [&pending] { return pending->finished; });
        } else {
            uint64_t now = clock.nowMs();
            // Deadline 1500 at now 1000 waits 500 ms; at now 2000 it waits 0 and takes only a line
            // already finished.
            uint64_t wait = *deadlineMs > now ? *deadlineMs - now : 0;
            // Capped so the wait fits the uint32_t that waitFor takes.
            if (wait > 0xFFFFFFF0u) wait = 0xFFFFFFF0u;
            clock.waitFor(lock, pending->done, static_cast<uint32_t>(wait), ready);
        }
        finished = pending->finished;
        bool woken = pending->woken;
        pending->woken = false;
        // An unfinished read stays in pending_ with its thread running, for the next read,
        // discardReceived or lineWaiting to find. Clearing woken keeps a used wake from ending the
        // next wait.
        if (!finished) return woken ? Status::Woken : Status::Timeout;
    }
    // The thread has already set finished, so join returns promptly; clearing pending_ lets the
    // next read start afresh.
    reader_.join();
    {
        std::lock_guard<std::mutex> guard(wakeMutex_);
        pending_.reset();
    }
    // A failed getline in the thread is taken as the end of input and remembered.
    if (!pending->gotLine) {
        ended_ = true;
        return Status::End;
    }
    line = std::move(pending->line);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return Status::Line;
}

void LineReader::discardReceived() {
    std::shared_ptr<Pending> pending;
    {
        std::lock_guard<std::mutex> guard(wakeMutex_);
        pending = pending_;
    }
    if (pending) {
        {
            std::lock_guard<std::mutex> guard(pending->mutex);
            if (!pending->finished) return;  // the read still waits: nothing arrived
        }
        // A finished line is dropped by joining and releasing its Pending without taking its text.
        reader_.join();
        {
            std::lock_guard<std::mutex> guard(wakeMutex_);
            pending_.reset();
        }
        if (!pending->gotLine) ended_ = true;
    }
    if (ended_) return;
    // in_avail counts only what the buffer already holds, so ignore does not wait; 0 or -1 drops
    // nothing.
    const std::streamsize held = in_.rdbuf()->in_avail();
    if (held > 0) in_.ignore(held);
}

bool LineReader::lineWaiting() {
    std::shared_ptr<Pending> pending;
    {
        std::lock_guard<std::mutex> guard(wakeMutex_);
        pending = pending_;
    }
    // With no read outstanding no received line is held here, whatever the stream buffer has.
    if (!pending) return false;
    std::lock_guard<std::mutex> guard(pending->mutex);
    return pending->finished && pending->gotLine;
}

void LineReader::wake() {
    std::shared_ptr<Pending> pending;
    {
        std::lock_guard<std::mutex> guard(wakeMutex_);
        pending = pending_;
        // Kept for the next deadline read, which returns Woken at once.
        if (!pending) {
            wakeRequested_ = true;
            return;
        }
    }
    std::lock_guard<std::mutex> guard(pending->mutex);
    // Set under the Pending's mutex before notifying, so the waiting predicate sees it.
    pending->woken = true;
    pending->done.notify_all();
}

}  // namespace platform
