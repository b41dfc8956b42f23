/*
 * Counts finished items under a mutex, so that several threads may call step(), and rewrites one
 * terminal line by starting each drawing with a carriage return.
 */
#pragma once
#include <cstdio>
#include <mutex>
#include <string>

#include <unistd.h>

// A progress bar on standard error, drawn only when it is a terminal.
class Progress {
 public:
  Progress(std::string label, size_t total)
      : label_(std::move(label)), total_(total), shown_(isatty(fileno(stderr)) != 0) {}
  ~Progress() {
    if (shown_ && drawn_) std::fputc('\n', stderr);
  }

  void step() {
    if (!shown_) return;
    std::lock_guard<std::mutex> lock(mutex_);
    ++done_;
    const size_t percent = total_ ? done_ * 100 / total_ : 100;
    // Redraws only when the whole percentage changes or the last item is done: of 1000 items,
    // steps 2 to 9 draw nothing.
    if (percent == lastPercent_ && done_ != total_) return;
    lastPercent_ = percent;
    const size_t filled = percent * kWidth / 100;
    std::fprintf(stderr, "\r%-12s [%s%s] %zu/%zu", label_.c_str(), std::string(filled, '#').c_str(),
                 std::string(kWidth - filled, '.').c_str(), done_, total_);
    std::fflush(stderr);
    drawn_ = true;
  }

 private:
  static constexpr size_t kWidth = 40;
  std::string label_;
  size_t total_;
  bool shown_;
  bool drawn_ = false;
  size_t done_ = 0;
  // Outside 0 to 100, so that the first step draws even at 0 percent.
  size_t lastPercent_ = 101;
  std::mutex mutex_;
};
