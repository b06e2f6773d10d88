// Milliseconds per frame of the screen blur at 1920x1080 on the OpenGL ES
// backend (Mesa's software renderer under Xvfb in CI); skipped without a display.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "platform/files/Files.h"
#include "platform/PlatformState.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Gfx.h"
#include "platform/gfx/GlBackend.h"
#include "platform/gfx/Image.h"
#include "render/BlurShaderEffect.h"
#include "support/HiddenGlWindow.h"

namespace {

void BM_Blur1920x1080(benchmark::State& state) {
  HiddenGlWindow window;
  if (!window.Open(64, 64)) {
    state.SkipWithError(window.error.c_str());
    return;
  }
  {
    PlatformState platform;  // what this bench installs and sets goes with it
    GlBackend backend;
    Gfx::Install(&backend);
    Files::SetDataRoot(std::string(DENDRELL_SOURCE_DIR) + "/data/");
    {
      BlurShader shader;
      BlurShaderEffect blur;
      if (shader.Load()) {
        blur.Init(&shader);
        auto source = Image::CreateTarget(1920, 1080), target = Image::CreateTarget(1920, 1080);
        Canvas reader;
        reader.SetRenderTarget(target.get());
        std::vector<uint8_t> pixel;
        blur.Render(source.get(), target.get());  // make the reduced images
        for (auto _ : state) {
          blur.Render(source.get(), target.get());
          reader.ReadPixels(0, 0, 1, 1, pixel);  // wait for the GPU to finish
        }
      } else {
        state.SkipWithError("blur shader did not build");
      }
      ShaderCanvas().reset();
    }
    Gfx::Install(nullptr);
  }
}
BENCHMARK(BM_Blur1920x1080)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
