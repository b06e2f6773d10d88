/*
 * Open empties the previous result and marks the window open, so its owner sees an open window
 * with no choice until the next update closes it.
 */
#include "world/headless/HeadlessFileWindow.h"

#include <memory>

#include "app/Log.h"

void HeadlessFileWindow::Open(const std::string& folder, const std::string&, bool, const std::string& extension,
                              FileListSource) {
  Log("opening file window for folder '" + folder + "' and extension '" + extension + "'");
  open = true;
  result.clear();
}

void InstallHeadlessFileWindows() {
  SetFileWindowMaker([] { return std::make_unique<HeadlessFileWindow>(); });
}
