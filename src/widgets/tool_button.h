#pragma once
// The tool panels' button: a command button that runs its command on the press and shows itself
// latched while its tool is the tool in force (the selected tool, or the one held for the moment).
// Its enabled state is not taken from the command.

#include <cstdint>

#include "widgets/buttons.h"

namespace paint {

class TQVToolButton : public TCommandButton {
 public:
  explicit TQVToolButton(TComponent* owner);

  uint16_t tool = 0;

  void IdleUpdate() override;
};

}  // namespace paint
