// One idle walk over the windowless idle list: 300 speed buttons bound to commands, each asking
// the command dispatch whether its command is enabled, beside the same walk over 300 plain
// controls whose IdleUpdate does nothing (the walk's own cost).

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "app/app.h"
#include "commands/command.h"
#include "platform/clock.h"
#include "platform/gui/bench_app.h"
#include "widgets/buttons.h"
#include "widgets/idle_registry.h"

namespace {

constexpr int control_count = 300;

class plain_control : public sgui::TGraphicControl2 {
 public:
  plain_control() : sgui::TGraphicControl2(nullptr) { add_idle_graphic_control(this); }
  ~plain_control() override { remove_idle_graphic_control(this); }
};

// The command ids the buttons take in turn: every command with a command object, as tool boxes
// and panels bind them.
std::vector<int> command_ids() {
  std::vector<int> ids;
  const paint::AppCommandSet set;
  for (const auto& [id, command] : set.commands()) ids.push_back(id);
  return ids;
}

void BM_IdleWalk_300SpeedButtonsBoundToCommands(benchmark::State& state) {
  bench_app();
  paint::c_paint_app app;
  const std::vector<int> ids = command_ids();
  std::vector<std::unique_ptr<paint::TCommandButton>> buttons;
  for (int i = 0; i < control_count; ++i) {
    buttons.push_back(std::make_unique<paint::TCommandButton>(nullptr));
    buttons.back()->command_id = ids[static_cast<size_t>(i) % ids.size()];
  }
  for (auto _ : state) benchmark::DoNotOptimize(walk_idle_graphic_controls(timeGetTime()));
  state.counters["controls"] = static_cast<double>(app.idle_graphic_controls.size());
}
BENCHMARK(BM_IdleWalk_300SpeedButtonsBoundToCommands)->Unit(benchmark::kMicrosecond);

void BM_IdleWalk_300PlainControls(benchmark::State& state) {
  bench_app();
  paint::c_paint_app app;
  std::vector<std::unique_ptr<plain_control>> controls;
  for (int i = 0; i < control_count; ++i) controls.push_back(std::make_unique<plain_control>());
  for (auto _ : state) benchmark::DoNotOptimize(walk_idle_graphic_controls(timeGetTime()));
  state.counters["controls"] = static_cast<double>(app.idle_graphic_controls.size());
}
BENCHMARK(BM_IdleWalk_300PlainControls)->Unit(benchmark::kMicrosecond);

}  // namespace
