#pragma once
#include <string>

#include "world/FileWindow.h"

// The file window of a game played without the sharing layer (levelcheck,
// the benchmarks and fuzz targets that open editors or races): opening it
// logs the folder, and it closes on its first update with nothing chosen,
// so its owner goes on as after a cancel.
class HeadlessFileWindow final : public IFileWindow {
 public:
  void Open(const std::string& folder, const std::string& initialName, bool loadOnly, const std::string& extension,
            FileListSource source) override;
  void SetNameRules(const std::string&, int) override {}
  void Update(IModeCanvas&) override { Close({}); }
  void Draw(IModeCanvas&) override {}
  void UpdateInside(ZelCanvas&) override { Close({}); }
  void DrawInside(ZelCanvas&) override {}
};

// Every file window from here on is a headless one.
void InstallHeadlessFileWindows();
