#pragma once
#include <functional>
#include <memory>
#include <string>

#include "app/AppState.h"
#include "app/time/Timer.h"
#include "gui/LayoutPrint.h"
#include "gui/modals/EggModal.h"

class HttpRequest;
class ZelGuiLabel;

// The small dialog in which the player names the server pool to save to and
// load from. It asks the server whether the pool's bucket exists and closes
// with "bucket" -> the name in lower case only when it does; an empty entry
// closes with the public pool at once, Escape or Cancel with no result.
class BucketModal : public EggModal {
 public:
  static constexpr int kMaxLength = 20;
  static constexpr int32_t kTimeOutMs = 16000;
  enum State { kEntering = 0, kWaiting = 1, kError = 2, kDone = 3 };

  // The waiting line blinks with `pulses`.
  explicit BucketModal(PulseReads pulses = {});
  ~BucketModal() override;

  void Build();
  // Starts entering with the pool, upper-cased, in the entry.
  void Setup(const std::string& pool);
  void Update(ZelCanvas& canvas) override;

  void SetState(int newState);
  void CheckPoolAndWait(const std::string& pool);
  void OnPoolReply();
  // Closes with "bucket" -> bucket in lower case, or nothing for "".
  void Finish(const std::string& bucket);
  // The entry's text in lower case.
  std::string GetPoolName() const;

  ZelGuiLabel* title = nullptr;  // in the band along the panel's top
  ZelGuiShape* frame = nullptr;
  ZelGuiLabel* message = nullptr;
  int state = kEntering;
  std::shared_ptr<HttpRequest> poolRequest;
  Timer timeOut;
  // Whether a creature server is set up; when it says not, the answer says
  // that rather than that something went wrong. Unset: taken as set up.
  std::function<bool()> serverSetUp;

 private:
  PulseReads pulses_;
  LayoutPrint layout_{"pool chooser"};
};
