#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

// A test server of tests/support on loopback, speaking HTTPS with
// certificates that openssl makes fresh for the run: a test CA ("ca.crt")
// that signed the server's certificate (for "localhost" only) and a second
// CA ("other_ca.crt") that signed nothing the server shows. The server ends
// with the object, or with the test binary if that dies first.
class LoopbackHttps {
 public:
  LoopbackHttps() = default;
  ~LoopbackHttps() { Stop(); }
  LoopbackHttps(const LoopbackHttps&) = delete;
  LoopbackHttps& operator=(const LoopbackHttps&) = delete;

  // Makes the certificates and starts tests/support/<script> with "--cert"
  // and "--key" and the extra arguments; it prints its port. Fails the
  // current test (and returns false) when any step fails.
  bool Start(const std::string& script, const std::vector<std::string>& extraArgs = {});
  // Ends the server and removes the certificates.
  void Stop();

  // "https://" + host + ":" + port + path.
  std::string Url(const std::string& path, const std::string& host = "localhost") const;
  // The path of a file of the certificate folder ("ca.crt", "other_ca.crt").
  std::string File(const std::string& name) const { return dir_ + "/" + name; }
  int Port() const { return port_; }

 private:
  std::string dir_;
  pid_t pid_ = 0;
  int port_ = 0;
};
