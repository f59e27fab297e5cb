// Executing one rewritten statement of a running instance.
#pragma once

#include <cstdint>

class ScriptRecord;

// Reads the statement at the instance's offset and runs it: 10000 ended,
// 10500 go on, 12000 a call is wanted, 13000 error (the instance's error
// text says why); the status unchanged when it is 10000 or 14000.
uint32_t ExecuteStatement(ScriptRecord& record);
// Runs statements while they go on, at most `allowance` (at least one),
// a pass-out followed by an operation and a take-in as one step when the
// allowance holds all three. `executed` tells how many ran; the result is
// that of the last.
uint32_t ExecuteStatements(ScriptRecord& record, uint64_t allowance, uint64_t& executed);
