#pragma once
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

// A kB field of /proc/<process>/status, such as "VmHWM" (`process` "self"
// for this one); 0 when there is none.
inline int64_t StatusKb(const std::string& process, const char* field) {
  std::ifstream status("/proc/" + process + "/status");
  std::string line;
  const std::string lead = std::string(field) + ":";
  while (std::getline(status, line)) {
    if (line.rfind(lead, 0) == 0) return std::atoll(line.c_str() + lead.size());
  }
  return 0;
}
