#pragma once
#include <cstdint>
#include <string>

class Material;

// A GPU program built from GLSL ES 1.00 text. The 2D layer feeds it the
// attributes aPosition (vec2), aTexCoord (vec2) and aColor (vec4), the
// uniform uProjection (mat4) and the drawn image in the sampler
// "ColorTexture" unless the material names another texture for it.
class Shader {
 public:
  Shader() = default;
  virtual ~Shader();
  Shader(const Shader&) = delete;
  Shader& operator=(const Shader&) = delete;

  // Builds from separate vertex and fragment texts. On failure the reason
  // is reported, the shader stays invalid and draws with it use the
  // default program.
  bool Build(const std::string& vertexSource, const std::string& fragmentSource);
  // Builds from one text holding both stages: compiled once with VERTEX and
  // once with FRAGMENT defined.
  bool BuildFromSource(const std::string& source);

  bool IsValid() const { return program_ != 0; }
  uint32_t Program() const { return program_; }
  // Fills a new material with this shader's default parameters.
  virtual void SetDefaults(Material& material) const;

 private:
  uint32_t program_ = 0;
  uint64_t backendSerial_ = 0;  // the backend that made the program
};
