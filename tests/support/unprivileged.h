#pragma once

// Runs the test that calls it again, alone, in a child process of a user without privileges (the
// user "nobody"), with a temporary folder of the child's own, under the emulator when the build has
// one. For what root cannot be shown, as it may open any file. Gives the child's exit status, 0
// when its run passed; a child that cannot be started is reported as a failure, or as a skip when
// the user cannot reach the test program at all.
int RunThisTestUnprivileged();
