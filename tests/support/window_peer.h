// What the window peer program (window_peer.cpp) and its tests agree on.
#pragma once

#include "platform/win/messages.h"

namespace window_peer {

constexpr ULONG_PTR kHello = 1;
constexpr ULONG_PTR kEcho = 2;
constexpr ULONG_PTR kEchoed = 3;
constexpr ULONG_PTR kDie = 4;
constexpr UINT kPing = WM_USER + 1;
constexpr UINT kPong = WM_USER + 2;

}  // namespace window_peer
