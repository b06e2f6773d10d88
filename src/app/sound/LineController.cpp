/*
 * Runs voice lines through a queue, one at a time, together with their timed subtitles. Enqueue
 * only records a line; Update advances an interrupting fade, passes the resulting volume to the
 * sound group, and starts the next line once the channel is quiet. The volume is set before the
 * start because a line takes its volume from the group as it begins.
 */
#include "app/sound/LineController.h"

#include <algorithm>
#include <cstdint>

#include "app/Log.h"
#include "app/sound/SoundChannels.h"
#include "app/sound/SoundFrame.h"
#include "app/sound/SoundGroup.h"
#include "app/TextUtils.h"
#include "platform/Device.h"
#include "platform/data/Numbers.h"

namespace {
constexpr int kMaxRetries = 20;
constexpr int kLastSegment = 31;
}  // namespace

void LineController::Build(std::unique_ptr<ISubtitleView> view) {
  // A null view keeps the one already held, so view_ stays usable.
  if (view) view_ = std::move(view);
  view_->Place(0.5f, subtitleHeight);
  view_->SetText("");
  wrapText_.clear();
  wrapLines_.clear();
  segmentTimer = NewTimer(0, true);
}

void LineController::PlaceSubtitle(float height) {
  if (height == subtitleHeight) return;
  subtitleHeight = height;
  view_->Place(0.5f, height);
}

void LineController::QueueLine(const std::string& lineName, const std::string& setName, bool interrupt) {
  Enqueue(FindLine(lineName, setName.empty() ? defaultSet : setName), interrupt);
}

void LineController::Enqueue(const LineRef& line, bool interrupt) {
  if (!line || !line->sound) return;
  std::string key = LowerCase(line->name);
  // Names stay listed after their line played, so a repeat ends here, before interrupt could empty
  // the queue or start a fade.
  if (std::find(queuedNames.begin(), queuedNames.end(), key) != queuedNames.end()) return;
  if (interrupt) {
    queue.clear();
    fadingOut = true;
  }
  Log("QUEUEING line " + line->name);
  queue.push_back(line);
  queuedNames.push_back(key);
}

bool LineController::IsPlaying() const {
  auto channels = GetSoundGroupChannels("lines");
  if (!channels || channels->empty()) return false;
  return SoundChannels().State(channels->back()) == ISoundChannels::kPlaying;
}

void LineController::Update(IModeCanvas* canvas) {
  if (fadingOut && IsPlaying()) {
    // At 60 updates per second the frame scale is 0.5, so an update takes off 0.05 and a full fade
    // lasts about 20 updates.
    if (fade > 0.0f) fade -= 0.1f * frame_.FrameScale();
    if (fade <= 0.0f) {
      StopSoundGroup("lines");
      ClearSubtitle();
      // Back to full before the group volume is set below, or the next line would start silent.
      fade = 1.0f;
      fadingOut = false;
    }
  } else {
    // A fade left off (the game paused mid-fade) gives the line back its volume.
    const bool leftOff = fadingOut && fade < 1.0f;
    fade = 1.0f;
    fadingOut = false;
    if (leftOff) FadePlayingLine();
  }

  SetSoundGroupVolume(frame_.SoundVolume() * 0.5f * volumeFactor * fade, "lines");
  // The group volume only reaches lines started later: a line being cut short
  // is faded on its own channel, or it would play on at full volume and stop
  // dead mid-word when the fade runs out.
  if (fadingOut) FadePlayingLine();
  lineTimer.Update(-1);
  if (lineTimer.done && !IsPlaying() && !queue.empty()) StartNextLine();

  // Without a canvas the segment timer stands still too, though lines still start.
  if (!canvas) return;
  if (segmentTimer.Update(-1)) ShowSegment(segment + 1);
  Vector2 size = view_->TextSize();
  view_->SetPanel(!view_->Text().empty(), {size.x + 16.0f, size.y + 12.0f});
  view_->Update(*canvas);
}

void LineController::StartNextLine() {
  LineRef line = queue.front();
  queue.pop_front();
  PlaySampleInGroup(line->sound, "lines", false, false, 1.0f);
  const SoundGroup* group = FindSoundGroup("lines");
  // The volume the line was started at, kept because a fade scales from it while the group volume
  // goes on changing.
  lineVolume_ = group ? group->volume : 0.0f;

  // The subtitle shows whether or not the sound started.
  int wrapWidth = ToIntChecked(std::min(static_cast<float>(Device::Width()) * 0.75f, 600.0f));
  wrapText_ = line->subtitle;
  wrapLines_ = view_->Wrap(wrapText_, wrapWidth);
  // Keeps indexes 0 to 30, so segment 31 is empty. Otherwise the clamp in ShowSegment would show
  // the last line again and again instead of ending the subtitle.
  if (wrapLines_.size() > kLastSegment) wrapLines_.resize(kLastSegment);
  seconds = line->seconds;
  ShowSegment(0);

  if (IsPlaying()) {
    Log("                          %% playing line '" + line->name + "' %%");
    Log(" %% " + line->subtitle);
    retries = 0;
    return;
  }
  // A start fails while the group still lists a line that was just stopped, until
  // UpdateSoundChannels frees the channel. The line goes back to the front for the next update;
  // counting from 0, the 21st failure drops it.
  if (retries < kMaxRetries) {
    ++retries;
    queue.push_front(line);
    return;
  }
  LineSetRef set = line->lineSet.lock();
  Log("ERROR: '" + line->name + "' in set '" + (set ? set->name : std::string()) +
      "' failed to play. Check name/did you buffer it?");
  Log("     ( retried " + std::to_string(retries) + " times)");
}

void LineController::FadePlayingLine() {
  auto channels = GetSoundGroupChannels("lines");
  // A line begun at 0.4 is at 0.2 once fade is 0.5.
  if (channels && !channels->empty()) SoundChannels().SetVolume(channels->back(), lineVolume_ * std::max(fade, 0.0f));
}

void LineController::ShowSegment(int n) {
  segment = std::clamp(n, 0, kLastSegment);
  std::string text = segment < static_cast<int>(wrapLines_.size()) ? wrapLines_[segment] : std::string();
  // Running past the last wrapped line ends the subtitle here. The check on wrapText_ also keeps
  // an empty text out of the division below.
  if (text.empty() || wrapText_.empty()) {
    view_->SetText("");
    segmentTimer.paused = true;
    return;
  }
  view_->SetText(text);
  // A segment's time is its share of the characters: 20 of 80 in a 4 second line give 1000 ms, or
  // 2000 ms as the last segment.
  double share = static_cast<double>(CharacterCount(text)) / static_cast<double>(CharacterCount(wrapText_));
  // Seconds come from a data file: a huge value saturates, never wraps.
  int64_t ms = ToInt64Checked(static_cast<double>(seconds) * 1000.0 * share);
  if (segment == static_cast<int>(wrapLines_.size()) - 1) ms += 1000;
  int32_t d = static_cast<int32_t>(std::clamp<int64_t>(ms, INT32_MIN, INT32_MAX));
  segmentTimer.duration = d;
  segmentTimer.remaining = d;
  segmentTimer.done = d <= 0;
  segmentTimer.paused = false;
}

void LineController::ClearSubtitle() {
  view_->SetText("");
  segmentTimer.paused = true;
}

void LineController::Draw(IModeCanvas* canvas) {
  if (canvas) view_->Draw(*canvas);
}
