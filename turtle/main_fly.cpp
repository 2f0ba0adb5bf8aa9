/*
 * Makes the fly a program of its own, whose exit code comes from RunStandalone.
 */
#include "turtle/fly.h"
#include "platform/launch/run.h"

int main(int argc, char** argv) { return pc89::RunStandalone("fly", fly::Main, argc, argv); }
