/*
 * Owns a mode's blur and attaches it to the canvas on demand. Init comes first, and UpdateEnabled
 * must run again for a changed setting to take effect.
 */
#include "gui/ModeShaderManager.h"

#include "app/Options.h"
#include "app/SharedObjects.h"
#include "gui/ZelCanvas.h"

ModeShaderManager::ModeShaderManager(const SharedObjects& objects) : objects_(objects) {}
ModeShaderManager::~ModeShaderManager() {
  // Detaches the effect before it is freed, but leaves a different effect alone. The canvas must
  // therefore outlive this object.
  if (canvas != nullptr && blur && canvas->shaderEffect == blur.get()) canvas->SetShaderEffect(nullptr);
}

void ModeShaderManager::Init(ZelCanvas* c) {
  canvas = c;
  shader = std::make_unique<BlurShader>();
  shader->Load();
  blur = std::make_unique<BlurShaderEffect>();
  blur->Init(shader.get());
  blur->downscale = 4.0f;
  blur->passes = 3;
  blur->cutoff = 40;
}

void ModeShaderManager::UpdateEnabled() {
  if (canvas == nullptr) return;
  const bool on =
      objects_.options && objects_.options->GetBool("enable_shaders") && blur && shader && shader->IsValid();
  canvas->SetShaderEffect(on ? blur.get() : nullptr);
}
