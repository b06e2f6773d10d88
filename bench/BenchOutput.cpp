// Linked into every benchmark program. A benchmark's standard output is its
// report (the console table, or --benchmark_format=json for tools to parse),
// so everything else the program writes through C stdio (the game print,
// "| made physics engine" and the like) goes to standard error, while
// std::cout, which the benchmark library writes the report to, keeps the
// real standard output.
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <streambuf>

namespace {

// An unbuffered stream buffer over a file descriptor: nothing is left to
// flush when static objects are torn down.
class DescriptorBuffer final : public std::streambuf {
 public:
  explicit DescriptorBuffer(int fd) : fd_(fd) {}

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char ch = traits_type::to_char_type(c);
    return WriteAll(&ch, 1) ? c : traits_type::eof();
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override { return WriteAll(s, n) ? n : 0; }

 private:
  bool WriteAll(const char* s, std::streamsize n) {
    while (n > 0) {
      const ssize_t written = ::write(fd_, s, static_cast<size_t>(n));
      if (written <= 0) return false;
      s += written;
      n -= written;
    }
    return true;
  }
  int fd_;
};

// Runs before main (std::cout is set up first: <iostream> is included above).
const bool kReportOnStandardOutput = [] {
  std::fflush(stdout);
  const int report = ::dup(STDOUT_FILENO);
  if (report < 0 || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0) return false;
  std::cout.rdbuf(new DescriptorBuffer(report));  // kept to the end: cout writes during teardown
  return true;
}();

}  // namespace
