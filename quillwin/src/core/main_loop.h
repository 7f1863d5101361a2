// The event loop.
#pragma once

namespace qw {

// One pass: window-system events, device sources, due timers, the idle
// callback, then reshapes and redisplays. Never blocks.
void loopIteration();

// Runs passes until glutLeaveMainLoop, a close action that returns, or (with
// GLUT_ACTION_CONTINUE_EXECUTION) the last window gone. Blocks in poll()
// between passes when there is nothing to do.
void runMainLoop();

// Closes the loop's wake-up pipe and forgets its sources (glutExit).
void shutdownLoop();

}  // namespace qw
