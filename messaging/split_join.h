// Piece streams: a message cut into pieces of at most the maximum piece
// size, each written as a 32-bit little-endian length and its bytes.
#pragma once

#include <span>

#include "messaging/ozl_buffer.h"

// Moves all of `source` into `destination` as a piece stream; every piece
// but the last has exactly `max_piece` bytes. Returns the number of pieces
// (0 for an empty source or a maximum outside 1..OZL_MAX_PIECE_SIZE).
UINT SplitPieces(COzlBuffer& source, COzlBuffer& destination, UINT max_piece);

// Empties `destination` and appends the bytes of every piece of the stream.
// Returns the number of pieces, or 0 (with a log line) for a piece longer
// than `max_piece`, a negative length or a piece cut short. 1 to 4 trailing
// bytes are ignored. The COzlBuffer form consumes its source.
UINT JoinPieces(std::span<const BYTE> source, COzlBuffer& destination, UINT max_piece);
UINT JoinPieces(COzlBuffer& source, COzlBuffer& destination, UINT max_piece);
