/*
 * Ignores two signals for the whole process through the standard signal call.
 */
#include "platform/process_setup.h"

#include <csignal>

void process_setup() {
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
}
