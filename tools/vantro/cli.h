// Entry point of the vantro command-line tool, callable in-process.
#pragma once

#include <iosfwd>
#include <streambuf>
#include <string>
#include <vector>

namespace vantro::tool {

// Runs the tool on the arguments (args[0] is the program name) and returns the
// exit status: 0 success, 1 when the library gave no result for some point or
// output failed, 2 for bad arguments or bad input.
int run(const std::vector<std::string> &args, std::istream &in, std::ostream &out, std::ostream &err);

// Standard output, buffered, keeping the reason of a failed write for the
// message (run() asks for it when `out` is one of these).
class StandardOutput : public std::streambuf {
  public:
    StandardOutput() { setp(buffer_, buffer_ + sizeof buffer_); }
    ~StandardOutput() override { sync(); }
    int error() const { return error_; }

  protected:
    int_type overflow(int_type c) override;
    int sync() override;

  private:
    bool drain();

    char buffer_[65536];
    int error_ = 0;
};

}  // namespace vantro::tool
