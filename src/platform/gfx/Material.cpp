/*
 * Keeps a shader's parameters as lists searched by name: a known name is replaced in place, a new
 * one appended. GlBackend::Draw walks the textures in that order, so the order of first setting
 * decides their units.
 */
#include "platform/gfx/Material.h"

#include "platform/gfx/Shader.h"
#include "platform/gfx/Texture.h"

Material::Material(const Shader* shader) : shader_(shader) {
  if (shader_) shader_->SetDefaults(*this);
}

void Material::SetScalar(const std::string& name, float value) {
  for (auto& s : scalars_) {
    if (s.name == name) {
      s.value = value;
      return;
    }
  }
  scalars_.push_back({name, value});
}

float Material::GetScalar(const std::string& name, float fallback) const {
  for (const auto& s : scalars_) {
    if (s.name == name) return s.value;
  }
  return fallback;
}

void Material::SetTexture(const std::string& name, std::shared_ptr<Texture> texture) {
  for (auto& t : textures_) {
    if (t.name == name) {
      t.texture = std::move(texture);
      return;
    }
  }
  textures_.push_back({name, std::move(texture)});
}

// Points into the list, so adding another texture name can invalidate the result.
const std::shared_ptr<Texture>* Material::GetTexture(const std::string& name) const {
  for (const auto& t : textures_) {
    if (t.name == name) return &t.texture;
  }
  return nullptr;
}
