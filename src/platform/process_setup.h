#pragma once
// What every process of the program sets up before anything else runs: the program's main and
// every test binary's main call process_setup first.
//
// A file that would grow past the system's file size limit makes the system send SIGXFSZ, which
// ends the process by default. Ignored, the write fails with EFBIG instead and is reported like a
// full disk, with the user's file left as it was.
//
// A write to a connection whose other end is gone makes the system send SIGPIPE, which ends the
// process by default: the X server's connection among them, so that a display going away would end
// the program by a signal or by the window system's report of the broken connection, whichever
// came first. Ignored, the write fails with EPIPE, and the window system ends the program the one
// way it ends a program whose display is gone.
void process_setup();
