/*
 * Runs the memory viewer as a program and returns its exit status.
 */
#include "memtools/memory_viewer.h"
#include "platform/launch/run.h"

int main(int argc, char** argv) { return pc89::RunStandalone("memory_viewer", memory_viewer::Main, argc, argv); }
