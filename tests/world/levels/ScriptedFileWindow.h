#pragma once
// File windows that answer each opening, at their first update, with the
// next queued result map (an empty map once the queue runs dry), and a
// held download that the test ends by hand.
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/http/HttpRequest.h"
#include "world/CreatureSelectButton.h"
#include "world/FileWindow.h"

namespace playtest {

using FileAnswer = std::map<std::string, std::string>;

class ScriptedFileWindow final : public IFileWindow {
 public:
  explicit ScriptedFileWindow(std::deque<FileAnswer>& queue) : answers(queue) {}
  void Open(const std::string& folder, const std::string&, bool loadOnly, const std::string&, FileListSource) override {
    opened.push_back(folder + (loadOnly ? " load only" : ""));
    open = true;
    result.clear();
  }
  void SetNameRules(const std::string& punctuation, int maxLength) override {
    nameRules = punctuation + " " + std::to_string(maxLength);
  }
  void TurnToSave() override { ++turnedToSave; }
  void Update(IModeCanvas&) override { Answer(); }
  void Draw(IModeCanvas&) override {}
  void UpdateInside(ZelCanvas&) override { Answer(); }
  void DrawInside(ZelCanvas&) override {}

  std::deque<FileAnswer>& answers;
  std::vector<std::string> opened;
  std::string nameRules;  // the punctuation admitted, a space, the longest name
  int turnedToSave = 0;   // TurnToSave calls

 private:
  void Answer() {
    if (answers.empty()) return Close({});
    FileAnswer next = std::move(answers.front());
    answers.pop_front();
    Close(std::move(next));
  }
};

// A download that stays in flight until End.
class HeldRequest final : public HttpRequest {
 public:
  HeldRequest() : HttpRequest(nullptr) {}
  void End(int status, const std::string& body) { Finish(status, body, ""); }

 private:
  void Start() override {}
};

// Installs the scripted windows and downloads for one test.
struct ScriptedFiles {
  ScriptedFiles() { Install(); }
  // Into the AppState current now; a test whose own application becomes
  // current later installs them again into that one.
  void Install() {
    SetFileWindowMaker([this] { return std::make_unique<ScriptedFileWindow>(answers); });
    CreatureDownloads d;
    d.fetch = [this](const std::string& name, const std::string& pool) {
      fetched.push_back(pool + "-" + name);
      downloads.push_back(std::make_shared<HeldRequest>());
      return downloads.back();
    };
    d.isDone = [](const std::shared_ptr<HttpRequest>& r) { return r && r->Finished(); };
    SetCreatureDownloads(std::move(d));
  }
  ~ScriptedFiles() {
    SetFileWindowMaker(nullptr);
    SetCreatureDownloads({});
  }
  std::deque<FileAnswer> answers;
  std::vector<std::string> fetched;
  std::vector<std::shared_ptr<HeldRequest>> downloads;
};

}  // namespace playtest
