/*
 * Runs a small dialog as a state machine: entering, waiting for the server, error or done. Build
 * has to come first, since Setup and Update use the widgets and the timer it makes. Enter sends a
 * pool check through CheckPoolAndWait, later updates poll that request, and OnPoolReply turns the
 * outcome into a close with the name or an error after which the player can try again. Finish
 * drops the request and pauses the timer before it closes.
 */
#include "sharing/BucketModal.h"

#include "app/FontNames.h"
#include "app/Log.h"
#include "app/TextUtils.h"
#include "gui/GuiInput.h"
#include "gui/widgets/ZelGuiButton.h"
#include "gui/widgets/ZelGuiGraphic.h"
#include "gui/widgets/ZelGuiLabel.h"
#include "gui/widgets/ZelGuiShape.h"
#include "gui/widgets/ZelGuiTextBox.h"
#include "platform/KeyCodes.h"
#include "sharing/CreatureServer.h"
#include "sharing/FileModalPanels.h"

namespace {

constexpr int kFrameW = 616, kFrameH = 141;
constexpr const char* kTitle = "Choose a server";
constexpr const char* kAsk = "Enter a server name to save/load from a private pool of creatures.";
// Says what went wrong and nothing about whom to write to.
constexpr const char* kWrong = "Something went wrong. Please try again.";
constexpr const char* kNoPools = "Only the disc is there to save to and load from.";

bool Pressed(const ZelGuiShape* shape) {
  return shape != nullptr && shape->Button() && shape->Button()->pointer.clicked;
}

}  // namespace

BucketModal::BucketModal(PulseReads pulses) : pulses_(pulses) {}
BucketModal::~BucketModal() = default;

void BucketModal::Build() {
  AddBackdrop();
  AddPanel();
  title = AddTitle(kTitle);
  AddTwoButtons("Enter", "Cancel");
  AddNameBox(kMaxLength);
  // Names are in capitals in the box; GetPoolName and Finish turn them to lower case on the way
  // out.
  nameBox->allowed.lower = false;
  nameBox->allowed.upper = true;
  nameBox->allowed.symbols = false;
  nameBox->allowed.digits = true;
  nameBox->allowed.minusPoint = true;
  nameBox->placeholder = "server name";
  frame = Make<ZelGuiShape>();
  frame->Init(0, -30, kFrameW, kFrameH, 0);
  frame->SetParent(panel, 2, 2, 0);
  frame->centred = true;
  frame->colour.alpha = 0;
  message = frame->Make<ZelGuiLabel>();
  message->Init("", FontName::kRegular, 0, 0);
  // Light on the panel's dark middle.
  message->colour = ZelColor(0.85f, 0.85f, 0.85f, 1);
  frame->SetLabel(message);
  timeOut = NewTimer(kTimeOutMs, false);
  // Stays paused until SetState(kWaiting) starts it, so time spent typing does not count.
  timeOut.paused = true;
}

void BucketModal::Setup(const std::string& pool) {
  SetState(kEntering);
  nameBox->SetText(UpperAscii(pool), true);
}

void BucketModal::SetState(int newState) {
  state = newState;
  switch (newState) {
    case kEntering:
    case kError: {
      // With no server there is no pool to find: the player hears why.
      const bool noServer = serverSetUp && !serverSetUp();
      const std::string wrong = noServer ? std::string(kNoServerText) + " " + kNoPools : kWrong;
      message->SetText(newState == kEntering ? kAsk : wrong, kFrameW - 20);
      if (newState == kError) Log("pool chooser answers: " + wrong);
      EnableLeftButton();
      nameBox->active = true;
      break;
    }
    case kWaiting:
      message->SetText(">_-", kFrameW - 20);
      DisableLeftButton();
      nameBox->active = false;
      timeOut.paused = false;
      timeOut.Reset();
      break;
    case kDone: Finish(nameBox->Text()); break;
    default: break;
  }
}

void BucketModal::CheckPoolAndWait(const std::string& pool) {
  // With no server the request is null. The state still becomes kWaiting, and the next Update
  // takes the null as an answer and ends in kError.
  poolRequest = TheCreatureServer() != nullptr ? TheCreatureServer()->CheckPool(pool) : nullptr;
  SetState(kWaiting);
}

void BucketModal::OnPoolReply() {
  // Status 200 alone is not enough: the body must also describe a bucket, so some other page that
  // answers 200 counts as an error.
  const bool exists =
      poolRequest && poolRequest->Status() == 200 && poolRequest->Body().find("storage#bucket") != std::string::npos;
  // The reply has been read by now; this drops it.
  poolRequest.reset();
  SetState(exists ? kDone : kError);
}

void BucketModal::Finish(const std::string& bucket) {
  poolRequest.reset();
  timeOut.paused = true;
  ModalResult answer;
  if (!bucket.empty()) answer["bucket"] = LowerCase(bucket);
  Close(std::move(answer));
}

std::string BucketModal::GetPoolName() const { return LowerCase(nameBox->Text()); }

void BucketModal::Update(ZelCanvas& canvas) {
  if (!active) return;
  Modal::Update(canvas);
  layout_.Note("name box", *nameBox, canvas);
  // The box takes one typed letter an update, and Enter acts on what it
  // holds then. The pool's name stays out of the print: its length only.
  if (nameBox->changed) Log("pool chooser name: " + std::to_string(nameBox->Text().size()) + " letters");
  if (state == kWaiting) {
    const bool blink = pulses_.state != nullptr && pulses_.Pulses().blinkOn;
    message->SetText(blink ? ">_-" : "-_<");
    if (!poolRequest || (TheCreatureServer() != nullptr && TheCreatureServer()->IsDone(poolRequest))) {
      OnPoolReply();
      // A pool that was found has closed the dialog, so the key handling below must not run and
      // close it again.
      if (!active) return;
    } else if (timeOut.Update()) {
      // A reply after this is not waited for.
      poolRequest.reset();
      SetState(kError);
    }
  }
  if (nameBox->Button() && nameBox->Button()->pointer.hit) nameBox->active = true;
  const std::string& owner = nameBox->ownerName;
  const bool enter = GuiKeyHit(owner, KeyCode::kEnter) > 0 || Pressed(leftButton);
  // The button is disabled while waiting, so Enter cannot send a second check then. Escape and
  // Cancel have no such test and also work during the wait.
  if (leftButton->Button() && leftButton->Button()->enabled && enter) {
    if (nameBox->Text().empty()) {
      // An empty entry takes the public pool without asking the server.
      Finish(CreatureServer::kPublicPool);
      return;
    }
    CheckPoolAndWait(GetPoolName());
  }
  if (GuiKeyHit(owner, KeyCode::kEscape) > 0 || Pressed(rightButton)) Finish("");
}
