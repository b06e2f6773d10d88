/*
 * Turns GLSL text into a program on the current graphics backend. BuildFromSource derives two
 * stage texts from one and passes them to Build, which replaces any earlier program. The stored
 * serial tells whether the program id still belongs to the backend in place.
 */
#include "platform/gfx/Shader.h"

#include "platform/gfx/Gfx.h"
#include "platform/gfx/GfxBackend.h"

Shader::~Shader() {
  if (program_ != 0 && Gfx::Backend().Serial() == backendSerial_) Gfx::Backend().DeleteProgram(program_);
}

bool Shader::Build(const std::string& vertexSource, const std::string& fragmentSource) {
  if (program_ != 0 && Gfx::Backend().Serial() == backendSerial_) Gfx::Backend().DeleteProgram(program_);
  program_ = 0;
  std::string error;
  program_ = Gfx::Backend().CreateProgram(vertexSource, fragmentSource, error);
  backendSerial_ = Gfx::Backend().Serial();
  if (program_ == 0) {
    Gfx::Report("ERROR: shader did not build: " + error);
    return false;
  }
  return true;
}

bool Shader::BuildFromSource(const std::string& source) {
  // A leading #version line must stay first.
  std::string head, body = source;
  if (body.rfind("#version", 0) == 0) {
    size_t eol = body.find('\n');
    head = body.substr(0, eol == std::string::npos ? body.size() : eol + 1);
    body = eol == std::string::npos ? "" : body.substr(eol + 1);
  }
  // For the vertex stage, "#version 100\nX" becomes "#version 100\n#define VERTEX 1\nX".
  return Build(head + "#define VERTEX 1\n" + body, head + "#define FRAGMENT 1\n" + body);
}

void Shader::SetDefaults(Material&) const {}
