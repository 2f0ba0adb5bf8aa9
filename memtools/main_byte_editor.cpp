/*
 * Runs the byte editor as a program and returns its exit status.
 */
#include "memtools/byte_editor.h"
#include "platform/launch/run.h"

int main(int argc, char** argv) { return pc89::RunStandalone("byte_editor", byte_editor::Main, argc, argv); }
