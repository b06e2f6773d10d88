/*
 * Stands in for a GPU by handing out numbers and storing each device call as a Call. The device
 * methods fill a Call and pass it to Keep, which drops it in Null mode; draw-list records arrive
 * separately through Record. Texture sizes and draw counts are tracked in every mode.
 */
#include "platform/gfx/RecordingBackend.h"

RecordingBackend::RecordingBackend(Mode mode) : mode_(mode) {}

// The pointers go into calls_, so they last only until another call is kept or Forget runs.
std::vector<const RecordingBackend::Call*> RecordingBackend::Draws() const {
  std::vector<const Call*> draws;
  for (const Call& c : calls_) {
    if (c.kind == Call::Kind::Draw) draws.push_back(&c);
  }
  return draws;
}

// nextId_ is not reset, so ids handed out later never clash with textures that are still live.
void RecordingBackend::Forget() {
  calls_.clear();
  records_.clear();
  drawCount_ = 0;
  drawnVertices_ = 0;
}

std::pair<int, int> RecordingBackend::TextureSize(uint32_t texture) const {
  auto it = textures_.find(texture);
  return it == textures_.end() ? std::pair<int, int>{0, 0} : it->second;
}

// CountOnly passes here too; its draws are left out because Draw returns before reaching this.
void RecordingBackend::Keep(Call&& call) {
  if (mode_ != Mode::Null) calls_.push_back(std::move(call));
}

uint32_t RecordingBackend::CreateTexture(int w, int h, const uint8_t*, uint32_t) {
  // Textures, targets and programs share one counter, so a number names one object only. It starts
  // at 1 because 0 means failure.
  const uint32_t id = nextId_++;
  textures_[id] = {w, h};
  Call c;
  c.kind = Call::Kind::CreateTexture;
  c.id = id;
  c.rect[2] = w;
  c.rect[3] = h;
  Keep(std::move(c));
  return id;
}

void RecordingBackend::UpdateTexture(uint32_t texture, int x, int y, int w, int h, const uint8_t*) {
  Call c;
  c.kind = Call::Kind::UpdateTexture;
  c.id = texture;
  c.rect[0] = x;
  c.rect[1] = y;
  c.rect[2] = w;
  c.rect[3] = h;
  Keep(std::move(c));
}

void RecordingBackend::DeleteTexture(uint32_t texture) {
  textures_.erase(texture);
  Call c;
  c.kind = Call::Kind::DeleteTexture;
  c.id = texture;
  Keep(std::move(c));
}

uint32_t RecordingBackend::CreateRenderTarget(uint32_t texture) {
  // Refuses a texture that was never made or is already deleted, as an incomplete framebuffer
  // would be.
  if (!textures_.count(texture)) return 0;
  Call c;
  c.kind = Call::Kind::CreateTarget;
  c.id = nextId_++;
  // Copied out before `c` is moved into the list.
  const uint32_t id = c.id;
  Keep(std::move(c));
  return id;
}

void RecordingBackend::DeleteRenderTarget(uint32_t target) {
  Call c;
  c.kind = Call::Kind::DeleteTarget;
  c.id = target;
  Keep(std::move(c));
}

void RecordingBackend::BindRenderTarget(uint32_t target) {
  Call c;
  c.kind = Call::Kind::BindTarget;
  c.id = target;
  Keep(std::move(c));
}

void RecordingBackend::SetViewport(int x, int y, int w, int h) {
  Call c;
  c.kind = Call::Kind::Viewport;
  c.rect[0] = x;
  c.rect[1] = y;
  c.rect[2] = w;
  c.rect[3] = h;
  Keep(std::move(c));
}

// Keeps the sizes as given, negative ones included, whereas GlBackend raises those to 0.
void RecordingBackend::SetScissor(int x, int y, int w, int h) {
  Call c;
  c.kind = Call::Kind::Scissor;
  c.rect[0] = x;
  c.rect[1] = y;
  c.rect[2] = w;
  c.rect[3] = h;
  Keep(std::move(c));
}

void RecordingBackend::Clear(float r, float g, float b, float a) {
  Call c;
  c.kind = Call::Kind::Clear;
  c.color[0] = r;
  c.color[1] = g;
  c.color[2] = b;
  c.color[3] = a;
  Keep(std::move(c));
}

// The sources are not looked at; only SetProgramsFail makes this fail, and a failed build leaves
// no Call.
uint32_t RecordingBackend::CreateProgram(const std::string&, const std::string&, std::string& error) {
  if (programsFail_) {
    error = "compile error (recording backend told to fail)";
    return 0;
  }
  Call c;
  c.kind = Call::Kind::CreateProgram;
  c.id = nextId_++;
  const uint32_t id = c.id;
  Keep(std::move(c));
  return id;
}

void RecordingBackend::DeleteProgram(uint32_t program) {
  Call c;
  c.kind = Call::Kind::DeleteProgram;
  c.id = program;
  Keep(std::move(c));
}

void RecordingBackend::Draw(const DrawCall& call) {
  // Counted before the mode check, so the totals hold in every mode.
  ++drawCount_;
  drawnVertices_ += call.count;
  if (mode_ == Mode::Null || mode_ == Mode::CountOnly) return;
  Call c;
  c.kind = Call::Kind::Draw;
  c.id = call.texture;
  c.primitive = call.kind;
  c.blend = call.blend;
  // Only the pointer is kept, so the material must outlive any look at this Call. The vertices
  // below are copied and stay readable after the caller reuses its array.
  c.material = call.material;
  c.vertexCount = call.count;
  std::copy(call.projection, call.projection + 16, c.projection);
  c.vertices.assign(call.vertices, call.vertices + call.count);
  Keep(std::move(c));
}

// There are no pixels to read: the request is recorded, the buffer stays untouched and the answer
// is false.
bool RecordingBackend::ReadPixels(int x, int y, int w, int h, uint8_t*) {
  Call c;
  c.kind = Call::Kind::ReadPixels;
  c.rect[0] = x;
  c.rect[1] = y;
  c.rect[2] = w;
  c.rect[3] = h;
  Keep(std::move(c));
  return false;
}

void RecordingBackend::Record(DrawRecord&& record) {
  if (mode_ == Mode::Full) records_.push_back(std::move(record));
}
