// A window that writes down the word pair of every `kMessage` it is sent
// or posted: the stand-in for a window a dialog answers to.
#pragma once

#include <utility>
#include <vector>

#include "platform/afx/wnd.h"

namespace testsupport {

template <UINT kMessage>
class CMessageLogWnd : public CWnd {
 public:
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override {
    if (message != kMessage) return CWnd::WindowProc(message, wparam, lparam);
    received.emplace_back(wparam, lparam);
    return 0;
  }
  std::vector<std::pair<WPARAM, LPARAM>> received;
};

}  // namespace testsupport
