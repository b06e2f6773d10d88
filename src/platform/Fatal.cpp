#include "platform/Fatal.h"

#include <cstdio>
#include <cstdlib>

namespace {
std::function<void(const std::string&)>& Hook() {
  static std::function<void(const std::string&)> hook;
  return hook;
}
}  // namespace

void SetFatalHook(std::function<void(const std::string&)> hook) { Hook() = std::move(hook); }

void Fatal(const std::string& message) {
  if (!message.empty()) {
    std::fputs(message.c_str(), stdout);
    std::fputc('\n', stdout);
  }
  std::fflush(stdout);
  if (Hook()) {
    auto hook = std::move(Hook());
    Hook() = nullptr;  // a fault inside the hook must not recurse
    hook(message);
  }
  std::fflush(nullptr);
  std::exit(message.empty() ? 0 : 255);
}
