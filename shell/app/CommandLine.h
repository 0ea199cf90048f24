// The `lumora` program's commands. Until the application shell stands, the
// program opens a file from the command line and prints what the engines read.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace lumora::app {

// Runs the program with its arguments (without the program name); answers the
// exit status. Output goes to out, errors (one line each) to err; a password
// the program needs is read from in (the first form gives it nothing to read).
int RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int RunCommandLine(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace lumora::app
