/*
 * Turns the rendering layer's device calls into OpenGL ES 2.0 calls. The constructor builds a
 * fallback program, a 1 x 1 white texture and one vertex buffer; Draw uses the first two when a
 * call brings no usable shader or texture. Draw picks the program, sets its uniforms and textures,
 * applies the blend mode, uploads the vertices and issues one glDrawArrays. The bound program,
 * blend mode, uniform locations and texture flags are remembered here, so GL code that changes the
 * program or blend state behind this class leaves those records out of step.
 */
#include "platform/gfx/GlBackend.h"

#include <epoxy/gl.h>

#include <algorithm>

#include "platform/gfx/Material.h"
#include "platform/gfx/Shader.h"
#include "platform/gfx/Texture.h"

namespace {

// CreateProgram ties these attribute names to slots 0 to 2, and Draw sets uProjection.
// gl_PointSize is written because the size of GL_POINTS is undefined without it.
const char* kDefaultVertex = R"(
attribute vec2 aPosition;
attribute vec2 aTexCoord;
attribute vec4 aColor;
uniform mat4 uProjection;
varying vec2 vTexCoord;
varying vec4 vColor;
void main() {
  vTexCoord = aTexCoord;
  vColor = aColor;
  gl_Position = uProjection * vec4(aPosition, 0.0, 1.0);
  gl_PointSize = 1.0;
}
)";

// Texture times vertex colour, so a white texture leaves the vertex colour as it is. ES has no
// default float precision in fragment shaders, hence the precision line.
const char* kDefaultFragment = R"(
precision mediump float;
uniform sampler2D ColorTexture;
varying vec2 vTexCoord;
varying vec4 vColor;
void main() {
  gl_FragColor = texture2D(ColorTexture, vTexCoord) * vColor;
}
)";

// Returns a shader the caller must delete, or 0 with the stage name and GL's log in `error`. On
// success `error` is left alone.
GLuint Compile(GLenum stage, const std::string& source, std::string& error) {
  GLuint shader = glCreateShader(stage);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    // Zeroed, so that the text is terminated even when the driver writes no log.
    char log[1024] = {};
    glGetShaderInfoLog(shader, sizeof(log) - 1, nullptr, log);
    error = std::string(stage == GL_VERTEX_SHADER ? "vertex: " : "fragment: ") + log;
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

// On an odd side the last row or column is not read: 5 x 3 becomes 2 x 1, made from columns 0 to 3
// and rows 0 and 1.
std::vector<uint8_t> HalveRgba(const uint8_t* rgba, int w, int h) {
  const int hw = std::max(1, w / 2), hh = std::max(1, h / 2);
  // A side of 1 stays 1: the same source row or column is read twice.
  const int dx = w > 1 ? 1 : 0, dy = h > 1 ? 1 : 0;
  std::vector<uint8_t> out(static_cast<size_t>(hw) * static_cast<size_t>(hh) * 4);
  const size_t stride = static_cast<size_t>(w) * 4;
  uint8_t* to = out.data();
  for (int y = 0; y < hh; ++y) {
    const uint8_t* top = rgba + static_cast<size_t>(y * 2) * stride;
    const uint8_t* bottom = top + static_cast<size_t>(dy) * stride;
    for (int x = 0; x < hw; ++x) {
      // One output pixel covers two source pixels of 4 bytes: x = 1 reads bytes 8 and 12, which
      // are columns 2 and 3.
      const size_t left = static_cast<size_t>(x) * 8, right = left + static_cast<size_t>(dx) * 4;
      // Adding 2 before the division rounds to nearest: 10, 10, 11 and 11 sum to 42, and 44 / 4
      // gives 11 where 42 / 4 would give 10.
      for (size_t c = 0; c < 4; ++c) {
        *to++ = static_cast<uint8_t>((top[left + c] + top[right + c] + bottom[left + c] + bottom[right + c] + 2) / 4);
      }
    }
  }
  return out;
}

// Failure to build the program shows only as defaultProgram_ being 0, which IsUsable reports and
// which makes Draw return at once.
GlBackend::GlBackend() {
  std::string error;
  defaultProgram_ = CreateProgram(kDefaultVertex, kDefaultFragment, error);
  const uint8_t white[4] = {255, 255, 255, 255};
  whiteTexture_ = CreateTexture(1, 1, white, 0);
  glGenBuffers(1, &vertexBuffer_);
  // Stays on for good, so SetScissor limits both Draw and Clear. With depth test and culling off,
  // draw order decides what is on top, and triangles mirrored by a negative scale still show.
  glEnable(GL_SCISSOR_TEST);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
}

GlBackend::~GlBackend() {
  if (vertexBuffer_) glDeleteBuffers(1, &vertexBuffer_);
  if (whiteTexture_) DeleteTexture(whiteTexture_);
  if (defaultProgram_) DeleteProgram(defaultProgram_);
}

// Null `rgba` reserves storage without filling it. The new texture is left bound to unit 0.
uint32_t GlBackend::CreateTexture(int w, int h, const uint8_t* rgba, uint32_t flags) {
  GLuint id = 0;
  glGenTextures(1, &id);
  if (id == 0) return 0;
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  const bool filter = flags & kTextureFilter;
  // Drawing into a target changes level 0 only, and nothing here would rebuild the smaller levels,
  // so targets get none.
  const bool mipmap = (flags & kTextureMipmap) && !(flags & kTextureTarget);
  // The sampling is set before the pixels arrive, so that a driver sizes the
  // texture's storage for its mipmaps once instead of growing it afterwards.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter ? GL_LINEAR : GL_NEAREST);
  glTexParameteri(
      GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
      mipmap ? (filter ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST) : (filter ? GL_LINEAR : GL_NEAREST));
  // Sizes are rarely powers of two, where ES 2.0 allows only clamping.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  if (mipmap && rgba) {
    // Made here rather than by glGenerateMipmap: software GL draws each
    // level through its rasteriser and first compiles shaders for that,
    // which cost the title screen a good part of its start.
    std::vector<uint8_t> level;
    const uint8_t* above = rgba;
    int lw = w, lh = h;
    // Goes down to 1 x 1 (8 x 2, 4 x 1, 2 x 1, 1 x 1), because a mipmapping filter needs the
    // complete set of levels to sample the texture.
    for (int n = 1; lw > 1 || lh > 1; ++n) {
      // `above` may point into `level` here. That works because the new vector is finished before
      // the assignment releases the old pixels.
      level = HalveRgba(above, lw, lh);
      lw = std::max(1, lw / 2);
      lh = std::max(1, lh / 2);
      glTexImage2D(GL_TEXTURE_2D, n, GL_RGBA, lw, lh, 0, GL_RGBA, GL_UNSIGNED_BYTE, level.data());
      above = level.data();
    }
  } else if (mipmap) {
    glGenerateMipmap(GL_TEXTURE_2D);
  }
  // Stores what was really made, so UpdateTexture does not build mipmaps for a target that asked
  // for them.
  textureFlags_[id] = mipmap ? flags : (flags & ~static_cast<uint32_t>(kTextureMipmap));
  return id;
}

// Writes level 0 only. The smaller levels are then rebuilt by GL, since the full image they derive
// from is not kept on this side.
void GlBackend::UpdateTexture(uint32_t texture, int x, int y, int w, int h, const uint8_t* rgba) {
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  auto it = textureFlags_.find(texture);
  if (it != textureFlags_.end() && (it->second & kTextureMipmap)) glGenerateMipmap(GL_TEXTURE_2D);
}

void GlBackend::DeleteTexture(uint32_t texture) {
  GLuint id = texture;
  glDeleteTextures(1, &id);
  textureFlags_.erase(texture);
}

// Puts the previous framebuffer back, so a target can be made in the middle of drawing. The
// texture is not owned. The failure value 0 also means the default framebuffer to
// BindRenderTarget, so check it before binding.
uint32_t GlBackend::CreateRenderTarget(uint32_t texture) {
  GLint previous = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
  GLuint fbo = 0;
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
  if (!complete) {
    glDeleteFramebuffers(1, &fbo);
    return 0;
  }
  return fbo;
}

void GlBackend::DeleteRenderTarget(uint32_t target) {
  GLuint id = target;
  glDeleteFramebuffers(1, &id);
}

void GlBackend::BindRenderTarget(uint32_t target) { glBindFramebuffer(GL_FRAMEBUFFER, target); }

void GlBackend::SetViewport(int x, int y, int w, int h) { glViewport(x, y, w, h); }

// glScissor rejects a negative size and would keep the old rectangle; a size of 0 clips everything
// away instead.
void GlBackend::SetScissor(int x, int y, int w, int h) { glScissor(x, y, w < 0 ? 0 : w, h < 0 ? 0 : h); }

void GlBackend::Clear(float r, float g, float b, float a) {
  glClearColor(r, g, b, a);
  glClear(GL_COLOR_BUFFER_BIT);
}

// On failure everything made so far is deleted, 0 is returned and `error` says which step failed.
uint32_t GlBackend::CreateProgram(const std::string& vertexSource, const std::string& fragmentSource,
                                  std::string& error) {
  GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource, error);
  if (vs == 0) return 0;
  GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentSource, error);
  if (fs == 0) {
    glDeleteShader(vs);
    return 0;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  // Locations take effect at link time, so these must come before glLinkProgram. Draw relies on
  // the same numbers for every program.
  glBindAttribLocation(program, 0, "aPosition");
  glBindAttribLocation(program, 1, "aTexCoord");
  glBindAttribLocation(program, 2, "aColor");
  glLinkProgram(program);
  // Attached shaders live on until the program goes, so they can be released here whether or not
  // the link worked.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetProgramInfoLog(program, sizeof(log) - 1, nullptr, log);
    error = std::string("link: ") + log;
    glDeleteProgram(program);
    return 0;
  }
  // Draw accepts only programs listed here. A fresh entry also clears locations cached under a
  // reused number.
  programs_[program] = ProgramInfo();
  return program;
}

// Forgetting the bound program matters because GL may reuse the number, and Draw would then skip
// glUseProgram for the new program.
void GlBackend::DeleteProgram(uint32_t program) {
  if (boundProgram_ == program) {
    glUseProgram(0);
    boundProgram_ = 0;
  }
  glDeleteProgram(program);
  programs_.erase(program);
}

// Asks GL once per name. An absent name is cached as -1, which glUniform calls ignore, so
// materials may carry parameters their shader lacks. Pass only listed programs: the lookup adds an
// entry for an unknown one, and Draw would then accept it.
int GlBackend::Uniform(uint32_t program, const std::string& name) {
  auto& uniforms = programs_[program].uniforms;
  auto it = uniforms.find(name);
  if (it != uniforms.end()) return it->second;
  const int location = glGetUniformLocation(program, name.c_str());
  uniforms.emplace(name, location);
  return location;
}

// blend_ starts at -1, which matches no mode, so the first call always sets the GL state.
void GlBackend::ApplyBlend(BlendMode mode) {
  if (blend_ == static_cast<int>(mode)) return;
  blend_ = static_cast<int>(mode);
  switch (mode) {
    case BlendMode::Opaque: glDisable(GL_BLEND); break;
    case BlendMode::Alpha:
      glEnable(GL_BLEND);
      // Alpha has its own factors so that coverage builds up: 0.5 over 0.5 gives 0.5 + 0.5 * 0.5 =
      // 0.75.
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      break;
    case BlendMode::Additive:
      glEnable(GL_BLEND);
      // The ZERO, ONE pair keeps the target's alpha unchanged; Multiply does the same.
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
      break;
    case BlendMode::Multiply:
      glEnable(GL_BLEND);
      // Result is source * target + target * (1 - source alpha). An opaque 0.5 over 0.8 gives 0.4.
      glBlendFuncSeparate(GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
      break;
  }
}

void GlBackend::Draw(const DrawCall& call) {
  if (call.count == 0 || defaultProgram_ == 0) return;
  const Shader* shader = call.material ? call.material->GetShader() : nullptr;
  uint32_t program = shader && shader->IsValid() ? shader->Program() : defaultProgram_;
  // A number not listed, such as that of a deleted program, falls back to the default.
  if (!programs_.count(program)) program = defaultProgram_;
  if (boundProgram_ != program) {
    glUseProgram(program);
    boundProgram_ = program;
  }
  glUniformMatrix4fv(Uniform(program, "uProjection"), 1, GL_FALSE, call.projection);

  // Unit 0 holds the drawn texture as "ColorTexture" unless the material
  // names its own; further material textures take the next units.
  int unit = 0;
  const std::shared_ptr<Texture>* own = call.material ? call.material->GetTexture("ColorTexture") : nullptr;
  // An entry with a null texture counts as unset; the loop below skips it too.
  if (own == nullptr || !*own) {
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, call.texture ? call.texture : whiteTexture_);
    glUniform1i(Uniform(program, "ColorTexture"), 0);
    unit = 1;
  }
  if (call.material) {
    for (const auto& t : call.material->Textures()) {
      // ES 2.0 guarantees only 8 units for fragment shaders. With the drawn texture on unit 0, a
      // material's first seven textures fit and later ones are skipped.
      if (!t.texture || unit >= 8) continue;
      glActiveTexture(GL_TEXTURE0 + unit);
      glBindTexture(GL_TEXTURE_2D, t.texture->Id());
      glUniform1i(Uniform(program, t.name), unit);
      ++unit;
    }
    for (const auto& s : call.material->Scalars()) glUniform1f(Uniform(program, s.name), s.value);
  }
  glActiveTexture(GL_TEXTURE0);
  ApplyBlend(call.blend);

  glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
  // Replaces the whole store on each draw, so the driver can supply new memory instead of waiting
  // for an earlier draw to finish with the old.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(call.count * sizeof(GfxVertex)), call.vertices, GL_STREAM_DRAW);
  const GLsizei stride = sizeof(GfxVertex);
  glEnableVertexAttribArray(0);
  glEnableVertexAttribArray(1);
  glEnableVertexAttribArray(2);
  // The offsets follow GfxVertex: x, y at 0, u, v at 8 and rgba at 16. Change them together with
  // the struct. GL_TRUE maps colour bytes 0..255 to 0..1.
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(0));
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(8));
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<const void*>(16));
  const GLenum mode = call.kind == PrimitiveKind::Points  ? GL_POINTS
                      : call.kind == PrimitiveKind::Lines ? GL_LINES
                                                          : GL_TRIANGLES;
  glDrawArrays(mode, 0, static_cast<GLsizei>(call.count));
}

// Reads the bound framebuffer, bottom row first as GL does. `rgba` must hold w * h * 4 bytes.
bool GlBackend::ReadPixels(int x, int y, int w, int h, uint8_t* rgba) {
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  return glGetError() == GL_NO_ERROR;
}
