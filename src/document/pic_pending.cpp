// Picture operations whose subsystems are not in this library yet: each throws "nop", the answer
// of an operation the picture does not carry out. The few that the picture's own operations
// depend on do what can be done without them, as noted.

#include "document/pic.h"

namespace paint {

void Pic::BeginTransform() {}

}  // namespace paint
