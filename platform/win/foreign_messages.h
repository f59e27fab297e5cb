// What a message from another process may bring into this one.
//
// Its wParam and lParam are numbers of the other process: a pointer among
// them means nothing here and is never followed. A message whose lParam
// points at data travels with that data instead (WM_COPYDATA's record,
// WM_SETTEXT's text, WM_GETTEXT's text on the way back), and is handed to
// the window with a pointer of this process; a message whose parameters
// are plain numbers travels as it is; every other message is refused with
// an answer, so that no handler of this process ever takes a number of
// another process for one of its own pointers.
//
// Private messages (WM_USER and up) mean what each program makes them
// mean, and many of ours carry pointers: a process takes from others only
// those it names, as numbers.
#pragma once

#include <span>

#include "platform/core/wintypes.h"

namespace win::detail {

enum class ForeignCarriage {
  kRefused,
  kNumbers,   // posted or sent, parameters as they are
  kCopyData,  // sent only: the record's kind and bytes
  kSetText,   // sent only: the text
  kGetText,   // sent only: wParam the room, the text comes back
};

ForeignCarriage CarriageOf(UINT message);

// Adds private messages this process takes from others.
void AcceptForeignMessages(std::span<const UINT> messages);

// Tells a refused message on the log, each message once (a flood of one
// cannot fill the log), and only so many different ones.
void NoteRefusedForeignMessage(UINT message, bool posted);

}  // namespace win::detail
