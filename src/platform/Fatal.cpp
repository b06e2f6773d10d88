#include "platform/Fatal.h"

#include <cstdio>
#include <cstdlib>

#include "platform/ConsolePrint.h"
#include "platform/PlatformState.h"

void SetFatalHook(std::function<void(const std::string&)> hook) {
  PlatformState::Current().fatalHook = std::move(hook);
}

void Fatal(const std::string& text) {
  // One line in the console and the run log, whatever the text held.
  const std::string message = PrintableLine(text);
  if (!message.empty()) ConsoleWriteLine({}, message, true);
  std::fflush(stdout);
  std::function<void(const std::string&)>& installed = PlatformState::Current().fatalHook;
  if (installed) {
    auto hook = std::move(installed);
    installed = nullptr;  // a fault inside the hook must not recurse
    hook(message);
  }
  std::fflush(nullptr);
  // Everything the game must keep is written by now. Ending without the
  // libraries' teardown (closing the sound device, joining the HTTP and
  // graphics threads, their exit handlers) keeps the end prompt on a loaded
  // machine; the system frees what they hold.
  std::_Exit(message.empty() ? 0 : 255);
}
