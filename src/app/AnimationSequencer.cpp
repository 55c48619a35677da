/*
 * Keeps the frame counter of an animation and no timer of its own: the range, rate, loop flag and
 * play state live here, and each method clamps or wraps the current frame so it stays within first
 * … last.
 */
#include "app/AnimationSequencer.h"

#include <algorithm>
#include <utility>

namespace qv {

void TAnimationSequencer::SetRange(int first, int last) {
  if (first > last)
    std::swap(first, last);
  m_first = std::max(first, 0);
  // With first at least 0, last is raised to it as well: SetRange(-5, -2) gives the range 0 … 0.
  m_last = std::max(last, m_first);
  if (m_frame < m_first || m_frame > m_last)
    m_frame = m_first;
}

void TAnimationSequencer::SetFps(int fps) {
  m_fps = std::clamp(fps, kMinFps, kMaxFps);
}

int TAnimationSequencer::IntervalMs() const {
  // Rounded to the nearest millisecond: 10 fps gives 100 ms and 60 fps gives (1000 + 30) / 60 = 17
  // ms.
  return (1000 + m_fps / 2) / m_fps;
}

void TAnimationSequencer::Play() {
  if (!m_loop && m_frame >= m_last)
    m_frame = m_first;
  m_playing = true;
}

void TAnimationSequencer::Step(int delta) {
  m_playing = false;
  const int count = Count();
  // Summed in long long so a large delta cannot overflow; looping over 5 … 9 from frame 6 with
  // delta -3 gives -2, then 3, so frame 8.
  long long next = static_cast<long long>(m_frame - m_first) + delta;
  if (m_loop) {
    next %= count;
    if (next < 0)
      next += count;
  } else {
    next = std::clamp<long long>(next, 0, count - 1);
  }
  m_frame = m_first + static_cast<int>(next);
}

void TAnimationSequencer::Seek(int frame) {
  m_frame = std::clamp(frame, m_first, m_last);
}

bool TAnimationSequencer::Tick() {
  if (!m_playing)
    return false;
  if (m_frame < m_last) {
    ++m_frame;
    return true;
  }
  if (m_loop) {
    const bool changed = m_frame != m_first;
    m_frame = m_first;
    return changed;
  }
  m_playing = false;
  return false;
}

}  // namespace qv
