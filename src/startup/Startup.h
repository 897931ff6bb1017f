#pragma once

namespace dorvanik {

// The program: one instance per session, the three windows, the message loop. Returns the exit code.
int runProgram(int argc, char** argv);

} // namespace dorvanik
