#include "document/anime_logger.h"

#include "document/pic.h"

namespace paint {

// The gate is closed, so the logging slots below are never reached; they stay empty rather than
// build entries nothing could replay.
c_anime_logger::~c_anime_logger() {
  delete_all(log);
  stroke = nullptr;
}

void c_anime_logger::LogStrokeBegin(double, double, int, int, int) {}
void c_anime_logger::LogStrokeMove(double, double, int, int, int) {}
void c_anime_logger::LogStrokeEnd(double, double, int, int, int) {}
void c_anime_logger::LogBeginPaint(int) {}
void c_anime_logger::LogEndPaint() {}
void c_anime_logger::LogCommand(int) {}

void c_anime_logger::Replay(CPicture* pic) {
  if (!dynamic_cast<Pic*>(pic)) return;
  enabled = 0;
  struct restore {
    unsigned char& flag;
    ~restore() { flag = 1; }
  } guard{enabled};
  for (c_anime_cmd* entry : log) entry->Replay(pic);
}

bool anime_log_enabled(CPicture*) { return false; }

void replay_recording(CPicture* pic) {
  if (!pic || !pic->anime_logger) return;
  pic->anime_logger->Replay(pic);
}

}  // namespace paint
