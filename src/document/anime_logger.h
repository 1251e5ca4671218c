#pragma once
// The drawing recorder every picture carries. Recording is switched off by one gate that says no
// for every picture, so the log stays empty and playing it back changes nothing; the recorder is
// kept so the picture's shape and the play-back command stay what the rest of the program expects.

#include "foundation/ptrvector.h"

namespace paint {

class CPicture;

// One logged entry; replays itself on a picture.
class c_anime_cmd {
 public:
  virtual ~c_anime_cmd() = default;
  virtual void Replay(CPicture* pic) = 0;
};

// The recorder interface: every operation does nothing here.
class i_anime_logger {
 public:
  virtual ~i_anime_logger() = default;
  virtual void LogStrokeBegin(double /*x*/, double /*y*/, int /*a*/, int /*b*/, int /*pressure*/) {}
  virtual void LogStrokeMove(double /*x*/, double /*y*/, int /*a*/, int /*b*/, int /*pressure*/) {}
  virtual void LogStrokeEnd(double /*x*/, double /*y*/, int /*a*/, int /*b*/, int /*pressure*/) {}
  virtual void LogBeginPaint(int /*kind*/) {}
  virtual void LogEndPaint() {}
  virtual void LogCommand(int /*id*/) {}
  virtual void Replay(CPicture* /*pic*/) {}

  unsigned char enabled = 1;  // 0 while a replay runs, so replayed work is not logged again
};

// Owns every entry of its log; the picture owns the recorder.
class c_anime_logger : public i_anime_logger {
 public:
  c_anime_logger() = default;
  ~c_anime_logger() override;
  c_anime_logger(const c_anime_logger&) = delete;
  c_anime_logger& operator=(const c_anime_logger&) = delete;

  void LogStrokeBegin(double x, double y, int a, int b, int pressure) override;
  void LogStrokeMove(double x, double y, int a, int b, int pressure) override;
  void LogStrokeEnd(double x, double y, int a, int b, int pressure) override;
  void LogBeginPaint(int kind) override;
  void LogEndPaint() override;
  void LogCommand(int id) override;
  // Replays the log on a Pic (nothing for any other picture) with recording disabled meanwhile.
  void Replay(CPicture* pic) override;

  ptrvector<c_anime_cmd> log;
  c_anime_cmd* stroke = nullptr;  // the entry of the stroke being logged, in the log when set
};

// The recording gate every recording point asks first. Closed for every picture.
bool anime_log_enabled(CPicture* pic);

// The play-back command: replays the picture's recorder when both exist.
void replay_recording(CPicture* pic);

}  // namespace paint
