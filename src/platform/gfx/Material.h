#pragma once
#include <memory>
#include <string>
#include <vector>

class Shader;
class Texture;

// A shader with named parameters: scalars and textures. Draws with the same
// material batch together; change parameters only after a flush.
class Material {
 public:
  // The shader (not owned) fills in its defaults. A null shader means the
  // default program.
  explicit Material(const Shader* shader);

  const Shader* GetShader() const { return shader_; }
  void SetScalar(const std::string& name, float value);
  // The scalar, or `fallback` when it was never set.
  float GetScalar(const std::string& name, float fallback = 0) const;
  void SetTexture(const std::string& name, std::shared_ptr<Texture> texture);
  // The texture, or nullptr.
  const std::shared_ptr<Texture>* GetTexture(const std::string& name) const;

  struct Scalar {
    std::string name;
    float value;
  };
  struct TextureParam {
    std::string name;
    std::shared_ptr<Texture> texture;
  };
  const std::vector<Scalar>& Scalars() const { return scalars_; }
  const std::vector<TextureParam>& Textures() const { return textures_; }

 private:
  const Shader* shader_;
  std::vector<Scalar> scalars_;
  std::vector<TextureParam> textures_;
};
