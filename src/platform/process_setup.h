#pragma once
// What every process of the program sets up before anything else runs: the program's main and
// every test binary's main call process_setup first.
//
// A file that would grow past the system's file size limit makes the system send SIGXFSZ, which
// ends the process by default. Ignored, the write fails with EFBIG instead and is reported like a
// full disk, with the user's file left as it was.
void process_setup();
