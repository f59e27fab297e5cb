// A browser host for tests: records what the browser tells it, cancels
// "app:" addresses (handing their command on, as the HTML control does)
// and runs posted tasks when the test pumps it.
#pragma once

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/web/html_browser.h"
#include "support/pictures.h"

class TestBrowserHost : public web::BrowserHost {
 public:
  bool BeforeNavigate(const web::Navigation& navigation) override {
    asked.push_back(navigation);
    if (navigation.url.size() >= 4 && strncasecmp(navigation.url.c_str(), "app:", 4) == 0) {
      app_commands.push_back(navigation.url.substr(4));
      return true;
    }
    return false;
  }
  void DocumentComplete(const std::string& url) override { completed.push_back(url); }
  void NavigateError(const std::string& url, const std::string&) override { errors.push_back(url); }
  void Post(std::function<void()> task) override {
    std::lock_guard<std::mutex> lock(mutex_);
    tasks_.push_back(std::move(task));
    posted_.notify_all();
  }
  void Invalidate() override { ++invalidated; }

  // Runs posted tasks until `done` holds or `ms` pass without it.
  template <class Done>
  bool RunUntil(Done done, int ms = 10000) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
      std::function<void()> task;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!posted_.wait_until(lock, deadline, [&] { return !tasks_.empty(); })) return false;
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      task();
    }
    return true;
  }

  std::vector<web::Navigation> asked;
  std::vector<std::string> app_commands;
  std::vector<std::string> completed;
  std::vector<std::string> errors;
  int invalidated = 0;

 private:
  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<std::function<void()>> tasks_;
};

