#pragma once
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "app/sound/LineSet.h"
#include "app/sound/SoundFrame.h"
#include "app/services/SubtitleView.h"
#include "app/time/Timer.h"

// Plays queued voice lines one at a time on the sound group "lines" and
// shows each subtitle at the bottom of the screen in segments timed to the
// recording. A more urgent line can cut the current one short with a fade.
class LineController {
 public:
  // Fades and sets the voice volume by the clock and the settings of `objects`.
  explicit LineController(const SharedObjects& objects) : frame_(objects) {}

  float subtitleHeight = 0.78f;           // vertical screen fraction of the subtitle
  Timer segmentTimer;                     // times the subtitle segments
  std::vector<std::string> queuedNames;   // lower-cased names of every line queued
  std::string defaultSet;                 // set of lines queued without a set name
  std::deque<LineRef> queue;              // lines waiting to play
  bool fadingOut = false;                 // the current line is being cut short
  Timer lineTimer = NewTimer(10, false);  // no line starts before it ran out
  float fade = 1.0f;                      // fade-out factor
  float volumeFactor = 1.0f;              // extra factor on the voice volume
  int seconds = 0;                        // seconds of the line now playing
  int segment = 0;                        // subtitle segment shown (0..31)
  int retries = 0;                        // failed starts of the line at the front

  // Builds the subtitle on the given view (a stand-in when none) and the
  // segment timer.
  void Build(std::unique_ptr<ISubtitleView> view = nullptr);

  // The line of that name in the set ("" = defaultSet), then Enqueue.
  void QueueLine(const std::string& lineName, const std::string& setName, bool interrupt);
  // Queues a line with a sound, at most once per name until ForgetQueued;
  // interrupt empties the queue and fades the current line out.
  void Enqueue(const LineRef& line, bool interrupt);

  // Once per update, with the current mode's canvas (or none: no subtitle
  // layout).
  void Update(IModeCanvas* canvas);
  // Draws the subtitle on the canvas's "hud" layer (none draws nothing).
  void Draw(IModeCanvas* canvas);

  // Whether the "lines" channel plays (paused or stopped gives false).
  bool IsPlaying() const;
  // Centres the subtitle at that fraction of the screen height.
  void PlaceSubtitle(float height);
  // Shows segment n (clamped into 0..31) of the wrapped subtitle and times it.
  void ShowSegment(int n);
  // Empties the subtitle and pauses the segment timer.
  void ClearSubtitle();
  // Lets every line be queued again (a game mode ended).
  void ForgetQueued() { queuedNames.clear(); }

  // The subtitle's view (the stand-in unless Build was given one).
  ISubtitleView& View() { return *view_; }

 private:
  void StartNextLine();
  // Sets the playing line's channel to its starting volume times `fade`.
  void FadePlayingLine();

  SoundFrameReads frame_;  // the rate a fade runs at
  std::unique_ptr<ISubtitleView> view_ = std::make_unique<SubtitleStandIn>();
  std::string wrapText_;                // the whole subtitle being shown
  std::vector<std::string> wrapLines_;  // its wrapped lines
  float lineVolume_ = 0.0f;             // volume the playing line started at
};
