// The program's standard input and its stop signals, watched together: a
// command line is taken once it is whole, and SIGINT or SIGTERM ends the
// wait at once, whatever the input does (an open pipe that never says a
// word too). One console per program.
#pragma once

#include <string>

class Console {
 public:
  enum class Event { kLine, kStop };

  // Catches SIGINT and SIGTERM from now on.
  Console();
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // The next line of the input, or kStop once a stop signal came. After
  // the input has ended only a signal ends the wait.
  Event Next(std::string& line);
  // A stop signal came.
  static bool Stopped();

 private:
  bool input_open_ = true;
  std::string pending_;
};
