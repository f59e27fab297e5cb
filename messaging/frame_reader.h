// Cuts received bytes into transport frames, on either end of a connection.
#pragma once

#include <functional>

#include "messaging/ozl_buffer.h"

enum class OzlFrameStatus {
  kNeedMore,   // every whole frame was taken; what is left is the start of one
  kBadLength,  // the next length word is not a frame length: the stream is lost
  kRefused,    // the handler refused a frame; it was discarded
};

// The handler gets the bytes behind a frame's length word and L; it may
// change them (the CRC check zeroes the CRC fields).
using OzlFrameHandler = std::function<bool(BYTE* frame, UINT length)>;

// Takes whole frames off the front of `received`. A length word outside the
// valid frame lengths is refused before any more bytes are waited for, so a
// peer cannot make this side buffer without bound; the buffer is then left
// as it is.
OzlFrameStatus OzlCutFrames(COzlBuffer& received, UINT max_piece, const OzlFrameHandler& handler);
