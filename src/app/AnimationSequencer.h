#pragma once

namespace qv {

// The frames of an animation: a range of entry numbers played at a number
// of frames per second, once or in a loop. It only keeps count; a timer of
// the window calls Tick at IntervalMs() while Playing().
class TAnimationSequencer {
 public:
  static constexpr int kMinFps = 1;
  static constexpr int kMaxFps = 60;

  // The frames first … last (swapped when given the wrong way round, and
  // never below 0); the current frame is kept when it lies inside, else it
  // becomes the first.
  void SetRange(int first, int last);
  int First() const { return m_first; }
  int Last() const { return m_last; }
  int Count() const { return m_last - m_first + 1; }
  int Frame() const { return m_frame; }
  // Position of the current frame in the range, from 1.
  int Position() const { return m_frame - m_first + 1; }

  void SetFps(int fps);
  int Fps() const { return m_fps; }
  int IntervalMs() const;
  void SetLoop(bool loop) { m_loop = loop; }
  bool Loop() const { return m_loop; }

  bool Playing() const { return m_playing; }
  // Starts playing; a range played to its end without loop starts again.
  void Play();
  void Pause() { m_playing = false; }
  // Moves by delta frames and pauses; past either end it wraps round when
  // looping and stops at the end otherwise.
  void Step(int delta);
  // Shows a frame of the range (clamped into it).
  void Seek(int frame);
  // One timer tick while playing: the next frame. At the end of the range
  // it wraps round when looping and otherwise stops (pauses) on the last
  // frame. Returns whether the frame changed.
  bool Tick();

 private:
  int m_first = 0;
  int m_last = 0;
  int m_frame = 0;
  int m_fps = 10;
  bool m_loop = true;
  bool m_playing = false;
};

}  // namespace qv
