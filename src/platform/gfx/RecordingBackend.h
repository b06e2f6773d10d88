#pragma once
#include <map>
#include <string>
#include <vector>

#include "platform/gfx/DrawRecorder.h"
#include "platform/gfx/GfxBackend.h"

// A backend with no GL: it keeps every device call and, as the draw-list
// recorder, every drawing call of every draw list, for tests. Install it
// with Gfx::Install for the length of a test.
class RecordingBackend : public GfxBackend, public DrawRecorder {
 public:
  enum class Mode {
    Full,        // device calls with their vertices, and draw-list records
    DeviceOnly,  // device calls with their vertices, no draw-list records
    CountOnly,   // device calls, draws only counted (benchmarks)
    Null,        // keeps nothing
  };

  // One device call.
  struct Call {
    enum class Kind {
      CreateTexture,
      UpdateTexture,
      DeleteTexture,
      CreateTarget,
      DeleteTarget,
      BindTarget,
      Viewport,
      Scissor,
      Clear,
      CreateProgram,
      DeleteProgram,
      Draw,
      ReadPixels
    };
    Kind kind = Kind::Draw;
    uint32_t id = 0;      // texture, target or program concerned
    int rect[4] = {};     // viewport, scissor, texture update, texture size
    float color[4] = {};  // clear
    // Draw calls:
    PrimitiveKind primitive = PrimitiveKind::Triangles;
    BlendMode blend = BlendMode::Alpha;
    const Material* material = nullptr;
    uint32_t vertexCount = 0;
    std::vector<GfxVertex> vertices;
    float projection[16] = {};
  };

  explicit RecordingBackend(Mode mode = Mode::Full);

  const std::vector<Call>& Calls() const { return calls_; }
  const std::vector<DrawRecord>& Records() const { return records_; }
  // Only the draw calls.
  std::vector<const Call*> Draws() const;
  // Draw calls since the backend was made or last forgotten.
  uint64_t DrawCount() const { return drawCount_; }
  uint64_t DrawnVertices() const { return drawnVertices_; }
  // Forgets calls and records (textures stay).
  void Forget();
  // Makes every later program fail to build, as a compiler error would.
  void SetProgramsFail(bool fail) { programsFail_ = fail; }
  // The size of a live texture, or (0, 0).
  std::pair<int, int> TextureSize(uint32_t texture) const;
  size_t LiveTextures() const { return textures_.size(); }

  uint32_t CreateTexture(int w, int h, const uint8_t* rgba, uint32_t flags) override;
  void UpdateTexture(uint32_t texture, int x, int y, int w, int h, const uint8_t* rgba) override;
  void DeleteTexture(uint32_t texture) override;
  uint32_t CreateRenderTarget(uint32_t texture) override;
  void DeleteRenderTarget(uint32_t target) override;
  void BindRenderTarget(uint32_t target) override;
  void SetViewport(int x, int y, int w, int h) override;
  void SetScissor(int x, int y, int w, int h) override;
  void Clear(float r, float g, float b, float a) override;
  uint32_t CreateProgram(const std::string& vertexSource, const std::string& fragmentSource,
                         std::string& error) override;
  void DeleteProgram(uint32_t program) override;
  void Draw(const DrawCall& call) override;
  bool ReadPixels(int x, int y, int w, int h, uint8_t* rgba) override;
  DrawRecorder* Recorder() override { return mode_ == Mode::Full ? this : nullptr; }

  void Record(DrawRecord&& record) override;

 private:
  void Keep(Call&& call);
  Mode mode_;
  std::vector<Call> calls_;
  std::vector<DrawRecord> records_;
  std::map<uint32_t, std::pair<int, int>> textures_;
  uint32_t nextId_ = 1;
  uint64_t drawCount_ = 0;
  uint64_t drawnVertices_ = 0;
  bool programsFail_ = false;
};
